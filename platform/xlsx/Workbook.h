#pragma once
// The spreadsheet writer component of the printing form (its XLS): a workbook
// whose sheets outlive a save. A save writes the first sheet's cells through a
// caller's function, row by row, and every further sheet empty; the file takes
// its name only once it is complete (WorkbookWriter).
#include "WorkbookWriter.h"

#include <QStringList>
#include <functional>

namespace zelto::xlsx {

class Workbook {
public:
    Workbook(); // one empty sheet, "Sheet1"

    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }

    const QStringList& sheetNames() const { return sheets_; }
    int sheetCount() const { return int(sheets_.size()); }
    // Appends an empty sheet named "Sheet" and the count of sheets after it.
    void appendSheet();
    void setSheetName(int index, const QString& name);

    // Writes the workbook to fileName(), replacing any file there. Throws
    // XlsxError, or whatever fillFirstSheet throws; the file is then untouched.
    void save(const std::function<void(Sheet& firstSheet)>& fillFirstSheet);

private:
    QString fileName_;
    QStringList sheets_;
};

} // namespace zelto::xlsx
