#pragma once
// Writes a result set as CSV: the column names as the dataset reports them,
// NULL as an empty field, numbers in their shortest round-trip form with "."
// as decimal separator, date-times as YYYY-MM-DD HH:MM:SS.
#include "platform/db/Connection.h"

#include <QTextStream>

namespace zelto::zdb {

QString csvField(const QString& text);
QString csvValue(const Variant& v, db::FieldType type);
void writeCsv(QTextStream& out, const db::ResultSet& rs);

} // namespace zelto::zdb
