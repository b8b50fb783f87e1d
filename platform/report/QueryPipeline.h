#pragma once
// The data pipeline over the module's query (ReportBuilder's BDE pipeline):
// the query's rows as they stand after Open, read once, front to back. The
// query's values become QVariants: NULL an invalid QVariant, integers qlonglong,
// numbers double, dates QDateTime, text QString.
#include "DataPipeline.h"

#include "platform/db/Query.h"

#include <optional>

namespace zelto::report {

QVariant toQVariant(const zelto::Variant& v);

class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(zelto::db::Query& query) : query_(query) {}

    zelto::db::Query& query() const { return query_; }
    void first() override { query_.first(); }
    void next() override { query_.next(); }
    bool eof() const override { return query_.eof(); }
    int fieldCount() const override { return query_.fieldCount(); }
    QString fieldName(int index) const override { return query_.field(index).fieldName(); }
    using DataPipeline::value;
    QVariant value(int index) const override;
    int fieldIndex(const QString& name) const override;
    // The query reads forward-only for the pass (see db::Query::setForwardOnly).
    void setSinglePass(bool on) override {
        if (on)
            pass_.emplace(query_);
        else
            pass_.reset();
    }

private:
    zelto::db::Query& query_;
    std::optional<zelto::db::ForwardOnlyPass> pass_;
};

} // namespace zelto::report
