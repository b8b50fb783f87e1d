#include "Decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zelto {

namespace {
// A 128-bit mantissa holds any 38 digits (up to 1.7e38).
constexpr int kMaxDigits = Decimal::kNumberDigits;

// Powers of ten up to 10^38, the most a 128-bit mantissa holds.
struct PowersOfTen {
    Decimal::Int p[39];
    constexpr PowersOfTen() : p() {
        Decimal::Int v = 1;
        for (int i = 0; i < 39; ++i) {
            p[i] = v;
            if (i < 38)
                v *= 10;
        }
    }
};
constexpr PowersOfTen kPowers;

Decimal::Int pow10(int n) {
    return kPowers.p[n];
}

__extension__ typedef unsigned __int128 UInt128;

// Decimal digits of a magnitude (1 for zero), up to 39 for the largest.
int digitsOfMagnitude(UInt128 v) {
    if (v <= UINT64_MAX) {
        // Most mantissas fit 64 bits: compare against the powers that fit.
        const auto u = static_cast<std::uint64_t>(v);
        int n = 1;
        while (n < 20 && u >= static_cast<std::uint64_t>(kPowers.p[n]))
            ++n;
        return n;
    }
    int n = 20;
    while (n < 39 && v >= static_cast<UInt128>(kPowers.p[n]))
        ++n;
    return n;
}

int digitsOf(Decimal::Int v) {
    return digitsOfMagnitude(static_cast<UInt128>(v < 0 ? -v : v));
}

// ---- exact products and quotients: an unsigned integer of any length,
// just enough of one to take a product of many factors and one division.

class Wide {
public:
    Wide() = default;
    explicit Wide(UInt128 v) {
        while (v) {
            limbs_.push_back(std::uint32_t(v));
            v >>= 32;
        }
    }
    bool isZero() const { return limbs_.empty(); }

    void mul(const Wide& o) {
        if (isZero() || o.isZero()) {
            limbs_.clear();
            return;
        }
        std::vector<std::uint32_t> r(limbs_.size() + o.limbs_.size(), 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < o.limbs_.size(); ++j) {
                const std::uint64_t t = std::uint64_t(limbs_[i]) * o.limbs_[j] + r[i + j] + carry;
                r[i + j] = std::uint32_t(t);
                carry = t >> 32;
            }
            std::size_t k = i + o.limbs_.size();
            while (carry) {
                const std::uint64_t t = std::uint64_t(r[k]) + carry;
                r[k++] = std::uint32_t(t);
                carry = t >> 32;
            }
        }
        limbs_ = std::move(r);
        trim();
    }
    void mulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (std::uint32_t& l : limbs_) {
            const std::uint64_t t = std::uint64_t(l) * m + carry;
            l = std::uint32_t(t);
            carry = t >> 32;
        }
        if (carry)
            limbs_.push_back(std::uint32_t(carry));
    }
    // Divides by d in place and gives the remainder.
    std::uint32_t divSmall(std::uint32_t d) {
        std::uint64_t rem = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const std::uint64_t cur = (rem << 32) | limbs_[i];
            limbs_[i] = std::uint32_t(cur / d);
            rem = cur % d;
        }
        trim();
        return std::uint32_t(rem);
    }
    // Decimal digits, most significant first ("0" for zero).
    std::string toDigits() const {
        if (isZero())
            return "0";
        Wide t = *this;
        std::string out;
        while (!t.isZero()) {
            std::uint32_t chunk = t.divSmall(1000000000u);
            for (int i = 0; i < 9; ++i) {
                out.push_back(char('0' + chunk % 10));
                chunk /= 10;
            }
        }
        while (out.size() > 1 && out.back() == '0')
            out.pop_back();
        std::reverse(out.begin(), out.end());
        return out;
    }
    // this / d (d not zero), the remainder left in this.
    Wide divide(const Wide& d) {
        Wide q, r;
        const std::size_t bits = limbs_.size() * 32;
        q.limbs_.assign(limbs_.size(), 0);
        for (std::size_t b = bits; b-- > 0;) {
            r.shiftLeftOne();
            if ((limbs_[b / 32] >> (b % 32)) & 1u) {
                if (r.limbs_.empty())
                    r.limbs_.push_back(0);
                r.limbs_[0] |= 1u;
            }
            if (r.compare(d) >= 0) {
                r.sub(d);
                q.limbs_[b / 32] |= 1u << (b % 32);
            }
        }
        q.trim();
        *this = r;
        return q;
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }
    void shiftLeftOne() {
        std::uint32_t carry = 0;
        for (std::uint32_t& l : limbs_) {
            const std::uint32_t next = l >> 31;
            l = (l << 1) | carry;
            carry = next;
        }
        if (carry)
            limbs_.push_back(carry);
    }
    int compare(const Wide& o) const {
        if (limbs_.size() != o.limbs_.size())
            return limbs_.size() < o.limbs_.size() ? -1 : 1;
        for (std::size_t i = limbs_.size(); i-- > 0;)
            if (limbs_[i] != o.limbs_[i])
                return limbs_[i] < o.limbs_[i] ? -1 : 1;
        return 0;
    }
    void sub(const Wide& o) { // this >= o
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t t = std::int64_t(limbs_[i]) - borrow -
                             (i < o.limbs_.size() ? std::int64_t(o.limbs_[i]) : 0);
            borrow = t < 0 ? 1 : 0;
            if (t < 0)
                t += std::int64_t(1) << 32;
            limbs_[i] = std::uint32_t(t);
        }
        trim();
    }
    std::vector<std::uint32_t> limbs_; // least significant first
};

