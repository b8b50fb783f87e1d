#pragma once
// Exact decimal values for the server's NUMBER arithmetic. Amounts are stored
// as doubles, but every sum, difference and product is taken on the numbers'
// shortest decimal forms, so amounts that cancel in decimal give exactly 0
// (0.1 + 0.2 - 0.3 = 0), as they do on the server.
#include <QString>
#include <cstdint>
#include <optional>

namespace zelto::db {

__extension__ typedef __int128 Int128;

class Decimal {
public:
    using Int = Int128;

    Decimal() = default;
    static Decimal fromDouble(double v); // shortest round-trip digits
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }
    static Decimal fromScaled(std::int64_t v, int scale) { return Decimal(v, -scale).normalized(); }
    static std::optional<Decimal> parse(const QString& text); // "-12.5", "1e3", ".5"
    static std::optional<Decimal> parse(const char* begin, const char* end);
    static Decimal fromParts(Int mantissa, int exponent) {
        return Decimal(mantissa, exponent).normalized();
    }

    // nullopt when the exact result needs more than 36 digits.
    static std::optional<Decimal> add(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> sub(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> mul(const Decimal& a, const Decimal& b);

    Decimal rounded(int places) const;   // half away from zero, as the server's round
    Decimal truncated(int places) const; // toward zero, as trunc
    Decimal negated() const { return Decimal(-mantissa_, exponent_); }

    double toDouble() const;
    bool isZero() const { return mantissa_ == 0; }
    int sign() const { return mantissa_ > 0 ? 1 : (mantissa_ < 0 ? -1 : 0); }
    // Plain decimal text without exponent: "-12.5", "0.5", "100".
    QString toString() const;
    Int mantissa() const { return mantissa_; }
    int exponent() const { return exponent_; }
    int digitCount() const;

private:
    Decimal(Int m, int e) : mantissa_(m), exponent_(e) {}
    Decimal normalized() const;
    Int mantissa_ = 0;
    int exponent_ = 0; // value = mantissa * 10^exponent
};

// Shortest text that reads back as the same double, "." as decimal separator,
// plain digits unless the number is very large or very small ("1e-30").
QString formatShortest(double v);

} // namespace zelto::db
