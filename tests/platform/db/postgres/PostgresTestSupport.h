#pragma once
// The PostgreSQL sessions of these tests: one database of the shared test
// cluster holding the same small tables as the embedded engine's fixture
// (DbTestSupport.h), made once per test program.
#include "PostgresFixture.h"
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
        c.executeNative(fixtureTablesSql());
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
