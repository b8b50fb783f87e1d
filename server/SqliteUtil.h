#pragma once
// Small helpers over the SQLite C API for the server's own statements.
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelto::server {

// A failure of SQLite itself, with its message.
class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a script of one or more statements; throws SqliteError.
void exec(sqlite3* db, std::string_view sql);

// Runs work inside one transaction: committed when it returns, rolled back
// when it throws (the exception goes on).
template <typename Work> auto inTransaction(sqlite3* db, Work&& work) -> decltype(work()) {
    exec(db, "BEGIN");
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            exec(db, "COMMIT");
        } else {
            auto result = work();
            exec(db, "COMMIT");
            return result;
        }
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // Steps once: true for a row, false when done; throws SqliteError.
    bool step();
    // Steps to the end (a statement without rows) and resets for the next binding.
    void run();
    void reset();

    Statement& bind(int index, sqlite3_int64 value);
    Statement& bind(int index, int value) { return bind(index, sqlite3_int64{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text); // empty text binds NULL
    Statement& bindNull(int index);
    Statement& bindBlob(int index, const void* data, int size);

    sqlite3_int64 int64(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// True when the main database has a table of that name.
bool hasTable(sqlite3* db, std::string_view table);

// Opens a database file (created when asked); throws SqliteError.
sqlite3* openDatabase(const std::string& path, bool create);

} // namespace zelto::server
