// The query and connection components as the module's routines use them.
#include "DbTestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::db;

namespace {

// The database gets a bare pointer and the fixture keeps ownership of the session. Members are
// destroyed in reverse order, so session must stay declared before database; otherwise the
// database would outlive the connection it points to.
class QueryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test gets its own session. The
    // delete in one test therefore can't disturb the row counts another expects.
    void SetUp() override {
        session = test::memorySession();
        database.attach(session.get());
    }
    std::unique_ptr<SqliteConnection> session;
    Database database{QStringLiteral("Data_Base")};
};

// Case is ignored in three separate lookups: the alias, the parameter (:ID set as "id") and the
// field name. The field still reports its own name in capitals, however it was asked for.
TEST_F(QueryTest, ReachesItsConnectionByAliasInAnyCase) {
    Query q(QStringLiteral("data_base"));
    q.sql() << QStringLiteral("select id, historico from lancamento")
            << QStringLiteral(" where id = :ID");
    q.setInteger(QStringLiteral("id"), 2);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("HISTORICO")).asString(),
              QStringLiteral("ação de cobrança"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("historico")).fieldName(), QStringLiteral("HISTORICO"));
    EXPECT_EQ(q.field(0).asInteger(), 2);

    // An unknown alias is no error while the query is being built; it is looked up, and refused,
    // when the query opens.
    Query unknown(QStringLiteral("Outra_Base"));
    unknown.sql() << QStringLiteral("select 1 from dual");
    EXPECT_THROW(unknown.open(), DatabaseError);
}

TEST_F(QueryTest, NavigatesFrontToBackAndReportsMissingFields) {
    Query q;
    q.sql() << QStringLiteral("select id, valor, data from lancamento order by id");
    q.open();
    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << QStringLiteral("%1:%2")
                    .arg(q.fieldByName(QStringLiteral("ID")).asInteger())
                    .arg(q.fieldByName(QStringLiteral("VALOR")).asString());
    // The amount of row 4 is NULL and reads as empty text, so nothing follows the colon.
    EXPECT_EQ(seen, (QStringList{"1:0.1", "2:0.2", "3:-0.3", "4:"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("data")).dataType(), FieldType::DateTime);
    // The loop left the query past its last row, so it must be moved back onto a row before fields
    // are read again.
    q.moveTo(2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime().toIsoString(),
              QStringLiteral("2025-12-15 18:00:00"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("VALOR")).isNull() == false);
    try {
        q.fieldByName(QStringLiteral("NAO_EXISTE"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Field 'NAO_EXISTE' not found"));
    }
}

// The columns are known even without rows: ID is found and reads as null, where a name outside the
// select list would throw as in the test above.
TEST_F(QueryTest, EmptyResultIsEofAtOnce) {
    Query q;
    q.sql() << QStringLiteral("select id from lancamento where 1 = 0");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ID")).isNull());
}

// An edit lives in the query's own rows: post keeps it, cancel brings back the old value, and both
// results survive moving away and returning.
TEST_F(QueryTest, CachedEditsChangeTheLocalRowsOnly) {
    Query q;
    q.sql() << QStringLiteral("select id, historico from lancamento order by id");
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("HISTORICO")).setValue(Variant(QStringLiteral("Alterado")));
    q.post();
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("HISTORICO")).setValue(Variant(QStringLiteral("Descartado")));
    q.cancel();
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("HISTORICO")).asString(), QStringLiteral("Alterado"));
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("HISTORICO")).asString(),
              QStringLiteral("ação de cobrança"));
    // The query is back in browsing state here, and a value may be set only between edit and post
    // or cancel.
    EXPECT_THROW(q.fieldByName(QStringLiteral("ID")).setValue(Variant(9)), std::runtime_error);

    // A second query reads the table itself through the same session and still finds the old text,
    // which shows that post wrote nothing to the database.
    Query check;
    check.sql() << QStringLiteral("select historico from lancamento where id = 1");
    check.open();
    EXPECT_EQ(check.fieldByName(QStringLiteral("HISTORICO")).asString(),
              QStringLiteral("Saldo inicial"));
}

