#pragma once
// TF_Preview ("Visualização"): a generated report on screen, page by page,
// with page navigation, zoom and printing. The pages, the zooming and the
// printing are the report engine's viewer (ppViewer1); the window drives it.
// One window per preview: the caller creates it, calls Execute and releases it.
#include <QDialog>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace zelto::report {
class Report;
class ReportViewer;
} // namespace zelto::report

namespace zelto::forms {

class TNumEdit;

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally (through
    // the dialog seam); returns when the window is closed.
    void Execute(report::Report* Report);

    // Set by the caller before Execute: a double click (or Enter) on a detail
    // line of the pages calls it with that line's data row (0-based, in the
    // order of the report's pipeline). Unset, the pages answer nothing.
    std::function<void(int row)> OnLinhaDetalhe;

    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QWidget* divisor;
    QFrame* painelNavegacao;
    QFrame* painelPagina;
    QLabel* lblPagina;
    QToolButton* btnPrimeiraPagina; // first page
    QToolButton* btnPaginaAnterior; // previous page
    TNumEdit* edtPagina;            // page number
    QToolButton* btnProximaPagina;  // next page
    QToolButton* btnUltimaPagina;   // last page
    QFrame* painelZoom;
    QLabel* lblZoom;
    QComboBox* cbxZoom;
    report::ReportViewer* ppViewer1;
    QFrame* painelStatus;
    QLabel* L_Status;
    QMenu* menuAtalhos;
    QAction* Imprime1;     // Ctrl+P
    QAction* Irparapgina1; // Ctrl+G
    QAction* Zoom1;        // Ctrl+Z
    QAction* Sair1;        // Esc

    // Whether the one-time generation step has run in this showing.
    bool executed() const { return Executed; }

    virtual void FormShow(QObject* Sender);
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void SpeedButton2Click(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);
    virtual void ppViewer1PageChange(QObject* Sender);
    // The one-time generation step: the report's print-to-devices step, the
    // first time in a showing that the page field takes the focus.
    virtual void NumEdit1Enter(QObject* Sender);
    // Goes to the page typed in the page field. A number that is no whole
    // number is a conversion error; the page stays.
    virtual void NumEdit1Exit(QObject* Sender);
    // The page and scroll keys; the key still reaches the page field.
    virtual void NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    virtual void cbxZoomChange(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Executed = false;
};

// The preview window while a printing form's Preview runs (else null).
extern TF_Preview* F_Preview;

} // namespace zelto::forms
