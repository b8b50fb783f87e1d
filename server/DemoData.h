#pragma once
// Demo databases: the small hand-made demo the main job opens on a fresh
// machine, and deterministic seeded synthetic data at a scale, for benchmarks.
#include "Passwords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace zelto::server {

struct DemoOptions {
    // 0: the hand-made demo. Otherwise the synthetic data, row counts
    // multiplied by the scale (1: a million receivable titles).
    double scale = 0.0;
    std::uint64_t seed = 1;
    // Replace an existing file; without it an existing file is refused.
    bool replace = false;
};

// Rows written, by group of tables, and the time taken.
struct DemoSummary {
    std::vector<std::pair<std::string, long long>> groups;
    double seconds = 0.0;
    // "empresas 10, bancos 150 contas/273,900 saldos, ... em 81.2 s"
    std::string line() const;
};

// Called now and then on long runs: what is being written and how far along.
using DemoProgress = std::function<void(const std::string& step, int percent)>;

// Writes a new demo database to path: built in a temporary file beside it and
// moved into place only when complete. Refuses an existing file unless
// options.replace. Throws std::runtime_error (db::DatabaseError from the
// engine) on failure.
DemoSummary writeDemoDatabase(const QString& path, const DemoOptions& options,
                              const DemoPasswords& passwords, const DemoProgress& progress = {});

// The two kinds of content, written into an empty database.
DemoSummary fillHandMadeDemo(sqlite3* db, const DemoPasswords& passwords);
DemoSummary fillScaledDemo(sqlite3* db, double scale, std::uint64_t seed,
                           const DemoPasswords& passwords, const DemoProgress& progress = {});

// Opens a file for a bulk load or a look at it without the driver, with the
// functions the triggers call; throws db::DatabaseError. Close it with
// sqlite3_close_v2.
sqlite3* openDatabase(const std::string& path, bool create);

// Computes the histories (bank balances, stock quantities, average costs) and
// the stock rows from the day totals and movements, as the triggers would
// have kept them; for bulk loads made without the triggers.
void deriveHistories(sqlite3* db);

// The reference day of the hand-made demo's year of activity: 31/12/2025.
inline constexpr int kDemoYear = 2025;

} // namespace zelto::server
