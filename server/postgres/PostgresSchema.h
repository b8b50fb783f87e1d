#pragma once
// The suite's database on a PostgreSQL server: the six schemas as real
// schemas, the tables and indexes of server/sql written for PostgreSQL (one
// source for both engines), the history triggers in PL/pgSQL, and the
// application role ZELTO_USER with its rights.
//
// Types: NUMBER is numeric (exact), DATE timestamp(0) (the suite's date-time
// to the second), INTEGER bigint, VARCHAR2(n) varchar(n), BLOB bytea. The
// history tables keep their day totals in whole millionths, as on SQLite.
#include "platform/db/postgres/ClientTables.h"
#include "server/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zelto::db {
class PostgresConnection;
}

namespace zelto::server::postgres {

// The six schemas of the suite.
inline const QStringList& schemaNames() {
    static const QStringList names{QStringLiteral("zelto"),     QStringLiteral("zelto_fin"),
                                   QStringLiteral("zelto_fis"), QStringLiteral("zelto_ger"),
                                   QStringLiteral("zelto_mat"), QStringLiteral("zelto_ven")};
    return names;
}

// The tables each session keeps for itself (the IN-list zelto.clausula_in,
// the hand-over rows zelto.zelto_session): no tables of the server; every
// session's driver keeps their rows (platform/db/postgres/ClientTables.h),
// and each statement on them asks for the role's mark.
const std::vector<db::postgres::ClientTable>& sessionTables();

// A table of server/sql as PostgreSQL names it ("zelto_fin.titulo_receber"),
// with its columns in order; the session tables are not among them.
struct TableInfo {
    QString name;
    QStringList columns;
    QStringList types; // as server/sql writes them: INTEGER, NUMBER, DATE, VARCHAR2(n), BLOB
    QString embeddedName() const; // zelto_fin__titulo_receber
};
const std::vector<TableInfo>& tables();

// The PostgreSQL text of one part of the schema, statement by statement:
// Tables (with the role password's functions before),
// Indexes, Triggers (with the millionths functions).
QStringList schemaStatements(SchemaPart part);

// Runs one PostgreSQL text as the administrator.
using Runner = std::function<void(const QString& postgresText)>;

// What a database needs before the tables: the extensions (orafce for the
// built-ins, pgcrypto for the role passwords) and the six schemas; each made
// only when missing.
QString prerequisitesText();
// The starting rows (the configuration row, the application role's row).
QString startingRowsText();
// The application role ZELTO_USER (made when the cluster has none; roles are
// shared by the cluster's databases) and its rights on this database.
QString applicationRoleText();

// The whole schema, the starting rows and the application role, in one
// transaction, as the administrator the connection logged in as. Throws
// db::DatabaseError (ORA-00955) when the database already holds the suite's
// tables; anything else the server refuses comes as its own DatabaseError
// and leaves the database as it was.
void createSchema(db::PostgresConnection& admin);

// True when the database holds the suite's schema (its configuration row).
bool hasSchema(db::PostgresConnection& connection);

} // namespace zelto::server::postgres
