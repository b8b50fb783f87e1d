/*
 * Drives the printing form through real button clicks, key presses and direct calls, then reads
 * back what was recorded. FormaRelatorio sends both print buttons into one handler that logs the
 * sender and can run a callback in mid-run, which lets the tests provoke re-entry and exceptions.
 * Modal windows go to the fixture's dialogs object, whose onModal callback takes the place of the
 * user, and exceptions from handlers collect in its errors list. The tests also cover focus
 * handling, the lifetime of the global F_Preview and live language switching, which has to end on
 * language 1.
 */
#include "FormsSupport.h"

#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

using namespace zelto::forms;
using namespace zelto::forms::test;

namespace {

// A report form whose one handler serves both buttons, as the suite's forms do.
class FormaRelatorio : public TF_Print_Form5 {
public:
    FormaRelatorio() {
        filtro = new QLineEdit(clientArea());
        filtro->setGeometry(10, 10, 120, 22);
        connect(filtro, &QLineEdit::editingFinished, [this] { ++filtroSaidas; });
    }
    std::vector<QObject*> senders;
    // Runs once, in the middle of the next handler call, after the sender has been logged.
    std::function<void()> duringRun;
    int filtroSaidas = 0;
    // The -1 means the handler has not run yet, which a count of 0 exits could not express.
    int saidasAntesDoHandler = -1;
    QLineEdit* filtro;

