// The three devices: PDF file, printer (through a scripted dialog) and the
// screen viewer widget.
#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportViewer.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScratchFiles.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto::report;

namespace {

// Feeds one generated listing with a known page layout to the PDF writer, the printer path and the
// on-screen viewer, then checks the results from outside: files through PDF tools, the viewer
// through its signals, scroll bars and painted pixels. Printing needs no real printer, because a
// scripted dialog turns the QPrinter into a PDF writer. That dialog is a process-wide hook, so the
// fixtures clear it after each test. This fixed time is handed to the PDF writer as the moment of
// the run.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(9, 30));

// Returns standard output only, waiting up to 60 seconds. A program that cannot start yields an
// empty string, which makes the checks for expected text fail.
QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Letter paper, one "Row n" line of 5 mm per record, "Página n" in the footer.
struct Listing {
    // Declared before `report`, which is given its address, so it is destroyed after it.
    MemoryPipeline data{{"N", "AMOUNT"}};
    Report report;
    explicit Listing(int rows) {
        report.setPipeline(&data);
        // Fixes comma grouping and a decimal point whatever the machine's locale, as the expected
        // amounts rely on them.
        report.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        report.pageHeader().setHeight(10);
        auto* title = report.pageHeader().add<Label>("title", 0, 0, 100, 6, "Listing of rows");
        title->setFont(FontSpec{"Arial", 14, true, false, false});
        report.detail().setHeight(5);
        report.detail().add<DBText>("n", 0, 0, 40, 5, "N");
        auto* amount = report.detail().add<DBText>("amount", 100, 0, 40, 5, "AMOUNT");
        // The part after the semicolon formats negatives: -1000.5 prints as (1,000.50), while
        // 120060 prints as 120,060.00.
        amount->setDisplayFormat("#,0.00;(#,0.00)");
        amount->setAlignment(Align::Right);
        report.pageFooter().setHeight(6);
        report.pageFooter().add<SystemVariable>("page", 150, 1, 40, 5,
                                                SystemVariable::Kind::PageLabel);
        // Odd rows are negative and even ones positive, so a listing of two or more rows uses both
        // halves of the amount format.
        for (int i = 1; i <= rows; ++i)
            data.addRow({QStringLiteral("Row %1").arg(i), i % 2 ? -1000.5 * i : 1000.5 * i});
    }
};

TEST(PdfDevice, WritesEveryPageWithItsText) {
    QTemporaryDir tmp;
    // The 16 is the 10 mm header plus the 6 mm footer. That leaves 250.7 mm, or 50.14 rows, of
    // which 50 whole ones fit; 120 rows fill pages of 50, 50 and 20.
    Listing l(120); // (279.4 - 12.7 - 16) / 5 = 50 rows a page: 3 pages
    const QString pdf = tmp.filePath("listing.pdf");
    PdfResult r = PdfDevice::write(l.report, pdf, kWhen);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);
    EXPECT_EQ(r.rows, 120);
    EXPECT_EQ(zelto::test::pdfPages(pdf), 3);
    const QString text = zelto::test::pdfText(pdf);
    EXPECT_TRUE(text.contains("Listing of rows"));
    EXPECT_TRUE(text.contains(QRegularExpression("Row 1\\s+\\(1,000.50\\)")));
    EXPECT_TRUE(text.contains(QRegularExpression("Row 120\\s+120,060.00")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Página 3")));
    const QString info = tool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Report")));
    // US Letter in points: 8.5 by 11 inches at 72 points an inch.
    EXPECT_TRUE(info.contains("612 x 792 pts")) << info.toStdString();
}

TEST(PdfDevice, ArialIsDrawnWithLiberationSansEmbeddedAsSubset) {
    QTemporaryDir tmp;
    Listing l(3);
    const QString pdf = tmp.filePath("fonts.pdf");
    ASSERT_TRUE(PdfDevice::write(l.report, pdf, kWhen).ok);
    const QString fonts = tool("pdffonts", {pdf});
    // embedded ("emb" yes) ...
    EXPECT_TRUE(fonts.contains(QRegularExpression("LiberationSans-Bold\\s.*\\byes\\s+no\\s+yes")))
        << fonts.toStdString();
    // The whitespace right after the name keeps the "-Bold" line from matching, so the regular
    // face has to be listed on its own.
    EXPECT_TRUE(fonts.contains(QRegularExpression("LiberationSans\\s.*\\byes\\s+no\\s+yes")))
        << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("DejaVu")) << fonts.toStdString();
    // ... as subsets: Qt keeps only the glyphs used (it does not tag the names,
    // so pdffonts says "sub no"); two whole Liberation Sans faces weigh over 800 KB
    EXPECT_LT(QFile(pdf).size(), 60 * 1024);
}

TEST(PdfDevice, UnwritablePathFails) {
    Listing l(3);
    PdfResult r = PdfDevice::write(l.report, "/nonexistent-dir/x.pdf", kWhen);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(PdfDevice, ReplacesAFileKeepingItsPermissionsAndRefusesAFifoWithTheReason) {
    QTemporaryDir dir;
    Listing l(3);
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    zelto::test::putFile(pdf, "o de ontem", 0640);
    {
        // Under this mask a newly created file could have at most mode 0600, so the 0640 found
        // below must have been carried over from the replaced file.
        zelto::test::UmaskScope mask(077);
        const PdfResult r = PdfDevice::write(l.report, pdf, kWhen);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    EXPECT_TRUE(zelto::test::contentOf(pdf).startsWith("%PDF-"));
    EXPECT_EQ(zelto::test::modeOf(pdf), 0640);

    const QString fifo = dir.filePath(QStringLiteral("fila.pdf"));
    // Opening a FIFO for writing normally blocks until a reader appears, and there is none here,
    // so the device has to refuse it before such an open.
    zelto::test::makeFifo(fifo);
    const PdfResult r = PdfDevice::write(l.report, fifo, kWhen);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              QStringLiteral("O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi "
                             "gravado nele.")
                  .arg(fifo));
    EXPECT_EQ(zelto::test::kindOf(fifo), QStringLiteral("fifo"));
    // Also shows that neither the replacement nor the refusal left a temporary file behind.
    EXPECT_EQ(zelto::test::allEntries(dir.path()), (QStringList{"fila.pdf", "lista.pdf"}));
}

class PrinterDeviceTest : public ::testing::Test {
protected:
    // The dialogs set by these tests capture locals of the test body by reference; clearing the
    // hook keeps a later print from calling one after those locals are gone. It runs even when an
    // ASSERT ends the test early.
    void TearDown() override { PrinterDevice::setDialog({}); }
};

TEST_F(PrinterDeviceTest, PrintsTheChosenPageRangeUnderTheDocumentName) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath("printed.pdf");
    int minSeen = 0, maxSeen = 0;
    QString docName;
    // The page limits and document name are read inside the dialog, which proves they are settled
    // before the user would see it.
    PrinterDevice::setDialog([&](QPrinter& printer, int minPage, int maxPage, QWidget*) {
        minSeen = minPage;
        maxSeen = maxPage;
        docName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        // At 50 rows a page, pages 2 and 3 hold rows 51 to 150, hence the checks on both sides of
        // those bounds.
        printer.setFromTo(2, 3);
        return true;
    });
    Listing l(200); // 4 pages
    ASSERT_TRUE(PrinterDevice::print(l.report));
    EXPECT_EQ(minSeen, 1);
    EXPECT_EQ(maxSeen, 4);
    EXPECT_EQ(docName, QStringLiteral("Report"));
    EXPECT_EQ(zelto::test::pdfPages(out), 2);
    const QString text = zelto::test::pdfText(out, zelto::test::PdfColumns::Reflowed);
    // The word boundary is needed because "Row 100" and others starting with the same digit are
    // rightly on the printed pages.
    EXPECT_FALSE(text.contains(QRegularExpression("Row 1\\b")));
    EXPECT_TRUE(text.contains("Row 51"));
    EXPECT_TRUE(text.contains("Row 150"));
    EXPECT_FALSE(text.contains("Row 151"));
    EXPECT_TRUE(tool("pdfinfo", {out}).contains(QRegularExpression("Title:\\s+Report")));
}

TEST_F(PrinterDeviceTest, CancelledDialogPrintsNothing) {
    PrinterDevice::setDialog([](QPrinter&, int, int, QWidget*) { return false; });
    Listing l(3);
    EXPECT_FALSE(PrinterDevice::print(l.report));
}

class ViewerTest : public ::testing::Test {
protected:
    void TearDown() override { PrinterDevice::setDialog({}); }
};

TEST_F(ViewerTest, ShowsTheFirstPageAtOnceAndNavigates) {
    Listing l(1000); // 20 pages
    ReportViewer v;
    v.resize(800, 600);
    v.show();
    // Both spies are attached before the report is set, so the signals of the first page are
    // caught too.
    QSignalSpy pages(&v, &ReportViewer::pageChanged);
    QSignalSpy status(&v, &ReportViewer::statusChanged);
    v.setReport(&l.report);
    v.printToDevices();
    EXPECT_EQ(v.absolutePageNo(), 1);
    ASSERT_EQ(pages.count(), 1);
    // takeFirst() removes this signal from the spy, so the page list checked at the end starts
    // with the move to page 2.
    EXPECT_EQ(pages.takeFirst().at(0).toInt(), 1);
    EXPECT_GE(v.availablePageCount(), 1);
    EXPECT_FALSE(v.isComplete());
    EXPECT_GE(status.count(), 1);

    v.nextPage();
    EXPECT_EQ(v.absolutePageNo(), 2);
    v.priorPage();
    v.priorPage(); // stays on the first page
    EXPECT_EQ(v.absolutePageNo(), 1);
    // No event loop runs in this test, so page 7 must be ready when the call returns and cannot
    // wait for idle generation.
    v.gotoPage(7);
    EXPECT_EQ(v.absolutePageNo(), 7);
    // Going to the last page forces the rest to be generated, since the total is unknown until
    // then.
    v.lastPage();
    EXPECT_TRUE(v.isComplete());
    EXPECT_EQ(v.absolutePageNo(), 20);
    EXPECT_EQ(v.status(), QStringLiteral("Página 20 de 20"));
    v.gotoPage(999);
    EXPECT_EQ(v.absolutePageNo(), 20);
    v.firstPage();
    EXPECT_EQ(v.absolutePageNo(), 1);
    QList<int> seen;
    for (const auto& args : pages)
        seen << args.at(0).toInt();
    // Moves that leave the page unchanged send no signal: the second priorPage() on page 1 and
    // gotoPage(999), held at page 20, are both absent.
    EXPECT_EQ(seen, QList<int>({2, 1, 7, 20, 1}));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Página 1 de 20"));
}

TEST_F(ViewerTest, GeneratesTheRestWhileIdle) {
    Listing l(1000);
    ReportViewer v;
    v.resize(800, 600);
    v.setReport(&l.report);
    v.printToDevices();
    QSignalSpy status(&v, &ReportViewer::statusChanged);
    // Idle generation advances only while events are processed. The cap of 200 turns of up to 50
    // ms, roughly 10 seconds, makes a stalled viewer fail instead of hanging the test.
    for (int i = 0; i < 200 && !v.isComplete(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(v.isComplete());
    EXPECT_EQ(v.availablePageCount(), 20);
    EXPECT_EQ(v.status(), QStringLiteral("Página 1 de 20"));
    EXPECT_EQ(v.absolutePageNo(), 1);
}

TEST_F(ViewerTest, ZoomAndScrollBars) {
    Listing l(10);
    ReportViewer v;
    v.resize(800, 600);
    v.show();
    v.setReport(&l.report);
    v.printToDevices();
    const int vw = v.viewport()->width(), vh = v.viewport()->height();
    EXPECT_EQ(v.zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
    // 60 pixels of the viewport stay outside the page, and 215.9 mm is the Letter width. With a
    // viewport 800 pixels wide that is 740 / 215.9, about 3.43 pixels per mm, making the page some
    // 958 pixels tall, so the vertical bar has a range.
    EXPECT_NEAR(v.pixelsPerMm(), (vw - 60) / 215.9, 1e-9);
    EXPECT_EQ(v.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(v.verticalScrollBar()->maximum(), 0);

    v.setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    // The smaller scale wins so that both sides fit. At 800 by 600 the height decides: 540 / 279.4
    // is about 1.93, against 3.43 for the width.
    EXPECT_NEAR(v.pixelsPerMm(), std::min((vw - 60) / 215.9, (vh - 60) / 279.4), 1e-9);
    EXPECT_EQ(v.verticalScrollBar()->maximum(), 0);

    v.setZoomPercentage(150);
    EXPECT_EQ(v.zoomSetting(), ReportViewer::ZoomSetting::Percentage);
    EXPECT_EQ(v.zoomPercentage(), 150);
    // A percentage depends on the screen's resolution, not on the viewport. At 96 dpi, 150% gives
    // about 5.67 pixels per mm and a page some 1224 pixels wide, more than the window.
    EXPECT_NEAR(v.pixelsPerMm(), v.logicalDpiX() / 25.4 * 1.5, 1e-9);
    EXPECT_GT(v.horizontalScrollBar()->maximum(), 0);
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum() + 100); // clamped
    EXPECT_EQ(v.verticalScrollBar()->value(), v.verticalScrollBar()->maximum());

    v.setZoomPercentage(10);
    EXPECT_EQ(v.zoomPercentage(), 10);
}

TEST_F(ViewerTest, PaintsThePage) {
    Listing l(10);
    ReportViewer v;
    v.resize(700, 900);
    v.setReport(&l.report);
    v.printToDevices();
    v.setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    QImage img = v.viewport()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // page in the window colour, dark text on it, dead space around it
    const QColor paper = v.palette().color(QPalette::Base);
    const QColor dead = v.palette().color(QPalette::Dark);
    EXPECT_EQ(img.pixel(5, 5), dead.rgb());
    int paperPixels = 0, inkPixels = 0;
    // Samples every second pixel both ways, a quarter of the image, so the thresholds below refer
    // to samples. Paper must match the base colour exactly; ink is anything dark that is not the
    // surrounding dead space, which might otherwise be counted as text.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            if (c.rgb() == paper.rgb())
                ++paperPixels;
            else if (c.lightness() < 100 && c.rgb() != dead.rgb())
                ++inkPixels;
        }
    EXPECT_GT(paperPixels, 1000);
    EXPECT_GT(inkPixels, 50);
}

TEST_F(ViewerTest, PrintsFromThePagesOnScreen) {
    QTemporaryDir tmp;
    const QString out = tmp.filePath("viewer.pdf");
    // The page range is left alone, so the whole report is printed: 120 rows on 3 pages, even if
    // the viewer had generated fewer when print() was called.
    PrinterDevice::setDialog([&](QPrinter& printer, int, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    Listing l(120);
    ReportViewer v;
    v.setReport(&l.report);
    v.printToDevices();
    ASSERT_TRUE(v.print());
    EXPECT_EQ(zelto::test::pdfPages(out), 3);
    EXPECT_EQ(l.data.rowCount(), 120);
}

} // namespace
