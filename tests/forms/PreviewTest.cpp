/*
 * Runs the preview window over a six-page report and works it through its buttons, keys, zoom list
 * and page field. The viewer holds the current page and the scroll position, and the tests read
 * both from it after each action. Most keys are sent to the page field, which passes scrolling and
 * page turns on to the viewer while it keeps the focus. The report has to be set before the window
 * is shown, because showing it generates the pages. The last test opens a second window through
 * Execute, with a callback in place of the modal loop.
 */
#include "FormsSupport.h"

#include "forms/U_NumEdit.h"
#include "forms/U_Preview.h"

#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

using namespace zelto::forms;
using namespace zelto::forms::test;
using zelto::report::ReportViewer;

namespace {

// The report is declared before the window that displays it and so outlives it. Six pages at 40
// rows each make 240 rows.
class PreviewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        preview = std::make_unique<TF_Preview>();
        preview->resize(979, 692);
        preview->ppViewer1->setReport(&relatorio.report);
        showActive(preview.get());
        // Lets the events posted while showing run, so each test starts with the first page
        // already generated.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first, while the dialog recorder and the exception hook it may still use
        // are installed.
        preview.reset();
        WindowTest::TearDown();
    }
    QScrollBar* vertical() { return preview->ppViewer1->verticalScrollBar(); }
    int page() { return preview->ppViewer1->absolutePageNo(); }
    // Sends the key straight to the page field, whichever widget has the focus.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(preview->edtPagina, Qt::Key(k), mods);
    }

    RelatorioExemplo relatorio{6};
    std::unique_ptr<TF_Preview> preview;
};

