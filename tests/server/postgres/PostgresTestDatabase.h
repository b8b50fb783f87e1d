#pragma once
// Databases of the shared test cluster for the suite's server on PostgreSQL:
// each test takes a fresh one by name, made empty with orafce and the schemas.
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "tests/support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zelto::server::postgres::testing {

#define ZELTO_REQUIRE_POSTGRES()                                                                   \
    do {                                                                                           \
        if (!zelto::test::PostgresCluster::shared().available())                                   \
            GTEST_SKIP() << zelto::test::PostgresCluster::shared().skipReason().toStdString();     \
    } while (0)

// A fresh database of the test cluster; its URI logs in as the cluster's superuser.
inline QString freshDatabase(const QString& name) {
    return zelto::test::PostgresCluster::shared().createDatabase(name);
}

// The rows of a statement, each row's values joined by "|" (NULL as empty).
inline QStringList rowsOf(db::Connection& c, const QString& sql,
                          const std::vector<db::Param>& params = {}) {
    const db::ResultSet rs = c.execute(sql, params);
    QStringList out;
    for (const db::Row& row : rs.rows) {
        QStringList cells;
        for (const Variant& v : row)
            cells << (v.isNull() ? QString() : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The rows of a plain PostgreSQL query (the catalogs the dialect does not
// show), each row's values joined by "|".
inline QStringList nativeRows(const QString& uri, const QString& sql) {
    PGconn* c = PQconnectdb(uri.toUtf8().constData());
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    QStringList out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        out << QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(c));
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList cells;
        for (int j = 0; j < PQnfields(r); ++j)
            cells << QString::fromUtf8(PQgetvalue(r, i, j));
        out << cells.join(QLatin1Char('|'));
    }
    PQclear(r);
    PQfinish(c);
    return out;
}

inline QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::DatabaseError& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

} // namespace zelto::server::postgres::testing
