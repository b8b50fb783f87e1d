/*
 * Turns numbers and dates into text and back under Oracle's format models, with month and day
 * names in Portuguese. formatDate and parseDate both walk the model from the left, take the first
 * entry of kElements that matches, and pass or copy punctuation between elements.
 * dateFormatReadable makes the same walk without a text, so a model can be judged before there is
 * a value to read. A model or text that does not fit gives nullopt, while a number too large for
 * its model gives a row of # signs. The loose parsers and defaultDateText serve values that come
 * without a model.
 */
#include "OracleFormat.h"

#include "platform/db/DatabaseError.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace zelto::db::dialect {

QString oracleNumberText(const Decimal& d) {
    QString s = d.toString();
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// Strips the modifiers from both ends of the model, splits the rest at the decimal point, rounds
// the value to the places found, and lays the digits over the model from right to left. The sign
// comes last, once the first printed character is known. For example, 1234.5 under 9,999.99 gives
// 1,234.50 with one blank in front for the sign.
std::optional<QString> formatNumber(const Decimal& value, const QString& fmtIn) {
    QString fmt = fmtIn.toUpper();
    bool fm = false;
    if (fmt.startsWith(QLatin1String("FM"))) {
        fm = true;
        fmt.remove(0, 2);
    }
    // FM has to be gone before this point: in FMS999 the S is found as a leading sign only because
    // it now stands first.
    bool leadingS = false, trailingS = false, trailingMi = false;
    if (fmt.startsWith(QLatin1Char('S'))) {
        leadingS = true;
        fmt.remove(0, 1);
    }
    if (fmt.endsWith(QLatin1String("MI"))) {
        trailingMi = true;
        fmt.chop(2);
    } else if (fmt.endsWith(QLatin1Char('S'))) {
        trailingS = true;
        fmt.chop(1);
    }
    // Split the model at its decimal point.
    int point = -1;
    // D and G are read as the point and the comma, and come out as those characters too. A second
    // point, or a character that is no digit place, separator or $, rejects the whole model.
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (point >= 0)
                return std::nullopt;
            point = i;
        } else if (c != QLatin1Char('9') && c != QLatin1Char('0') && c != QLatin1Char(',') &&
                   c != QLatin1Char('G') && c != QLatin1Char('$')) {
            return std::nullopt;
        }
    }
    const QString intPart = point >= 0 ? fmt.left(point) : fmt;
    const QString fracPart = point >= 0 ? fmt.mid(point + 1) : QString();
    int intDigits = 0, fracDigits = 0;
    for (QChar c : intPart)
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++intDigits;
    // After the point only digit places are allowed; a separator or $ there rejects the model.
    for (QChar c : fracPart) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++fracDigits;
        else
            return std::nullopt;
    }
    // Rounding comes before the sign and the digits are taken, so a carry is seen by the overflow
    // test: 999.6 under 999 becomes 1000 and no longer fits.
    const Decimal r = value.rounded(fracDigits);
    const bool negative = r.sign() < 0;
    const QString digits = (negative ? r.negated() : r).toString();
    QString whole = digits, frac;
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    // A lone zero counts as no integer digits at all. So 0.5 fits a model such as .99, and under
    // 9.9 it prints as .5; a 0 in the model's integer part brings the digit back.
    if (whole == QLatin1String("0"))
        whole.clear();
    while (frac.size() < fracDigits)
        frac += QLatin1Char('0');
    const bool signColumn = !leadingS && !trailingS && !trailingMi;
    // The width is counted on the model as it was given, because fmt has lost its modifiers by
    // now. The one added is the blank or minus in front when the model names no sign: 1234 under
    // 999 gives four # signs.
    const int width = int(fmtIn.size()) - (fm ? 2 : 0) + (signColumn ? 1 : 0);
    if (whole.size() > intDigits)
        return QString(width, QLatin1Char('#'));

    // Integer part, right to left over the model.
    QString out;
    // wi is the next digit of the value to place, taken from the right; it falls below zero once
    // they are used up, and the model alone then decides between a zero and a blank.
    int wi = int(whole.size()) - 1;
    // From the leftmost 0 of the model on, places without a digit are filled with zeros, even
    // where the model has a 9: 5 under 0999 gives 0005. It is -1 when there is no 0.
    int firstZero = int(intPart.indexOf(QLatin1Char('0')));
    for (int i = int(intPart.size()) - 1; i >= 0; --i) {
        const QChar c = intPart[i];
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (wi >= 0)
                out.prepend(whole[wi--]);
            else if (c == QLatin1Char('0') || (firstZero >= 0 && i > firstZero))
                out.prepend(QLatin1Char('0'));
            else
                out.prepend(QLatin1Char(' '));
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A separator prints only between printed digits.
            const bool digitLeft = wi >= 0 || (firstZero >= 0 && i > firstZero);
            // Under 9,999 the value 5 leaves a blank here, while under 0,999 it prints as 0,005.
            out.prepend(digitLeft ? QLatin1Char(',') : QLatin1Char(' '));
        } else if (c == QLatin1Char('$')) {
            out.prepend(QLatin1Char('$'));
        }
    }
    // A value below one with a model of nines only still shows its zero.
    if (fracDigits == 0 && out.trimmed().isEmpty() && intDigits > 0)
        out[out.size() - 1] = QLatin1Char('0');
    if (point >= 0)
        out += QLatin1Char('.') + frac.left(fracDigits);
    // The sign goes right before the first printed character.
    int first = 0;
    while (first < out.size() && out[first] == QLatin1Char(' '))
        ++first;
    if (signColumn) {
        // first was counted before this blank went in, so the same index now names the place just
        // left of the first printed character. For -5 under 999 the digits are two blanks and a 5,
        // first is 2, and the minus lands next to the 5.
        out.prepend(QLatin1Char(' '));
        if (negative)
            out[first] = QLatin1Char('-');
    } else if (leadingS) {
        out.insert(first, negative ? QLatin1Char('-') : QLatin1Char('+'));
    } else if (trailingS) {
        out += negative ? QLatin1Char('-') : QLatin1Char('+');
    } else if (trailingMi) {
        out += negative ? QLatin1Char('-') : QLatin1Char(' ');
    }
    if (fm) {
        out = out.trimmed();
        // Trailing zeros go only when each fraction place is a 9, and the point itself stays: 5
        // gives 5. under FM990.99 but 5.00 under FM990.00.
        if (point >= 0 && fracPart.count(QLatin1Char('0')) == 0) {
            while (out.endsWith(QLatin1Char('0')))
                out.chop(1);
        }
    }
    return out;
}

