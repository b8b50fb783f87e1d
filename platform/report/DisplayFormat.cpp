/*
 * Turns numbers and date-times into printed text by mask. A number mask is parsed once, at
 * construction, into up to three sections; format() then picks a section by the sign of the
 * rounded value and formatSection lays out the digits with the locale's separators. Date masks are
 * instead read afresh on each call, run by run. Values without a mask go through plainText, and
 * the amount helpers bring numbers to the report's precision first.
 */
#include "DisplayFormat.h"

#include <QStringList>

namespace zelto::report {

namespace {

// Splits on ';' outside quotes.
QStringList splitSections(const QString& mask) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            cur += c;
            // Quote marks stay in the section text, because parseSection needs them to tell
            // literals from digit places.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so an empty mask yields one empty section and
    // isEmpty() holds.
    out << cur;
    return out;
}

} // namespace

NumberFormat::NumberFormat(const QString& mask) : mask_(mask) {
    const QStringList parts = splitSections(mask);
    sectionCount_ = int(std::min<qsizetype>(parts.size(), 3));
    for (int i = 0; i < sectionCount_; ++i)
        sections_[i] = parseSection(parts[i]);
}

// Collects literal text until the first digit place makes it the prefix; what is left after the
// last place becomes the suffix. "(#,0.00)" gives prefix "(", grouping, minInt 1, minDec and
// maxDec 2, and suffix ")".
NumberFormat::Section NumberFormat::parseSection(const QString& text) {
    Section s;
    if (text.isEmpty())
        return s;
    s.empty = false;
    bool seenDigit = false;
    bool afterDot = false;
    QString literal;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!seenDigit) {
                s.prefix = literal;
                seenDigit = true;
            }
            // Literal text between two digit places is discarded here; only what stands before the
            // first or after the last is kept.
            literal.clear();
            if (afterDot) {
                ++s.maxDec;
                // The last '0' sets the minimum, whatever '#' came before it: "0.0##" gives minDec
                // 1 and maxDec 3, while "0.#0" gives 2 and 2.
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
        } else if (c == QLatin1Char(',') && !afterDot) {
            s.grouping = true;
        } else if (c == QLatin1Char('.')) {
            afterDot = true;
            if (!seenDigit) {
                s.prefix = literal;
                seenDigit = true;
                literal.clear();
            }
        } else {
            literal += c;
        }
    }
    if (seenDigit)
        s.suffix = literal;
    else
        s.prefix = literal; // a section of literals only
    return s;
}

QString NumberFormat::formatSection(const Section& s, const Decimal& absRounded,
                                    const QLocale& l) const {
    QString ip, fp;
    absRounded.digits(s.maxDec, &ip, &fp);
    // Without a '0' before the point a zero integer part is not printed: "#.00" shows 0.5 as
    // ".50". This also lets a zero section made of literals print nothing but its literals.
    if (ip == QLatin1String("0") && s.minInt == 0)
        ip.clear();
    while (ip.size() < s.minInt)
        ip.prepend(QLatin1Char('0'));
    // Optional places lose their trailing zeros: 1.5 under "0.0##" comes as "500" and is cut to
    // "5", never below minDec digits.
    while (fp.size() > s.minDec && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (s.grouping && ip.size() > 3) {
        const QString sep = l.groupSeparator();
        QString g;
        int n = int(ip.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes wherever a multiple of three digits remains: for "1234567" before
            // index 1 and index 4.
            if (i > 0 && (n - i) % 3 == 0)
                g += sep;
            g += ip[i];
        }
        ip = g;
    }
    QString out = s.prefix + ip;
    if (!fp.isEmpty())
        out += l.decimalPoint() + fp;
    return out + s.suffix;
}

QString NumberFormat::format(const Decimal& value, const QLocale& locale) const {
    if (isEmpty())
        return value.toString().replace(QLatin1Char('.'), locale.decimalPoint());
    const Section& pos = sections_[0];
    // The section is chosen after rounding, so -0.004 under "0.00" counts as zero and prints
    // "0.00" without a minus sign.
    const Decimal r = value.rounded(pos.maxDec);
    if (r.isZero() && sectionCount_ >= 3 && !sections_[2].empty)
        return formatSection(sections_[2], r, locale);
    if (r.sign() < 0) {
        if (sectionCount_ >= 2 && !sections_[1].empty) {
            const Section& neg = sections_[1];
            // The negative section may have its own number of decimals, so the original value is
            // rounded again rather than r. It gets the absolute value and no minus sign: its
            // literals must show the sign, as in "(1,234.50)" for -1234.5.
            Decimal rn = value.rounded(neg.maxDec);
            return formatSection(neg, rn.abs(), locale);
        }
        return QStringLiteral("-") + formatSection(pos, r.abs(), locale);
    }
    return formatSection(pos, r.abs(), locale);
}

QString formatDateTime(const QDateTime& value, const QString& mask) {
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    const int n = int(mask.size());
    // Lets 'm' mean minutes right after an hour. Separators and quoted text leave it set, so in
    // "dd/mm/yyyy hh:mm" the first "mm" is the month and the second the minutes; any other date or
    // time field clears it.
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        QChar c = mask[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && mask[j] != c)
                out += mask[j++];
            // With no closing quote, j stops at n and the rest of the mask has been copied as
            // literal text.
            i = j + 1;
            continue;
        }
        QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && mask[i + run].toLower() == lc)
            ++run;
        auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
        bool consumed = true;
        switch (lc.unicode()) {
        case 'd':
            if (run >= 4)
                out += QLocale().dayName(d.dayOfWeek());
            else if (run == 3)
                out += QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += run == 2 ? two(d.day()) : QString::number(d.day());
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour && run <= 2) {
                out += run == 2 ? two(t.minute()) : QString::number(t.minute());
            } else if (run >= 4) {
                out += QLocale().monthName(d.month());
            } else if (run == 3) {
                out += QLocale().monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += run == 2 ? two(d.month()) : QString::number(d.month());
            }
            lastWasHour = false;
            break;
        case 'y':
            out += run <= 2 ? two(d.year() % 100) : QString::number(d.year());
            lastWasHour = false;
            break;
        case 'h':
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            lastWasHour = true;
            break;
        case 'n':
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
            lastWasHour = false;
            break;
        case 's':
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
            lastWasHour = false;
            break;
        default:
            consumed = false;
            break;
        }
        if (consumed) {
            i += run;
        } else {
            // Other characters are copied one at a time from c, not lc, so their case is kept.
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<Decimal> amountOf(const QVariant& v) {
    auto d = Decimal::fromVariant(v);
    if (d)
        *d = d->rounded(kAmountPlaces);
    return d;
}

std::optional<Decimal> parseAmount(const QString& text) {
    auto d = Decimal::parse(text.trimmed());
    if (d)
        *d = d->rounded(kAmountPlaces);
    return d;
}

QString plainText(const QVariant& value, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Rounding to the report's precision removes binary noise: 0.1 + 0.2 becomes 0.3 before it
        // is turned into text.
        const Decimal a = amountOf(value.toDouble());
        return a.toString().replace(QLatin1Char('.'), locale.decimalPoint());
    }
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as no time at all, so only the date is printed.
        return formatDateTime(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                           : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    case QMetaType::QDate:
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), QStringLiteral("dd/mm/yyyy"));
    default:
        return value.toString();
    }
}

} // namespace zelto::report
