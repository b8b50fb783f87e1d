// The dialect's table of cases (the same one the embedded engine runs) on a
// PostgreSQL session.
#include "PostgresTestSupport.h"
#include "tests/platform/db/DialectCases.h"

using namespace zelto::db;
using namespace zelto::db::test;

namespace {

class PostgresDialectCases : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        if (zelto::test::PostgresCluster::shared().available())
            session_ = postgresSession().release();
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    static PostgresConnection* session_;
};
PostgresConnection* PostgresDialectCases::session_ = nullptr;

TEST_P(PostgresDialectCases, GivesTheServersAnswer) {
    ZELTO_REQUIRE_POSTGRES();
    expectCase(*session_, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Oracle, PostgresDialectCases, ::testing::ValuesIn(kDialectCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
