/*
 * Converts between calendar dates, clock times or ISO text and a count of days held in a double.
 * The factories measure that count from kEpoch, and both fromYmdHms and fromIsoString end in
 * fromQDateTime. The readers go back through split, which rounds to whole seconds, so date() and
 * toQDateTime() agree on the day.
 */
#include "DateTime.h"

#include <QRegularExpression>
#include <cmath>

namespace zelto {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kSecondsPerDay = 86400;

// Splits days into a calendar day and seconds of that day. For dates before
// the epoch the suite's convention holds: the fraction is the time of day
// whatever the sign (-1.25 is 29/12/1899 06:00).
void split(double days, qint64& day, qint64& seconds) {
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    seconds = std::llround(frac * kSecondsPerDay);
    day = qint64(whole);
    // Rounding can fill the day: 1.999999 gives 86399.9136 seconds, rounded to 86400, which
    // becomes second 0 of day 2.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        day += days < 0 ? -1 : 1;
    }
}
} // namespace

// An invalid date gives 0, which isGiven() reports as not given.
DateTime DateTime::fromDate(const QDate& date) {
    return DateTime(double(kEpoch.daysTo(date)));
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    const qint64 day = kEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / (1000.0 * kSecondsPerDay);
    // Before the epoch the fraction is subtracted, so that split reads it back: 29/12/1899 06:00
    // is day -1 and 0.25, stored as -1.25.
    return DateTime(day >= 0 ? day + frac : day - frac);
}

DateTime DateTime::fromYmdHms(int y, int m, int d, int hh, int mi, int ss) {
    return fromQDateTime(QDateTime(QDate(y, m, d), QTime(hh, mi, ss)));
}

std::optional<DateTime> DateTime::fromIsoString(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only digit counts, so 2023-02-30 matches and is refused here.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return fromQDateTime(QDateTime(date, time));
}

QDate DateTime::date() const {
    qint64 day, seconds;
    split(days_, day, seconds);
    return kEpoch.addDays(day);
}

QDateTime DateTime::toQDateTime() const {
    qint64 day, seconds;
    split(days_, day, seconds);
    return QDateTime(kEpoch.addDays(day), QTime(0, 0).addSecs(int(seconds)));
}

QString DateTime::toIsoString() const {
    return toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The day comes after split's rounding, so 1.999999 gives 2, not 1.
DateTime DateTime::dateOnly() const {
    return fromDate(date());
}

} // namespace zelto
