// The translator: parse (OracleParser.h) to a syntax tree (OracleSyntax.h),
// then write the SQLite text (OracleSqliteEmitter.h).
#include "OracleDialect.h"

#include "OracleParser.h"
#include "OracleSqliteEmitter.h"

#include <QSet>

namespace zelto::db::sqlite {

bool isSuiteSchema(const QString& name) {
    static const QSet<QString> schemas = {QStringLiteral("zelto"),     QStringLiteral("zelto_fin"),
                                          QStringLiteral("zelto_fis"), QStringLiteral("zelto_ger"),
                                          QStringLiteral("zelto_mat"), QStringLiteral("zelto_ven")};
    return schemas.contains(name.toLower());
}

syntax::StatementPtr parseOracle(const QString& statement) {
    Parser p(tokenize(statement));
    return p.statement();
}

Translation translateOracle(const QString& statement, const SchemaLookup& schema) {
    const syntax::StatementPtr tree = parseOracle(statement);
    return emitSqlite(*tree, schema);
}

} // namespace zelto::db::sqlite
