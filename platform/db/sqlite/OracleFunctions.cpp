/*
 * Gives SQLite the arithmetic, text, date and column-conversion functions that translated
 * statements call, with the server's rules for NULL, empty text and errors. The scalars read their
 * arguments through a few shared helpers and then set a result or an error on the SQLite context,
 * so a helper that has already settled the outcome makes its caller return at once. Numbers are
 * worked on as exact decimals where possible, with doubles as the fallback. Dates travel as plain
 * numbers: whole days plus a fraction for the time of day. Sum and average share one heap-held
 * running state. A table lists the scalars, and registration walks it for one connection, handing
 * over the session pointer.
 */
#include "OracleFunctions.h"

#include "../DatabaseError.h"
#include "OracleFormat.h"
#include "SqliteConnection.h"

#include <sqlite3.h>

#include <QDate>
#include <cmath>
#include <limits>
#include <optional>

namespace zelto::db::sqlite {

namespace {

// SQLite copies the message, so the local byte array may go away on return. The error counts as
// the function's result, which is why callers return straight after it.
void error(sqlite3_context* ctx, int code, const QString& text) {
    const QByteArray msg = oraText(code, text).toUtf8();
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
}

// Both calls convert the value to UTF-8, so the order in which the compiler evaluates them does
// not matter. Passing the length keeps text that holds a NUL whole.
QString textOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// A value as a number, the server's implicit conversion of text included.
// nullopt: NULL (ok stays true) or not a number (ok false, error already set).
std::optional<Decimal> number(sqlite3_context* ctx, sqlite3_value* v, bool& ok) {
    // A caller has to look at ok before the value: nullopt with ok true means NULL, while nullopt
    // with ok false means an error is already on the context.
    ok = true;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_value_double(v));
    default: {
        const QString t = textOf(v);
        // Empty text is NULL to the server, so it must not reach the parser and end up as
        // ORA-01722.
        if (t.isEmpty())
            return std::nullopt;
        if (auto d = parseNumberLoose(t))
            return d;
        ok = false;
        error(ctx, 1722, QStringLiteral("invalid number"));
        return std::nullopt;
    }
    }
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
    // The value is mantissa times ten to the exponent, so this sum is its count of whole digits.
    // Up to 18 digits fit a 64-bit integer: mantissa 12 with exponent 3 goes out as the INTEGER
    // 12000. Fractions and longer numbers go out as REAL.
    if (d.exponent() >= 0 && d.digitCount() + d.exponent() <= 18) {
        Decimal::Int m = d.mantissa();
        for (int i = 0; i < d.exponent(); ++i)
            m *= 10;
        sqlite3_result_int64(ctx, sqlite3_int64(m));
        return;
    }
    sqlite3_result_double(ctx, d.toDouble());
}

// Uses SQLite's own conversion, which reads NULL as 0 and text by its leading number, without
// ORA-01722. Callers therefore test for NULL first.
double doubleOf(sqlite3_value* v) {
    return sqlite3_value_double(v);
}

void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) { // the empty string is NULL
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because b is destroyed when this
    // function returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Text form of any value, as the server converts it for text functions.
std::optional<QString> text(sqlite3_value* v) {
    // NULL and empty text both come back as nullopt, so a caller that gets a value holds at least
    // one character. fnAscii and the fill loop of padImpl depend on that.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return oracleNumberText(Decimal::fromDouble(sqlite3_value_double(v)));
    default: {
        QString t = textOf(v);
        if (t.isEmpty())
            return std::nullopt;
        return t;
    }
    }
}

// Looks at the SQLite type only, so an empty string is not counted as NULL here, unlike in text()
// and number().
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Reads the two numeric arguments of an operator; false when the result is
// already settled (a conversion error, or NULL because an argument is NULL).
bool numberPair(sqlite3_context* ctx, sqlite3_value** argv, Decimal& a, Decimal& b) {
    // Both arguments are converted before either is tested for NULL, so NULL + 'abc' raises
    // ORA-01722 instead of giving NULL.
    bool ok;
    const auto x = number(ctx, argv[0], ok);
    if (!ok)
        return false;
    const auto y = number(ctx, argv[1], ok);
    if (!ok)
        return false;
    if (!x || !y) {
        sqlite3_result_null(ctx);
        return false;
    }
    a = *x;
    b = *y;
    return true;
}

