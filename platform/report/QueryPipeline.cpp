/*
 * Reads the query's current row for the report, turning each field value into a QVariant by its
 * type.
 */
#include "QueryPipeline.h"

namespace zelto::report {

QVariant toQVariant(const zelto::Variant& v) {
    using zelto::VarType;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        return QVariant();
    case VarType::Boolean:
        return QVariant(v.toBool());
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return QVariant(v.toDouble());
    case VarType::Date:
        return QVariant(v.toDateTime().toQDateTime());
    case VarType::OleStr:
    case VarType::AnsiString:
    case VarType::UnicodeString:
        return QVariant(v.toString());
    default:
        // Integer types not listed above keep all 64 bits, which a double could not hold; the rest
        // become text.
        if (v.isIntegral())
            return QVariant(qlonglong(v.toInt64()));
        return QVariant(v.toString());
    }
}

QVariant QueryPipeline::value(int index) const {
    // Past the last row there is no current record to read, so the value is invalid.
    if (index < 0 || index >= query_.fieldCount() || query_.eof())
        return QVariant();
    return toQVariant(query_.field(index).value());
}

int QueryPipeline::fieldIndex(const QString& name) const {
    zelto::db::Field* f = query_.findField(name);
    // For -1, value() returns an invalid QVariant.
    return f ? f->index() : -1;
}

} // namespace zelto::report
