#pragma once
// A copy of one data row, taken as the pipeline passes it: group footers and
// events read the values of a row after the pipeline has moved on.
#include "DataPipeline.h"

#include <QVariant>
#include <vector>

namespace zelto::report {

class Row {
public:
    Row() = default;
    explicit Row(const DataPipeline* p) : pipeline_(p) {}

    void readFrom(const DataPipeline& p) {
        pipeline_ = &p;
        const int n = p.fieldCount();
        values_.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            values_[size_t(i)] = p.value(i);
    }

    QVariant value(int index) const {
        return index >= 0 && size_t(index) < values_.size() ? values_[size_t(index)] : QVariant();
    }
    QVariant value(const QString& field) const {
        return value(pipeline_ ? pipeline_->fieldIndex(field) : -1);
    }
    bool isNull(const QString& field) const {
        QVariant v = value(field);
        return !v.isValid() || v.isNull();
    }
    int fieldIndex(const QString& field) const {
        return pipeline_ ? pipeline_->fieldIndex(field) : -1;
    }
    bool isEmpty() const { return values_.empty(); }

private:
    const DataPipeline* pipeline_ = nullptr;
    std::vector<QVariant> values_;
};

} // namespace zelto::report