// ---- arithmetic on exact decimals

enum class Op { Add, Sub, Mul };

void arith(sqlite3_context* ctx, sqlite3_value** argv, Op op) {
    // Two INTEGERs are computed directly and stay exact over the whole 64-bit range. Only when the
    // result does not fit, as in 9223372036854775807 + 1, does the work go on to the decimals
    // below.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        sqlite3_int64 r;
        const bool overflow = op == Op::Add   ? __builtin_add_overflow(a, b, &r)
                              : op == Op::Sub ? __builtin_sub_overflow(a, b, &r)
                                              : __builtin_mul_overflow(a, b, &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    const auto r = op == Op::Add   ? Decimal::add(a, b)
                   : op == Op::Sub ? Decimal::sub(a, b)
                                   : Decimal::mul(a, b);
    // The decimal operation yields nothing when it cannot hold the result; the same operation is
    // then done on doubles, trading exactness for range.
    if (r) {
        resultDecimal(ctx, *r);
        return;
    }
    const double x = a.toDouble(), y = b.toDouble();
    sqlite3_result_double(ctx, op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
}

void fnAdd(sqlite3_context* c, int, sqlite3_value** v) {
    arith(c, v, Op::Add);
}
void fnSub(sqlite3_context* c, int, sqlite3_value** v) {
    arith(c, v, Op::Sub);
}
void fnMul(sqlite3_context* c, int, sqlite3_value** v) {
    arith(c, v, Op::Mul);
}

// NULL is settled before the zero test, so NULL / 0 is NULL and only a real dividend raises
// ORA-01476.
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    if (b.isZero()) {
        error(ctx, 1476, QStringLiteral("divisor is equal to zero"));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        // Whole quotients such as 6 / 3 skip the double and keep all their digits. -1 is left out
        // because the smallest 64-bit integer divided by it overflows, in the remainder as well as
        // in the quotient; such divisions take the path below, where 10 / -1 still comes out as
        // the INTEGER -10.
        if (y != -1 && x % y == 0) {
            sqlite3_result_int64(ctx, x / y);
            return;
        }
    }
    const double q = a.toDouble() / b.toDouble();
    // Round to the 15 significant digits a double holds faithfully, so that
    // 1/3*3 reads back as 1 the way the server's 38 digits do.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", q);
    const auto d = Decimal::parse(buf, buf + std::strlen(buf));
    if (d)
        resultDecimal(ctx, *d);
    else
        sqlite3_result_double(ctx, q);
}

void fnNeg(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool ok;
    const auto a = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!a)
        sqlite3_result_null(ctx);
    else
        resultDecimal(ctx, a->negated());
}

// ---- sum and avg over exact decimals

struct SumState {
    // The exact sum, kept up to date only while overflowed is false.
    Decimal total;
    // The sum as a double, meaningful only once overflowed is true.
    double fallback = 0;
    // Goes one way: after the first overflow the state stays on doubles, even if a window frame
    // later shrinks.
    bool overflowed = false;
    // The number of non-NULL values now in the group or frame; zero makes the result NULL, and avg
    // divides by it.
    qint64 count = 0;
};

// SQLite's aggregate memory is only 8-byte aligned, so it holds a pointer to
// the state rather than the state (whose 128-bit mantissa wants 16 bytes).
SumState* sumState(sqlite3_context* ctx, bool create) {
    // SQLite zeroes the slot when it first allocates it, so a null *slot means that no state
    // exists yet. Asking with size 0 allocates nothing and returns null when no step stored a
    // value, which is how the value and final callbacks recognise an empty group.
    auto** slot =
        static_cast<SumState**>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState*) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new SumState();
    return *slot;
}

// Serves both the step and the inverse of a window frame. A NULL returns before the state is
// created, so it affects neither the sum nor the count, and a group of NULLs alone never gets a
// state.
void sumAccumulate(sqlite3_context* ctx, sqlite3_value* arg, bool add) {
    bool ok;
    const auto v = number(ctx, arg, ok);
    if (!ok || !v)
        return;
    SumState* s = sumState(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->count += add ? 1 : -1;
    if (!s->overflowed) {
        // While the decimal holds, the work ends inside this branch. When it fails, total is still
        // the sum without the current value: it is copied to fallback, and control falls through
        // to the last line, which applies that value. Returning after the copy would lose it.
        if (auto r = add ? Decimal::add(s->total, *v) : Decimal::sub(s->total, *v)) {
            s->total = *r;
            return;
        }
        s->overflowed = true;
        s->fallback = s->total.toDouble();
    }
    s->fallback += add ? v->toDouble() : -v->toDouble();
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumAccumulate(ctx, argv[0], true);
}
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumAccumulate(ctx, argv[0], false);
}

