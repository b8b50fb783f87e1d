#pragma once
// Private to the translator: writes the SQLite text of a parsed statement.
#include "OracleDialect.h"
#include "platform/db/dialect/OracleSyntax.h"

namespace zelto::db::sqlite {

namespace syntax = dialect::syntax;

// Throws TranslateError for what the tree asks and the schema cannot give
// (a missing table, a wrong number of arguments, ...).
Translation emitSqlite(const syntax::Statement& statement, const SchemaLookup& schema);

} // namespace zelto::db::sqlite
