#pragma once
// Turns one Oracle-dialect statement or anonymous block into SQLite text.
// The statement is parsed in full; anything outside the supported dialect
// fails with an "ORA-" error naming what could not be handled, so a half
// translated statement never runs.
//
// What the translation does, so that results match the suite's server:
//  - schema-qualified tables and routines map to "schema__name" (lower case);
//    a qualified table without alias keeps its bare name as alias
//  - DUAL is a one-row derived table; SYSDATE and USER are session functions
//  - '' is NULL; || skips NULLs; + - * / and sum() work on exact decimals;
//    division by zero raises ORA-01476
//  - ascending order puts NULLs last, descending first
//  - unquoted result names come back in upper case, quoted ones as written
//  - values written to NUMBER and DATE columns are converted as the server
//    converts them, or rejected (ORA-01722, ORA-01861); a column's declared
//    precision and length hold (NUMBER(5,2) rounds to two places and refuses
//    1234.5 with ORA-01438, INTEGER rounds to a whole number, VARCHAR2(3)
//    refuses 'abcd' with ORA-12899, CHAR(n) pads with blanks)
//  - CREATE TABLE declares the columns with their Oracle types, as the
//    suite's own tables do, so the rule above holds for them too
//  - parameter names are matched without regard to case
#include "platform/db/dialect/OracleValues.h"
#include "platform/db/dialect/TranslateError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace zelto::db::sqlite {

// What the translator needs to know of the schema.
struct SchemaLookup {
    // Declared type of a column of a SQLite table, nullopt when there is no such column.
    std::function<std::optional<QString>(const QString& table, const QString& column)> columnType;
    std::function<bool(const QString& table)> tableExists;
    // Whether the statement's parameter of this name is bound to a date.
    std::function<bool(const QString& param)> isDateParam;
    // The columns of a table in their order (an INSERT without a column list
    // converts its values for them); empty when the engine does not say.
    std::function<QStringList(const QString& table)> columnNames;
    // "table", "view" or "index" for a name of the main database, empty when
    // there is no such object.
    std::function<QString(const QString& name)> objectType;
    // Whether rows of this table are the administrator's to write (the
    // users, roles and grants the session's rights are read from).
    std::function<bool(const QString& table)> administered;
};

using dialect::ResultColumn;
using dialect::ValueKind;

// A table or view a statement reads or writes (by the engine's name), and
// the right that asks for: SELECT, INSERT, UPDATE or DELETE.
struct ObjectUse {
    QString object;
    QString right;
};

struct Translation {
    // Definition: a change of the schema, its texts run together by
    // themselves, committed before and after.
    enum class Kind { Query, Command, Block, SetRole, Definition, Grant };
    Kind kind = Kind::Command;
    QStringList statements;            // SQLite texts to run in order
    std::vector<ResultColumn> columns; // Query: named items of the select list
    QString role, password;            // SetRole
    // Grant: the rights given (or taken back, `revoke`) on the table or view
    // `grantObject` (its engine name) to each grantee (upper case, PUBLIC)
    QStringList privileges, grantees;
    QString grantObject;
    bool revoke = false;
    // Query, Command, Block: the objects it names (a view as itself, not the
    // tables behind it), each with the right its use asks for.
    std::vector<ObjectUse> uses;
    // Definition: the table or view it makes (`made`) or drops, by its engine name.
    QString definedObject;
    bool made = false;
    // Block: for each of `statements`, the text of an EXECUTE IMMEDIATE that
    // runs in its place when its turn comes (the statement is then empty),
    // and whether that text changes the schema.
    QStringList immediate;
    std::vector<bool> immediateDefines;
    // For an EXECUTE IMMEDIATE ... USING: its statement is the query of the
    // values (one row), bound to the text's names in this order, as values
    // of these kinds. Empty for the others.
    std::vector<QStringList> usingNames;
    std::vector<std::vector<dialect::ValueKind>> usingKinds;
    // The statement changes the schema (itself, or a text of its block), or
    // writes a table the administrator keeps: only a session with that right
    // may run it.
    bool definesSchema = false;
};

using dialect::TranslateError;

// In a Definition: a text beginning so yields the literal (quoted by the
// engine) that takes the place of the NUL character in the next text. A NUL
// never appears in a text otherwise (a string holding one is written in hex).
inline constexpr const char* kDefaultValueQuery = "SELECT quote(";

// The constraint that holds a mandatory column added to a table without a
// default (the engine adds none NOT NULL): its name begins so, followed by
// TABLE.COLUMN; the driver reports it as the server's NOT NULL (ORA-01400),
// and refuses its adding to a table that has rows (ORA-01758).
inline constexpr const char* kMandatoryColumnCheck = "zelto_obrigatoria:";

// Throws TranslateError with an "ORA-nnnnn: ..." text.
Translation translateOracle(const QString& statement, const SchemaLookup& schema);

} // namespace zelto::db::sqlite
