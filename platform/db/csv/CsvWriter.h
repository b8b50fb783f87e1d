#pragma once
// The one CSV of the product (zdb's query output, the batch's lines and
// documents): the column names as the dataset reports them, NULL as an empty
// field, numbers in their shortest round-trip form with "." as decimal
// separator (an exact decimal in its digits), date-times as
// YYYY-MM-DD HH:MM:SS. A text is quoted only when it holds a comma, a quote or
// a line break (quotes doubled).
//
// A text that a spreadsheet program would take for a formula (beginning with
// "=", "+", "-", "@", a tab or a carriage return: a customer named "=1+1" or
// "=HYPERLINK(...)") is written quoted behind an apostrophe, "'=1+1", which
// the programs show as the text it is and never run.
#include "platform/db/Connection.h"

#include <QTextStream>

namespace zelto::csv {

QString field(const QString& text);
// `date`: the column holds dates (a date kind is written as one in any column).
QString value(const Variant& v, bool date = false);
QString value(const Variant& v, db::FieldType type);
void write(QTextStream& out, const db::ResultSet& rs);

} // namespace zelto::csv
