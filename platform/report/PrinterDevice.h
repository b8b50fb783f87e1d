#pragma once
// The printer device: QPrinter with the print dialog (a page range may be
// chosen); the job is named by the report's document name ("Report").
#include "ReportDocument.h"

#include <functional>

class QPrinter;
class QWidget;

namespace zelto::report {

class PrinterDevice {
public:
    // The dialog step: answers whether to print; may change the printer and its
    // page range. Tests replace it so that no modal dialog ever opens.
    using Dialog =
        std::function<bool(QPrinter& printer, int minPage, int maxPage, QWidget* parent)>;
    static void setDialog(Dialog dialog); // an empty function restores QPrintDialog
    static const Dialog& dialog();

    // Paper, orientation, full-page coordinates and the document name of `report`.
    static void setUp(QPrinter& printer, const Report& report);
    // Shows the print dialog and prints the chosen pages; false when cancelled.
    static bool print(ReportDocument& document, QWidget* parent = nullptr);
    // Generates `report` and prints it through the dialog.
    static bool print(Report& report, QWidget* parent = nullptr);
    // Prints on a printer already set up, pages first..last (1-based; 0: all).
    static int print(ReportDocument& document, QPrinter& printer, int fromPage = 0, int toPage = 0);
};

} // namespace zelto::report
