#include "CsvWriter.h"

#include "platform/core/Decimal.h"

namespace zelto::zdb {

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString csvValue(const Variant& v, db::FieldType type) {
    if (v.isNull())
        return QString();
    if (type == db::FieldType::DateTime || v.type() == VarType::Date)
        return v.toDateTime().toIsoString();
    switch (v.type()) {
    case VarType::Double:
    case VarType::Single:
        return formatShortest(v.toDouble());
    case VarType::AnsiString:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return csvField(v.toString());
    }
}

void writeCsv(QTextStream& out, const db::ResultSet& rs) {
    if (rs.columns.empty())
        return;
    QStringList header;
    for (const auto& c : rs.columns)
        header << csvField(c.name);
    out << header.join(QLatin1Char(',')) << '\n';
    for (const auto& row : rs.rows) {
        QStringList cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            cells << csvValue(row[i], rs.columns[i].type);
        out << cells.join(QLatin1Char(',')) << '\n';
    }
}

} // namespace zelto::zdb
