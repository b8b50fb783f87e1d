// The order of values the engine itself would misplace. A number of more
// digits than a double keeps travels as its text (see resultDecimal), and the
// engine sorts any text after every number: ORDER BY, MIN/MAX and
// GREATEST/LEAST of computed numbers go by an order-keeping key instead, a
// BLOB whose bytes compare (as the engine compares BLOBs) in the order of the
// values, and which gives back the exact value.
//
// The key: one byte for the class (a negative number, zero, a positive
// number, a text, a BLOB), then for a number 0.d1d2...dn x 10^E its E (two
// bytes, biased) and its digits, ended by a zero byte; all of it after the
// class byte inverted for a negative number. A text keeps its UTF-8 bytes
// (the engine's own text order), a BLOB its bytes.
#include "OracleFunctionsImpl.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelto::db::sqlite::fn {

namespace {

enum Class : unsigned char {
    kNotANumber = 0x0D, // a double's NaN, below every number
    kMinusInfinity = 0x0E,
    kNegative = 0x10,
    kZero = 0x11,
    kPositive = 0x12,
    kPlusInfinity = 0x13,
    kText = 0x20,
    kBlob = 0x30,
};

constexpr int kExponentBias = 0x8000;
// class, exponent, 38 digits, end
constexpr int kNumberKeyMax = 1 + 2 + 40 + 1;

__extension__ typedef unsigned __int128 UInt128;

// The key of a number into `out`; gives its length.
int numberKey(const Decimal& d, unsigned char* out) {
    if (d.isZero()) {
        out[0] = kZero;
        return 1;
    }
    Decimal::Int m = d.mantissa();
    int exponent = d.exponent();
    const bool negative = m < 0;
    auto magnitude = static_cast<UInt128>(negative ? -m : m);
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        ++exponent;
    }
    char digits[48];
    int n = 0;
    for (UInt128 v = magnitude; v != 0; v /= 10)
        digits[n++] = char('0' + int(v % 10));
    std::reverse(digits, digits + n);
    const int position = exponent + n + kExponentBias;
    int size = 0;
    out[size++] = negative ? kNegative : kPositive;
    out[size++] = static_cast<unsigned char>(position >> 8);
    out[size++] = static_cast<unsigned char>(position & 0xFF);
    for (int i = 0; i < n; ++i)
        out[size++] = static_cast<unsigned char>(digits[i]);
    out[size++] = 0;
    if (negative)
        for (int i = 1; i < size; ++i)
            out[i] = static_cast<unsigned char>(~out[i]);
    return size;
}

// The number a key of a number stands for (class kNegative or kPositive).
std::optional<Decimal> numberOfKey(const unsigned char* key, int size) {
    if (size < 4)
        return std::nullopt;
    const bool negative = key[0] == kNegative;
    auto at = [&](int i) { return negative ? static_cast<unsigned char>(~key[i]) : key[i]; };
    const int position = (int(at(1)) << 8 | int(at(2))) - kExponentBias;
    UInt128 magnitude = 0;
    int n = 0;
    for (int i = 3; i < size && at(i) != 0; ++i, ++n) {
        if (at(i) < '0' || at(i) > '9' || n >= Decimal::kNumberDigits)
            return std::nullopt;
        magnitude = magnitude * 10 + UInt128(at(i) - '0');
    }
    const auto m = static_cast<Decimal::Int>(magnitude);
    return Decimal::fromParts(negative ? -m : m, position - n);
}

// The key of any value; false for NULL (no key).
bool keyOf(sqlite3_value* v, QByteArray& key) {
    unsigned char buf[kNumberKeyMax];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        key = QByteArray(reinterpret_cast<const char*>(buf),
                         numberKey(Decimal::fromInt(sqlite3_value_int64(v)), buf));
        return true;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (std::isnan(d)) {
            key = QByteArray(1, char(kNotANumber));
        } else if (std::isinf(d)) {
            key = QByteArray(1, char(d < 0 ? kMinusInfinity : kPlusInfinity));
        } else {
            key = QByteArray(reinterpret_cast<const char*>(buf),
                             numberKey(Decimal::fromDouble(d), buf));
        }
        return true;
    }
    case SQLITE_TEXT: {
        if (const auto d = longNumberText(v)) {
            key = QByteArray(reinterpret_cast<const char*>(buf), numberKey(*d, buf));
            return true;
        }
        const auto* text = sqlite3_value_text(v);
        const int size = sqlite3_value_bytes(v);
        key.clear();
        key.reserve(size + 1);
        key.append(char(kText));
        key.append(reinterpret_cast<const char*>(text), size);
        return true;
    }
    default: {
        const void* blob = sqlite3_value_blob(v);
        const int size = sqlite3_value_bytes(v);
        key = QByteArray(1, char(kBlob));
        if (size > 0)
            key.append(static_cast<const char*>(blob), size);
        return true;
    }
    }
}

} // namespace

void fnOrderKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QByteArray key;
    if (!keyOf(argv[0], key)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

void fnOrderValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]); // NULL: no value had a key
        return;
    }
    const auto* key = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (!key || size < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (key[0]) {
    case kNotANumber:
        sqlite3_result_double(ctx, std::nan(""));
        return;
    case kMinusInfinity:
    case kPlusInfinity:
        sqlite3_result_double(ctx, key[0] == kPlusInfinity ? HUGE_VAL : -HUGE_VAL);
        return;
    case kZero:
        sqlite3_result_int64(ctx, 0);
        return;
    case kNegative:
    case kPositive:
        if (const auto d = numberOfKey(key, size)) {
            resultDecimal(ctx, *d);
            return;
        }
        break;
    case kText:
        sqlite3_result_text(ctx, reinterpret_cast<const char*>(key + 1), size - 1,
                            SQLITE_TRANSIENT);
        return;
    case kBlob:
        sqlite3_result_blob(ctx, key + 1, size - 1, SQLITE_TRANSIENT);
        return;
    default:
        break;
    }
    error(ctx, 600, QStringLiteral("internal error code, arguments: [order key]"));
}

void fnCmpAny(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QByteArray a, b;
    if (!keyOf(argv[0], a) || !keyOf(argv[1], b)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int c =
        std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
    if (c != 0)
        sqlite3_result_int(ctx, c < 0 ? -1 : 1);
    else
        sqlite3_result_int(ctx, a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0));
}

} // namespace zelto::db::sqlite::fn
