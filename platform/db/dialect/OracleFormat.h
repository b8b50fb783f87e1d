#pragma once
// The server's text conversions: numbers and dates to text and back, with
// the format models the suite's statements use.
#include "platform/core/DateTime.h"
#include "platform/core/Decimal.h"

#include <QString>
#include <optional>

namespace zelto::db::dialect {

// TO_CHAR(n) without a format: "0.5" is ".5", "-0.5" is "-.5".
QString oracleNumberText(const Decimal& d);
// TO_CHAR(n, fmt): 9 0 . , D G FM S MI; "#" fill when the number does not fit.
// nullopt when the format model is invalid.
std::optional<QString> formatNumber(const Decimal& d, const QString& fmt);
// TO_CHAR(d, fmt): YYYY RRRR YY RR MM MON MONTH DD DY DAY D HH HH12 HH24 MI SS AM PM, "text", FM.
std::optional<QString> formatDate(DateTime d, const QString& fmt);
// TO_DATE(text, fmt); nullopt when the text does not match.
std::optional<DateTime> parseDate(const QString& text, const QString& fmt);
// Whether TO_DATE reads any text with this format model: false when it
// holds an element TO_DATE does not read (YEAR, DAY, a sign, ...).
bool dateFormatReadable(const QString& fmt);
// A date as the session shows it without a format ("DD/MM/YYYY", time when not midnight).
QString defaultDateText(DateTime d);
// Reads a date typed the usual ways: "YYYY-MM-DD[ HH:MI:SS]" or "DD/MM/YYYY[ HH:MI[:SS]]".
std::optional<DateTime> parseDateLoose(const QString& text);
// Whether a date (days since 1899-12-30) falls in the years 1 to 9999, the
// server's calendar.
bool dateWithinCalendar(double days);
// Reads a number the server way: blanks around, "." or a lone "," as decimal separator.
std::optional<Decimal> parseNumberLoose(const QString& text);
// "ORA-00054: resource busy: ..." for a lock that outlasted the wait, the
// same words whichever engine holds the lock.
QString lockBusyText(int waitedMs);

} // namespace zelto::db::dialect
