/*
 * Turns query results into CSV text. The write function takes each column name through field, and
 * each cell through value, which picks a date, number, hex or text form. Only texts and column
 * names get the quoting and the formula guard, so a number such as -5 stays bare.
 */
#include "CsvWriter.h"

#include "platform/core/Decimal.h"

#include <QDate>

#include <cmath>
#include <cstdio>

namespace zelto::csv {

namespace {

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// Whole days (the documents' dates) are written without going through a
// formatted QDateTime, which costs more than reading the row.
QString dateText(const Variant& v) {
    // Only whole days from 1 to 2958465 (9999-12-31) take the short way: 45292 gives 2024-01-01
    // 00:00:00. A time of day or a day outside that range goes through toDateTime.
    const double days = v.toDouble();
    if (days != std::floor(days) || days < 1 || days > 2958465)
        return v.toDateTime().toIsoString();
    const QDate d = QDate(1899, 12, 30).addDays(qint64(days));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", d.year(), d.month(), d.day());
    return QString::fromLatin1(text);
}

} // namespace

QString field(const QString& text) {
    const bool formula = looksLikeFormula(text);
    if (!formula && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    // Quotes are doubled before the outer ones go on, or those would be doubled too: a"b becomes
    // "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + (formula ? QLatin1String("'") : QLatin1String()) + q +
           QLatin1Char('"');
}

QString value(const Variant& v, bool date) {
    if (v.isNull() || v.isEmpty())
        return QString();
    if (date || v.type() == VarType::Date)
        return dateText(v);
    switch (v.type()) {
    case VarType::Double:
    case VarType::Single:
        return formatShortest(v.toDouble());
    case VarType::AnsiString:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        // Numbers (integers, exact decimals) are plain digits; texts go
        // through the quoting and the formula guard.
        return v.isNumeric() ? v.toString() : field(v.toString());
    }
}

QString value(const Variant& v, db::FieldType type) {
    return value(v, type == db::FieldType::DateTime);
}

void write(QTextStream& out, const db::ResultSet& rs) {
    if (rs.columns.empty())
        return;
    QStringList header;
    for (const auto& c : rs.columns)
        header << field(c.name);
    out << header.join(QLatin1Char(',')) << '\n';
    for (const auto& row : rs.rows) {
        QStringList cells;
        // The column type is read by the cell's index, so a row must not be wider than rs.columns.
        for (std::size_t i = 0; i < row.size(); ++i)
            cells << value(row[i], rs.columns[i].type);
        out << cells.join(QLatin1Char(',')) << '\n';
    }
}

} // namespace zelto::csv
