/*
 * Holds the process-wide date format and number separators, each in a function-local static with
 * its default, and turns dates into text with the format in force.
 */
#include "Formats.h"

#include <QDate>

namespace zelto::ui {

namespace {
QString& format() {
    static QString f = QStringLiteral("dd/mm/yyyy");
    return f;
}
NumberSeparators& separators() {
    static NumberSeparators s;
    return s;
}
} // namespace

QString shortDateFormat() {
    return format();
}
void setShortDateFormat(const QString& f) {
    format() = f;
}

QString formatShortDate(const QDate& date) {
    // The suite's "mm" is the month; Qt calls it "MM".
    QString qt = format();
    // Turns "dd/mm/yyyy" into "dd/MM/yyyy" on a copy; left alone, Qt would read "mm" as minutes.
    qt.replace(QLatin1String("mm"), QLatin1String("MM"));
    return date.toString(qt);
}

NumberSeparators numberSeparators() {
    return separators();
}
void setNumberSeparators(NumberSeparators s) {
    separators() = s;
}

} // namespace zelto::ui
