/*
 * Prints a generated report through QPrinter. The dialog step runs on a printer already set up
 * from the report, and its answer decides whether the pages are painted. The dialog is a
 * replaceable function kept in one static slot, shared by all callers.
 */
#include "PrinterDevice.h"

#include "PageRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace zelto::report {

namespace {

PrinterDevice::Dialog& dialogSlot() {
    static PrinterDevice::Dialog d;
    return d;
}

bool runQtDialog(QPrinter& printer, int minPage, int maxPage, QWidget* parent) {
    QPrintDialog dlg(&printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(minPage, maxPage);
    dlg.setFromTo(minPage, maxPage);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

void PrinterDevice::setDialog(Dialog dialog) {
    dialogSlot() = std::move(dialog);
}

// An empty slot falls back to the Qt dialog, so the result can always be called.
const PrinterDevice::Dialog& PrinterDevice::dialog() {
    static const Dialog qtDialog = runQtDialog;
    return dialogSlot() ? dialogSlot() : qtDialog;
}

void PrinterDevice::setUp(QPrinter& printer, const Report& report) {
    const PageSetup& ps = report.pageSetup();
    printer.setDocName(report.documentName());
    printer.setFullPage(true);
    // Width and height are the portrait ones; the orientation below turns the sheet, so they must
    // not be swapped here.
    QPageSize size(QSizeF(ps.paperWidth, ps.paperHeight), QPageSize::Millimeter, ps.paperName,
                   QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(size,
                                      ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

int PrinterDevice::print(ReportDocument& doc, QPrinter& printer, int fromPage, int toPage) {
    const int count = doc.pageCount();
    int first = fromPage > 0 ? fromPage : 1;
    // With 5 pages, a request for 4 to 9 prints 4 and 5; 7 to 9 leaves first above last and prints
    // nothing.
    int last = toPage > 0 ? std::min(toPage, count) : count;
    QPainter painter;
    if (first > last || !painter.begin(&printer))
        return 0;
    // Device dots per millimetre: 600 dpi gives about 23.6.
    const double k = printer.resolution() / 25.4;
    PageRenderer renderer(doc.fonts());
    int printed = 0;
    for (int i = first; i <= last; ++i) {
        // The painter starts on a fresh page, so only later pages need a break.
        if (printed > 0)
            printer.newPage();
        renderer.paint(painter, *doc.page(i - 1), k);
        ++printed;
    }
    painter.end();
    return printed;
}

bool PrinterDevice::print(ReportDocument& doc, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, doc.report());
    const int count = doc.pageCount();
    // A report without pages still gives the dialog the valid range 1 to 1.
    if (!dialog()(printer, 1, std::max(1, count), parent))
        return false;
    // the dialog may have replaced the layout; the document name stays
    printer.setDocName(doc.report().documentName());
    printer.setFullPage(true);
    // Zeros mean all pages and stay unless a page range was chosen.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    print(doc, printer, from, to);
    return true;
}

bool PrinterDevice::print(Report& report, QWidget* parent) {
    ReportDocument doc(report);
    return print(doc, parent);
}

} // namespace zelto::report
