#pragma once
// The statements of the server routines, each prepared once per connection
// and kept for the next call.
#include "platform/db/sqlite/SqliteStatement.h"

#include <string_view>

namespace zelto::server {

// A statement prepared once per connection. When it is already running (a
// routine reached again from inside its own statement), a fresh copy serves.
// A failure underneath a routine (a lock, an interrupt, a damaged page) comes
// out as db::DatabaseError in the server's words, with the engine's code.
class CachedStatement {
public:
    CachedStatement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {}
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    class Use {
    public:
        Use(CachedStatement& owner) {
            if (owner.kept_.get() && !sqlite3_stmt_busy(owner.kept_.get())) {
                stmt_ = &owner.kept_;
                return;
            }
            if (!owner.kept_.get()) {
                owner.kept_ =
                    db::sqlite::Statement(owner.db_, owner.sql_, SQLITE_PREPARE_PERSISTENT);
                stmt_ = &owner.kept_;
                return;
            }
            fresh_ = db::sqlite::Statement(owner.db_, owner.sql_);
            stmt_ = &fresh_;
        }
        ~Use() {
            if (stmt_ == &fresh_)
                return; // finalized with fresh_
            stmt_->reset();
            sqlite3_clear_bindings(stmt_->get());
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        Use& bind(int i, sqlite3_int64 v) {
            stmt_->bind(i, v);
            return *this;
        }
        Use& bind(int i, double v) {
            stmt_->bind(i, v);
            return *this;
        }
        Use& bind(int i, std::string_view v) {
            stmt_->bind(i, v);
            return *this;
        }
        bool step() { return stmt_->step(); }
        bool isNull(int c) const { return stmt_->isNull(c); }
        double real(int c) const { return stmt_->real(c); }
        sqlite3_int64 int64(int c) const { return stmt_->int64(c); }

    private:
        db::sqlite::Statement* stmt_ = nullptr;
        db::sqlite::Statement fresh_;
    };

private:
    sqlite3* db_;
    const char* sql_;
    db::sqlite::Statement kept_;
};

} // namespace zelto::server
