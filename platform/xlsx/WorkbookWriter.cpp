/*
 * Writes an xlsx file through libxlsxwriter so that the target path is filled only by a successful
 * commit. The writer opens a library workbook on the temporary path of an AtomicFile, and
 * addSheet() hands out Sheet objects whose cell writes pass through place() before they reach the
 * library. The sheets share the writer's formats: a cache keyed by style and two ready-made ones
 * for dates. commit() closes the workbook, which produces the file, and then commits the temporary
 * file; a writer destroyed before that discards both. Sheet references end with the commit or the
 * writer.
 */
#include "WorkbookWriter.h"

#include "platform/core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <xlsxwriter.h>

namespace zelto::xlsx {

namespace {

QString libraryText(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

// Cut at the format's limit without splitting a character of two UTF-16 units.
QString cutToCellLimit(const QString& text) {
    if (text.size() <= kMaxTextLength)
        return text;
    qsizetype n = kMaxTextLength;
    // A high surrogate as the last unit kept would lose its other half to the cut, so the text
    // ends one unit earlier.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

// ---- CellStyle ----

bool CellStyle::isPlain() const {
    // Compared member by member: this runs for every cell of an export, where
    // building two key texts per cell was most of the time of a large one.
    static const CellStyle plain;
    return *this == plain;
}

QString CellStyle::key() const {
    auto color = [](const std::optional<quint32>& c) {
        return c ? QString::number(*c, 16) : QStringLiteral("-");
    };
    // Every member that format() applies must be part of this text, or two different styles would
    // share one cached format. An unset colour is "-", which no hexadecimal number can equal.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(int(bold))
        .arg(fontSize)
        .arg(color(fontColor), color(fillColor), numberFormat)
        .arg(indent)
        .arg(int(alignRight))
        .arg(int(topBorder))
        .arg(int(bottomBorder));
}

// ---- Sheet ----

Sheet::Sheet(WorkbookWriter* owner, lxw_worksheet* sheet, QString name)
    : owner_(owner), sheet_(sheet), name_(std::move(name)) {}

// Checks a position and makes its row the current one. Exceeding the sheet's size is an XlsxError
// with a text for the user; a negative index or a step back is a caller's mistake and a
// logic_error. Columns may come in any order within a row, and a refused position leaves
// currentRow_ as it was.
void Sheet::place(int row, int col) {
    if (row >= kMaxRows)
        throw XlsxError(
            QStringLiteral("A planilha \"%1\" não comporta mais de 1.048.576 linhas.").arg(name_));
    if (col >= kMaxColumns)
        throw XlsxError(
            QStringLiteral("A planilha \"%1\" não comporta mais de 16.384 colunas.").arg(name_));
    if (row < 0 || col < 0)
        throw std::logic_error("negative cell index");
    // Rows already handed to the file cannot be changed any more.
    if (row < currentRow_)
        throw std::logic_error("rows of a sheet are written in ascending order");
    currentRow_ = row;
}

lxw_format* Sheet::format(const CellStyle& style) {
    // Null stands for the library's default format, so plain cells skip building a key and
    // searching the cache.
    if (style.isPlain())
        return nullptr;
    // The first request for a style inserts a null entry, and the reference lets the new format be
    // stored in it below. The workbook owns the formats, so they are not freed here.
    lxw_format*& f = owner_->formats_[style.key()];
    if (f)
        return f;
    f = workbook_add_format(owner_->workbook_);
    if (style.bold)
        format_set_bold(f);
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.fontColor)
        format_set_font_color(f, lxw_color_t(*style.fontColor));
    if (style.fillColor) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(*style.fillColor));
    }
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    if (style.indent > 0)
        format_set_indent(f, uint8_t(style.indent));
    if (style.alignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    if (style.topBorder)
        format_set_top(f, LXW_BORDER_THIN);
    if (style.bottomBorder)
        format_set_bottom(f, LXW_BORDER_THIN);
    return f;
}

void Sheet::writeNumber(int row, int col, double value, const CellStyle& style) {
    // NaN comes this way too and is written as "nan".
    if (!std::isfinite(value)) {
        // The format has no infinite numbers; the cell keeps the value as text.
        writeText(row, col, QString::number(value), style);
        return;
    }
    place(row, col);
    const lxw_error e =
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, format(style));
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::writeText(int row, int col, const QString& text, const CellStyle& style) {
    place(row, col);
    const QByteArray utf8 = cutToCellLimit(text).toUtf8();
    const lxw_error e = worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col),
                                               utf8.constData(), format(style));
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::writeFormula(int row, int col, const QString& formula, double value,
                         const CellStyle& style) {
    place(row, col);
    const QByteArray utf8 = formula.toUtf8();
    // The value is stored as the formula's result, for programs that show the file without
    // recalculating; a result that is not finite is stored as 0.
    const lxw_error e =
        worksheet_write_formula_num(sheet_, lxw_row_t(row), lxw_col_t(col), utf8.constData(),
                                    format(style), std::isfinite(value) ? value : 0);
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::writeBlank(int row, int col, const CellStyle& style) {
    place(row, col);
    const lxw_error e =
        worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), format(style));
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::setRowLevel(int row, int level) {
    // The level obeys the same row order as the cells, and cells of this row may still follow.
    // Levels are held to 0 to 7, so 9 becomes 7 and -1 becomes 0.
    place(row, 0);
    lxw_row_col_options options{};
    options.level = uint8_t(std::clamp(level, 0, 7));
    const lxw_error e =
        worksheet_set_row_opt(sheet_, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options);
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::freezePanes(int row, int col) {
    // The rows above row and the columns left of col stay in view: (1, 0) keeps just a header row.
    worksheet_freeze_panes(sheet_, lxw_row_t(row), lxw_col_t(col));
}

void Sheet::fitToPageWidth() {
    worksheet_fit_to_pages(sheet_, 1, 0); // 0: as many pages down as the rows need
}

void Sheet::repeatRows(int first, int last) {
    const lxw_error e = worksheet_repeat_rows(sheet_, lxw_row_t(first), lxw_row_t(last));
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::writeDateTime(int row, int col, DateTime value) {
    place(row, col);
    const double days = value.days();
    // A whole number of days shows as a date alone, and a fraction adds the time: 45000 has no
    // time part, while 45000.5 shows 12:00:00.
    lxw_format* format = days == std::floor(days) ? owner_->dateFormat_ : owner_->dateTimeFormat_;
    const lxw_error e =
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), days, format);
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

void Sheet::setColumnWidth(int col, double width) {
    if (col < 0 || col >= kMaxColumns)
        throw std::logic_error("column index out of range");
    const lxw_error e =
        worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr);
    if (e != LXW_NO_ERROR)
        throw XlsxError(libraryText(e));
}

// ---- WorkbookWriter ----

WorkbookWriter::WorkbookWriter(const QString& path) : path_(path) {
    try {
        // The library is given only the temporary path, so a file already at path is left alone
        // while the rows are written. A failure here is turned into XlsxError, the type callers of
        // this class handle for file errors.
        file_ = std::make_unique<AtomicFile>(path);
    } catch (const FileWriteError& e) {
        throw XlsxError(e.text());
    }
    const QString tempPath = file_->temporaryPath();
    const QString folder = QFileInfo(tempPath).absolutePath();
    tempDir_ = QFile::encodeName(folder);
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and writes it out when a later
    // one begins, which is why place() refuses to go back.
    options.constant_memory = LXW_TRUE;
    // The sheets' row data waits on the disk the user chose, not in a /tmp
    // that may live in memory.
    options.tmpdir = tempDir_.data();
    workbook_ = workbook_new_opt(QFile::encodeName(tempPath).constData(), &options);
    if (!workbook_) {
        file_.reset();
        throw XlsxError(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(path));
    }
    // Made once for the whole workbook, so writeDateTime() needs no search in the cache for each
    // cell.
    dateFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateFormat_, "dd/mm/yyyy");
    dateTimeFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateTimeFormat_, "dd/mm/yyyy hh:mm:ss");
}

