/*
 * Finds a field by scanning names from the first, ignoring case; an unknown name yields an invalid
 * QVariant, not an error.
 */
#include "DataPipeline.h"

namespace zelto::report {

int DataPipeline::fieldIndex(const QString& name) const {
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPipeline::value(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

} // namespace zelto::report