// The digits of a magnitude; 128-bit division is a library call, so the
// value is cut once into two 64-bit halves of 19 digits at most.
char* magnitudeToChars(UInt128 u, char* p) {
    if (u <= UINT64_MAX)
        return std::to_chars(p, p + 20, static_cast<std::uint64_t>(u)).ptr;
    const auto tenTo19 = static_cast<UInt128>(kPowers.p[19]);
    const UInt128 high = u / tenTo19;
    const auto low = static_cast<std::uint64_t>(u - high * tenTo19);
    p = magnitudeToChars(high, p);
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, low).ptr;
    for (auto n = end - digits; n < 19; ++n)
        *p++ = '0';
    return std::copy(static_cast<const char*>(digits), end, p);
}

std::string intToString(Decimal::Int v) {
    char buf[48];
    char* p = buf;
    if (v < 0)
        *p++ = '-';
    p = magnitudeToChars(static_cast<UInt128>(v < 0 ? -v : v), p);
    return std::string(buf, p);
}
} // namespace

int Decimal::digitCount() const {
    return digitsOf(mantissa_);
}

Decimal Decimal::normalized() const {
    if (mantissa_ == 0)
        return Decimal(0, 0);
    int e = exponent_;
    // 64-bit steps where the mantissa allows: 128-bit division is a library call.
    if (mantissa_ > INT64_MIN && mantissa_ <= INT64_MAX) {
        long long m = static_cast<long long>(mantissa_);
        while (m % 10 == 0) {
            m /= 10;
            ++e;
        }
        return Decimal(m, e);
    }
    Int m = mantissa_;
    while (m % 10 == 0) {
        m /= 10;
        ++e;
    }
    return Decimal(m, e);
}

Decimal Decimal::fromDouble(double v) {
    if (v == 0 || !std::isfinite(v))
        return Decimal();
    // Most amounts have few decimals: find the shortest k with v * 10^k whole
    // and reading back as v. Below 10^15 such a decimal is the only one of its
    // length that rounds to v, so it is the shortest form.
    static const double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int k = 0; k < 10; ++k) {
        const double m = v * kScale[k];
        if (std::fabs(m) >= 1e15)
            break;
        if (m == std::nearbyint(m) && m / kScale[k] == v)
            return Decimal(Int(static_cast<long long>(m)), -k).normalized();
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    auto d = parse(buf, res.ptr);
    return d ? *d : Decimal();
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return parse(bytes.constData(), bytes.constData() + bytes.size());
}

