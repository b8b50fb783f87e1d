#pragma once
// What a query needs of a database session: run one Oracle-dialect statement
// (or anonymous block) with named parameters and hand back the rows. The host's
// session handle is a pointer to an object of this interface.
#include "Variant.h"

#include <QString>
#include <QStringList>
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

class Connection {
public:
    virtual ~Connection() = default;
    // Runs the statement; throws DatabaseError with the server's text on failure.
    virtual ResultSet execute(const QString& statement, const std::vector<Param>& params) = 0;
    // The session's user, as USER answers.
    virtual QString userName() const = 0;
};

} // namespace zelto::db
