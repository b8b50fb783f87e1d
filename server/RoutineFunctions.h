#pragma once
// The SQL face of the server routines: each routine as a SQLite user function
// under its qualified Oracle name (see Routines.h), its arguments read as the
// server reads them and its errors raised in the server's words.
#include <sqlite3.h>

namespace zelto::server {

class Routines;

// Registers every routine on the connection, calling into routines; throws
// RoutineError when one cannot be registered.
void registerRoutineFunctions(sqlite3* db, Routines* routines);
// Removes them again; a later call fails as an unknown function.
void unregisterRoutineFunctions(sqlite3* db);

} // namespace zelto::server
