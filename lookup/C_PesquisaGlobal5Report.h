#pragma once
// The lookup dialog for report filters: configured by a parameter record,
// optionally multi-select (a SEL column ticked in the local copy of the rows
// only) and optionally narrowed to active or inactive records by a flag
// column. Returns the texts of the chosen rows. The record is reset after
// every call; the search word and case option persist.
#include "PesquisaDialog.h"

#include "platform/db/Variant.h"

#include <optional>

class QCheckBox;
class QToolButton;

namespace zelto::lookup {

struct TParametrosPesquisa {
    QString Sql;
    Variant ResultField;     // integer: in multi-select counted over the columns after SEL
    Variant DefaultField;    // integer: over the search list (without SEL and the flag)
    Variant DefaultOperator; // integer: 1 "Iniciado" ... 9 "<>"
    QString nomeCampoAtivo;  // the flag column's name in capitals; empty for none
    pgStyle Style = pgStyle::pgWordSearch; // carried, not read
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // The texts of the confirmed rows; no list when not confirmed or when
    // anything fails (nothing reaches the caller).
    std::optional<QStringList> Open();
    void LimpaParametros();
    // The statement afresh from the caller's text, run at once.
    void MontaConsulta();

    QTableView* cxGrid1 = nullptr; // the grid, by the name its handlers use
    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    void B_LocalizaClick() override;
    void chkAtivosClick() { B_LocalizaClick(); }
    void chkInativosClick() { B_LocalizaClick(); }
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void cxGrid1DBTableView1DblClick();
    void FormShow();

    static constexpr int kGridColumns = 11; // tick box, nine data columns, the flag

protected:
    void QueryAfterOpen() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Sets SEL of every row to what `tick` makes of it, in the grid's order.
    void tickRows(const std::function<qint64(qint64)>& tick);
    bool setTick(int row, bool ticked);

    bool multi_ = false;
    bool ativoInUse_ = false;
    int flagColumn_ = -1;
    int visibleUpTo_ = kGridColumns; // grid columns from here to 9 are hidden
    bool showing_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace zelto::lookup