// A null state means no value ever arrived; a zero count means inverse steps have emptied the
// frame. Both give NULL, not 0.
void sumResult(sqlite3_context* ctx, const SumState* s) {
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else if (s->overflowed)
        sqlite3_result_double(ctx, s->fallback);
    else
        resultDecimal(ctx, s->total);
}

void avgResult(sqlite3_context* ctx, const SumState* s) {
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Divides by the count of non-NULL values, so the average of 1, NULL and 3 is 4 / 2 = 2.
    const double total = s->overflowed ? s->fallback : s->total.toDouble();
    sqlite3_result_double(ctx, total / double(s->count));
}

// Called for the current row of a window while the frame is still moving, so unlike sumFinal it
// must leave the state alive.
void sumValue(sqlite3_context* ctx) {
    sumResult(ctx, sumState(ctx, false));
}
void avgValue(sqlite3_context* ctx) {
    avgResult(ctx, sumState(ctx, false));
}

void sumFinal(sqlite3_context* ctx) {
    SumState* s = sumState(ctx, false);
    sumResult(ctx, s);
    // SQLite frees the slot but knows nothing of the object it points to, so the final callback
    // has to delete it. For an empty group s is null and the delete does nothing.
    delete s;
}

void avgFinal(sqlite3_context* ctx) {
    SumState* s = sumState(ctx, false);
    avgResult(ctx, s);
    delete s;
}

// ---- text

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // If all arguments are NULL, out stays empty and resultText turns it into NULL.
    QString out;
    for (int i = 0; i < argc; ++i)
        if (auto t = text(argv[i]))
            out += *t;
    resultText(ctx, out);
}

QString dateText(double days) {
    return defaultDateText(DateTime(days));
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        if (argc > 1) { // a NULL format gives NULL
            sqlite3_result_null(ctx);
            return;
        }
        // Without a format the number takes the same text form as in a concatenation; empty text
        // ends as NULL.
        resultText(ctx, text(argv[0]).value_or(QString()));
        return;
    }
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    const auto out = formatNumber(*n, textOf(argv[1]));
    if (!out) {
        error(ctx, 1481, QStringLiteral("invalid number format model"));
        return;
    }
    resultText(ctx, *out);
}

// The counterpart of fnToChar for dates. A date arrives as an ordinary number, so nothing in the
// value tells the two apart and the SQL text has to name the right function.
void fnToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const DateTime d(doubleOf(argv[0]));
    if (argc == 1) {
        resultText(ctx, dateText(d.days()));
        return;
    }
    const auto out = formatDate(d, textOf(argv[1]));
    if (!out) {
        error(ctx, 1821, QStringLiteral("date format not recognized"));
        return;
    }
    resultText(ctx, *out);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        // A date goes through the session's date text, which has no time of day.
        sqlite3_result_double(ctx, std::floor(doubleOf(argv[0])));
        return;
    }
    const QString s = textOf(argv[0]);
    std::optional<DateTime> d;
    // A missing or NULL format selects the loose parser. Only the path with a format trims the
    // text beforehand.
    if (argc >= 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL)
        d = parseDate(s.trimmed(), textOf(argv[1]));
    else
        d = parseDateLoose(s);
    if (!d) {
        error(ctx, 1861, QStringLiteral("literal does not match format string"));
        return;
    }
    sqlite3_result_double(ctx, d->days());
}

void fnTruncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const DateTime d(doubleOf(argv[0]));
    const QString f = argc > 1 ? textOf(argv[1]).toUpper() : QStringLiteral("DD");
    const QDate day = d.date();
    // Each branch picks the first day of its period. For Q the integer division finds the quarter:
    // August gives (8 - 1) / 3 * 3 + 1 = 7, so 1 July. The time of day drops out because only a
    // QDate is carried on.
    QDate out;
    if (f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        out = day;
    else if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH"))
        out = QDate(day.year(), day.month(), 1);
    else if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY") ||
             f == QLatin1String("RRRR"))
        out = QDate(day.year(), 1, 1);
    else if (f == QLatin1String("Q"))
        out = QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    else {
        error(ctx, 1898, QStringLiteral("too many precision specifiers"));
        return;
    }
    sqlite3_result_double(ctx, DateTime::fromDate(out).days());
}

void fnRoundDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Any unit but the day is refused, so a statement fails instead of getting a date rounded to
    // the wrong unit.
    if (argc > 1 && textOf(argv[1]).toUpper() != QLatin1String("DD")) {
        error(ctx, 3001,
              QStringLiteral("unimplemented feature: ROUND of a date to %1").arg(textOf(argv[1])));
        return;
    }
    // Adding half a day before dropping the time rounds to the nearest midnight: day 10.4 becomes
    // 10.9 and then 10, while noon, 10.5, becomes 11.
    sqlite3_result_double(ctx, DateTime(doubleOf(argv[0]) + 0.5).dateOnly().days());
}

// Reads the optional second argument as a whole number, cutting off its fraction, so 2.7 means 2
// places. Absent or empty it counts as 0. With ok false the error is already set and the caller
// must only return.
int places(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool& ok) {
    ok = true;
    if (argc < 2)
        return 0;
    bool numOk;
    const auto p = number(ctx, argv[1], numOk);
    if (!numOk) {
        ok = false;
        return 0;
    }
    return p ? int(p->truncated(0).toDouble()) : 0;
}

void roundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    const int p = places(ctx, argc, argv, ok);
    if (!ok)
        return;
    resultDecimal(ctx, round ? n->rounded(p) : n->truncated(p));
}

void fnRound(sqlite3_context* c, int n, sqlite3_value** v) {
    roundOrTrunc(c, n, v, true);
}
void fnTrunc(sqlite3_context* c, int n, sqlite3_value** v) {
    roundOrTrunc(c, n, v, false);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!n)
        sqlite3_result_null(ctx);
    else
        resultDecimal(ctx, *n);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s || anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 len = s->size();
    qint64 pos = sqlite3_value_int64(argv[1]);
    // Position 0 means 1, and a negative one counts from the end: in 'abcdef', -3 becomes 6 - 3 +
    // 1 = 4, so the result starts at 'd'. A start still outside the text gives NULL.
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len) {
        sqlite3_result_null(ctx);
        return;
    }
    // Without a count the whole length is asked for, and mid() stops at the end of the text. A
    // fractional count is rounded down, so 2.9 takes two characters and 0.9 gives NULL.
    qint64 count = argc > 2 ? qint64(std::floor(doubleOf(argv[2]))) : len;
    if (count < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, s->mid(pos - 1, count));
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    const auto sub = text(argv[1]);
    if (!s || !sub) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 pos = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    qint64 occurrence = argc > 3 ? sqlite3_value_int64(argv[3]) : 1;
    if (pos == 0 || occurrence < 1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    qint64 found = -1;
    if (pos > 0) {
        // The search resumes one character after the last match, not after its end, so matches may
        // overlap: INSTR('aaaa', 'aa', 1, 2) finds index 0, then index 1, and returns 2.
        qint64 from = pos - 1;
        for (qint64 k = 0; k < occurrence; ++k) {
            found = s->indexOf(*sub, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else {
        // A negative position counts from the end and searches backwards. For INSTR('abcabc', 'b',
        // -1, 2) the start is 6 - 1 = 5; the first match is at index 4, the next search from 3
        // finds index 1, and the result is 2.
        qint64 from = s->size() + pos;
        for (qint64 k = 0; k < occurrence; ++k) {
            // The test for a negative start is needed because lastIndexOf would take it as counted
            // from the end and find the last matches over again.
            found = from < 0 ? -1 : s->lastIndexOf(*sub, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    // Turns the 0-based index into the server's 1-based position, where 0 says not found.
    sqlite3_result_int64(ctx, found < 0 ? 0 : found + 1);
}

// Counts code points, not the UTF-16 units of QString, so a character stored as a surrogate pair
// has length 1.
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s->toUcs4().size());
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto from = text(argv[1]);
    // With nothing to search for, the text comes back unchanged.
    if (!from) {
        resultText(ctx, *s);
        return;
    }
    // A missing or NULL replacement deletes the matches: REPLACE('a-b', '-') is 'ab'. If nothing
    // remains, the result is NULL.
    const auto to = argc > 2 ? text(argv[2]) : std::nullopt;
    QString out = *s;
    out.replace(*from, to.value_or(QString()));
    resultText(ctx, out);
}

// QString maps case for all of Unicode, where SQLite's own upper() by default changes ASCII
// letters only.
void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    s ? resultText(ctx, s->toUpper()) : sqlite3_result_null(ctx);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    s ? resultText(ctx, s->toLower()) : sqlite3_result_null(ctx);
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    QString out = s->toLower();
    // True whenever the next letter or digit begins a word; any other character sets it again. So
    // "o'neil x2y" becomes "O'Neil X2y": the apostrophe starts a new word, the digit does not.
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, out);
}

void trimImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    // A set of single characters, not a string to match: LTRIM('xyxabc', 'xy') removes x, y and x
    // and leaves 'abc'. A NULL set makes the result NULL.
    QString set = QStringLiteral(" ");
    if (argc > 1) {
        const auto t = text(argv[1]);
        if (!t) {
            sqlite3_result_null(ctx);
            return;
        }
        set = *t;
    }
    // The text to keep is the range from b up to but not including e. Neither loop lets the two
    // cross, so text made up wholly of trimmed characters leaves an empty range, which resultText
    // returns as NULL.
    qsizetype b = 0, e = s->size();
    if (left)
        while (b < e && set.contains(s->at(b)))
            ++b;
    if (right)
        while (e > b && set.contains(s->at(e - 1)))
            --e;
    resultText(ctx, s->mid(b, e - b));
}

void fnTrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, true, true);
}
void fnLtrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, true, false);
}
void fnRtrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, false, true);
}

void padImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    const auto s = text(argv[0]);
    if (!s || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 width = qint64(std::floor(doubleOf(argv[1])));
    QString fill = QStringLiteral(" ");
    if (argc > 2) {
        const auto f = text(argv[2]);
        if (!f) {
            sqlite3_result_null(ctx);
            return;
        }
        fill = *f;
    }
    if (width <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text that is already long enough is cut to the width from its right end, whichever side is
    // being padded: 'abcdef' at width 4 gives 'abcd'.
    if (s->size() >= width) {
        resultText(ctx, s->left(width));
        return;
    }
    QString padding;
    // The loop ends because fill is never empty here. It may overshoot, hence the truncation:
    // LPAD('7', 4, 'ab') needs three characters, builds 'abab', cuts it to 'aba' and returns
    // 'aba7'.
    while (padding.size() < width - s->size())
        padding += fill;
    padding.truncate(width - s->size());
    resultText(ctx, left ? padding + *s : *s + padding);
}

void fnLpad(sqlite3_context* c, int n, sqlite3_value** v) {
    padImpl(c, n, v, true);
}
void fnRpad(sqlite3_context* c, int n, sqlite3_value** v) {
    padImpl(c, n, v, false);
}

// Common frame of the one-argument numeric functions: errors and NULL are settled here, so f runs
// only with a real number and has to set the result itself.
template <typename F> void numeric1(sqlite3_context* ctx, sqlite3_value** argv, F f) {
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!n) {
        sqlite3_result_null(ctx);
        return;
    }
    f(*n);
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv,
             [&](const Decimal& d) { resultDecimal(ctx, d.sign() < 0 ? d.negated() : d); });
}
void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) { sqlite3_result_int(ctx, d.sign()); });
}
void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        // Truncation goes towards zero, which is already the floor of a positive number. A
        // negative one with a fraction needs one step down: -2.5 truncates to -2, the difference
        // is not zero, and the result is -3.
        Decimal t = d.truncated(0);
        if (d.sign() < 0 && Decimal::sub(d, t).value_or(Decimal()).sign() != 0)
            t = *Decimal::sub(t, Decimal::fromInt(1));
        resultDecimal(ctx, t);
    });
}
void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        // The mirror of fnFloor: only positive numbers with a fraction step up, so 2.1 becomes 3
        // while -2.5 stays at -2.
        Decimal t = d.truncated(0);
        if (d.sign() > 0 && Decimal::sub(d, t).value_or(Decimal()).sign() != 0)
            t = *Decimal::add(t, Decimal::fromInt(1));
        resultDecimal(ctx, t);
    });
}
void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        // Without this test sqrt would yield NaN, which SQLite stores as NULL, and the mistake
        // would pass unnoticed.
        if (d.sign() < 0)
            error(ctx, 1428, QStringLiteral("argument is out of range"));
        else
            sqlite3_result_double(ctx, std::sqrt(d.toDouble()));
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    if (b.isZero()) { // MOD(m, 0) is m on the server
        resultDecimal(ctx, a);
        return;
    }
    // The quotient is cut towards zero, so the remainder takes the sign of the first argument: for
    // MOD(-7, 3) it is -2, the product -6 and the result -1. The fmod fallback follows the same
    // sign rule.
    const double q = std::trunc(a.toDouble() / b.toDouble());
    const auto prod = Decimal::mul(b, Decimal::fromDouble(q));
    const auto r = prod ? Decimal::sub(a, *prod) : std::nullopt;
    if (r)
        resultDecimal(ctx, *r);
    else
        sqlite3_result_double(ctx, std::fmod(a.toDouble(), b.toDouble()));
}