std::optional<Decimal> Decimal::parse(const char* p, const char* end) {
    bool neg = false;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (p < end && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }
    Int m = 0;
    long long e = 0;
    int digits = 0;
    bool any = false, dot = false, roundUp = false, past = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            any = true;
            if (digits < kMaxDigits) {
                m = m * 10 + (*p - '0');
                if (m != 0)
                    ++digits;
                if (dot)
                    --e;
            } else {
                // Digits past the precision round the last kept one and
                // otherwise only scale the value.
                if (!past)
                    roundUp = *p >= '5';
                past = true;
                if (!dot)
                    ++e;
            }
        } else if (*p == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && *p == '+')
            ++p;
        int ex = 0;
        auto r = std::from_chars(p, end, ex);
        if (r.ec != std::errc())
            return std::nullopt;
        p = r.ptr;
        e += ex;
    }
    if (p != end)
        return std::nullopt;
    if (roundUp) {
        ++m;
        if (m == pow10(kMaxDigits)) {
            m /= 10;
            ++e;
        }
    }
    if (e > INT_MAX / 2 || e < INT_MIN / 2)
        return std::nullopt;
    return Decimal(neg ? -m : m, int(e)).normalized();
}

std::optional<Decimal> Decimal::add(const Decimal& a, const Decimal& b) {
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    const int e = std::min(a.exponent_, b.exponent_);
    const int shiftA = a.exponent_ - e, shiftB = b.exponent_ - e;
    if (a.digitCount() + shiftA > kMaxDigits || b.digitCount() + shiftB > kMaxDigits)
        return std::nullopt;
    Int sum = 0;
    if (__builtin_add_overflow(a.mantissa_ * pow10(shiftA), b.mantissa_ * pow10(shiftB), &sum) ||
        digitsOf(sum) > kMaxDigits)
        return std::nullopt;
    return Decimal(sum, e).normalized();
}

Decimal& Decimal::operator+=(const Decimal& o) {
    if (auto exact = add(*this, o)) {
        *this = *exact;
        return *this;
    }
    // Keep the 35 most significant places of the larger operand (one spare
    // digit for the carry) and round both operands there.
    const int top = std::max(exponent_ + digitCount(), o.exponent_ + o.digitCount());
    const int places = -(top - (kMaxDigits - 1));
    *this = *add(rounded(places), o.rounded(places));
    return *this;
}

std::optional<Decimal> Decimal::sub(const Decimal& a, const Decimal& b) {
    return add(a, b.negated());
}

std::optional<Decimal> Decimal::mul(const Decimal& a, const Decimal& b) {
    if (a.isZero() || b.isZero())
        return Decimal();
    if (a.digitCount() + b.digitCount() > kMaxDigits)
        return std::nullopt;
    return Decimal(a.mantissa_ * b.mantissa_, a.exponent_ + b.exponent_).normalized();
}

namespace {

// The quotient num / den * 10^exponent rounded half away from zero to
// `digits` significant digits, in 128-bit arithmetic: num and den not zero,
// den below 2^64 so that a remainder times 10^19 still fits. The digits come
// 19 at a time; only the one after the last kept decides the rounding, as the
// exact quotient's tail below it can only add less than one unit there.
std::pair<UInt128, long long> quotientDigits(UInt128 num, UInt128 den, long long exponent,
                                             int digits) {
    auto pow10u = [](int n) { return static_cast<UInt128>(kPowers.p[n]); };
    const UInt128 whole = num / den;
    UInt128 rest = num - whole * den;
    UInt128 kept = 0;
    int have = 0;  // significant digits in kept
    int next = -1; // the digit after the last kept, once known
    if (whole != 0) {
        const int n = digitsOfMagnitude(whole);
        if (n > digits) {
            kept = whole / pow10u(n - digits);
            next = int((whole / pow10u(n - digits - 1)) % 10);
            exponent += n - digits;
        } else {
            kept = whole;
            have = n;
        }
    }
    while (next < 0) {
        if (rest == 0 && have > 0) {
            next = 0; // the quotient ends here
            break;
        }
        const int k = have == 0 ? 19 : std::min(19, digits + 1 - have);
        const UInt128 t = rest * pow10u(k);
        const UInt128 chunk = t / den;
        rest = t - chunk * den;
        exponent -= k;
        // the chunk's significant digits: all k once digits were kept, else
        // those after its leading zeros
        const int significant = have > 0 ? k : (chunk == 0 ? 0 : digitsOfMagnitude(chunk));
        if (have + significant <= digits) {
            kept = kept * pow10u(k) + chunk;
            have += significant;
            continue;
        }
        // the chunk reaches past the digits kept: take its first ones
        const int drop = have + significant - digits;
        kept = kept * pow10u(k - drop) + chunk / pow10u(drop);
        next = int((chunk / pow10u(drop - 1)) % 10);
        exponent += drop;
        have = digits;
    }
    if (next >= 5) {
        ++kept;
        if (kept == pow10u(digits)) {
            kept /= 10;
            ++exponent;
        }
    }
    return {kept, exponent};
}

} // namespace