WorkbookWriter::~WorkbookWriter() {
    discard();
}

// Frees the workbook without writing it, then drops the sheets, whose library pointers are dead by
// then, and last the temporary file. A second call finds nothing left to do, so the destructor may
// follow a failed or finished commit.
void WorkbookWriter::discard() {
    if (workbook_) {
        lxw_workbook_free(workbook_);
        workbook_ = nullptr;
    }
    sheets_.clear();
    file_.reset(); // the temporary file goes with it
}

Sheet& WorkbookWriter::addSheet(const QString& name) {
    if (!workbook_)
        throw std::logic_error("workbook already closed");
    const QByteArray utf8 = name.toUtf8();
    // Checked apart from the creation because workbook_add_worksheet() answers only with null,
    // while this check gives a reason to show.
    const lxw_error check = workbook_validate_sheet_name(workbook_, utf8.constData());
    if (check != LXW_NO_ERROR)
        throw XlsxError(
            QStringLiteral("Nome de planilha inválido \"%1\": %2").arg(name, libraryText(check)));
    lxw_worksheet* ws = workbook_add_worksheet(workbook_, utf8.constData());
    if (!ws)
        throw XlsxError(
            QStringLiteral("Não foi possível criar a planilha \"%1\" em \"%2\".").arg(name, path_));
    // Each Sheet is held by pointer, so references handed out earlier survive when the list grows.
    sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(this, ws, name)));
    return *sheets_.back();
}

void WorkbookWriter::commit() {
    if (!workbook_)
        throw std::logic_error("workbook already closed");
    lxw_workbook* wb = workbook_;
    workbook_ = nullptr; // workbook_close frees it, whatever it answers
    // Cleared first so that an error number left by some earlier call is not taken for the cause
    // of this failure, and copied right after the close because discard() may change it.
    errno = 0;
    const lxw_error e = workbook_close(wb);
    const int system = errno;
    if (e != LXW_NO_ERROR) {
        discard();
        // A full disk or a refused write reaches here as a zip error; the
        // system's error number still says what happened, in the user's words.
        const bool disk = system == ENOSPC || system == EDQUOT || system == EFBIG ||
                          system == EIO || system == EACCES || system == EPERM || system == EROFS;
        throw XlsxError(QStringLiteral("Não foi possível gravar \"%1\": %2%3")
                            .arg(path_, disk ? systemErrorText(system) : libraryText(e),
                                 disk ? QStringLiteral(".") : QString()));
    }

    try {
        // Reached only with a completely written workbook; if this last step fails, path_ is
        // reported as not written.
        file_->commit();
    } catch (const FileWriteError& e) {
        discard();
        throw XlsxError(e.text());
    }
    // workbook_ is already null, so a later addSheet() or commit() throws.
    file_.reset();
    sheets_.clear();
}

} // namespace zelto::xlsx
