#pragma once
// The one prepared-statement wrapper and the one SQLite-to-server error map,
// shared by the driver and the server's own routines. Every SQLite failure a
// user can meet becomes the server's "ORA-nnnnn: text" with a proper code;
// ORA-00600 is left for faults of this program itself.
#include <sqlite3.h>

#include <QString>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelto::db::sqlite {

// The server's text for the failure rc of a call on db.
QString oraTextFor(sqlite3* db, int rc);

// Throws DatabaseError with that text, its ORA code and SQLite's extended code.
[[noreturn]] void raiseSqlite(sqlite3* db, int rc);

// A prepared statement that finalizes itself. Exactly one statement: text
// after it (other than blanks, comments and ';') is an error, never ignored.
class Statement {
public:
    Statement() = default;
    // Throws DatabaseError.
    Statement(sqlite3* db, std::string_view sql, unsigned prepareFlags = 0);
    ~Statement();
    Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // Steps once: true for a row, false when done; throws DatabaseError.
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
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a script of plain SQLite text (one or more statements); throws DatabaseError.
void exec(sqlite3* db, std::string_view script);

// True when the main database has a table of that name.
bool hasTable(sqlite3* db, std::string_view table);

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

} // namespace zelto::db::sqlite
