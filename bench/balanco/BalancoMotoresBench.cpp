// balanco_motores_bench [--user NAME] [--runs N] --par NAME=SMALL,LARGE...
//
// The balance sheet lines statement (Qr_Relatorio) through the module's run
// (RelatorioBalanco: IN-list, parameters, Open, every field of every row read)
// on several databases in one run, for instance the same scale-0.1 and scale-1
// data on the embedded engine and on a PostgreSQL server:
//
//   balanco_motores_bench --runs 5
//       --par sqlite=/work/data/scale-0.1.db,/work/data/scale-1.db
//       --par 'postgres=postgresql://bench@/escala01?host=/tmp/pg,postgresql://...'
//
// Each database is a connection setting, logged into as the host does (the
// passwords from ZELTO_PASSWORD and ZELTO_ROLE_PASSWORD, else from the demo
// setting); user BENCH by default.
// The filters are the benchmark's usual ones: all companies the user may see,
// the year 2025, the base date at its end, every active stock location. The
// runs go round the databases (one warm-up each, then N timed rounds), so a
// change of the machine's load touches every database alike. Prints each
// database's median and the ratio of the large to the small one of each pair.
#include "MedidaBalanco.h"

#include "balanco/RelatorioBalanco.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/PostgresConnection.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zelto;
using Clock = std::chrono::steady_clock;

namespace {

struct Base {
    QString nome;    // "sqlite 0.1"
    QString setting; // the connection setting
    std::unique_ptr<db::Connection> sessao;
    QStringList almoxarifados;
    std::vector<double> tempos;
    int linhas = 0;
};

// One run of the statement on the database attached as "Data_Base"; seconds.
double roda(Base& b) {
    const auto t0 = Clock::now();
    balanco::RelatorioBalanco r;
    balanco::FiltrosBalanco f = bench::filtrosUsuais();
    f.almoxarifados = b.almoxarifados;
    r.prepara(f);
    b.linhas = bench::lerTudo(r.Qr_Relatorio());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

int uso() {
    std::fprintf(stderr, "usage: balanco_motores_bench [--user NAME] [--runs N]"
                         " --par NAME=SMALL,LARGE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::registerPostgresConnector();
    bench::OpcoesComuns comuns;
    std::vector<std::pair<QString, QStringList>> pares;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        try {
            if (bench::lerOpcaoComum(args, i, comuns))
                continue;
        } catch (const std::invalid_argument&) {
            return uso();
        }
        if (i + 1 >= args.size())
            return uso();
        if (a == QLatin1String("--par")) {
            const QString v = args[++i];
            const qsizetype igual = v.indexOf(QLatin1Char('='));
            const QStringList dois = v.mid(igual + 1).split(QLatin1Char(','));
            if (igual <= 0 || dois.size() != 2)
                return uso();
            pares.push_back({v.left(igual), dois});
        } else {
            return uso();
        }
    }
    if (pares.empty())
        return uso();

    std::vector<std::unique_ptr<Base>> bases;
    try {
        for (const auto& [nome, settings] : pares)
            for (int k = 0; k < 2; ++k) {
                auto b = std::make_unique<Base>();
                b->nome = nome + (k == 0 ? QStringLiteral(" small") : QStringLiteral(" large"));
                b->setting = settings[k];
                b->sessao = bench::entrar(b->setting, comuns.usuario);
                bases.push_back(std::move(b));
            }
        // Each run attaches its session as "Data_Base", where the run's queries look.
        auto comoDataBase = [](Base& b, auto&& work) {
            db::Database dataBase(QStringLiteral("Data_Base"));
            dataBase.attach(b.sessao.get());
            return work();
        };
        for (auto& b : bases)
            comoDataBase(*b, [&] {
                b->almoxarifados = bench::almoxarifadosAtivos();
                return roda(*b); // warm-up
            });
        for (int r = 0; r < comuns.execucoes; ++r)
            for (auto& b : bases)
                b->tempos.push_back(comoDataBase(*b, [&] { return roda(*b); }));
    } catch (const db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::printf("%-16s %8s %8s %8s %6s\n", "database", "median", "min", "max", "rows");
    for (const auto& b : bases) {
        const auto [mn, mx] = std::minmax_element(b->tempos.begin(), b->tempos.end());
        std::printf("%-16s %7.3fs %7.3fs %7.3fs %6d\n", qPrintable(b->nome),
                    bench::mediana(b->tempos), *mn, *mx, b->linhas);
    }
    for (std::size_t i = 0; i + 1 < bases.size(); i += 2)
        std::printf("%-16s large / small = %.1f\n", qPrintable(pares[i / 2].first),
                    bench::mediana(bases[i + 1]->tempos) / bench::mediana(bases[i]->tempos));
    return 0;
}
