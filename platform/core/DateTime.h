#pragma once
// The suite's date-time value: days since 1899-12-30 with the time of day as the
// fraction. This is also how the database stores DATE columns (a REAL), so date
// arithmetic in statements (date + 1, date1 - date2) means days, as on the server.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zelto {

class DateTime {
public:
    // What an empty date edit delivers; every routine treats 0 or less as "not given".
    static constexpr double kEmptyEdit = -700000.0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    static DateTime fromDate(const QDate& date);
    static DateTime fromQDateTime(const QDateTime& dateTime); // local wall-clock time
    static DateTime fromYmdHms(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0);
    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (also with a 'T'); nullopt when it does not read.
    static std::optional<DateTime> fromIsoString(const QString& text);

    constexpr double days() const { return days_; }
    constexpr bool isGiven() const { return days_ > 0; }

    QDate date() const;
    QDateTime toQDateTime() const; // rounded to the nearest second
    QString toIsoString() const;   // "YYYY-MM-DD HH:MM:SS"
    DateTime dateOnly() const;     // the calendar day at midnight

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.days_ == b.days_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.days_ <=> b.days_; }

private:
    double days_ = 0.0;
};

} // namespace zelto
