#pragma once
// Writes the PostgreSQL text of a parsed Oracle-dialect statement: the same
// tree the SQLite driver runs, spelled for a server that has real schemas,
// exact NUMERIC, timestamps and parameters of its own.
//
// What the text does, so that results match the suite's server:
//  - schema-qualified tables are the server's own schema.table; a routine
//    schema.package.name is the function schema.package__name (packages are a
//    naming convention); a qualified table without alias keeps its bare name
//    as alias
//  - DUAL is a one-row derived table; SYSDATE is the statement's local time
//    to the second; USER is the session's login in upper case
//  - '' is NULL, and so is the empty result of a text function; || skips NULLs
//    and writes numbers and dates as the server's TO_CHAR without format does
//  - / always divides exactly (never the integer division of two integers);
//    division by zero is the server's error (ORA-01476)
//  - ascending order puts NULLs last, descending first; LIKE has no escape
//    character unless ESCAPE names one
//  - unquoted result names of the outermost query come back in upper case;
//    inside a statement names stay in the server's own folding (lower case)
//  - named parameters become $1, $2, ... in order of first appearance; a
//    name used twice is one parameter
//  - data definition: NUMBER is numeric(p,s), INTEGER numeric(38,0), VARCHAR2(n)
//    varchar(n), CHAR(n) char(n), DATE timestamp(0), CLOB text, BLOB bytea, as
//    the suite's own tables on the server; a text longer than its column is
//    refused with the server's message, never cut
//  - the suite's limits the server's types lack: a date outside the years 1
//    to 9999 made by arithmetic, ADD_MONTHS or ROUND is ORA-01841 (read by
//    TO_DATE or CAST from a text, ORA-01861); POWER and EXP of 10^126 or more
//    ORA-01426; LPAD/RPAD wider and REPLACE longer than 32,767 characters
//    ORA-06502, a longer concatenation ORA-01489
#include "../Connection.h"
#include "../dialect/OracleSyntax.h"
#include "../dialect/OracleValues.h"
#include "ClientTables.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace zelto::db::postgres {

using dialect::ResultColumn;
using dialect::ValueKind;

// What the emitter needs of the server's catalog.
struct Catalog {
    // The data type of a column ("numeric", "timestamp without time zone", ...)
    // of schema.table (lower case, the schema "public" when the statement named
    // none), or nullopt when there is no such column.
    std::function<std::optional<QString>(const QString& table, const QString& column)> columnType;
    std::function<bool(const QString& table)> tableExists;
    // What schema.name is: "table", "view", "index", another kind's name, or
    // empty when nothing of that name exists. Needed by data definition only.
    std::function<QString(const QString& name)> objectType;
    // The columns of schema.table in their order.
    std::function<QStringList(const QString& table)> columnNames;
    // The table the client keeps by this key (see ClientTables.h), or null.
    std::function<const ClientTable*(const QString& table)> clientTable;
};

struct PgTranslation {
    enum class Kind { Query, Command, Block, SetRole };
    Kind kind = Kind::Command;
    QStringList statements;            // texts to run in order
    std::vector<ResultColumn> columns; // Query: named items of the select list
    // Per statement: the names (lower case) of its $1, $2, ...
    std::vector<QStringList> params;
    QString role, password; // SetRole
    // The statement changes the schema: only a session with that right runs it,
    // and its text is never kept for a second run (it depends on what exists).
    bool definesSchema = false;
    bool definition = false; // CREATE, DROP, ALTER, TRUNCATE itself
    // Block: per statement, the text of an EXECUTE IMMEDIATE (empty for the
    // others), written when its turn comes, and whether it changes the schema.
    QStringList immediate;
    std::vector<bool> immediateDefines;
    // For an EXECUTE IMMEDIATE ... USING: its statement is the query of the
    // values (one row), bound to the text's names in this order. Empty for
    // the others.
    std::vector<QStringList> usingNames;
    // The tables its INSERT, UPDATE and DELETE write (the catalog's keys).
    QStringList writes;
    // Per statement: what it does to a table the client keeps (see
    // ClientTables.h); such a statement is a query the server only reads for.
    std::vector<ClientWrite> clientWrites;
};

// The statement's text for the given parameter kinds (looked up by name
// without regard to case; a name missing there fails with ORA-01008).
// Throws dialect::TranslateError with an "ORA-nnnnn: ..." text.
PgTranslation
translateForPostgres(const QString& statement, const Catalog& catalog,
                     const std::function<std::optional<ParamType>(const QString&)>& paramType);

// The suite routine a PostgreSQL function name stands for: "zelto_fin.pkg_x__nada"
// is ZELTO_FIN.PKG_X.NADA.
QString oracleRoutineName(const QString& postgresName);

// Whether a text is one of the errors a translation raises by its own text
// (a value past the suite's limits, a text too long for its column): only
// those pass through as the suite's errors; any other text a statement makes
// is only a value.
bool isTranslationMessage(const QString& text);

} // namespace zelto::db::postgres
