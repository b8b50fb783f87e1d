// Values written into NUMBER, DATE and text columns, converted as the server
// converts them.
#include "OracleFunctionsImpl.h"

#include "OracleFormat.h"

#include <sqlite3.h>

namespace zelto::db::sqlite::fn {
namespace {

// Numbers (dates are numbers too) and NULL go into NUMBER and DATE columns as
// they are, bytes never; true when the result is settled, false for text.
bool numericOrRefused(sqlite3_context* ctx, sqlite3_value* v, const char* columnType) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
    case SQLITE_NULL:
        sqlite3_result_value(ctx, v);
        return true;
    case SQLITE_BLOB:
        error(ctx, 932,
              QStringLiteral("inconsistent datatypes: expected %1 got BINARY")
                  .arg(QLatin1String(columnType)));
        return true;
    default:
        return false;
    }
}

} // namespace

void fnNumberIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (!numericOrRefused(ctx, argv[0], "NUMBER"))
        fnToNumber(ctx, 1, argv);
}

void fnDateIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (numericOrRefused(ctx, argv[0], "DATE"))
        return;
    const QString s = textOf(argv[0]);
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = parseDateLoose(s);
    if (!d) {
        error(ctx, 1861, QStringLiteral("literal does not match format string"));
        return;
    }
    sqlite3_result_double(ctx, d->days());
}

void fnTextIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto t = text(argv[0]);
    t ? resultText(ctx, *t) : sqlite3_result_null(ctx);
}

} // namespace zelto::db::sqlite::fn
