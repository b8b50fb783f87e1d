#pragma once
// An exact decimal amount for the report's sums and printed amounts. Values
// arrive as doubles (or integers, or decimal text); each is taken at its
// shortest decimal form, so amounts that cancel in decimal sum to exactly 0
// and a printed total never drifts by a cent.
#include <QString>
#include <QVariant>
#include <optional>

namespace zelto::report {

class Amount {
public:
    __extension__ using Int = __int128;
    static constexpr int kScale = 10; // fixed decimal places kept

    Amount() = default;
    static Amount fromDouble(double v);
    static Amount fromInt(qint64 v);
    static std::optional<Amount> parse(const QString& text); // "-12.50", "1e3"
    // Null, invalid or non-numeric values give nullopt (a NULL amount adds 0).
    static std::optional<Amount> fromVariant(const QVariant& v);

    Amount& operator+=(const Amount& o) {
        units_ += o.units_;
        return *this;
    }
    friend Amount operator+(Amount a, const Amount& b) { return a += b; }
    friend bool operator==(const Amount& a, const Amount& b) { return a.units_ == b.units_; }

    // Half away from zero, as the server's round and FormatFloat.
    Amount rounded(int places) const;
    int sign() const { return units_ > 0 ? 1 : (units_ < 0 ? -1 : 0); }
    bool isZero() const { return units_ == 0; }
    Amount abs() const { return fromUnits(units_ < 0 ? -units_ : units_); }
    double toDouble() const;
    // Plain digits of the absolute value with exactly `places` decimals (rounded):
    // integer part and fraction part, no separators.
    void digits(int places, QString* integerPart, QString* fractionPart) const;
    QString toString() const; // "-12.5" (plain, '.' separator, trailing zeros cut)

    static Amount fromUnits(Int u) {
        Amount a;
        a.units_ = u;
        return a;
    }
    Int units() const { return units_; }

private:
    Int units_ = 0; // value * 10^kScale
};

} // namespace zelto::report