namespace {
// Indexed by month less one, both for writing and for reading. The text is UTF-8, so it must
// become a QString before it is cut to three letters, or an accented letter could be split.
const char* kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                         "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
// Monday comes first, to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for Sunday.
const char* kDays[] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                       "SEXTA-FEIRA",   "SÁBADO",      "DOMINGO"};

// Longest first so that "MONTH" wins over "MON" and "MM".
const char* kElements[] = {"MONTH", "YYYY", "RRRR", "HH24", "HH12", "YEAR", "MON",
                           "DAY",   "YY",   "RR",   "MM",   "DD",   "DY",   "HH",
                           "MI",    "SS",   "AM",   "PM",   "D",    "Q"};

// A number longer than the width is written whole, never cut, so the two-digit year is reduced
// modulo 100 before it gets here.
QString pad(int v, int width) {
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}
} // namespace

// Letters and digits that belong to no element make the model invalid unless they stand in double
// quotes.
std::optional<QString> formatDate(DateTime dt, const QString& fmtIn) {
    const QDateTime q = dt.toQDateTime();
    const QDate d = q.date();
    const QTime t = q.time();
    QString out;
    const QString& fmt = fmtIn;
    bool fm = false;
    int i = 0;
    while (i < fmt.size()) {
        // Quoted text is copied as it stands, without its quotes; a quote that is never closed
        // rejects the model.
        if (fmt[i] == QLatin1Char('"')) {
            const int end = int(fmt.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                return std::nullopt;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // FM is a switch: a second one turns the padding on again for the elements after it.
        if (fmt.mid(i, 2).compare(QLatin1String("FM"), Qt::CaseInsensitive) == 0) {
            fm = !fm;
            i += 2;
            continue;
        }
        const char* match = nullptr;
        for (const char* e : kElements) {
            const int len = int(qstrlen(e));
            if (fmt.mid(i, len).compare(QLatin1String(e), Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (!match) {
            const QChar c = fmt[i];
            if (c.isLetterOrNumber())
                return std::nullopt;
            out += c;
            ++i;
            continue;
        }
        const QString e = QLatin1String(match);
        // The first letter of the element alone decides: mon gives jan, MON gives JAN.
        const bool lowerCase = fmt[i].isLower();
        auto num = [&](int v, int w) { return fm ? QString::number(v) : pad(v, w); };
        QString piece;
        // In the chain below, HH and HH12 show both midnight and noon as 12, and 13 hours as 1.
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR") || e == QLatin1String("YEAR"))
            piece = num(d.year(), 4);
        else if (e == QLatin1String("YY") || e == QLatin1String("RR"))
            piece = pad(d.year() % 100, 2);
        else if (e == QLatin1String("MM"))
            piece = num(d.month(), 2);
        else if (e == QLatin1String("MONTH")) {
            piece = QString::fromUtf8(kMonths[d.month() - 1]);
            // Nine is the length of FEVEREIRO, the longest month name, so that text after the
            // month lines up.
            if (!fm)
                piece = piece.leftJustified(9);
        } else if (e == QLatin1String("MON"))
            piece = QString::fromUtf8(kMonths[d.month() - 1]).left(3);
        else if (e == QLatin1String("DD"))
            piece = num(d.day(), 2);
        else if (e == QLatin1String("DAY"))
            piece = QString::fromUtf8(kDays[d.dayOfWeek() - 1]);
        else if (e == QLatin1String("DY"))
            piece = QString::fromUtf8(kDays[d.dayOfWeek() - 1]).left(3);
        else if (e == QLatin1String("D"))
            piece = QString::number(d.dayOfWeek() % 7 + 1); // Sunday is day 1
        else if (e == QLatin1String("Q"))
            piece = QString::number((d.month() - 1) / 3 + 1);
        else if (e == QLatin1String("HH24"))
            piece = num(t.hour(), 2);
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12"))
            piece = num(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
        else if (e == QLatin1String("MI"))
            piece = num(t.minute(), 2);
        else if (e == QLatin1String("SS"))
            piece = num(t.second(), 2);
        else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            piece = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        if (lowerCase)
            piece = piece.toLower();
        out += piece;
        i += int(e.size());
    }
    return out;
}

// i walks the model and p the text, and both must reach their ends. Blanks at the end of the text
// are the one thing that may be left over.
std::optional<DateTime> parseDate(const QString& text, const QString& fmtIn) {
    const QString fmt = fmtIn.toUpper();
    // Parts the model does not name keep these values: 03/2024 under MM/YYYY is the first of March
    // 2024 at midnight.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false, haveYear = false, haveMonth = false;
    int i = 0, p = 0;
    // Skips blanks, then takes up to maxDigits digits. Fewer will do, so 5/3/2024 reads under
    // DD/MM/YYYY, and the limit is what separates the parts of 05032024 under DDMMYYYY. With no
    // digit at all it fails and leaves v alone.
    auto readInt = [&](int maxDigits, int& v) {
        while (p < text.size() && text[p] == QLatin1Char(' '))
            ++p;
        int start = p;
        while (p < text.size() && p - start < maxDigits && text[p].isDigit())
            ++p;
        if (p == start)
            return false;
        v = text.mid(start, p - start).toInt();
        return true;
    };
    while (i < fmt.size()) {
        if (fmt.mid(i, 2) == QLatin1String("FM") || fmt.mid(i, 2) == QLatin1String("FX")) {
            i += 2;
            continue;
        }
        const char* match = nullptr;
        for (const char* e : kElements) {
            const int len = int(qstrlen(e));
            if (fmt.mid(i, len) == QLatin1String(e)) {
                match = e;
                break;
            }
        }
        if (!match) {
            const QChar c = fmt[i];
            if (c.isLetterOrNumber())
                return std::nullopt;
            // Punctuation in the model matches any punctuation (or none at the end).
            if (p < text.size() && !text[p].isLetterOrNumber())
                ++p;
            ++i;
            continue;
        }
        const QString e = QLatin1String(match);
        bool ok = true;
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR")) {
            ok = readInt(4, year);
            // Only a year below 100 is moved into a century: 24 becomes 2024 and 75 becomes 1975,
            // while 1975 stays as it is.
            if (ok && e == QLatin1String("RRRR") && year < 100)
                year += year < 50 ? 2000 : 1900;
            haveYear = true;
        } else if (e == QLatin1String("YY") || e == QLatin1String("RR")) {
            ok = readInt(2, year);
            // Two digits below 50 belong to the 2000s, the rest to the 1900s: 49 is 2049 and 50 is
            // 1950.
            year += year < 50 ? 2000 : 1900;
            haveYear = true;
        } else if (e == QLatin1String("MM")) {
            ok = readInt(2, month);
            haveMonth = true;
        } else if (e == QLatin1String("DD")) {
            ok = readInt(2, day);
        } else if (e == QLatin1String("HH24")) {
            ok = readInt(2, hour);
        } else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            ok = readInt(2, hour);
            // The twelve-hour element sets this, not the AM or PM mark, so a mark beside HH24 is
            // read but does not change the hour.
            ampm = true;
        } else if (e == QLatin1String("MI")) {
            ok = readInt(2, minute);
        } else if (e == QLatin1String("SS")) {
            ok = readInt(2, second);
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM")) {
            // Either mark in the model accepts either one in the text.
            const QString v = text.mid(p, 2).toUpper();
            if (v != QLatin1String("AM") && v != QLatin1String("PM"))
                return std::nullopt;
            pm = v == QLatin1String("PM");
            p += 2;
        } else if (e == QLatin1String("MON") || e == QLatin1String("MONTH")) {
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                const QString name = QString::fromUtf8(kMonths[m]);
                // The full name is tried before its first three letters. The other way round, MAR
                // would match in MARÇO and the letters left over would fail the parse. Both MON
                // and MONTH accept both forms.
                for (const QString& cand : {name, name.left(3)}) {
                    if (text.mid(p, cand.size()).compare(cand, Qt::CaseInsensitive) == 0) {
                        month = m + 1;
                        p += int(cand.size());
                        found = true;
                        break;
                    }
                }
            }
            ok = found;
            haveMonth = true;
        } else {
            // Elements that formatDate can write but that are not read back, such as DAY, DY, D
            // and Q.
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
        i += int(e.size());
    }
    while (p < text.size() && text[p] == QLatin1Char(' '))
        ++p;
    if (p != text.size())
        return std::nullopt;
    if (ampm) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 11 PM is 23. Without a mark the hour counts as morning.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    Q_UNUSED(haveYear);
    Q_UNUSED(haveMonth);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The ranges of day, month, hour, minute and second are checked only here, so 31/02/2024 gets
    // this far and is refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return DateTime::fromQDateTime(QDateTime(date, time));
}

// True means that parseDate knows each element of the model, not that a given text will fit it.
bool dateFormatReadable(const QString& fmtIn) {
    const QString fmt = fmtIn.toUpper();
    // This list has to match the elements parseDate has a branch for; one added there must be
    // added here too, or its models are reported as unreadable.
    static const char* const kRead[] = {"YYYY", "RRRR", "YY", "RR", "MM", "DD",    "HH24", "HH12",
                                        "HH",   "MI",   "SS", "AM", "PM", "MONTH", "MON"};
    int i = 0;
    while (i < fmt.size()) {
        if (fmt.mid(i, 2) == QLatin1String("FM") || fmt.mid(i, 2) == QLatin1String("FX")) {
            i += 2;
            continue;
        }
        // the element parseDate matches first (kElements' order), if one
        const char* match = nullptr;
        for (const char* e : kElements)
            if (fmt.mid(i, int(qstrlen(e))) == QLatin1String(e)) {
                match = e;
                break;
            }
        if (!match) {
            if (fmt[i].isLetterOrNumber())
                return false;
            ++i;
            continue;
        }
        // The names are compared by content, since match points into kElements and not into this
        // table.
        if (std::none_of(std::begin(kRead), std::end(kRead),
                         [&](const char* r) { return qstrcmp(r, match) == 0; }))
            return false;
        i += int(qstrlen(match));
    }
    return true;
}

// The result is dereferenced unchecked, which holds because both models consist only of elements
// formatDate knows. A date at midnight is written without its time.
QString defaultDateText(DateTime d) {
    const bool midnight = d.toQDateTime().time() == QTime(0, 0);
    return *formatDate(d, midnight ? QStringLiteral("DD/MM/YYYY")
                                   : QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
}

std::optional<DateTime> parseDateLoose(const QString& text) {
    if (auto iso = DateTime::fromIsoString(text))
        return iso;
    // Each model must use up the whole text and find each of its numbers, so 05/03/2024 14:30
    // fails the first for want of seconds and is read by the second.
    for (const char* f : {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY HH24:MI", "DD/MM/YYYY"})
        if (auto d = parseDate(text.trimmed(), QLatin1String(f)))
            return d;
    return std::nullopt;
}

std::optional<Decimal> parseNumberLoose(const QString& text) {
    QString s = text.trimmed();
    // A single comma with no point is taken as the decimal comma: 3,5 is 3.5, and 1,234 is 1.234
    // rather than a thousand. Text with a point or with several commas goes to the parser
    // unchanged.
    if (!s.contains(QLatin1Char('.')) && s.count(QLatin1Char(',')) == 1)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::parse(s);
}

// Tells whether a day number falls in the years 1 to 9999. The lower end is compared by whole
// days, and the upper end is the first day of year 10000, itself excluded, so all of 31 December
// 9999 is inside. NaN and the infinities are refused.
bool dateWithinCalendar(double days) {
    static const double first = DateTime::fromDate(QDate(1, 1, 1)).days();
    static const double pastLast = DateTime::fromDate(QDate(10000, 1, 1)).days();
    return std::isfinite(days) && std::trunc(days) >= first && days < pastLast;
}

// The wait is given in seconds to three significant digits: 1500 ms reads as 1.5 and 30000 ms as
// 30.
QString lockBusyText(int waitedMs) {
    return oraText(54, QStringLiteral("resource busy: the database is locked by another session"
                                      " (waited %1 s); try again later")
                           .arg(QString::number(waitedMs / 1000.0, 'g', 3)));
}

} // namespace zelto::db::dialect
