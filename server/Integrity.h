#pragma once
// Whether a database file is sound: the cheap look at its header that every
// session takes on opening, and SQLite's own checks of every page.
#include <sqlite3.h>

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace zelto::server {

// What is wrong with the file's header: not a database file, an impossible
// page size, fewer bytes than the header counts (a copy cut short). nullopt
// when it looks sound, and for a missing or empty file. Reads 100 bytes; the
// size is not judged while a journal beside the file is still to be undone.
std::optional<std::string> headerProblem(const QString& path);

enum class IntegrityDepth {
    Quick, // PRAGMA quick_check: every page and record, not the indexes against their tables
    Full   // PRAGMA integrity_check: also every index entry against its row
};

// SQLite's findings in its own words, at most the number asked for; empty
// when the file is sound.
struct IntegrityReport {
    std::vector<std::string> problems;
    bool sound() const { return problems.empty(); }
};

// Checks the database open on db. A file too damaged to be read at all is a
// finding too; throws db::DatabaseError (the engine's code kept) only when
// the check cannot run (another session holds the file locked past the wait).
IntegrityReport checkIntegrity(sqlite3* db, IntegrityDepth depth, int maxProblems = 10);

} // namespace zelto::server
