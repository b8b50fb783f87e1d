// server_bench [--db FILE] [--scale S] [--seed N] [--calls N]
//
// Without --db (or with a --db that does not exist yet) it first generates the
// synthetic data at the scale (default 1) and reports the time and the file
// size. Then, on a session of that database, it calls every server routine
// with random existing keys and dates and reports the median and the 90th
// percentile of the time per call, in nanoseconds. Each call is one step of
// "SELECT routine(?, ...)" inside one open read transaction, as the balance
// sheet's statement pays it for each row (one transaction for all its calls).
#include "server/DemoData.h"
#include "server/Session.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace zelto;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the whole result into memory before any timing starts. Values are held as doubles, which
// represent integers exactly up to 2^53, and the binders cast keys back to 64-bit integers. A
// statement that can't be prepared is reported and gives an empty list, for which main skips the
// routine.
std::vector<std::vector<double>> keys(sqlite3* db, const char* sql) {
    std::vector<std::vector<double>> rows;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        return rows;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<double> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            row.push_back(sqlite3_column_double(s, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
}

// One line of the result table. The three parts must agree: bind fills the placeholders of call
// from the columns of keysQuery, in the order that query selects them.
struct Routine {
    // Printed as a label; the SQL uses the spelling in call, where double underscores replace the
    // dots.
    const char* name;
    const char* call;      // the SQLite text of one call
    const char* keysQuery; // the existing keys to draw from
    // The date and the generator are passed to every binder, used or not, so that routines with
    // different parameters fit one type.
    std::function<void(sqlite3_stmt*, const std::vector<double>&, double date, std::mt19937_64&)>
        bind;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString path;
    double scale = 1.0;
    std::uint64_t seed = 1;
    int calls = 20000;
    const QStringList args = app.arguments();
    // Steps over flag and value together. An unknown flag is skipped with its value, and a last
    // flag without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            path = args[i + 1];
        else if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
    }
    // Declared outside the try block, so the session inside it is closed before the directory is
    // removed.
    QTemporaryDir dir;
    if (path.isEmpty())
        path = dir.filePath(QStringLiteral("bench.db"));
    try {
        // An existing file is used as it is, and the scale then has no effect. The seed still
        // matters, as it drives the draws of keys and dates.
        if (!QFileInfo::exists(path)) {
            server::DemoOptions options;
            options.scale = scale;
            options.seed = seed;
            // Passwords of a throw-away benchmark database, made up on the spot.
            const server::DemoSummary summary = server::writeDemoDatabase(
                path, options, {QStringLiteral("bench"), QStringLiteral("bench")});
            std::printf("generation, scale %g seed %llu: %.1f s\n  %s\n", scale,
                        static_cast<unsigned long long>(seed), summary.seconds,
                        summary.line().c_str());
        }
        std::printf("file size: %.1f MiB (%s)\n",
                    static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0),
                    path.toLocal8Bit().constData());

        server::Session session(path, QStringLiteral("BENCH"));
        // Borrowed from the session, which outlives the statements prepared on it: each one is
        // finalized within its pass of the loop.
        sqlite3* db = session.connection().handle();
        // Both bounds are whole days held as doubles, the form in which dates are bound below.
        const double first = DateTime::fromYmdHms(2021, 1, 1).days();
        const double last = DateTime::fromYmdHms(2025, 12, 31).days();

        // Shared by the routines that take one key and then a date.
        auto one = [](sqlite3_stmt* s, const std::vector<double>& k, double date,
                      std::mt19937_64&) {
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(k[0]));
            sqlite3_bind_double(s, 2, date);
        };
        // Routines are measured and printed in this order. Those that need no key use "SELECT 1",
        // which yields a single row, because an empty pool would make the loop skip them.
        const std::vector<Routine> routines = {
            {"zelto_fin.saldo_anterior", "SELECT zelto_fin__saldo_anterior(?1, ?2)",
             "SELECT sequencial_conta_corrente FROM zelto_fin__conta_corrente", one},
            {"zelto_fin.pkg_titulo_receber.valor_aberto",
             "SELECT zelto_fin__pkg_titulo_receber__valor_aberto(?1, ?2)",
             "SELECT sequencial_titulo_receber FROM zelto_fin__titulo_receber", one},
            {"zelto_fin.pkg_titulo_pagar.valor_aberto",
             "SELECT zelto_fin__pkg_titulo_pagar__valor_aberto(?1, ?2)",
             "SELECT sequencial_titulo_pagar FROM zelto_fin__titulo_pagar", one},
            {"zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento",
             "SELECT zelto_fin__pkg_titulo_pagar__valorcompensacaoadiantamento(?1, ?2)",
             "SELECT sequencial_titulo_pagar FROM zelto_fin__titulo_pagar WHERE origem = 'A'", one},
            {"zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento",
             "SELECT zelto_fin__pkg_adiantamento_fornecedor__valor_ressarcimento(?1, ?2)",
             "SELECT id_adiantamento_fornecedor FROM zelto_fin__adiantamento_fornecedor", one},
            {"zelto_fin.valor_indice", "SELECT zelto_fin__valor_indice(?1, ?2)",
             "SELECT codigo_indice FROM zelto_fin__indice_economico", one},
            {"zelto_mat.estoque_atual_almoxarifado",
             "SELECT zelto_mat__estoque_atual_almoxarifado(?1, ?2, ?3)",
             "SELECT codigo_material, codigo_almoxarifado FROM zelto_mat__estoque",
             [](sqlite3_stmt* s, const std::vector<double>& k, double date, std::mt19937_64&) {
                 // Material and warehouse come from the same stock row, so the pair is one that
                 // exists.
                 sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(k[0]));
                 sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(k[1]));
                 sqlite3_bind_double(s, 3, date);
             }},
            {"zelto_mat.custo_medio", "SELECT zelto_mat__custo_medio(?1, ?2, ?3)",
             "SELECT e.codigo_material, a.codigo_empresa FROM zelto_mat__estoque e"
             " JOIN zelto_mat__almoxarifado a ON a.codigo_almoxarifado = e.codigo_almoxarifado",
             [](sqlite3_stmt* s, const std::vector<double>& k, double date, std::mt19937_64&) {
                 // The date is the second parameter here and the company the third, unlike the
                 // routine above. SQLite would accept swapped values without an error, so the
                 // order has to be kept by hand.
                 sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(k[0]));
                 sqlite3_bind_double(s, 2, date);
                 sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(k[1]));
             }},
            {"zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo",
             "SELECT zelto_ven__pkg_boletim_ocorrencia_dev__valor_saldo(?1, 'D')",
             "SELECT id_boletim_ocorrencia_dev FROM zelto_ven__boletim_ocorrencia_dev",
             [](sqlite3_stmt* s, const std::vector<double>& k, double, std::mt19937_64&) {
                 // The second argument is a literal in the SQL, leaving one placeholder to fill.
                 sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(k[0]));
             }},
            {"zelto.permissao_empresa", "SELECT zelto__permissao_empresa(?1)",
             "SELECT codigo_empresa FROM zelto_fis__empresa",
             [](sqlite3_stmt* s, const std::vector<double>& k, double, std::mt19937_64&) {
                 sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(k[0]));
             }},
            {"zelto.pkg_zelto.get_empresa", "SELECT zelto__pkg_zelto__get_empresa()", "SELECT 1",
             [](sqlite3_stmt*, const std::vector<double>&, double, std::mt19937_64&) {}},
            {"zelto.pkg_erro.mensagem_erro", "SELECT zelto__pkg_erro__mensagem_erro(?1)",
             "SELECT 1",
             [](sqlite3_stmt* s, const std::vector<double>&, double, std::mt19937_64& r) {
                 // Three shapes of message: a plain error, one with a second line, and one without
                 // a code. The modulus below must match their number.
                 static const char* const texts[] = {
                     "ORA-01476: divisor is equal to zero",
                     "ORA-20001: Titulo ja baixado.\nORA-06512: at line 1",
                     "erro qualquer sem codigo"};
                 // SQLITE_STATIC tells SQLite not to copy the text, which is valid because the
                 // strings last for the whole program. The -1 makes it read up to the terminating
                 // zero.
                 sqlite3_bind_text(s, 1, texts[r() % 3], -1, SQLITE_STATIC);
             }},
        };

        // One read transaction for every call, as inside one statement.
        sqlite3_exec(db, "BEGIN; SELECT count(*) FROM zelto__config_zelto;", nullptr, nullptr,
                     nullptr);
        std::printf("\n%-58s %10s %10s %8s\n", "routine (random keys and dates)", "median ns",
                    "p90 ns", "calls");
        // One generator serves all routines in turn, so the same seed, data and call count repeat
        // the same draws. Skipping a routine or changing the count shifts the draws of those after
        // it.
        std::mt19937_64 random(seed);
        for (const Routine& r : routines) {
            const auto pool = keys(db, r.keysQuery);
            // A routine without keys is left out of the table, and this also avoids a modulus by
            // zero below.
            if (pool.empty())
                continue;
            // Prepared once per routine, so compiling the SQL isn't part of the time per call.
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, r.call, -1, &s, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s: %s\n", r.call, sqlite3_errmsg(db));
                continue;
            }
            std::vector<double> times;
            times.reserve(static_cast<size_t>(calls));
            // With the default of 20000 calls the statement is stepped 21000 times.
            for (int i = 0; i < calls + 1000; ++i) { // the first 1000 warm the caches
                const auto& k = pool[random() % pool.size()];
                // The modulus is the number of days including both ends. The bounds are 1825 days
                // apart, so offsets run from 0 to 1825 and the last day can be drawn.
                const double date =
                    first +
                    static_cast<double>(random() % static_cast<std::uint64_t>(last - first + 1));
                // Binding happens before the first clock reading, so the sample covers the step
                // alone.
                r.bind(s, k, date, random);
                const auto t0 = Clock::now();
                const int rc = sqlite3_step(s);
                const auto t1 = Clock::now();
                // A SELECT of one function value yields exactly one row, so any other code means
                // the call failed. The loop ends, but samples already taken are still reported.
                if (rc != SQLITE_ROW) {
                    std::fprintf(stderr, "%s: %s\n", r.name, sqlite3_errmsg(db));
                    break;
                }
                // A statement must be reset before new values can be bound; without this the next
                // bind would be refused. Old bindings survive the reset and are overwritten in the
                // next pass.
                sqlite3_reset(s);
                if (i >= 1000)
                    times.push_back(static_cast<double>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count()));
            }
            sqlite3_finalize(s);
            // Nothing was collected, for instance because a call failed during the warm-up, and
            // the indexes below need at least one sample.
            if (times.empty())
                continue;
            std::sort(times.begin(), times.end());
            // For 20000 samples these are indexes 10000 and 18000. Multiplying by 9 before
            // dividing by 10 keeps the integer result from collapsing to zero.
            std::printf("%-58s %10.0f %10.0f %8zu\n", r.name, times[times.size() / 2],
                        times[times.size() * 9 / 10], times.size());
        }
        // Ends the read transaction. Its BEGIN is deferred in SQLite, so the count query sent
        // along with it is what actually started the read.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from generating the data or opening the session end here with exit code 1. A
        // routine that fails is only printed, and the exit code stays 0.
        std::fprintf(stderr, "server_bench: %s\n", e.what());
        return 1;
    }
}
