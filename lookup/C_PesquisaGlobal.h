#pragma once
// The first generation of the lookup dialog: the caller writes the whole
// statement into Query; with WordSearch the search word reaches it only as
// the bound parameter WordSearch. A title click rewrites the statement's
// ORDER BY, alternating ascending and descending.
#include "QueryGridModel.h"

#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/ui/ActionGuard.h"

#include <QDialog>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolBar;

namespace zelto::lookup {

struct TeclasPesquisa;

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    db::Query Query;
    int ResultField = 1;
    bool WordSearch = false;

    // The value of column ResultField of the confirmed row, or null.
    Variant Open();
    // A column of the last confirmed row (1-based); null outside its columns.
    Variant GetResults(int index) const;

    QToolBar* ToolBar1 = nullptr;
    QAction* B_OK = nullptr;
    QAction* B_Cancela = nullptr;
    QWidget* painelPesquisa = nullptr;
    QLabel* lblModoPesquisa = nullptr;
    QRadioButton* rbConteudo = nullptr;
    QRadioButton* rbIniciadoPor = nullptr;
    QRadioButton* rbFinalizadoPor = nullptr;
    QLineEdit* Word_Search = nullptr;
    QPushButton* B_Pesquisa = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* menuContexto = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* menuPesquisa = nullptr;
    QAction* Pesquisar2 = nullptr;

    QueryGridModel& gridModel() { return *model_; }

    void B_PesquisaClick();
    void Pesquisar2Click(); // search, then the grid takes the focus
    void DBGrid1TitleClick(int column);
    void FormShow();
    void B_OKClick() { accept(); }
    void B_CancelaClick() { reject(); }
    void DBGrid1DblClick() { B_OKClick(); }
    void Pesquisar1Click() { B_PesquisaClick(); }
    void OK1Click() { B_OKClick(); }
    void Cancela1Click() { B_CancelaClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename F> void action(F&& f) { ui::guarded(std::forward<F>(f)); }
    void setWordSearchParam();
    void reopen();
    // The dialog's keys as every generation handles them (TeclasPesquisa.h).
    TeclasPesquisa teclas();

    QueryGridModel* model_ = nullptr;
    std::vector<Variant> Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace zelto::lookup
