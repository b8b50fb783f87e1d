#pragma once
// The suite's one exact decimal number: the server's NUMBER arithmetic, the
// report's sums and printed amounts, and the server routines' totals all go
// through it. Amounts are stored as doubles, but every sum, difference and
// product is taken on the numbers' shortest decimal forms, so amounts that
// cancel in decimal give exactly 0 (0.1 + 0.2 - 0.3 = 0), as they do on the
// server, and a printed total never drifts by a cent.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelto {

__extension__ typedef __int128 Int128;

class Decimal {
public:
    using Int = Int128;

    Decimal() = default;
    static Decimal fromDouble(double v); // shortest round-trip digits
    static Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }
    static Decimal fromScaled(std::int64_t v, int scale) { return Decimal(v, -scale).normalized(); }
    // "-12.5", "1e3", ".5"; past 38 significant digits the rest rounds.
    static std::optional<Decimal> parse(const QString& text);
    static std::optional<Decimal> parse(const char* begin, const char* end);
    static Decimal fromParts(Int mantissa, int exponent) {
        return Decimal(mantissa, exponent).normalized();
    }
    // Null, invalid or non-numeric values give nullopt (a NULL amount adds 0).
    static std::optional<Decimal> fromVariant(const QVariant& v);

    // The significant digits of the server's NUMBER, and of this type.
    static constexpr int kNumberDigits = 38;

    // nullopt when the exact result needs more than 38 digits.
    static std::optional<Decimal> add(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> sub(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> mul(const Decimal& a, const Decimal& b);
    // The product of the factors divided by the product of the divisors,
    // taken exactly and rounded once, half away from zero, to `digits`
    // significant digits (at most 38): 58 / 3 * 3 is 58, 1 / 3 has 38 threes.
    // nullopt when a divisor is zero.
    static std::optional<Decimal> ratio(const std::vector<Decimal>& factors,
                                        const std::vector<Decimal>& divisors,
                                        int digits = kNumberDigits);
    static std::optional<Decimal> div(const Decimal& a, const Decimal& b) {
        return ratio({a}, {b});
    }
    // A running total: exact while the sum fits 36 digits, otherwise the
    // least significant digits are rounded off (a report total never fails).
    Decimal& operator+=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    // Values are kept normalized, so equal numbers have equal parts.
    friend bool operator==(const Decimal& a, const Decimal& b) {
        return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
    }

    Decimal rounded(int places) const;   // half away from zero, as the server's round
    Decimal truncated(int places) const; // toward zero, as trunc
    Decimal negated() const { return Decimal(-mantissa_, exponent_); }
    Decimal abs() const { return mantissa_ < 0 ? negated() : *this; }
    // The value in whole units of 10^-scale, rounded half away from zero (the
    // server routines keep running totals as whole millionths: scaled(6)).
    std::int64_t scaled(int scale) const;

    double toDouble() const;
    bool isZero() const { return mantissa_ == 0; }
    int sign() const { return mantissa_ > 0 ? 1 : (mantissa_ < 0 ? -1 : 0); }
    // Plain decimal text without exponent: "-12.5", "0.5", "100".
    QString toString() const;
    // Plain digits of the absolute value with exactly `places` decimals
    // (rounded): integer part and fraction part, no separators.
    void digits(int places, QString* integerPart, QString* fractionPart) const;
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

} // namespace zelto
