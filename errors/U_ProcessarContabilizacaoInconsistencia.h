#pragma once
// The accounting inconsistencies that the online accounting recorded, listed
// and printed. Opened only by the exception dialog, for a "CTB_ONLINE" error.
#include "forms/C_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QTableView;
class QToolButton;

namespace zelto::errors {

// The grid's view of the list query: the six columns, read-only.
class InconsistenciaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit InconsistenciaModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // Takes the query's rows as they stand after Open.
    void load(db::Query& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::array<QString, 6>> rows_;
};

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query Q_Inconsistencia;
    report::QueryPipeline Q_Relatorio{Q_Inconsistencia};
    report::Report Relatorio;

    QToolButton* B_Imprime = nullptr;
    QTableView* cxGrid1 = nullptr;
    InconsistenciaModel* cxGrid1DBTableView1 = nullptr;
    QLabel* rodapeTotal = nullptr; // the footer cell under "Empresa"

    // The base's creation step, then the header texts of the report. Runs
    // while the form is created, so that a failure ends the creation.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    // Opens the list again and shows it in the grid.
    void reabrirLista();
    // The footer's text: "Total:" and the count with thousands separators.
    QString textoTotal() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts in the module's language; again at every language change.
    void retranslateUi();
    void montarTela();
    void atualizarRodape();
    bool criado_ = false;
};

// The form of the exception dialog's current "CTB_ONLINE" error, if any.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace zelto::errors
