#pragma once
// An .xlsx workbook written row by row: only the row being filled is held in
// memory, so a sheet of a million rows costs no more than one of ten. Nothing
// appears under the asked name until commit(): the workbook is assembled under
// a temporary name in the same folder and then moved into place whole, so a
// failed export never leaves half a file where the user expects a workbook
// (and an older file of that name stays as it was).
#include "platform/db/Variant.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace zelto::xlsx {

// Limits of the Excel 2007 format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxTextLength = 32767; // characters in one cell

// A workbook that cannot be written; the text says why, in the suite's words.
class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class WorkbookWriter;

// One sheet of the workbook. Rows are written in ascending order (the row being
// filled may be written in any column order); a row before the current one
// cannot be written any more and throws std::logic_error.
class Sheet {
public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const QString& name() const { return name_; }

    void writeNumber(int row, int col, double value);
    void writeText(int row, int col, const QString& text); // cut to kMaxTextLength
    // The suite's date-time (days since 1899-12-30) is the sheet's own date serial.
    void writeDateTime(int row, int col, DateTime value);
    void setColumnWidth(int col, double width); // in characters of the default font

private:
    friend class WorkbookWriter;
    Sheet(WorkbookWriter* owner, lxw_worksheet* sheet, QString name);
    void place(int row, int col);

    WorkbookWriter* owner_;
    lxw_worksheet* sheet_;
    QString name_;
    int currentRow_ = -1;
};

class WorkbookWriter {
public:
    // Checks the target and creates the temporary file beside it; throws
    // XlsxError when the path is a folder, its folder is missing or not writable.
    explicit WorkbookWriter(const QString& path);
    // Without commit() the temporary file is removed and the target left alone.
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    const QString& path() const { return path_; }

    // Sheets appear in the order they are added. Names follow the format's
    // rules (at most 31 characters, none of []:*?/\, unique); a bad name throws.
    Sheet& addSheet(const QString& name);

    // Assembles the file and moves it onto the asked name, replacing any file
    // there. Throws XlsxError (and leaves the target alone) when that fails.
    void commit();

private:
    friend class Sheet;
    void discard();

    QString path_;
    QString tempPath_;
    QByteArray tempDir_; // libxlsxwriter keeps the pointer until the workbook is closed
    lxw_workbook* workbook_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

} // namespace zelto::xlsx
