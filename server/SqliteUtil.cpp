/*
 * Wraps the SQLite C API so that failures to open, prepare, execute or step become SqliteError
 * exceptions. A statement is prepared on a borrowed connection, takes values through the chained
 * bind calls, and is stepped for its rows. It must be reset before values are bound again, and
 * destroyed before its connection is closed.
 */
#include "SqliteUtil.h"

namespace zelto::server {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

void exec(sqlite3* db, std::string_view sql) {
    char* message = nullptr;
    // A string_view need not end in a NUL, which sqlite3_exec relies on, hence the copy.
    const std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw SqliteError(error);
    }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Copied before the reset, since later calls on the connection may overwrite SQLite's message
    // buffer.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw SqliteError(message);
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

// Bound values survive a reset; a parameter not bound again keeps its last one.
void Statement::reset() {
    sqlite3_reset(stmt_);
}

Statement& Statement::bind(int index, sqlite3_int64 value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before
    // step().
    if (text.empty())
        sqlite3_bind_null(stmt_, index);
    else
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, int size) {
    sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

std::string Statement::text(int column) const {
    // Fetched before the byte count, so that the count is of the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

// An empty name binds NULL, which equals nothing, so the answer is false.
bool hasTable(sqlite3* db, std::string_view table) {
    Statement s(db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
    s.bind(1, table);
    return s.step();
}

sqlite3* openDatabase(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle; it holds the message and must be closed.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw SqliteError("cannot open " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

} // namespace zelto::server
