/*
 * Keeps decimal amounts as a 128-bit count of 10^-10 units, so sums are plain integer additions.
 * Doubles and text take one path: decimal characters go through parseUnits, which builds a
 * mantissa and an exponent and scales them to units; integers skip the text and are multiplied
 * directly. Output runs the other way, with digits() splitting a rounded absolute value into two
 * strings and toString() adding sign and point.
 */
#include "Amount.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zelto::report {

namespace {

Amount::Int pow10(int n) {
    Amount::Int r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Reads "[-+]digits[.digits][e[-+]digits]" into units of 10^-kScale, rounding
// extra digits half away from zero. False when the text is no number.
bool parseUnits(const char* p, const char* end, Amount::Int* out) {
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }
    Amount::Int mant = 0;
    int exp10 = 0;
    int digits = 0;
    bool any = false;
    bool dot = false;
    int dropped = 0;       // digits not kept in the mantissa (too many)
    int firstDropped = -1; // first dropped digit, for rounding
    for (; p < end; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            any = true;
            // The mantissa takes at most 36 significant digits, since a signed 128-bit integer
            // holds a little over 1.7 * 10^38. Leading zeros do not count towards the limit.
            if (digits < 36) {
                if (mant != 0 || c != '0')
                    ++digits;
                mant = mant * 10 + (c - '0');
                if (dot)
                    --exp10;
            } else {
                if (firstDropped < 0)
                    firstDropped = c - '0';
                // A dropped integer digit still multiplies the value by ten, so it is made up for
                // in the exponent; a dropped fraction digit has no such weight.
                if (!dot)
                    ++dropped;
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    exp10 += dropped;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        int e = 0;
        // from_chars rejects a leading '+', which to_chars writes in exponents such as "1e+20", so
        // it is stepped over here.
        auto r = std::from_chars(p + (p < end && *p == '+' ? 1 : 0), end, e);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
        exp10 += e;
    }
    if (p != end)
        return false;
    if (firstDropped >= 5)
        ++mant;
    // scale to kScale decimals
    int shift = exp10 + Amount::kScale;
    // "-12.50" arrives as mantissa 1250 and exponent -2; the shift is 8, giving 125000000000 units
    // before the sign is put back.
    if (shift >= 0) {
        if (shift > 26)
            return false; // out of range for a report amount
        mant *= pow10(shift);
    } else {
        int cut = -shift;
        // A mantissa of about 36 digits cut by more than 38 places is far below half a unit, and
        // 10^39 would not fit the integer.
        if (cut > 38) {
            mant = 0;
        } else {
            Amount::Int div = pow10(cut);
            Amount::Int q = mant / div;
            // "0.00000000005" has mantissa 5 and a cut of 1: the quotient is 0, the remainder 5 is
            // half of 10, so it becomes 1 unit.
            Amount::Int rem = mant % div;
            if (rem * 2 >= div)
                ++q;
            mant = q;
        }
    }
    *out = neg ? -mant : mant;
    return true;
}

} // namespace

Amount Amount::fromDouble(double v) {
    if (!std::isfinite(v))
        return Amount();
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest round-trip form
    Int u = 0;
    if (!parseUnits(buf, r.ptr, &u))
        return Amount();
    return fromUnits(u);
}

Amount Amount::fromInt(qint64 v) {
    return fromUnits(Int(v) * pow10(kScale));
}

std::optional<Amount> Amount::parse(const QString& text) {
    // Characters outside Latin-1 turn into '?', which parseUnits then refuses.
    QByteArray b = text.trimmed().toLatin1();
    Int u = 0;
    if (b.isEmpty() || !parseUnits(b.constData(), b.constData() + b.size(), &u))
        return std::nullopt;
    return fromUnits(u);
}

std::optional<Amount> Amount::fromVariant(const QVariant& v) {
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
        // Unsigned values are widened directly, because going through qint64 would spoil those
        // above its maximum.
        return fromUnits(Int(v.toULongLong()) * pow10(kScale));
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    case QMetaType::QString:
        return parse(v.toString());
    default: {
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return fromDouble(d);
    }
    }
}

Amount Amount::rounded(int places) const {
    if (places >= kScale)
        return *this;
    // Places below 0 round to the left of the point, down to -20. For 2.345 at 2 places the
    // divisor is 10^8: quotient 234, remainder exactly half, hence 2.35. Working on the absolute
    // value makes -2.345 give -2.35.
    Int div = pow10(kScale - std::max(places, -20));
    Int a = units_ < 0 ? -units_ : units_;
    Int q = a / div;
    if ((a % div) * 2 >= div)
        ++q;
    q *= div;
    return fromUnits(units_ < 0 ? -q : q);
}

double Amount::toDouble() const {
    // exact through the decimal text, so 0.1 reads back as the double 0.1
    QString s = toString();
    return s.toDouble();
}

void Amount::digits(int places, QString* integerPart, QString* fractionPart) const {
    places = std::clamp(places, 0, kScale);
    Amount r = rounded(places).abs();
    Int scale = pow10(kScale);
    Int ip = r.units_ / scale;
    Int fp = (r.units_ % scale) / pow10(kScale - places);
    auto toStr = [](Int v, int width) {
        std::string s;
        while (v > 0) {
            s.insert(s.begin(), char('0' + int(v % 10)));
            v /= 10;
        }
        // Leading zeros matter in the fraction: 12.05 at 2 places has fp = 5 and must read "05".
        // The integer part's width of 1 turns an empty string into "0".
        while (int(s.size()) < width)
            s.insert(s.begin(), '0');
        return QString::fromLatin1(s.data(), qsizetype(s.size()));
    };
    if (integerPart)
        *integerPart = toStr(ip, 1);
    if (fractionPart)
        *fractionPart = places > 0 ? toStr(fp, places) : QString();
}

QString Amount::toString() const {
    QString ip, fp;
    digits(kScale, &ip, &fp);
    while (fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    QString s = units_ < 0 ? QStringLiteral("-") + ip : ip;
    if (!fp.isEmpty())
        s += QLatin1Char('.') + fp;
    return s;
}

} // namespace zelto::report
