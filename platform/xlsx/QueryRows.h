#pragma once
// The rows of a query as a sheet of the spreadsheet export: a header of the
// fields' display names, then one typed row per record. Plain functions over
// the module's query, so a headless program writes the same workbook as the
// export dialog.
#include "WorkbookWriter.h"

#include <QStringList>

namespace zelto::db {
class Query;
}

namespace zelto::xlsx {

// The sheet that carries a report's rows.
QString reportSheetName(); // "Relatório"

// Row 0: every field's display name (its display label, else its name) as text,
// in field order. Rows 1 onwards: from the first record to past the last, one
// cell per field, typed by the field's type:
//   floating point -> number (null 0); integer -> number (null 0);
//   date-time      -> date-time (null the date-time value 0);
//   anything else  -> the field's text (null an empty cell).
// The query is read forward-only (see db::Query::setForwardOnly) and left past
// its last record. Returns the number of records written.
// Throws XlsxError beyond the sheet's rows, and whatever the query throws.
qint64 writeQueryRows(Sheet& sheet, db::Query& query);

// A whole workbook: sheet "Relatório" with the query's rows, then one empty
// sheet per name in emptySheets, committed to path (see WorkbookWriter).
qint64 writeReportWorkbook(db::Query& query, const QString& path,
                           const QStringList& emptySheets = {});

} // namespace zelto::xlsx
