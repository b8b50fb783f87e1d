/*
 * Copies a query's records into a sheet in one forward pass: a header of field names, then each
 * record cell by cell, typed by its field. Errors of the sheet or the query pass through uncaught,
 * so writeReportWorkbook() reaches its commit only after the last row is written.
 */
#include "QueryRows.h"

#include "platform/db/Query.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zelto::xlsx {

namespace {

// Integers beyond 2^53 lose digits as a sheet's number; they keep them as text.
constexpr qint64 kExactInDouble = qint64(1) << 53;

void writeCell(Sheet& sheet, int row, int col, const db::Field& field) {
    switch (field.dataType()) {
    case db::FieldType::Float:
        sheet.writeNumber(row, col, field.asFloat());
        return;
    case db::FieldType::Integer: {
        const qint64 v = field.asInteger();
        // The bounds are strict: 9007199254740991 is still written as a number, 9007199254740992
        // already as text.
        if (v > -kExactInDouble && v < kExactInDouble)
            sheet.writeNumber(row, col, double(v));
        else
            sheet.writeText(row, col, QString::number(v));
        return;
    }
    case db::FieldType::DateTime:
        sheet.writeDateTime(row, col, field.asDateTime());
        return;
    case db::FieldType::Text:
    case db::FieldType::Blob:
    case db::FieldType::Unknown:
        break;
    }
    // Only this branch leaves a null cell unwritten; the typed branches above write whatever value
    // the field gives for null.
    if (!field.isNull())
        sheet.writeText(row, col, field.asString());
}

} // namespace

QString reportSheetName() {
    return QStringLiteral("Relatório");
}

qint64 writeQueryRows(Sheet& sheet, db::Query& query) {
    // One pass, front to back: the rows written are let go as it reads on.
    db::ForwardOnlyPass pass(query);
    query.first();
    const int fields = query.fieldCount();
    for (int c = 0; c < fields; ++c)
        sheet.writeText(0, c, query.field(c).displayName());

    // The fields are looked up once and reused for every record, so these pointers must stay valid
    // while next() moves through the query.
    std::vector<db::Field*> byColumn;
    byColumn.reserve(std::size_t(fields));
    for (int c = 0; c < fields; ++c)
        byColumn.push_back(&query.field(c));

    qint64 row = 0;
    while (!query.eof()) {
        ++row;
        // The header takes row 0, so row is also the count of records. Record 1,048,575 fills the
        // last row; one more throws before any of its cells is written.
        if (row >= kMaxRows)
            throw XlsxError(
                QStringLiteral("A planilha \"%1\" não comporta mais de 1.048.576 linhas "
                               "(cabeçalho e 1.048.575 registros).")
                    .arg(sheet.name()));
        for (int c = 0; c < fields; ++c)
            writeCell(sheet, int(row), c, *byColumn[std::size_t(c)]);
        query.next();
    }
    return row;
}

qint64 writeReportWorkbook(db::Query& query, const QString& path, const QStringList& emptySheets) {
    WorkbookWriter workbook(path);
    Sheet& rows = workbook.addSheet(reportSheetName());
    // Added before the query is read, so an invalid sheet name fails before any row is fetched.
    for (const QString& name : emptySheets)
        workbook.addSheet(name);
    const qint64 written = writeQueryRows(rows, query);
    workbook.commit();
    return written;
}

} // namespace zelto::xlsx
