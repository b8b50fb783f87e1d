#pragma once
// The server's built-in functions as SQLite user functions (ora_*).
struct sqlite3;

namespace zelto::db {
class SqliteConnection;
}

namespace zelto::db::sqlite {

// Registers the built-ins; SYSDATE and USER ask the given session.
void registerOracleFunctions(sqlite3* db, SqliteConnection* session);

} // namespace zelto::db::sqlite
