// The dialect's tables of cases (the same ones the embedded engine runs) on a
// PostgreSQL session.
#include "PostgresTestSupport.h"
#include "tests/platform/db/DialectCases.h"
#include "tests/platform/db/DivisionCases.h"
#include "tests/platform/db/HostileValueCases.h"

using namespace zelto::db;
using namespace zelto::db::test;

namespace {

// Runs each case on a session shared by its whole suite, so the cases need not connect one by one.
// GoogleTest treats each instantiation below as a suite of its own, so the session is opened and
// deleted once for each.
class PostgresDialectCases : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        // release() hands the ownership to the raw static pointer, which TearDownTestSuite
        // deletes. Without a server the pointer stays null.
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
    // Must come before session_ is dereferenced, since it is null when no server is available.
    ZELTO_REQUIRE_POSTGRES();
    expectCase(*session_, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Oracle, PostgresDialectCases, ::testing::ValuesIn(kDialectCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Division, PostgresDialectCases, ::testing::ValuesIn(kDivisionCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(HostileValue, PostgresDialectCases,
                         ::testing::ValuesIn(kHostileValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
