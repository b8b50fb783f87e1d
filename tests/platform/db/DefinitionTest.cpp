// What a database administrator builds at the console, on the embedded
// engine: the table of cases (DefinitionCases.h), a change of the schema in a
// block, and who may make one.
#include "DefinitionCases.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::db;
using namespace zelto::db::test;

namespace {

std::unique_ptr<SqliteConnection> administratorSession() {
    auto session = memorySession();
    session->setSchemaRight([] { return true; });
    return session;
}

class DefinitionCases : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(DefinitionCases, AnswerAsTheServer) {
    auto session = administratorSession();
    expectDefinitionCase(*session, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Types, DefinitionCases, ::testing::ValuesIn(kDefinitionTypes));
INSTANTIATE_TEST_SUITE_P(Constraints, DefinitionCases, ::testing::ValuesIn(kDefinitionConstraints));
INSTANTIATE_TEST_SUITE_P(Objects, DefinitionCases, ::testing::ValuesIn(kDefinitionObjects));

// A change of the schema commits what went before it, and the statements
// after it in the block run whole or not at all.
TEST(DefinitionInABlock, CommitsWhatWentBeforeAndUndoesWhatFailsAfter) {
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

// A session without the right to change the schema is refused before
// anything runs, also inside a block and through EXECUTE IMMEDIATE.
TEST(DefinitionRight, WithoutItNothingChanges) {
    auto session = memorySession();
    const char* const refused[] = {
        "create table t (a integer)",
        "create index x on lancamento (valor)",
        "create view v as select id from lancamento",
        "drop table lancamento",
        "alter table lancamento add (obs varchar2(10))",
        "truncate table lancamento",
        "begin insert into lancamento (id) values (20); "
        "execute immediate 'drop table lancamento'; end;",
    };
    for (const char* sql : refused) {
        try {
            session->execute(QString::fromUtf8(sql), {});
            ADD_FAILURE() << "ran: " << sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-01031: insufficient privileges")) << sql;
        }
    }
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select count(*), count(historico) from lancamento"), {})),
              QStringList{QStringLiteral("4|3")});
    EXPECT_EQ(session->execute(QStringLiteral("select * from lancamento"), {}).columns.size(), 4u);
    for (const char* name : {"t", "v"})
        EXPECT_THROW(session->execute(QStringLiteral("select * from ") + QLatin1String(name), {}),
                     DatabaseError);
    // The engine's own catalog shows no new object either.
    session->setSchemaRight([] { return true; });
    EXPECT_THROW(session->execute(QStringLiteral("drop index x"), {}), DatabaseError);
}

TEST(LongNames, ADropOfALongerNameLeavesTheTableItBeginsWith) {
    auto session = administratorSession();
    expectLongDropLeavesTheTable(*session);
}

} // namespace
