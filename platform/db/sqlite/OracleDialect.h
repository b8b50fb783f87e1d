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
//    converts them, or rejected (ORA-01722, ORA-01861)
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
};

using dialect::ResultColumn;
using dialect::ValueKind;

struct Translation {
    enum class Kind { Query, Command, Block, SetRole };
    Kind kind = Kind::Command;
    QStringList statements;            // SQLite texts to run in order
    std::vector<ResultColumn> columns; // Query: named items of the select list
    QString role, password;            // SetRole
};

using dialect::TranslateError;

// Throws TranslateError with an "ORA-nnnnn: ..." text.
Translation translateOracle(const QString& statement, const SchemaLookup& schema);

} // namespace zelto::db::sqlite
