#pragma once
// Creating the suite's database: tables, indexes, history triggers and the
// rows every database starts with (the configuration row, the application role).
#include <string>

struct sqlite3;

namespace zelto::db {
class SqliteConnection;
}

namespace zelto::server {

// PRAGMA user_version of a database made by createSchema.
inline constexpr int kSchemaVersion = 1;

// The application role that SET ROLE enables on connecting.
inline constexpr const char* kApplicationRole = "ZELTO_USER";

// The role whose users may change the schema (granted, never enabled by SET ROLE).
inline constexpr const char* kAdministratorRole = "DBA";

enum class SchemaPart { Tables, Indexes, Triggers };

// Runs one script of the schema (bulk loads create the indexes and triggers
// after the rows). Throws db::DatabaseError on failure.
void createSchemaPart(sqlite3* db, SchemaPart part);

// The whole schema and the starting rows, in one transaction, on an empty
// database. Throws db::DatabaseError (ORA-00955) when the database already holds tables.
void createSchema(sqlite3* db);
void createSchema(db::SqliteConnection& connection);

// For bulk loads: the tables and starting rows only, without indexes and
// triggers (the caller adds them after the rows); no transaction of its own.
void createTablesForBulkLoad(sqlite3* db);

// True when the database was made by createSchema.
bool hasSchema(sqlite3* db);

} // namespace zelto::server