TEST_F(PreviewTest, ShowingGeneratesOnceThroughThePageFieldAndFollowsTheViewer) {
    EXPECT_TRUE(preview->executed());
    EXPECT_EQ(QApplication::focusWidget(), preview->edtPagina);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(preview->cbxZoom->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(preview->L_Status->text(), preview->ppViewer1->status());
    EXPECT_NE(preview->L_Status->text(), QStringLiteral("..."));
    ASSERT_GT(vertical()->maximum(), 0); // a page at page width is taller than the window
    preview->btnProximaPagina->click();
    EXPECT_EQ(page(), 2);
    EXPECT_DOUBLE_EQ(preview->edtPagina->value(), 2);
    preview->btnUltimaPagina->click();
    EXPECT_EQ(page(), 6);
    preview->btnPaginaAnterior->click();
    EXPECT_EQ(page(), 5);
    preview->btnPrimeiraPagina->click();
    EXPECT_EQ(page(), 1);
}

TEST_F(PreviewTest, PageDownAtTheBottomTurnsThePageAndScrollsToTheTop) {
    key(Qt::Key_PageDown); // elsewhere: ten lines down, same page
    EXPECT_EQ(page(), 1);
    // Ten lines down, or the bottom if the page has less than that left to scroll.
    EXPECT_EQ(vertical()->value(), std::min(vertical()->maximum(), 10 * vertical()->singleStep()));
    vertical()->setValue(vertical()->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(vertical()->value(), 0);
    key(Qt::Key_PageUp); // at the top: the page before, at its bottom
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vertical()->value(), vertical()->maximum());
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    // Not at the top this time, so the key scrolls instead of turning the page. Unlike the check
    // after the first PageDown, this one has no clamp: it needs a scroll range of at least ten
    // steps.
    EXPECT_EQ(vertical()->value(), vertical()->maximum() - 10 * vertical()->singleStep());
    EXPECT_EQ(QApplication::focusWidget(), preview->edtPagina);
}

TEST_F(PreviewTest, CtrlEndGoesToTheLastPageButCtrlShiftEndOnlyScrolls) {
    // Shift takes the page jump out of Ctrl+End: the view goes to the bottom of page 1 and stays
    // on that page.
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(vertical()->value(), vertical()->maximum());
    key(Qt::Key_Home);
    EXPECT_EQ(vertical()->value(), 0);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(page(), 6);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(page(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), vertical()->singleStep());
    key(Qt::Key_Up);
    EXPECT_EQ(vertical()->value(), 0);
}

TEST_F(PreviewTest, ATypedPageAndEnterShowItAndKeepTheFocus) {
    // Selecting first makes the 4 replace the page number shown; otherwise it would be typed next
    // to it.
    preview->edtPagina->selectAll();
    QTest::keyClick(preview->edtPagina, Qt::Key_4);
    key(Qt::Key_Return);
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(QApplication::focusWidget(), preview->edtPagina);
    EXPECT_EQ(preview->edtPagina->text(), QStringLiteral("4"));
    // Leaving the field goes to the typed page again.
    preview->edtPagina->selectAll();
    QTest::keyClick(preview->edtPagina, Qt::Key_2);
    // Moving the focus away is what triggers the jump here, without Enter.
    preview->ppViewer1->setFocus();
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, EachZoomItemSetsTheViewerAndGivesTheFocusToThePageField) {
    using Z = ReportViewer::ZoomSetting;
    struct Case {
        const char* item;
        Z setting;
        int percent; // 0: not a percentage
    } cases[] = {{"Página Inteira", Z::WholePage, 0},
                 {"Tamanho Normal", Z::Percentage, 100},
                 {"10%", Z::Percentage, 10},
                 {"25%", Z::Percentage, 25},
                 {"50%", Z::Percentage, 50},
                 {"75%", Z::Percentage, 75},
                 {"100%", Z::Percentage, 100},
                 {"150%", Z::Percentage, 150},
                 {"Largura da Página", Z::PageWidth, 0}};
    // An item added to the list without a case in the table fails here.
    ASSERT_EQ(preview->cbxZoom->count(), 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The focus starts in the list, so finding it in the page field afterwards shows that the
        // choice moved it.
        preview->cbxZoom->setFocus();
        const int index = preview->cbxZoom->findText(QString::fromUtf8(c.item));
        ASSERT_GE(index, 0);
        // Setting the index signals only a real change. The window opens with "Largura da Página"
        // selected, so that item comes last in the table, after the others have moved the index
        // away from it.
        preview->cbxZoom->setCurrentIndex(index);
        EXPECT_EQ(preview->ppViewer1->zoomSetting(), c.setting);
        if (c.percent) {
            EXPECT_EQ(preview->ppViewer1->zoomPercentage(), c.percent);
        }
        EXPECT_EQ(QApplication::focusWidget(), preview->edtPagina);
    }
}

TEST_F(PreviewTest, MenuShortcutsWorkWhereverTheFocusIs) {
    int prints = 0;
    // Counts the print requests in place of a dialog. The callback holds a reference to the local
    // counter and is set for the whole class, so it has to be removed before the test ends.
    zelto::report::PrinterDevice::setDialog([&](QPrinter&, int, int, QWidget*) {
        ++prints;
        return false;
    });
    preview->ppViewer1->setFocus();
    QTest::keyClick(preview->ppViewer1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), preview->edtPagina);
    QTest::keyClick(preview->edtPagina, Qt::Key_Z, Qt::ControlModifier); // not the field's undo
    EXPECT_EQ(QApplication::focusWidget(), preview->cbxZoom);
    QTest::keyClick(preview->cbxZoom, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 1);
    zelto::report::PrinterDevice::setDialog({});
    QTest::keyClick(preview->cbxZoom, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreviewTest, AFractionalPageNumberIsAConversionErrorAndThePageStays) {
    preview->btnProximaPagina->click();
    // The page field normally shows whole numbers; with one decimal it can hold 2,5.
    preview->edtPagina->setDecimals(1); // as if "2,5" had been put there
    preview->edtPagina->setValue(2.5);
    // Called directly, the handler throws to its caller. When the same handler runs from the
    // field's exit, the error goes to the hook and is noted in errors.
    EXPECT_THROW(preview->NumEdit1Exit(preview->edtPagina), std::exception);
    EXPECT_EQ(page(), 2);
    // Bound to the field's exit, the error reaches the exception hook.
    preview->edtPagina->setFocus();
    preview->ppViewer1->setFocus();
    ASSERT_EQ(errors.size(), 1u);
    // The message has the number with a dot, not with the comma the field displays.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("2.5")));
    EXPECT_EQ(page(), 2);
}

TEST_F(PreviewTest, ExecuteShowsTheWindowModallyThroughTheSeam) {
    TF_Preview other;
    RelatorioExemplo r(2);
    int pageSeen = 0;
    // Runs in place of the modal loop: it shows the window, lets the pages be generated, notes the
    // page and closes. pageSeen starts at 0, so a 1 at the end also proves that the callback ran.
    dialogs->onModal = [&](QDialog* d) {
        d->show();
        QApplication::processEvents();
        pageSeen = other.ppViewer1->absolutePageNo();
        d->close();
        return 0;
    };
    other.Execute(&r.report);
    EXPECT_EQ(dialogs->modalRuns, std::vector<QString>{QStringLiteral("F_Preview")});
    EXPECT_EQ(pageSeen, 1);
}

} // namespace
