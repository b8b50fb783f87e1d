#pragma once
// An .xlsx workbook written row by row: only the row being filled is held in
// memory, so a sheet of a million rows costs no more than one of ten. Nothing
// appears under the asked name until commit(): the workbook is assembled in an
// AtomicFile and moved into place whole, so a failed export never leaves half a
// file where the user expects a workbook (and an older file of that name stays
// as it was).
#include "platform/db/Variant.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelto {
class AtomicFile;
}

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

// How a cell looks. The default is the workbook's plain cell.
struct CellStyle {
    bool bold = false;
    double fontSize = 0;              // points; 0 keeps the workbook's default
    std::optional<quint32> fontColor; // 0xRRGGBB
    std::optional<quint32> fillColor; // solid background, 0xRRGGBB
    QString numberFormat;             // e.g. "#,##0.00;(#,##0.00)"; empty: General
    int indent = 0;                   // levels of indentation of the text
    bool alignRight = false;
    bool topBorder = false;    // a thin rule above the cell
    bool bottomBorder = false; // a thin rule below the cell

    bool operator==(const CellStyle&) const = default;
    bool isPlain() const; // the workbook's plain cell: asked for every cell written
    QString key() const;  // one text per distinct look
};

// One sheet of the workbook. Rows are written in ascending order (the row being
// filled may be written in any column order); a row before the current one
// cannot be written any more and throws std::logic_error.
class Sheet {
public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const QString& name() const { return name_; }

    void writeNumber(int row, int col, double value, const CellStyle& style = {});
    // Cut to kMaxTextLength.
    void writeText(int row, int col, const QString& text, const CellStyle& style = {});
    // The suite's date-time (days since 1899-12-30) is the sheet's own date serial.
    void writeDateTime(int row, int col, DateTime value);
    // A formula without its "=" (e.g. "SUBTOTAL(9,D10:D12)") and the value it
    // gives, which readers that do not recalculate show.
    void writeFormula(int row, int col, const QString& formula, double value,
                      const CellStyle& style = {});
    // An empty cell that carries a look (a fill, a rule).
    void writeBlank(int row, int col, const CellStyle& style);
    // The row's outline level (0 to 7), so that groups of rows fold; called
    // before the row's cells are written.
    void setRowLevel(int row, int level);
    // Rows above `row` and columns left of `col` stay in view while scrolling.
    void freezePanes(int row, int col);
    // Printed: every column on the width of one page, and the rows first to
    // last (0-based) repeated at the top of every page.
    void fitToPageWidth();
    void repeatRows(int first, int last);
    void setColumnWidth(int col, double width); // in characters of the default font

private:
    friend class WorkbookWriter;
    Sheet(WorkbookWriter* owner, lxw_worksheet* sheet, QString name);
    void place(int row, int col);
    lxw_format* format(const CellStyle& style);

    WorkbookWriter* owner_;
    lxw_worksheet* sheet_;
    QString name_;
    int currentRow_ = -1;
};

class WorkbookWriter {
public:
    // Checks the target and creates the temporary file beside it; throws
    // XlsxError when the path is no file (a folder, device, FIFO or socket),
    // its folder is missing or not writable.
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
    std::unique_ptr<AtomicFile> file_;
    QByteArray tempDir_; // libxlsxwriter keeps the pointer until the workbook is closed
    lxw_workbook* workbook_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    std::map<QString, lxw_format*> formats_; // the looks of CellStyle, made once each
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

} // namespace zelto::xlsx
