#include "Connection.h"

namespace zelto::db {

namespace {
// The rows of a result already read whole, handed out one at a time.
class ResultSetCursor : public Cursor {
public:
    explicit ResultSetCursor(ResultSet rs) : rs_(std::move(rs)) {}
    const std::vector<Column>& columns() const override { return rs_.columns; }
    bool fetch(Row& row) override {
        if (next_ >= rs_.rows.size())
            return false;
        row = std::move(rs_.rows[next_++]);
        return true;
    }

private:
    ResultSet rs_;
    std::size_t next_ = 0;
};
} // namespace

void settleColumnTypes(std::vector<Column>& columns, const Row& row) {
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c) {
        if (columns[c].type != FieldType::Unknown)
            continue;
        const Variant& v = row[c];
        if (v.isNull())
            continue;
        columns[c].type =
            v.type() == VarType::Int64 ? FieldType::Integer
            : v.isText() ? (v.type() == VarType::AnsiString ? FieldType::Blob : FieldType::Text)
                         : FieldType::Float;
    }
}

std::unique_ptr<Cursor> Connection::openCursor(const QString& statement,
                                               const std::vector<Param>& params) {
    return std::make_unique<ResultSetCursor>(execute(statement, params));
}

} // namespace zelto::db
