#pragma once
// What a query needs of a database session: run one Oracle-dialect statement
// (or anonymous block) with named parameters and hand back the rows. The host's
// session handle is a pointer to an object of this interface.
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelto::db {

enum class ParamType { Integer, Float, DateTime, Text };

struct Param {
    QString name; // without the colon; matched without regard to case
    ParamType type = ParamType::Text;
    Variant value; // Null binds NULL of that type
};

enum class FieldType { Unknown, Integer, Float, DateTime, Text, Blob };

struct Column {
    QString name; // as the server reports it (unquoted names in upper case)
    FieldType type = FieldType::Unknown;
};

// A cell value: Null, Int64, Double, Date, UnicodeString or AnsiString (blob bytes).
using Row = std::vector<Variant>;

struct ResultSet {
    std::vector<Column> columns; // empty for a statement without a result
    std::vector<Row> rows;
    qint64 rowsAffected = 0;
};

// The rows of an open statement, read from the server one at a time as far as
// the reader asks. A failure of the statement itself is raised when the cursor
// is opened; a failure found later (a row that cannot be computed) by fetch.
class Cursor {
public:
    virtual ~Cursor() = default;
    // Empty for a statement without a result. A column whose kind the server
    // does not declare stays Unknown; the reader settles it from the values.
    virtual const std::vector<Column>& columns() const = 0;
    // The next row into `row`; false once the rows are exhausted.
    virtual bool fetch(Row& row) = 0;
};

// Gives Unknown columns the kind of their first non-null value in `row`.
void settleColumnTypes(std::vector<Column>& columns, const Row& row);

class Connection {
public:
    virtual ~Connection() = default;
    // Runs the statement; throws DatabaseError with the server's text on failure.
    virtual ResultSet execute(const QString& statement, const std::vector<Param>& params) = 0;
    // Opens the statement and leaves its rows on the server until they are
    // fetched. The cursor must be released before the connection. A session
    // that cannot stream answers with the rows of execute().
    virtual std::unique_ptr<Cursor> openCursor(const QString& statement,
                                               const std::vector<Param>& params);
    // The session's user, as USER answers.
    virtual QString userName() const = 0;

    // One picture of the database for several statements (a report's lines
    // and every document behind them): from beginSnapshot to its endSnapshot
    // every read sees the database as the first read of them found it,
    // whatever other sessions commit meanwhile. Pairs may nest; the outermost
    // decides. A session that cannot keep one reads each statement by itself.
    virtual void beginSnapshot() {}
    virtual void endSnapshot() {}
};

// beginSnapshot for as long as it lives.
class Snapshot {
public:
    explicit Snapshot(Connection& c) : c_(c) { c_.beginSnapshot(); }
    ~Snapshot() {
        try {
            c_.endSnapshot();
        } catch (...) { // NOLINT(bugprone-empty-catch): the reads are done; nothing was written
        }
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Connection& c_;
};

} // namespace zelto::db
