#pragma once
// The module's query component: the statement as an ordered list of lines,
// named parameters bound with an explicit type, fields by name and by
// position, navigation, and cached edits of the local copy of the rows (which
// never reach the database). Open reads only the first rows; the rest come
// from the server's cursor as navigation reaches them, and Last and
// RecordCount read to the end. A query read front to back once can go
// forward-only: the rows it has passed are let go as it reads on.
#include "Connection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zelto::db {

class Database;
class Query;

class Field {
public:
    const QString& fieldName() const { return name_; }
    const QString& displayName() const { return displayName_; }
    void setDisplayName(const QString& label) { displayName_ = label; }
    FieldType dataType() const { return type_; }
    int index() const { return index_; }

    bool isNull() const;
    Variant value() const;    // Null on an empty dataset or past the end
    QString asString() const; // NULL gives ""
    double asFloat() const;   // NULL gives 0; text that is no number throws
    // The exact value of an amount, for sums and totals: NULL gives 0; text
    // that is no number throws as asFloat does.
    Decimal asDecimal() const;
    qint64 asInteger() const;
    DateTime asDateTime() const;
    QByteArray asBytes() const;
    // Cached edit of the current row; the dataset must be in edit state.
    void setValue(const Variant& v);

private:
    friend class Query;
    Field(Query* q, int index, QString name, FieldType type);
    Query* query_;
    int index_;
    QString name_;
    QString displayName_;
    FieldType type_;
};

class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& alias) { databaseName_ = alias; }

    // The statement, line by line; joined with line feeds when sent.
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines) { sql_ = lines; }
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    // Every occurrence of a name in the statement receives the same value.
    void setInteger(const QString& name, qint64 v);
    void setFloat(const QString& name, double v);
    void setDateTime(const QString& name, DateTime v);
    void setText(const QString& name, const QString& v);
    void setNull(const QString& name, ParamType type);
    void clearParams() { params_.clear(); }
    const std::vector<Param>& params() const { return params_; }

    void open(); // runs a statement with a result and reads its first rows
    void close();
    void execSQL(); // runs a statement or block without a result
    bool isActive() const { return active_; }
    qint64 rowsAffected() const { return rowsAffected_; }

    int fieldCount() const { return int(fields_.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name); // case-insensitive; throws when missing
    Field* findField(const QString& name);

    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return bof_; }
    int recordCount() const;                   // reads every row
    int recNo() const { return current_ + 1; } // 1-based, 0 when empty
    void moveTo(int recNo);

    // Forward-only reading, for a reader that goes from the first row to the
    // last once (an export, a report printed straight to a file): each time
    // more rows are read, the rows before the current one are let go, so a
    // pass over a million rows holds a batch of them, not the result. Rows
    // already held when it is set stay. Reaching a row that was let go
    // (first, prior, moveTo) runs the statement again, with the values it was
    // opened with, and reads up to that row. Takes effect at once and lasts
    // until it is unset; closing and opening keep it.
    void setForwardOnly(bool on) { forwardOnly_ = on; }
    bool isForwardOnly() const { return forwardOnly_; }

    // Rows read so far, and reading more as a grid scrolls. A row let go by
    // forward-only reading still counts as read; its cells read as Null.
    int fetchedCount() const { return int(dropped_ + rows_.size()); }
    bool allFetched() const { return !cursor_; }
    int fetchMore(int count); // reads up to count more rows; how many came
    // A cell of a row read so far (0-based row and column), the pending edit
    // included; Null outside.
    const Variant& valueAt(int row, int col) const;

    // Cached edits of the local rows.
    void edit();
    void post();
    void cancel();
    bool isEditing() const { return editRow_.has_value(); }

private:
    friend class Field;
    friend class Database;
    Database& database() const;
    void setParam(const QString& name, ParamType type, Variant v);
    const Variant& cell(int col) const;
    // Reads until `count` rows are held or the rows end.
    void fetchUpTo(std::size_t count) const;
    void settleTypes(const Row& row) const;
    // Lets go of the rows before the current one (forward-only reading).
    void dropPassed() const;
    // Runs the statement again from its first row (a row let go is needed).
    void runAgain();
    Row& heldRow(int index) const { return rows_[std::size_t(index) - dropped_]; }

    QString databaseName_;
    QStringList sql_;
    std::vector<Param> params_;
    // Reading more rows is no change of the result: the cursor, the rows
    // read so far and the kinds they settle may change in const members.
    mutable std::vector<Field> fields_;
    mutable std::vector<Row> rows_; // rows dropped_ onwards
    mutable std::size_t dropped_ = 0;
    mutable std::unique_ptr<Cursor> cursor_;
    // The statement and values it was opened with, for running it again.
    QString openedSql_;
    std::vector<Param> openedParams_;
    bool forwardOnly_ = false;
    mutable int unsettledTypes_ = 0;
    std::optional<Row> editRow_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool active_ = false;
    qint64 rowsAffected_ = 0;
    Database* registeredWith_ = nullptr;
};

// Forward-only reading for as long as it lives, then as the query was.
class ForwardOnlyPass {
public:
    explicit ForwardOnlyPass(Query& q) : query_(q), was_(q.isForwardOnly()) {
        q.setForwardOnly(true);
    }
    ~ForwardOnlyPass() { query_.setForwardOnly(was_); }
    ForwardOnlyPass(const ForwardOnlyPass&) = delete;
    ForwardOnlyPass& operator=(const ForwardOnlyPass&) = delete;

private:
    Query& query_;
    bool was_;
};

} // namespace zelto::db
