// Data definition on a PostgreSQL session: the table of cases the embedded
// engine runs (DefinitionCases.h), a change of the schema in a block, and who
// may make one, at the session and at the server.
#include "PostgresTestSupport.h"
#include "tests/platform/db/DefinitionCases.h"

using namespace zelto;
using namespace zelto::db;
using namespace zelto::db::test;

namespace {

// The database of these tests: the small tables of the dialect's fixture,
// and whatever a case made removed again before the next one.
const QString& definitionUri() {
    static const QString uri = makeFixtureDatabase(QStringLiteral("zelto_definicao"));
    return uri;
}

void dropWhatCasesMade() {
    PostgresConnection c(definitionUri());
    c.executeNative(QStringLiteral(
        "SET client_min_messages = warning;"
        "DO $$ DECLARE r record; BEGIN "
        "FOR r IN SELECT n.nspname, c.relname, c.relkind FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'v') AND n.nspname IN ('public', 'zelto', 'zelto_fin', "
        "'zelto_fis', 'zelto_ger', 'zelto_mat', 'zelto_ven') "
        "AND (n.nspname, c.relname) NOT IN (('public', 'lancamento'), ('zelto_fis', 'empresa'), "
        "('zelto', 'clausula_in')) "
        "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'e') "
        "LOOP EXECUTE format('DROP %s IF EXISTS %I.%I CASCADE', "
        "CASE r.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, r.nspname, r.relname); "
        "END LOOP; END $$;"
        "DELETE FROM lancamento WHERE id > 4;"));
}

std::unique_ptr<PostgresConnection> administratorSession() {
    auto session = std::make_unique<PostgresConnection>(definitionUri());
    session->setSchemaRight([] { return true; });
    return session;
}

class PostgresDefinitionCases : public ::testing::TestWithParam<DefinitionCase> {
protected:
    void TearDown() override {
        if (zelto::test::PostgresCluster::shared().available())
            dropWhatCasesMade();
    }
};

TEST_P(PostgresDefinitionCases, AnswerAsTheServer) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = administratorSession();
    expectDefinitionCase(*session, GetParam(), true);
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Types, PostgresDefinitionCases, ::testing::ValuesIn(kDefinitionTypes),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Constraints, PostgresDefinitionCases,
                         ::testing::ValuesIn(kDefinitionConstraints), caseName);
INSTANTIATE_TEST_SUITE_P(Objects, PostgresDefinitionCases, ::testing::ValuesIn(kDefinitionObjects),
                         caseName);

class PostgresDefinition : public ::testing::Test {
protected:
    void TearDown() override {
        if (zelto::test::PostgresCluster::shared().available())
            dropWhatCasesMade();
    }
};

// A change of the schema commits what went before it, and the statements
// after it in the block run whole or not at all.
TEST_F(PostgresDefinition, InABlockCommitsWhatWentBeforeAndUndoesWhatFailsAfter) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = administratorSession();
    EXPECT_THROW(session->execute(QStringLiteral("begin insert into lancamento (id) values (10); "
                                                 "execute immediate 'create table t (a integer)'; "
                                                 "insert into lancamento (id) values (11); "
                                                 "insert into lancamento (id) values (10); end;"),
                                  {}),
                 DatabaseError);
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select id from lancamento where id >= 10 order by id"), {})),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from t"), {})),
              QStringList{QStringLiteral("0")});
}

const char* const kChanges[] = {
    "create table t (a integer)",
    "create table zelto_fin.t (a integer)",
    "create index x on lancamento (valor)",
    "create view v as select id from lancamento",
    "drop table lancamento",
    "alter table lancamento add (obs varchar2(10))",
    "truncate table lancamento",
};

// What the session's user sees afterwards: the fixture as it was.
void expectNothingChanged(Connection& session) {
    EXPECT_EQ(rows(session.execute(
                  QStringLiteral("select count(*), count(historico) from lancamento"), {})),
              QStringList{QStringLiteral("4|3")});
    EXPECT_EQ(session.execute(QStringLiteral("select * from lancamento"), {}).columns.size(), 4u);
    for (const char* name : {"t", "v", "zelto_fin.t"})
        EXPECT_THROW(session.execute(QStringLiteral("select * from ") + QLatin1String(name), {}),
                     DatabaseError)
            << name;
}

// A session without the right is refused before anything reaches the server.
TEST_F(PostgresDefinition, WithoutTheRightNothingChanges) {
    ZELTO_REQUIRE_POSTGRES();
    PostgresConnection session(definitionUri()); // the server's superuser, but no right given
    std::vector<const char*> refused(std::begin(kChanges), std::end(kChanges));
    refused.push_back("begin insert into lancamento (id) values (20); "
                      "execute immediate 'drop table lancamento'; end;");
    for (const char* sql : refused) {
        try {
            session.execute(QString::fromUtf8(sql), {});
            ADD_FAILURE() << "ran: " << sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-01031: insufficient privileges")) << sql;
        }
    }
    expectNothingChanged(session);
}

// A login the server grants only the use of the data (as the suite's users
// and their role) cannot change the schema by going around the session's
// check: the server refuses it too.
TEST_F(PostgresDefinition, TheServerRefusesALoginWithoutItsGrants) {
    ZELTO_REQUIRE_POSTGRES();
    {
        PostgresConnection admin(definitionUri());
        admin.executeNative(QStringLiteral(
            "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ESCRITURARIO') "
            "THEN CREATE ROLE \"ESCRITURARIO\" LOGIN; END IF; END $$;"
            "GRANT USAGE ON SCHEMA public, zelto, zelto_fin, zelto_fis, zelto_ger, zelto_mat, "
            "zelto_ven TO \"ESCRITURARIO\";"
            "GRANT SELECT, INSERT, UPDATE, DELETE ON lancamento TO \"ESCRITURARIO\";"));
    }
    PostgresConnection session(definitionUri(), QStringLiteral("ESCRITURARIO"));
    session.setSchemaRight([] { return true; }); // the session's check gone around
    for (const char* sql : kChanges) {
        try {
            session.execute(QString::fromUtf8(sql), {});
            ADD_FAILURE() << "ran: " << sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-01031: insufficient privileges")) << sql;
        }
    }
    expectNothingChanged(session);
}

TEST_F(PostgresDefinition, ADropOfALongerNameLeavesTheTableItBeginsWith) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = administratorSession();
    expectLongDropLeavesTheTable(*session);
}

} // namespace
