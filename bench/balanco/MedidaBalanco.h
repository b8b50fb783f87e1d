#pragma once
// What the balance sheet's benchmarks share: the options each of them takes
// (--user NAME, --runs N), the login as the host makes it, the usual filters of
// a measured run (all companies the user may see, the year 2025, the base date
// at its end, every active stock location), the read of every field of every
// row and the median of the timed runs.
#include "balanco/RelatorioBalanco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelto::bench {

struct OpcoesComuns {
    QString usuario = QStringLiteral("BENCH");
    int execucoes = 5; // timed runs, after one warm-up
};

// Reads the option at args[i] when it is --user or --runs, moving i past its
// value; false (i unmoved) for any other argument. Throws std::invalid_argument
// when the option's value is missing.
bool lerOpcaoComum(const QStringList& args, int& i, OpcoesComuns& o);

// Logs the user into the database named by the connection setting (a file of
// the embedded engine or another engine's setting) as the host does: the
// passwords from ZELTO_PASSWORD and ZELTO_ROLE_PASSWORD, else from the demo
// setting (for the scale databases of "zdb demo": ZELTO_DEMO_PASSWORD). The
// embedded engine is registered here; another engine's connector is the
// program's to register. Throws server::LoginError or db::DatabaseError.
std::unique_ptr<db::Connection> entrar(const QString& setting, const QString& usuario);

// Every active stock location of the chosen company (0: of every company the
// user may see), read through the database attached as "Data_Base", as the
// form accepts them typed one a line.
QStringList almoxarifadosAtivos(double empresa = 0);

// The usual filters: the year 2025, the base date at its end, every company.
balanco::FiltrosBalanco filtrosUsuais();

// Reads every field of every row of an open query; the number of rows.
int lerTudo(db::Query& q);

// The median of the timed runs (the mean of the middle two for an even count).
double mediana(std::vector<double> v);

} // namespace zelto::bench
