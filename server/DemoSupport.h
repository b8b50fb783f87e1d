#pragma once
// What both demo generators share: a deterministic random source, the suite's
// dates, row inserts, users and the tables every demo fills the same way.
#include "Passwords.h"

#include "platform/db/sqlite/SqliteStatement.h"

#include <QDate>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto::server::demo {

using db::sqlite::exec;
using db::sqlite::inTransaction;
using db::sqlite::Statement;

__extension__ typedef unsigned __int128 Unsigned128;

// splitmix64: the same numbers for the same seed on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::int64_t below(std::int64_t n) {
        return n <= 0
                   ? 0
                   : static_cast<std::int64_t>(
                         (static_cast<Unsigned128>(next()) * static_cast<std::uint64_t>(n)) >> 64);
    }
    // lo .. hi, both included
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    // An amount with cents between lo and hi.
    double money(double lo, double hi) {
        const auto cents = between(std::llround(lo * 100), std::llround(hi * 100));
        return static_cast<double>(cents) / 100.0;
    }
    template <typename T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(below(static_cast<std::int64_t>(v.size())))];
    }

private:
    std::uint64_t state_;
};

// The suite's date of a calendar day.
inline double dateOf(int y, int m, int d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

inline std::string ddmmyyyy(double date) {
    return QDate(1899, 12, 30)
        .addDays(static_cast<qint64>(date))
        .toString(QStringLiteral("dd/MM/yyyy"))
        .toStdString();
}

// A value for an insert: NULL, a whole number, an amount or date, or a text.
struct Value {
    enum Kind { Null, Int, Real, Text } kind = Null;
    std::int64_t i = 0;
    double r = 0.0;
    std::string t;
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : kind(Int), i(v) {}
    Value(long v) : kind(Int), i(v) {}
    Value(long long v) : kind(Int), i(v) {}
    Value(double v) : kind(Real), r(v) {}
    Value(const char* v) : kind(v && *v ? Text : Null), t(v ? v : "") {}
    Value(std::string v) : kind(v.empty() ? Null : Text), t(std::move(v)) {}
};

// A prepared insert into one table, counting its rows under a group.
class TableWriter {
public:
    TableWriter(sqlite3* db, const std::string& table, const std::string& columns, int count,
                long long* counter);
    void row(std::initializer_list<Value> values);

private:
    Statement statement_;
    long long* counter_;
};

// Prepared inserts by table, counting the rows of each group of tables.
class Writer {
public:
    explicit Writer(sqlite3* db) : db_(db) {}
    sqlite3* db() const { return db_; }

    // The insert of the columns (comma-separated) into a table; its rows
    // count under groupName (the table's own name when empty).
    TableWriter& table(const std::string& table, const std::string& columns,
                       const std::string& groupName = std::string());
    // The insert of a table both demos fill, with its one column list (see
    // demoColumns in DemoSupport.cpp).
    TableWriter& rows(const std::string& table, const std::string& groupName = std::string());
    void insert(const std::string& table, const std::string& columns,
                std::initializer_list<Value> values) {
        this->table(table, columns).row(values);
    }
    // Each group with the rows of its first table (the titles, not their
    // receipts), counted from the table as written.
    std::vector<std::pair<std::string, long long>> counts() const;

private:
    sqlite3* db_;
    std::unordered_map<std::string, std::unique_ptr<TableWriter>> tables_;
    std::vector<std::string> groupOrder_;
    std::unordered_map<std::string, std::unique_ptr<long long>> groupCounts_;
    std::unordered_map<std::string, std::string> groupTables_; // group -> its first table
};

// Database users of a demo: each sees the companies listed; all hold the
// application role. The password hashes come from the demo setting.
struct DemoUser {
    const char* usuario;
    const char* nome;
    std::vector<int> empresas;
};
void writeUsers(Writer& w, const std::vector<DemoUser>& users, const DemoPasswords& passwords);

// Tables that are the same in every demo: banks, account types, indexes and
// their quotes, collection and title kinds, commitment groups, commitments and
// their accounts, and the national currency in the configuration row.
void writeReferenceTables(Writer& w, double firstDay, double lastDay, Random& random);

// Codes fixed by the reference tables.
namespace codes {
inline constexpr int kReal = 1, kDolar = 2, kEuro = 3;
inline constexpr int kEmpenhoFornecedores = 57;
inline constexpr int kOcorrenciaAdiantamento = 15;
// Commitments of sundry receivables (section 199) and of sundry payables (299).
inline const std::vector<int> kEmpenhosReceber = {1101, 1102, 1103};
inline const std::vector<int> kEmpenhosPagar = {2101, 2102, 2103, 2104};
} // namespace codes

// Portuguese names for people and firms.
std::string personName(Random& r);
std::string firmName(Random& r, const char* kind);
std::string cityOf(Random& r, std::string* uf);

} // namespace zelto::server::demo
