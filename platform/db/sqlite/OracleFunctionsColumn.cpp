// Values written into NUMBER, DATE and text columns, converted as the server
// converts them.
#include "OracleFunctionsImpl.h"

#include "platform/db/dialect/OracleFormat.h"

#include <sqlite3.h>

namespace zelto::db::sqlite::fn {

using namespace dialect;
namespace {

// Numbers (dates are numbers too) and NULL go into NUMBER and DATE columns as
// they are, bytes never; true when the result is settled, false for text.
bool numericOrRefused(sqlite3_context* ctx, sqlite3_value* v, const char* columnType) {
    // A settled result, the ORA-00932 error included, returns true, and the caller must then stop,
    // or it would overwrite that result. Text is the only SQLite type left for the default branch.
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
    // Only text reaches the conversion. It goes through the same path as TO_NUMBER, which sets the
    // error itself when the text is no number.
    if (!numericOrRefused(ctx, argv[0], "NUMBER"))
        fnToNumber(ctx, 1, argv);
}

void fnDateIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (numericOrRefused(ctx, argv[0], "DATE"))
        return;
    const QString s = textOf(argv[0]);
    // An empty text counts as NULL, as on the server, so it has to be caught before parsing.
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = parseDateLoose(s);
    if (!d) {
        error(ctx, 1861, QStringLiteral("literal does not match format string"));
        return;
    }
    resultDate(ctx, d->days());
}

void fnTextIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Bytes are stored untouched, while fnCastText refuses them. Any other value is stored in its
    // text form.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto t = text(argv[0]);
    t ? resultText(ctx, *t) : sqlite3_result_null(ctx);
}

void fnCastNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!n) {
        sqlite3_result_null(ctx);
        return;
    }
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    // Rounding comes before the digit check because it can add a digit. For NUMBER(5, 2), 999.996
    // becomes 1000, which has four digits before the point where three are allowed, so it is
    // refused; 999.99 passes.
    const Decimal r = n->rounded(scale);
    // Digits left of the point may not pass precision - scale.
    if (!r.isZero() && r.exponent() + r.digitCount() > precision - scale) {
        error(ctx, 1438,
              QStringLiteral("value larger than specified precision allowed for this "
                             "column"));
        return;
    }
    resultDecimal(ctx, r);
}

void fnCastText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        error(ctx, 932, QStringLiteral("inconsistent datatypes: expected CHAR got BINARY"));
        return;
    }
    const auto t = text(argv[0]);
    if (!t) {
        sqlite3_result_null(ctx);
        return;
    }
    const qsizetype length = sqlite3_value_int(argv[1]);
    // Length is counted in code points, since a character outside the basic plane takes two QChars
    // in a QString. A length of 0 or less means no limit and no padding.
    const qsizetype actual = t->toUcs4().size();
    if (length > 0 && actual > length) {
        error(ctx, 12899,
              QStringLiteral("value too large for column (actual: %1, maximum: %2)")
                  .arg(actual)
                  .arg(length));
        return;
    }
    // The fixed flag pads with blanks up to the length: 'ab' as CHAR(5) gains three.
    if (sqlite3_value_int(argv[2]) != 0 && actual < length)
        resultText(ctx, *t + QString(length - actual, QLatin1Char(' ')));
    else
        resultText(ctx, *t);
}

} // namespace zelto::db::sqlite::fn