std::optional<Decimal> Decimal::ratio(const std::vector<Decimal>& factors,
                                      const std::vector<Decimal>& divisors, int digits) {
    digits = std::clamp(digits, 1, kMaxDigits);
    {
        // Most chains are a few amounts of few digits: their products fit 128
        // bits and the divisor 64, and the quotient is taken without the
        // arbitrary-length numbers below.
        auto magnitude = [](Int m) { return static_cast<UInt128>(m < 0 ? -m : m); };
        UInt128 num = 1, den = 1;
        bool negative = false, zero = false, fits = true;
        long long exponent = 0;
        for (const Decimal& d : divisors) {
            if (d.isZero())
                return std::nullopt;
            negative = negative != (d.mantissa_ < 0);
            exponent -= d.exponent_;
            fits = fits && !__builtin_mul_overflow(den, magnitude(d.mantissa_), &den);
        }
        for (const Decimal& f : factors) {
            zero = zero || f.isZero();
            negative = negative != (f.mantissa_ < 0);
            exponent += f.exponent_;
            fits = fits && !__builtin_mul_overflow(num, magnitude(f.mantissa_), &num);
        }
        if (zero)
            return Decimal();
        if (fits && den <= UINT64_MAX) {
            const auto [kept, e] = quotientDigits(num, den, exponent, digits);
            if (e < INT_MIN / 2)
                return Decimal();
            const Int m = static_cast<Int>(kept);
            return Decimal(negative ? -m : m, int(std::min<long long>(e, INT_MAX / 2)))
                .normalized();
        }
    }
    bool negative = false, zero = false;
    long long exponent = 0;
    Wide num(1), den(1);
    auto magnitude = [](Int m) { return static_cast<UInt128>(m < 0 ? -m : m); };
    for (const Decimal& d : divisors) {
        if (d.isZero())
            return std::nullopt;
        negative = negative != (d.mantissa_ < 0);
        exponent -= d.exponent_;
        den.mul(Wide(magnitude(d.mantissa_)));
    }
    for (const Decimal& f : factors) {
        zero = zero || f.isZero();
        negative = negative != (f.mantissa_ < 0);
        exponent += f.exponent_;
        num.mul(Wide(magnitude(f.mantissa_)));
    }
    if (zero)
        return Decimal();
    // Enough places that the quotient has a digit past the ones kept.
    const long long spare = digits + 2 -
                            (static_cast<long long>(num.toDigits().size()) -
                             static_cast<long long>(den.toDigits().size()));
    for (long long k = 0; k < spare; ++k)
        num.mulSmall(10);
    if (spare > 0)
        exponent -= spare;
    std::string q = num.divide(den).toDigits();
    if (q.size() > std::size_t(digits)) {
        const bool up = q[std::size_t(digits)] >= '5';
        exponent += static_cast<long long>(q.size()) - digits;
        q.resize(std::size_t(digits));
        if (up) {
            std::size_t i = q.size();
            while (i > 0 && q[i - 1] == '9')
                q[--i] = '0';
            if (i == 0) {
                q.insert(q.begin(), '1');
                q.pop_back();
                ++exponent;
            } else {
                ++q[i - 1];
            }
        }
    }
    // Far past NUMBER's range either way: the caller reports the overflow,
    // and what is too small for any number is zero.
    if (exponent < INT_MIN / 2)
        return Decimal();
    exponent = std::min<long long>(exponent, INT_MAX / 2);
    Int m = 0;
    for (const char c : q)
        m = m * 10 + (c - '0');
    return Decimal(negative ? -m : m, int(exponent)).normalized();
}