void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, std::pow(doubleOf(argv[0]), doubleOf(argv[1])));
}

QDate addMonths(QDate d, int months) {
    // The last day of a month stays a last day: 28 February 2023 plus one month is 31 March. Other
    // days are only capped, so 30 January 2023 plus one month is 28 February.
    const bool lastDay = d.day() == d.daysInMonth();
    // Moves from the first of the month, a day every month has, so that Qt does not adjust the day
    // itself before the rule below is applied.
    QDate r = QDate(d.year(), d.month(), 1).addMonths(months);
    return QDate(r.year(), r.month(),
                 lastDay ? r.daysInMonth() : std::min(d.day(), r.daysInMonth()));
}

void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = doubleOf(argv[0]);
    // The time of day is set aside and added back at the end, because QDate holds whole days only.
    // Using floor keeps the fraction between 0 and 1 for negative day numbers too.
    const double frac = days - std::floor(days);
    const QDate d = addMonths(DateTime(std::floor(days)).date(), int(sqlite3_value_int64(argv[1])));
    sqlite3_result_double(ctx, DateTime::fromDate(d).days() + frac);
}

void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // As in fnAddMonths, the date moves while its time of day is kept.
    const double days = doubleOf(argv[0]);
    const QDate d = DateTime(std::floor(days)).date();
    sqlite3_result_double(ctx,
                          DateTime::fromDate(QDate(d.year(), d.month(), d.daysInMonth())).days() +
                              (days - std::floor(days)));
}

void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate a = DateTime(doubleOf(argv[0])).date(), b = DateTime(doubleOf(argv[1])).date();
    const int months = (a.year() - b.year()) * 12 + (a.month() - b.month());
    // The same day of the month, or the last day in both, counts as whole months and ignores the
    // time of day: 31 March against 28 February 2023 is exactly 1.
    if (a.day() == b.day() || (a.day() == a.daysInMonth() && b.day() == b.daysInMonth())) {
        sqlite3_result_int(ctx, months);
        return;
    }
    const double dayPart = (doubleOf(argv[0]) - std::floor(doubleOf(argv[0]))) -
                           (doubleOf(argv[1]) - std::floor(doubleOf(argv[1])));
    // Otherwise the remainder is measured in months of 31 days, times of day included. 15 March
    // against 10 January of the same year, both at midnight, gives 2 + 5 / 31, about 2.16. The
    // result is negative when the first date is the earlier one.
    sqlite3_result_double(ctx, months + (a.day() - b.day() + dayPart) / 31.0);
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, QString(QChar(char16_t(sqlite3_value_int(argv[0])))));
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    // Reading the first character needs no length check, since text() never returns an empty
    // string.
    s ? sqlite3_result_int(ctx, s->at(0).unicode()) : sqlite3_result_null(ctx);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // The cast has to match the pointer type that registerOracleFunctions hands to SQLite as user
    // data; nothing checks it at run time.
    auto* session = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
    sqlite3_result_double(ctx, session->sysdate().days());
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* session = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
    resultText(ctx, session->userName());
}

// ---- values written into columns, converted as the server converts them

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
        // Also true after an error: the outcome is settled, and the caller must not go on to
        // convert the value.
        return true;
    default:
        return false;
    }
}

