/*
 * Keeps the sheet names between saves and builds a new WorkbookWriter from them each time,
 * committing only after the caller's function has returned.
 */
#include "Workbook.h"

namespace zelto::xlsx {

Workbook::Workbook() : sheets_{QStringLiteral("Sheet1")} {}

void Workbook::appendSheet() {
    // With one sheet in the list, the next is "Sheet2".
    sheets_ << QStringLiteral("Sheet%1").arg(sheets_.size() + 1);
}

void Workbook::setSheetName(int index, const QString& name) {
    sheets_[index] = name;
}

void Workbook::save(const std::function<void(Sheet&)>& fillFirstSheet) {
    WorkbookWriter writer(fileName_);
    Sheet& first = writer.addSheet(sheets_.front());
    for (qsizetype i = 1; i < sheets_.size(); ++i)
        writer.addSheet(sheets_[i]);
    if (fillFirstSheet)
        fillFirstSheet(first);
    writer.commit();
}

} // namespace zelto::xlsx