    void B_VisualizaClick(QObject* Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        senders.push_back(Sender);
        saidasAntesDoHandler = filtroSaidas;
        if (duringRun) {
            // Moving the callable into a local makes it one-shot, so later clicks in the same test
            // pass straight through, and it stays alive while it runs.
            auto run = std::move(duringRun);
            run();
        }
    }
    // Forwards its own Sender, so the shared handler still sees which button was pressed.
    void B_ImprimeClick(QObject* Sender) override { B_VisualizaClick(Sender); }
};

class PrintFormTest : public WindowTest {};

// The form has to be shown first: a child of a hidden window reports itself invisible whatever its
// own setting, and the two hidden buttons would prove nothing.
TEST_F(PrintFormTest, ToolbarHasItsFiveButtonsTwoOfThemHidden) {
    FormaRelatorio form;
    showActive(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form.B_Visualiza->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(form.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_FALSE(form.B_Exportar->isVisible());
    EXPECT_FALSE(form.B_Envia->isVisible());
    EXPECT_TRUE(form.B_Sair->isVisible());
    EXPECT_EQ(form.B_Visualiza->x(), 0);
    EXPECT_LT(form.B_Imprime->x(), form.B_Sair->x());
}

TEST_F(PrintFormTest, AClickDuringARunIsTurnedAwaySilentlyAndTheNextOneRuns) {
    FormaRelatorio form;
    showActive(&form);
    form.duringRun = [&] {
        // While the handler waits in a nested event loop (as a preview window
        // does), clicks on both buttons arrive through the event loop.
        EXPECT_TRUE(form.botaoClicado());
        // A quit() before exec() would be lost, so the clicks and the quit are queued on a zero
        // timer that fires once the loop is running.
        QEventLoop loop;
        QTimer::singleShot(0, &form, [&] {
            QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    // The click returns after the nested loop has ended. One logged sender for three clicks shows
    // that both inner ones were dropped, not queued for later.
    ASSERT_EQ(form.senders.size(), 1u);
    EXPECT_EQ(form.senders[0], form.B_Visualiza);
    EXPECT_FALSE(form.botaoClicado());
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_TRUE(errors.empty());

    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(form.senders.size(), 2u);
    EXPECT_EQ(form.senders[1], form.B_Imprime); // one handler tells the buttons apart
}

TEST_F(PrintFormTest, AnErrorInTheHandlerReachesTheHookAndResetsTheGuard) {
    FormaRelatorio form;
    showActive(&form);
    // The throw comes after the sender is logged, so this failed run still counts: 1 here plus the
    // two later clicks gives the 3 expected below.
    form.duringRun = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    form.B_Visualiza->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ORA-00942")));
    EXPECT_FALSE(form.botaoClicado());
    form.B_Imprime->click();
    form.B_Visualiza->click();
    EXPECT_EQ(form.senders.size(), 3u);
}

TEST_F(PrintFormTest, TheFocusedFieldIsLeftBeforeTheHandlerRuns) {
    FormaRelatorio form;
    showActive(&form);
    form.filtro->setFocus();
    QTest::keyClicks(form.filtro, QStringLiteral("abc"));
    // click() moves no focus by itself, so the field can lose it here only through the form's own
    // code. The handler must already see one exit, not zero.
    form.B_Visualiza->click();
    EXPECT_EQ(form.saidasAntesDoHandler, 1);
    EXPECT_FALSE(form.filtro->hasFocus());
}

TEST_F(PrintFormTest, TheBaseHandlersDoNothingAndSairCloses) {
    // Uses the base form directly, so the clicks reach its own handlers and no override.
    TF_Print_Form5 form;
    showActive(&form);
    form.B_Visualiza->click();
    form.B_Imprime->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(form.isVisible());
    form.B_Sair->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PrintFormTest, EnterInAFilterFieldMovesToTheNextField) {
    FormaRelatorio form;
    // Created after filtro, so it follows filtro in Qt's default tab order. Adding it before the
    // window is shown makes it appear together with the form.
    auto* second = new QLineEdit(form.clientArea());
    second->setGeometry(10, 40, 120, 22);
    showActive(&form);
    form.filtro->setFocus();
    QTest::keyClick(form.filtro, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(PrintFormTest, PreviewShowsTheReportModallyAndReleasesTheWindow) {
    FormaRelatorio form;
    RelatorioExemplo r(3);
    QPointer<TF_Preview> seen;
    int pageSeen = 0;
    // Takes the place of the modal loop. The preview is shown and events are processed by hand so
    // that the viewer has reached its first page before the number is read.
    dialogs->onModal = [&](QDialog* d) {
        seen = F_Preview;
        d->show();
        QApplication::processEvents();
        pageSeen = F_Preview->ppViewer1->absolutePageNo();
        d->close();
        return 0;
    };
    form.Preview(&form, &r.report);
    EXPECT_EQ(dialogs->modalRuns, std::vector<QString>{QStringLiteral("F_Preview")});
    EXPECT_EQ(pageSeen, 1);
    EXPECT_EQ(F_Preview, nullptr);
    // Objects given to deleteLater() wait for an event loop, and none runs here. Delivering the
    // deferred deletions by hand lets the QPointer tell a destroyed window from one merely
    // forgotten by F_Preview.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());

    // A failure inside the preview still releases the window.
    dialogs->onModal = [&](QDialog*) -> int {
        seen = F_Preview;
        throw std::runtime_error("falha na impressora");
    };
    // Preview is called directly, not from a button, so the exception arrives at the caller and
    // not in errors.
    EXPECT_THROW(form.Preview(&form, &r.report), std::runtime_error);
    EXPECT_EQ(F_Preview, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());
}

TEST_F(PrintFormTest, ConfiguraShowsThePrintDialog) {
    TF_Print_Form5 form;
    form.B_ConfiguraClick(&form);
    EXPECT_EQ(dialogs->modalRuns, std::vector<QString>{QStringLiteral("PrintDialog1")});
}

TEST_F(PrintFormTest, LanguageSwitchRetranslatesCaptionsAndMessageBoxes) {
    FormaRelatorio form;
    showActive(&form);
    zelto::ui::LanguageDispatcher dispatcher;
    // Languages 2 and 1 come twice, so switching back is tested as well as switching away. In
    // language 1 the box title and its button stay "Warning" and "Cancel" while Qt's own texts
    // turn Portuguese, hence the separate columns.
    struct Case {
        int language;
        const char* visualiza;
        const char* sair;
        const char* title;
        const char* warning;
        const char* cancel;
        // Qt's own: the print dialog's button and printer caption, a standard button
        const char* qtPrint;
        const char* qtPrinter;
        const char* qtCancel;
    } cases[] = {
        {2, "&Ver", "&Salir", "Reporte", "Advertencia", "Cancelar", "Imprimir", "Impresora",
         "Cancelar"},
        {3, "&View", "E&xit", "Report", "Warning", "Cancel", "Print", "Printer", "Cancel"},
        {1, "&Visualiza", "&Sair", "Relatorio", "Warning", "Cancel", "Imprimir", "Impressora",
         "Cancelar"},
        {2, "&Ver", "&Salir", "Reporte", "Advertencia", "Cancelar", "Imprimir", "Impresora",
         "Cancelar"},
        {1, "&Visualiza", "&Sair", "Relatorio", "Warning", "Cancel", "Imprimir", "Impressora",
         "Cancelar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        // Qt posts the language change to the windows, so it is delivered here before the captions
        // are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        EXPECT_EQ(form.B_Visualiza->text(), QString::fromUtf8(c.visualiza));
        EXPECT_EQ(form.B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.B_Exportar->text(), QStringLiteral("E&xportar")); // never translated
        // Drops the box of the previous round, so exactly one is expected in each.
        dialogs->clear();
        zelto::ui::showWarning(&form,
                               QStringLiteral("ATENÇÃO: É necessário informar a data inicial."));
        ASSERT_EQ(dialogs->boxes.size(), 1u);
        EXPECT_EQ(dialogs->boxes[0].title, QString::fromUtf8(c.warning));
        EXPECT_EQ(zelto::ui::buttonCaption(zelto::ui::StandardButton::Cancel),
                  QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"),
                  QString::fromUtf8(c.qtPrint));
        EXPECT_EQ(QCoreApplication::translate("QPrintWidget", "Printer"),
                  QString::fromUtf8(c.qtPrinter));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QString::fromUtf8(c.qtCancel));
    }
    // A form made while another language is active starts in it.
    dispatcher.setActiveLanguage(3);
    FormaRelatorio later;
    EXPECT_EQ(later.B_Imprime->text(), QStringLiteral("&Print"));
    EXPECT_EQ(later.B_Imprime->toolTip(), QStringLiteral("Print the report"));
    // Other tests in this file expect the captions of language 1, such as "&Visualiza".
    dispatcher.setActiveLanguage(1);
}

} // namespace
