#pragma once
// The base of the suite's report-filter forms: the toolbar band with
// "&Visualiza", "&Imprime", "E&xportar" and "&Envia" (both hidden) and
// "&Sair"; a guard around the two report buttons; Preview, which shows a
// report in the preview window; the Enter-key rule; texts in the module's
// three languages.
//
// A descendant overrides B_VisualizaClick and B_ImprimeClick (one handler
// may serve both and tell them apart by Sender) and calls the base handlers
// first; the guard runs them. Descendants that set texts of their own
// override retranslateUi, call the base first and set theirs with tr().
#include "BarraFerramentas.h"

#include "platform/xlsx/Workbook.h"

#include <QDialog>
#include <functional>

class QPrintDialog;
class QPrinter;
class QToolButton;

namespace zelto::report {
class Report;
}
namespace zelto::db {
class Query;
}

namespace zelto::forms {

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    ToolbarBand* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_Visualiza;
    QToolButton* B_Imprime;
    QToolButton* B_Exportar; // hidden; a descendant that exports shows and binds it
    QToolButton* B_Envia;    // hidden
    QToolButton* B_Sair;
    QWidget* divisor; // divider
    // The print dialog with the choice of a page range, made at first use.
    QPrintDialog* PrintDialog1();
    // Where a descendant lays out its filters (below the band).
    QWidget* clientArea() const { return clientArea_; }

    // True while a run started by B_Visualiza or B_Imprime is in progress.
    bool botaoClicado() const { return BotaoClicado; }

    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    // The Enter-key rule of the suite's forms.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // E&xportar, when a descendant shows it; runs under the report buttons' guard.
    virtual void B_ExportarClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    // Shows PrintDialog1; its answer is not read here.
    virtual void B_ConfiguraClick(QObject* Sender);

    // Shows the report in a new preview window and returns when the user has
    // closed it; the window is released in every case. The window's detail
    // lines call PreviewLinhaDetalhe when it is set (see TF_Preview::OnLinhaDetalhe).
    void Preview(QObject* Sender, report::Report* Report);
    std::function<void(int row)> PreviewLinhaDetalhe;

    // The exports. exportar_relatorio opens the export dialog on the query's
    // rows and the report, and returns when the user has closed it; the other
    // three run the export routines of Exportacao.h over this form with its
    // writer XLS.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                            int NumeroTotalColunas);
    // The same for a report whose spreadsheet is its own sheet, not the
    // query's rows: `planilha` fills the first sheet.
    using PreenchePlanilha = std::function<void(xlsx::Sheet&)>;
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                            int NumeroTotalColunas, PreenchePlanilha planilha);
    // The query's rows as a workbook written by XLS, then the offer to open it.
    void exportar_excel2(db::Query* Q_Registro, const QString& caminho);
    // The same with the first sheet filled by `planilha`.
    void exportar_excel2(const PreenchePlanilha& planilha, const QString& caminho);
    // The report through the PDF file device.
    void exportar_pdf(report::Report* ppRelatorio, const QString& caminho);
    // The workbook by the rules of the suite's spreadsheet automation routine.
    void exportar_excel(db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas);

    // The spreadsheet writer of the exports; its sheets outlive an export.
    xlsx::Workbook XLS;

protected:
    // Sets the translated texts; runs at creation and at every language change.
    virtual void retranslateUi();
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The guard around a report button: the focused field is left first; a
    // click while a run is in progress ends silently; the flag is reset
    // however the handler ends.
    void execucaoGuardada(QToolButton* sender, void (TF_Print_Form5::*handler)(QObject*));

    bool BotaoClicado = false;
    bool created_ = false;
    QWidget* clientArea_;
    QPrinter* printer_ = nullptr;
    QPrintDialog* printDialog_ = nullptr;
};

} // namespace zelto::forms
