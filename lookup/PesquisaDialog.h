#pragma once
// The window that the lookup dialogs since the second generation share: the
// tool bar with "&OK", "&Cancela" and "&Localizar", the search panel (column,
// comparison, word, case options), the read-only grid over the dialog's query
// and the two context menus. What differs between the generations is the data
// of their PesquisaLayout and the few handlers they override.
#include "PesquisaCore.h"
#include "QueryGridModel.h"

#include "platform/db/Query.h"
#include "platform/ui/ActionGuard.h"

#include <QDialog>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace zelto::lookup {

struct TeclasPesquisa;

class PesquisaDialog : public QDialog {
    Q_OBJECT
public:
    ~PesquisaDialog() override;

    // The statement and its rows ("Data_Base").
    db::Query Query;

    QToolBar* ToolBar1 = nullptr;
    QAction* B_OK = nullptr;
    QAction* B_Cancela = nullptr;
    QAction* B_Localiza = nullptr;
    QWidget* painelPesquisa = nullptr;
    QComboBox* cbxColuna = nullptr;
    QComboBox* cbxComparacao = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* menuContexto = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* separadorMenu = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* menuPesquisa = nullptr;
    QAction* Localizar1 = nullptr;

    const PesquisaLayout& layout() const { return layout_; }
    QueryGridModel& gridModel() { return *model_; }
    CaseOption caseOption() const;

    // The shared handlers.
    void B_OKClick() { accept(); }
    void B_CancelaClick() { reject(); }
    void OK1Click() { B_OKClick(); }
    void Cancela1Click() { B_CancelaClick(); }
    void DBGrid1DblClick() { B_OKClick(); }
    void Word_SearchChange();
    // Sort by the clicked column (0-based grid column), keeping the filter.
    void DBGrid1TitleClick(int column);
    // Every grid column whose name reads ROWID is hidden (when the layout says so).
    virtual void QueryAfterOpen();

    // The search of the generation (the tool-bar button, F3, the menus).
    virtual void B_LocalizaClick() = 0;
    void Pesquisar1Click();
    // Enter in the search box: search, then the grid takes the focus; a
    // search that stopped silently leaves the focus where it was.
    void Localizar1Click();

protected:
    explicit PesquisaDialog(const PesquisaLayout& layout, QWidget* parent = nullptr);

    // Busy pointer, the search edit of the lines and the new run of the
    // statement; after a failure the grid is empty and the error goes on.
    void searchAndRun();
    // Closes, runs the lines again and shows the rows (current: the first).
    void runStatement();
    // Rows of the result, counted up to two.
    int rowsUpToTwo();
    // The row count rule: one row confirms, several stop silently on the first.
    void applyRowCountRule();
    // Fills cbxColuna with the result columns and preselects defaultField
    // (counted over all columns) and defaultOperator, removing ROWID when the
    // layout hides it.
    void fillSearchLists(int defaultField, int defaultOperator);
    void selectGridRow(int row);
    // Runs a handler as a user action: exceptions go to the exception hook.
    template <typename F> void action(F&& f) { ui::guarded(std::forward<F>(f)); }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* mainLayout_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    QHBoxLayout* searchRow_ = nullptr;
    QHBoxLayout* optionsRow_ = nullptr;
    bool wordSearch_ = false;

private:
    // The dialog's keys as every generation handles them (TeclasPesquisa.h).
    TeclasPesquisa teclas();

    PesquisaLayout layout_;
    QueryGridModel* model_ = nullptr;
};

} // namespace zelto::lookup
