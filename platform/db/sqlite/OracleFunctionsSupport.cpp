// Shared by the built-in functions: reading arguments the way the server
// converts them, and setting results.
#include "OracleFunctionsImpl.h"

#include "../DatabaseError.h"
#include "platform/db/dialect/OracleFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelto::db::sqlite::fn {

using namespace dialect;
void error(sqlite3_context* ctx, int code, const QString& text) {
    const QByteArray msg = oraText(code, text).toUtf8();
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
}

QString textOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// A value as a number, the server's implicit conversion of text included.
// nullopt: NULL (ok stays true) or not a number (ok false, error already set).
std::optional<Decimal> number(sqlite3_context* ctx, sqlite3_value* v, bool& ok) {
    ok = true;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d)) {
            ok = false;
            error(ctx, 1426, QStringLiteral("numeric overflow"));
            return std::nullopt;
        }
        return Decimal::fromDouble(d);
    }
    default: {
        // A number that travels as its plain text (see resultDecimal) is read
        // from its bytes; anything else (spaces, a decimal comma, what is no
        // number) takes the server's full conversion below.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        if (bytes && size > 0 && std::all_of(bytes, bytes + size, [](char c) {
                return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' ||
                       c == 'E';
            })) {
            if (auto d = Decimal::parse(bytes, bytes + size))
                return d;
        }
        const QString t = textOf(v);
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

namespace {

__extension__ typedef unsigned __int128 UInt128;

// The longest plain text of a number the server keeps: a sign, 38 digits and
// up to 129 zeros around them, the point.
constexpr int kPlainTextMax = 176;

// Decimal::toString's text ("-12.5", "0.000123", "1200"), written into `out`
// without the round trips through QString; gives its length.
int plainText(const Decimal& d, char* out) {
    char digits[48];
    const Decimal::Int m = d.mantissa();
    const auto magnitude = static_cast<UInt128>(m < 0 ? -m : m);
    // the digits, most significant first: a mantissa below 2^127 is at most
    // two 64-bit halves of 19 digits apart
    char* end = digits;
    if (magnitude <= UINT64_MAX) {
        end = std::to_chars(digits, digits + sizeof digits, std::uint64_t(magnitude)).ptr;
    } else {
        const UInt128 tenTo19 = 10000000000000000000ULL;
        const auto high = std::uint64_t(magnitude / tenTo19);
        const auto low = std::uint64_t(magnitude - high * tenTo19);
        char* p = std::to_chars(digits, digits + sizeof digits, high).ptr;
        char buf[20];
        const char* e = std::to_chars(buf, buf + sizeof buf, low).ptr;
        for (auto n = e - buf; n < 19; ++n)
            *p++ = '0';
        for (const char* c = buf; c < e; ++c)
            *p++ = *c;
        end = p;
    }
    const int n = int(end - digits);
    const int exponent = d.exponent();
    char* o = out;
    if (m < 0)
        *o++ = '-';
    if (exponent >= 0) {
        for (int i = 0; i < n; ++i)
            *o++ = digits[i];
        for (int i = 0; m != 0 && i < exponent; ++i)
            *o++ = '0';
        return int(o - out);
    }
    // plain loops: the places are bounded by NUMBER's range (checked before)
    const int fraction = -exponent;
    const int whole = n > fraction ? n - fraction : 0;
    for (int i = 0; i < whole; ++i)
        *o++ = digits[i];
    if (whole == 0)
        *o++ = '0';
    *o++ = '.';
    for (int i = n; i < fraction; ++i)
        *o++ = '0';
    for (int i = whole; i < n; ++i)
        *o++ = digits[i];
    return int(o - out);
}

} // namespace

std::optional<Decimal> longNumberText(sqlite3_value* v) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    // 16 characters at least: more than 15 digits
    if (!bytes || size <= 15 || size >= kPlainTextMax ||
        !std::all_of(bytes, bytes + size,
                     [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }))
        return std::nullopt;
    const auto d = Decimal::parse(bytes, bytes + size);
    if (!d || d->digitCount() <= 15)
        return std::nullopt;
    char text[kPlainTextMax];
    const int n = plainText(*d, text);
    if (n != size || std::memcmp(text, bytes, std::size_t(n)) != 0)
        return std::nullopt;
    return d;
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
    const int digits = d.digitCount();
    if (d.exponent() >= 0 && digits + d.exponent() <= 18) {
        Decimal::Int m = d.mantissa();
        for (int i = 0; i < d.exponent(); ++i)
            m *= 10;
        sqlite3_result_int64(ctx, sqlite3_int64(m));
        return;
    }
    // The server's NUMBER stops below 10^126, and what is smaller than
    // 10^-130 is zero.
    if (!d.isZero() && d.exponent() + digits > 126) {
        error(ctx, 1426, QStringLiteral("numeric overflow"));
        return;
    }
    if (d.exponent() + digits < -129) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // Up to 15 significant digits a double reads back exactly; past 17 no
    // double's shortest form has them all.
    if (digits <= 17) {
        const double x = d.toDouble();
        if (digits <= 15) {
            sqlite3_result_double(ctx, x);
            return;
        }
        const Decimal back = Decimal::fromDouble(x);
        if (back.mantissa() == d.mantissa() && back.exponent() == d.exponent()) {
            sqlite3_result_double(ctx, x);
            return;
        }
    }
    // More digits than a double keeps: the exact value travels as its text,
    // which every built-in reads back as the same number.
    char text[kPlainTextMax];
    const int size = plainText(d, text);
    sqlite3_result_text(ctx, text, size, SQLITE_TRANSIENT);
}

void resultDouble(sqlite3_context* ctx, double v) {
    if (!std::isfinite(v)) {
        error(ctx, 1426, QStringLiteral("numeric overflow"));
        return;
    }
    resultDecimal(ctx, Decimal::fromDouble(v));
}

bool dateInRange(double days) {
    return dateWithinCalendar(days);
}

void dateRangeError(sqlite3_context* ctx) {
    error(ctx, 1841, QStringLiteral("(full) year must be between 1 and 9999, and not be 0"));
}

void resultDate(sqlite3_context* ctx, double days) {
    if (!dateInRange(days))
        dateRangeError(ctx);
    else
        sqlite3_result_double(ctx, days);
}

bool textFits(sqlite3_context* ctx, qint64 length) {
    if (length <= kMaxText)
        return true;
    error(ctx, 6502,
          QStringLiteral("PL/SQL: numeric or value error: character string buffer too small "
                         "(a text of more than %1 characters)")
              .arg(kMaxText));
    return false;
}

double doubleOf(sqlite3_value* v) {
    return sqlite3_value_double(v);
}

void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) { // the empty string is NULL
        sqlite3_result_null(ctx);
        return;
    }
    if (!textFits(ctx, s.size()))
        return;
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Text form of any value, as the server converts it for text functions.
std::optional<QString> text(sqlite3_value* v) {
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
        // A number of more digits than a double holds travels as its plain
        // text (see resultDecimal); as text it reads as the server writes it.
        if (t.size() > 16) {
            const auto d = Decimal::parse(t);
            if (d && d->digitCount() > 15 && d->toString() == t)
                return oracleNumberText(*d);
        }
        return t;
    }
    }
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Reads the two numeric arguments of an operator; false when the result is
// already settled (a conversion error, or NULL because an argument is NULL).
bool numberPair(sqlite3_context* ctx, sqlite3_value** argv, Decimal& a, Decimal& b) {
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

} // namespace zelto::db::sqlite::fn
