// A lookup over many rows on PostgreSQL, as its user meets it: the time from
// Open until the first rows are in hand (they come from a server-side cursor),
// against reading the whole result at once, and reading it all through the
// cursor. Median of several runs, on a throw-away local cluster.
//
//   postgres_cursor_bench [--rows N] [--runs K]
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "tests/support/PostgresCluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zelto;

namespace {

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000, runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    auto& cluster = test::PostgresCluster::shared();
    if (!cluster.available()) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.skipReason()));
        return 1;
    }
    db::PostgresConnection session(cluster.createDatabase(QStringLiteral("zelto_bench")));
    session.executeNative(
        QStringLiteral("CREATE TABLE zelto_mat.item (codigo integer PRIMARY KEY, descricao "
                       "varchar(60), preco numeric(12,2)); INSERT INTO zelto_mat.item SELECT g, "
                       "'Item ' || g, g * 0.37 FROM generate_series(1, %1) g; ANALYZE")
            .arg(rows));
    db::Database database(QStringLiteral("Bench"));
    database.attach(&session);
    std::printf("rows in the statement: %d, median of %d runs\n", rows, runs);
    // In the order of an index the first rows come at once; in the order of
    // a column without one the server sorts every row before the first.
    const char* orders[] = {"codigo", "descricao"};
    for (const char* order : orders) {
        const QString sql = QStringLiteral("select codigo, descricao, preco from zelto_mat.item "
                                           "where preco >= :minimo order by %1")
                                .arg(QLatin1String(order));
        int firstRows = 0;
        const double open = medianMs(runs, [&] {
            db::Query q(QStringLiteral("Bench"));
            q.sql() << sql;
            q.setFloat(QStringLiteral("minimo"), 0);
            q.open();
            firstRows = q.fetchedCount();
        });
        int cursorRows = 0;
        const double cursorAll = medianMs(runs, [&] {
            db::Query q(QStringLiteral("Bench"));
            q.sql() << sql;
            q.setFloat(QStringLiteral("minimo"), 0);
            q.open();
            cursorRows = q.recordCount();
        });
        std::size_t wholeRows = 0;
        const double whole = medianMs(runs, [&] {
            wholeRows = session
                            .execute(sql, {db::Param{QStringLiteral("minimo"), db::ParamType::Float,
                                                     Variant(0.0)}})
                            .rows.size();
        });
        std::printf("order by %s:\n", order);
        std::printf("  Open, first %d rows in hand:        %.1f ms\n", firstRows, open);
        std::printf("  all %d rows through the cursor: %.1f ms\n", cursorRows, cursorAll);
        std::printf("  all %zu rows read whole:        %.1f ms\n", wholeRows, whole);
    }
    database.detach();
    return 0;
}
