// The translator: parse (dialect/OracleParser.h) to a syntax tree
// (dialect/OracleSyntax.h), then write the SQLite text (OracleSqliteEmitter.h).
#include "OracleDialect.h"

#include "OracleSqliteEmitter.h"
#include "platform/db/dialect/OracleParser.h"

namespace zelto::db::sqlite {

using dialect::parseOracle;

Translation translateOracle(const QString& statement, const SchemaLookup& schema) {
    const syntax::StatementPtr tree = parseOracle(statement);
    return emitSqlite(*tree, schema);
}

} // namespace zelto::db::sqlite
