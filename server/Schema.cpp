/*
 * Builds the database in script order (tables, then indexes and triggers that refer to them) and
 * adds the starting rows. The version stamp written with those rows is what hasSchema later
 * compares.
 */
#include "Schema.h"

#include "SchemaSql.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteStatement.h"

#include <string>

namespace zelto::server {

using db::sqlite::exec;
using db::sqlite::inTransaction;
using db::sqlite::Statement;

void createSchemaPart(sqlite3* db, SchemaPart part) {
    switch (part) {
    case SchemaPart::Tables:
        exec(db, sql::kTabelas);
        break;
    case SchemaPart::Indexes:
        exec(db, sql::kIndices);
        break;
    case SchemaPart::Triggers:
        exec(db, sql::kGatilhos);
        break;
    }
}

bool hasSchema(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    // A new SQLite file reports user_version 0, so it fails the comparison with 1.
    return version.step() && version.int64(0) == kSchemaVersion;
}

namespace {
void startingRows(sqlite3* db) {
    exec(db, "INSERT INTO zelto__config_zelto (id_config, moeda_nacional, nome_sistema)"
             " VALUES (1, NULL, 'Zelto')");
    // With a NULL hash, Session::checkRole refuses the role even to a user who holds it, until a
    // hash is stored.
    exec(db, std::string("INSERT INTO zelto__papel (papel, senha_hash) VALUES ('") +
                 kApplicationRole + "', NULL)");
    exec(db, std::string("INSERT INTO zelto__papel (papel, senha_hash) VALUES ('") +
                 kAdministratorRole + "', NULL)");
    exec(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
}
} // namespace

// The stamp is set here already, so hasSchema returns true before the indexes and triggers exist.
void createTablesForBulkLoad(sqlite3* db) {
    createSchemaPart(db, SchemaPart::Tables);
    startingRows(db);
}

void createSchema(sqlite3* db) {
    {
        // Views are not counted, only tables.
        Statement tables(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'");
        if (tables.step() && tables.int64(0) > 0)
            throw db::DatabaseError(db::oraText(
                955, QStringLiteral("name is already used by an existing object: the database "
                                    "already holds tables")));
    }
    inTransaction(db, [db] {
        createSchemaPart(db, SchemaPart::Tables);
        createSchemaPart(db, SchemaPart::Indexes);
        createSchemaPart(db, SchemaPart::Triggers);
        startingRows(db);
    });
}

void createSchema(db::SqliteConnection& connection) {
    createSchema(connection.handle());
}

} // namespace zelto::server
