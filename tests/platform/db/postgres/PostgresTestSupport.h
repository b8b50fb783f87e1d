#pragma once
// The PostgreSQL sessions of these tests: one database of the shared test
// cluster holding the same small tables as the embedded engine's fixture
// (DbTestSupport.h), made once per test program.
#include "platform/db/postgres/PostgresConnection.h"
#include "tests/support/PostgresCluster.h"

#include <gtest/gtest.h>
#include <memory>

namespace zelto::db::test {

// Skips the test (with the reason) when the machine has no server programs.
#define ZELTO_REQUIRE_POSTGRES()                                                                   \
    do {                                                                                           \
        if (!zelto::test::PostgresCluster::shared().available())                                   \
            GTEST_SKIP() << zelto::test::PostgresCluster::shared().skipReason().toStdString();     \
    } while (0)

// A database of the test cluster named `name` holding the small tables.
inline QString makeFixtureDatabase(const QString& name) {
    auto& cluster = zelto::test::PostgresCluster::shared();
    const QString u = cluster.createDatabase(name);
    {
        PostgresConnection c(u);
        c.executeNative(QStringLiteral(
            "CREATE TABLE lancamento (id integer PRIMARY KEY, historico varchar(60), "
            "valor numeric, data timestamp(0));"
            "INSERT INTO lancamento VALUES (1, 'Saldo inicial', 0.1, '2025-12-15 00:00:00');"
            "INSERT INTO lancamento VALUES (2, 'ação de cobrança', 0.2, '2025-12-15 18:00:00');"
            "INSERT INTO lancamento VALUES (3, 'Estorno', -0.3, '2025-12-16 00:00:00');"
            "INSERT INTO lancamento VALUES (4, NULL, NULL, NULL);"
            "CREATE TABLE zelto_fis.empresa (codigo_empresa numeric PRIMARY KEY, "
            "razao_social varchar(60));"
            "INSERT INTO zelto_fis.empresa VALUES (1, 'Alfa Comércio Ltda');"
            "INSERT INTO zelto_fis.empresa VALUES (2, 'Beta Indústria S/A');"
            "INSERT INTO zelto_fis.empresa VALUES (12, 'Gama Serviços');"
            "CREATE TABLE zelto.clausula_in (chave integer, numero numeric, data timestamp(0), "
            "caracter varchar(200));"));
    }
    return u;
}

inline QString fixtureUri() {
    static const QString uri = makeFixtureDatabase(QStringLiteral("zelto_dialeto"));
    return uri;
}

inline std::unique_ptr<PostgresConnection> postgresSession() {
    return std::make_unique<PostgresConnection>(fixtureUri());
}

} // namespace zelto::db::test
