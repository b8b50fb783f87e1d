// The built-in functions on dates: TO_CHAR and TO_DATE with format models,
// TRUNC and ROUND of dates, month arithmetic, and the session's SYSDATE and USER.
#include "OracleFunctionsImpl.h"

#include "SqliteConnection.h"
#include "platform/db/dialect/OracleFormat.h"

#include <sqlite3.h>

#include <QDate>
#include <cmath>

namespace zelto::db::sqlite::fn {

using namespace dialect;
namespace {

QString dateText(double days) {
    return defaultDateText(DateTime(days));
}
QDate addMonths(QDate d, int months) {
    // The last day of a month stays a last day: 28 February 2023 plus one month is 31 March. Any
    // other day is kept or cut to the target month's length, so 30 January 2023 plus one month is
    // 28 February.
    const bool lastDay = d.day() == d.daysInMonth();
    // The shift starts from the first, a day every month has, and the real day is chosen
    // afterwards.
    QDate r = QDate(d.year(), d.month(), 1).addMonths(months);
    return QDate(r.year(), r.month(),
                 lastDay ? r.daysInMonth() : std::min(d.day(), r.daysInMonth()));
}

} // namespace

void fnToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const DateTime d(doubleOf(argv[0]));
    // The range is checked before formatting, because the result here is text and does not pass
    // through resultDate's own check.
    if (!dateInRange(d.days())) {
        dateRangeError(ctx);
        return;
    }
    if (argc == 1) {
        resultText(ctx, dateText(d.days()));
        return;
    }
    const auto out = formatDate(d, textOf(argv[1]));
    if (!out) {
        error(ctx, 1821, QStringLiteral("date format not recognized"));
        return;
    }
    resultText(ctx, *out);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // For a number the format model is not looked at, and the fraction, which is the time of day,
    // is dropped: 10.75 gives 10.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        // A date goes through the session's date text, which has no time of day.
        resultDate(ctx, std::floor(doubleOf(argv[0])));
        return;
    }
    const QString s = textOf(argv[0]);
    std::optional<DateTime> d;
    // A NULL model counts as no model, so the text is then read loosely instead of the result
    // being NULL.
    if (argc >= 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL)
        d = parseDate(s.trimmed(), textOf(argv[1]));
    else
        d = parseDateLoose(s);
    if (!d) {
        error(ctx, 1861, QStringLiteral("literal does not match format string"));
        return;
    }
    resultDate(ctx, d->days());
}

void fnTruncDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const DateTime d(doubleOf(argv[0]));
    // The model is matched without regard to case, and a missing one means the whole day.
    const QString f = argc > 1 ? textOf(argv[1]).toUpper() : QStringLiteral("DD");
    const QDate day = d.date();
    QDate out;
    // Each branch picks the first day of its period, and the time of day is already gone in day.
    // For Q the integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1
    // July.
    if (f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        out = day;
    else if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH"))
        out = QDate(day.year(), day.month(), 1);
    else if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY") ||
             f == QLatin1String("RRRR"))
        out = QDate(day.year(), 1, 1);
    else if (f == QLatin1String("Q"))
        out = QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    else {
        error(ctx, 1898, QStringLiteral("too many precision specifiers"));
        return;
    }
    resultDate(ctx, DateTime::fromDate(out).days());
}

void fnRoundDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only rounding to the day is supported. Other models raise an error rather than give a
    // wrongly rounded date.
    if (argc > 1 && textOf(argv[1]).toUpper() != QLatin1String("DD")) {
        error(ctx, 3001,
              QStringLiteral("unimplemented feature: ROUND of a date to %1").arg(textOf(argv[1])));
        return;
    }
    if (!dateInRange(doubleOf(argv[0]))) {
        dateRangeError(ctx);
        return;
    }
    // Adding half a day before dropping the time sends noon and later to the next day: 10.5 gives
    // 11, 10.25 gives 10. resultDate checks the range again, as the last day of year 9999 can
    // round past the end.
    resultDate(ctx, DateTime(doubleOf(argv[0]) + 0.5).dateOnly().days());
}
void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = doubleOf(argv[0]);
    // SQLite cuts a fractional count toward zero, so 1.9 months count as 1. Reading 64 bits lets
    // the bound below reject huge counts before the narrowing to int.
    const sqlite3_int64 months = sqlite3_value_int64(argv[1]);
    // Past 10,000 years either way no month lands inside the calendar.
    if (!dateInRange(days) || months > 120000 || months < -120000) {
        dateRangeError(ctx);
        return;
    }
    // The time of day is set aside and added back after the calendar step: 31 January 2023 18:00
    // plus one month is 28 February 18:00.
    const double frac = days - std::floor(days);
    const QDate d = addMonths(DateTime(std::floor(days)).date(), int(months));
    resultDate(ctx, DateTime::fromDate(d).days() + frac);
}

void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = doubleOf(argv[0]);
    if (!dateInRange(days)) {
        dateRangeError(ctx);
        return;
    }
    // Only the day changes and the time of day is kept: 10 February 2024 06:00 gives 29 February
    // 06:00.
    const QDate d = DateTime(std::floor(days)).date();
    resultDate(ctx, DateTime::fromDate(QDate(d.year(), d.month(), d.daysInMonth())).days() +
                        (days - std::floor(days)));
}

void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate a = DateTime(doubleOf(argv[0])).date(), b = DateTime(doubleOf(argv[1])).date();
    const int months = (a.year() - b.year()) * 12 + (a.month() - b.month());
    // Equal days of the month, or two month ends, give a whole number and the times of day are
    // ignored. 31 March 2023 against 28 February 2023 is exactly 1.
    if (a.day() == b.day() || (a.day() == a.daysInMonth() && b.day() == b.daysInMonth())) {
        sqlite3_result_int(ctx, months);
        return;
    }
    // The difference between the two times of day, as a fraction of a day; it is negative when the
    // second time is later.
    const double dayPart = (doubleOf(argv[0]) - std::floor(doubleOf(argv[0]))) -
                           (doubleOf(argv[1]) - std::floor(doubleOf(argv[1])));
    // The remainder is measured against a 31-day month whatever the real lengths. 15 March noon
    // against 10 February midnight is 1 + 5.5 / 31, about 1.177.
    sqlite3_result_double(ctx, months + (a.day() - b.day() + dayPart) / 31.0);
}
void fnDateOut(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ok;
    // Exact arithmetic can hand over a text when the number has more digits than a double keeps,
    // so the value is read as a decimal first and only then turned into a double for resultDate.
    // On failure number() has already set the error.
    const auto n = number(ctx, argv[0], ok);
    if (ok && n)
        resultDate(ctx, n->toDouble());
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // The function must be registered with the session as its user data, and the session must
    // outlive every call, as the pointer is used unchecked.
    auto* session = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
    sqlite3_result_double(ctx, session->sysdate().days());
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* session = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
    resultText(ctx, session->userName());
}

} // namespace zelto::db::sqlite::fn
