#pragma once
// The module's own date format for turning a date into text. "dd/mm/yyyy":
// two-digit day and month, four-digit year, "/" as the date separator.
#include <QDate>
#include <QString>

namespace zelto::ui {

QString shortDateFormat(); // as the suite writes it
void setShortDateFormat(const QString& format);
QString formatShortDate(const QDate& date);

// The separators of numbers typed and shown by the module's screens; with
// Brazilian settings "," for decimals and "." for thousands.
struct NumberSeparators {
    QChar decimal = QLatin1Char(',');
    QChar thousands = QLatin1Char('.');
};
NumberSeparators numberSeparators();
void setNumberSeparators(NumberSeparators separators);

} // namespace zelto::ui