Decimal Decimal::rounded(int places) const {
    if (exponent_ >= -places || mantissa_ == 0)
        return *this;
    const int drop = -places - exponent_;
    if (drop > kMaxDigits) // below half of the last place kept
        return Decimal();
    const Int p = pow10(drop);
    Int q = mantissa_ / p;
    const Int r = mantissa_ % p; // same sign as the mantissa
    const Int half = r < 0 ? -r : r;
    if (half >= p - half)
        q += mantissa_ < 0 ? -1 : 1;
    return Decimal(q, -places).normalized();
}

Decimal Decimal::truncated(int places) const {
    if (exponent_ >= -places || mantissa_ == 0)
        return *this;
    const int drop = -places - exponent_;
    if (drop > kMaxDigits)
        return Decimal();
    return Decimal(mantissa_ / pow10(drop), -places).normalized();
}

std::int64_t Decimal::scaled(int scale) const {
    const Decimal r = rounded(scale);
    const int shift = r.exponent_ + scale; // >= 0 after rounding
    Int v = r.mantissa_;
    if (shift > 0)
        v *= pow10(std::min(shift, 38));
    return static_cast<std::int64_t>(v);
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return fromInt(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return fromParts(Int(v.toULongLong()), 0);
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    case QMetaType::QString:
        return parse(v.toString().trimmed());
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return fromDouble(d);
    }
    }
}

void Decimal::digits(int places, QString* integerPart, QString* fractionPart) const {
    places = std::max(places, 0);
    const Decimal r = rounded(places).abs();
    std::string all = intToString(r.mantissa_);
    if (r.exponent_ >= 0) {
        if (r.mantissa_ != 0)
            all.append(std::size_t(r.exponent_), '0');
        all.append(std::size_t(places), '0');
    } else {
        all.append(std::size_t(qint64(places) + r.exponent_), '0'); // pad to `places` decimals
    }
    if (all.size() < std::size_t(places) + 1)
        all.insert(all.begin(), std::size_t(places) + 1 - all.size(), '0');
    const std::size_t split = all.size() - std::size_t(places);
    if (integerPart)
        *integerPart = QString::fromLatin1(all.data(), qsizetype(split));
    if (fractionPart)
        *fractionPart = QString::fromLatin1(all.data() + split, qsizetype(places));
}

double Decimal::toDouble() const {
    if (mantissa_ == 0)
        return 0.0;
    // Exact fast path: both factors are exact doubles, so one rounding step.
    static const double kPow[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const Int limit = Int(1) << 53;
    if (mantissa_ < limit && mantissa_ > -limit && exponent_ >= -22 && exponent_ <= 22) {
        const double m = double(mantissa_);
        return exponent_ >= 0 ? m * kPow[exponent_] : m / kPow[-exponent_];
    }
    char buf[80];
    char* p = buf;
    if (mantissa_ > INT64_MIN && mantissa_ <= INT64_MAX) {
        p = std::to_chars(p, buf + sizeof buf, static_cast<long long>(mantissa_)).ptr;
    } else {
        const std::string digits = intToString(mantissa_);
        p = std::copy(digits.begin(), digits.end(), p);
    }
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, exponent_).ptr;
    double out = 0;
    std::from_chars(buf, p, out); // correctly rounded
    return out;
}

QString Decimal::toString() const {
    std::string digits = intToString(mantissa_ < 0 ? -mantissa_ : mantissa_);
    std::string out;
    if (exponent_ >= 0) {
        out = mantissa_ == 0 ? "0" : digits + std::string(std::size_t(exponent_), '0');
    } else {
        const std::size_t frac = std::size_t(-exponent_);
        if (digits.size() <= frac)
            digits.insert(digits.begin(), frac - digits.size() + 1, '0');
        out = digits.substr(0, digits.size() - frac) + "." + digits.substr(digits.size() - frac);
    }
    if (mantissa_ < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString formatShortest(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const Decimal d = Decimal::fromDouble(v);
    const int e = d.exponent();
    if (e > 20 || e + d.digitCount() < -20) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        return QString::fromLatin1(buf, int(res.ptr - buf));
    }
    return d.toString();
}

} // namespace zelto
