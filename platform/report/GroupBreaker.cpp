/*
 * Compares each row's break values with those of the row before and reports the outermost level
 * that changed, keeping only the last row as state.
 */
#include "GroupBreaker.h"

namespace zelto::report {

namespace {
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
} // namespace

bool sameBreakValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// Needs at least levels_ keys once a row has been fed. With two levels, (A, 1) then (A, 2) gives
// 1, then (B, 2) gives 0, and a repeated (B, 2) gives 2.
int GroupBreaker::feed(const std::vector<QVariant>& keys) {
    int level = levels_;
    if (!started_) {
        level = 0;
    } else {
        for (int i = 0; i < levels_; ++i) {
            if (!sameBreakValue(previous_[size_t(i)], keys[size_t(i)])) {
                level = i;
                break;
            }
        }
    }
    started_ = true;
    previous_ = keys;
    return level;
}

} // namespace zelto::report