// Text takes the same path as TO_NUMBER, so an empty string is stored as NULL and text that is no
// number raises ORA-01722.
void fnNumberIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (!numericOrRefused(ctx, argv[0], "NUMBER"))
        fnToNumber(ctx, 1, argv);
}

// A date that is already a number passes through with its time of day, whereas fnToDate cuts it to
// the day. Only text is parsed, always with the loose parser, as a column write carries no format.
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
    // Bytes are stored untouched; text() would decode them as UTF-8 and could change them.
    // Numbers, by contrast, are written in their text form.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto t = text(argv[0]);
    t ? resultText(ctx, *t) : sqlite3_result_null(ctx);
}

struct Scalar {
    const char* name;
    // With -1 SQLite accepts any number of arguments and checks nothing, so the functions that
    // index argv directly depend on the translator having checked the call.
    int nArg;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // True lets SQLite compute a call with constant arguments once and reuse the answer. It must
    // be false for a function whose answer depends on the session, as with ora_sysdate and
    // ora_user.
    bool deterministic;
};

// The names must match those written into the translated SQL; a call to a name not registered
// makes SQLite reject the statement when it is prepared.
const Scalar kScalars[] = {
    {"ora_add", 2, fnAdd, true},
    {"ora_sub", 2, fnSub, true},
    {"ora_mul", 2, fnMul, true},
    {"ora_div", 2, fnDiv, true},
    {"ora_neg", 1, fnNeg, true},
    {"ora_concat", -1, fnConcat, true},
    {"ora_to_char", -1, fnToChar, true},
    {"ora_to_char_date", -1, fnToCharDate, true},
    {"ora_to_date", -1, fnToDate, true},
    {"ora_trunc_date", -1, fnTruncDate, true},
    {"ora_round_date", -1, fnRoundDate, true},
    {"ora_round", -1, fnRound, true},
    {"ora_trunc", -1, fnTrunc, true},
    {"ora_to_number", -1, fnToNumber, true},
    {"ora_substr", -1, fnSubstr, true},
    {"ora_instr", -1, fnInstr, true},
    {"ora_length", 1, fnLength, true},
    {"ora_replace", -1, fnReplace, true},
    {"ora_upper", 1, fnUpper, true},
    {"ora_lower", 1, fnLower, true},
    {"ora_initcap", 1, fnInitcap, true},
    {"ora_trim", 1, fnTrim, true},
    {"ora_ltrim", -1, fnLtrim, true},
    {"ora_rtrim", -1, fnRtrim, true},
    {"ora_lpad", -1, fnLpad, true},
    {"ora_rpad", -1, fnRpad, true},
    {"ora_abs", 1, fnAbs, true},
    {"ora_sign", 1, fnSign, true},
    {"ora_mod", 2, fnMod, true},
    {"ora_floor", 1, fnFloor, true},
    {"ora_ceil", 1, fnCeil, true},
    {"ora_power", 2, fnPower, true},
    {"ora_sqrt", 1, fnSqrt, true},
    {"ora_add_months", 2, fnAddMonths, true},
    {"ora_last_day", 1, fnLastDay, true},
    {"ora_months_between", 2, fnMonthsBetween, true},
    {"ora_chr", 1, fnChr, true},
    {"ora_ascii", 1, fnAscii, true},
    {"ora_number_in", 1, fnNumberIn, true},
    {"ora_date_in", 1, fnDateIn, true},
    {"ora_text_in", 1, fnTextIn, true},
    {"ora_sysdate", 0, fnSysdate, false},
    {"ora_user", 0, fnUser, false},
};

} // namespace

// SQLite keeps functions per connection, so this has to run for each one before translated
// statements are prepared on it. The session pointer is stored as it is, with no destructor, so
// the session must live as long as statements can call these functions.
void registerOracleFunctions(sqlite3* db, SqliteConnection* session) {
    for (const Scalar& f : kScalars) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.nArg, flags, session, f.fn, nullptr, nullptr,
                                   nullptr);
    }
    // The value and inverse callbacks are what allow use with a moving OVER frame. Both aggregates
    // share step and inverse and differ only in how they read the state. They get no user data, so
    // these callbacks cannot reach the session.
    sqlite3_create_window_function(db, "ora_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sumStep, sumFinal, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sumStep, avgFinal, avgValue, sumInverse, nullptr);
}

} // namespace zelto::db::sqlite