TEST_F(QueryTest, ExecSqlReportsRowsAndCloseDataSetsClosesEveryQuery) {
    Query del;
    del.sql() << QStringLiteral("delete lancamento where valor < :limite");
    del.setFloat(QStringLiteral("LIMITE"), 0.15);
    del.execSQL();
    // 0.1 and -0.3 lie below 0.15. The NULL amount compares as unknown, so its row is not deleted
    // and not counted.
    EXPECT_EQ(del.rowsAffected(), 2);

    Query a, b;
    a.sql() << QStringLiteral("select id from lancamento");
    b.sql() << QStringLiteral("select id from lancamento");
    a.open();
    b.open();
    database.closeDataSets();
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());
}

TEST(DatabaseTest, ParameterListNamesMatchWithoutRegardToCase) {
    Database db(QStringLiteral("Params_Base"));
    db.setParams({QStringLiteral("SERVER NAME=demo.db"), QStringLiteral("Default Company=3"),
                  QStringLiteral("EMPTY=")});
    EXPECT_EQ(db.paramValue(QStringLiteral("default company")), QStringLiteral("3"));
    EXPECT_EQ(db.paramValue(QStringLiteral("server name")), QStringLiteral("demo.db"));
    // A parameter with an empty value still counts as present. Since paramValue gives an empty
    // string for a missing name as well, only hasParam tells the two apart.
    EXPECT_TRUE(db.hasParam(QStringLiteral("empty")));
    EXPECT_FALSE(db.hasParam(QStringLiteral("LANGUAGE")));
    EXPECT_EQ(db.paramValue(QStringLiteral("LANGUAGE")), QString());
}

// The factory runs when the first query opens, not when it is set. Closing a query leaves the
// connection open, so the second open reuses it and both counters stay at 1.
TEST(DatabaseTest, OpensItsOwnConnectionOnceAndRunsAfterConnectOnlyThen) {
    Database db(QStringLiteral("Own_Base"));
    int opened = 0, afterConnect = 0;
    db.setConnectionFactory([&](const Database&) -> std::unique_ptr<Connection> {
        ++opened;
        return test::memorySession();
    });
    db.afterConnect = [&](Database&) { ++afterConnect; };
    Query q(QStringLiteral("OWN_BASE"));
    q.sql() << QStringLiteral("select count(*) n from lancamento");
    q.open();
    q.close();
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 4);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(afterConnect, 1);

    // Attached to a host session, the after-connect steps never run.
    auto host = test::memorySession();
    db.attach(host.get());
    // Attaching another session closes a query that was open on the previous connection; its rows
    // belong to that one.
    EXPECT_FALSE(q.isActive());
    q.open();
    EXPECT_EQ(afterConnect, 1);
    EXPECT_EQ(&db.connection(), host.get());
    // The host session is declared after the database and so is destroyed first. Detaching drops
    // the pointer before that happens.
    db.detach();
    EXPECT_FALSE(db.isAttached());
}

// A connection whose after-connect step throws is not kept: the error reaches the caller of open
// with its code read from the text (ORA-01979 gives 1979), and the database counts as not
// connected. The factory has run once, so that open made no second attempt behind the caller's
// back.
TEST(DatabaseTest, AFailingAfterConnectFailsTheQueryAndIsNotRetriedSilently) {
    Database db(QStringLiteral("Failing_Base"));
    int opened = 0;
    db.setConnectionFactory([&](const Database&) -> std::unique_ptr<Connection> {
        ++opened;
        return test::memorySession();
    });
    db.afterConnect = [](Database&) {
        throw DatabaseError(
            QStringLiteral("ORA-01979: missing or invalid password for role 'ZELTO_USER'"));
    };
    Query q(QStringLiteral("Failing_Base"));
    q.sql() << QStringLiteral("select 1 from dual");
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.oraCode(), 1979);
    }
    EXPECT_FALSE(db.isConnected());
    EXPECT_EQ(opened, 1);

    // With neither a factory nor an attached session there is nothing to connect with, and opening
    // the query throws.
    Database none(QStringLiteral("No_Factory"));
    Query q2(QStringLiteral("No_Factory"));
    q2.sql() << QStringLiteral("select 1 from dual");
    EXPECT_THROW(q2.open(), DatabaseError);
}

} // namespace
