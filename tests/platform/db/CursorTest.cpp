// A query reads its rows from the server as far as it needs them.
#include "DbTestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelto;
using namespace zelto::db;

namespace {

constexpr int kRows = 5000;

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = test::memorySession();
        session->executeNative(
            QStringLiteral("CREATE TABLE movimento (id INTEGER PRIMARY KEY, nome VARCHAR2(40));"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO movimento SELECT i, 'Item ' || i FROM n;")
                .arg(kRows));
        database.attach(session.get());
    }
    std::unique_ptr<SqliteConnection> session;
    Database database{QStringLiteral("Data_Base")};
};

TEST_F(CursorTest, OpenReadsTheFirstRowsAndLastReadsToTheEnd) {
    Query q;
    q.sql() << QStringLiteral("select id, nome from movimento order by id");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_LT(q.fetchedCount(), kRows);
    EXPECT_FALSE(q.allFetched());

    // Walking past the rows read so far reads more.
    int walked = 0;
    for (q.first(); !q.eof() && walked < 120; q.next())
        ++walked;
    EXPECT_EQ(q.field(0).asInteger(), 121);
    EXPECT_LT(q.fetchedCount(), kRows);

    q.last();
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.field(0).asInteger(), kRows);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(),
              QStringLiteral("Item %1").arg(kRows));
    q.moveTo(7);
    EXPECT_EQ(q.field(0).asInteger(), 7);
}

TEST_F(CursorTest, RecordCountAndMoveToReadAsFarAsTheyNeed) {
    Query q;
    q.sql() << QStringLiteral("select id from movimento order by id");
    q.open();
    q.moveTo(1000);
    EXPECT_EQ(q.field(0).asInteger(), 1000);
    EXPECT_GE(q.fetchedCount(), 1000);
    EXPECT_LT(q.fetchedCount(), kRows);
    EXPECT_EQ(q.fetchMore(10), 10);
    EXPECT_EQ(q.recordCount(), kRows);
    EXPECT_EQ(q.fetchMore(10), 0);
    EXPECT_EQ(q.field(0).asInteger(), 1000); // counting moves no row
}

// A row that fails far down shows that the rows come one by one: the query
// opens, and the error arrives when reading reaches that row.
TEST_F(CursorTest, AFailingRowFarDownIsRaisedWhenReadingReachesIt) {
    Query q;
    q.sql() << QStringLiteral("select id, 1 / (id - 4000) as r from movimento order by id");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    try {
        q.last();
        FAIL() << "reading to the end should fail";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-01476"))) << e.text().toStdString();
    }
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.fetchedCount(), 3999);

    // The cached statement is usable again at once.
    q.close();
    q.sql().clear();
    q.sql() << QStringLiteral(
        "select id, 1 / (id - 4000) as r from movimento where id < 3 order by id");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(CursorTest, TwoReadersOfOneStatementAndAWriteInBetween) {
    const QString text = QStringLiteral("select id from movimento where id > :desde order by id");
    Query a;
    Query b;
    a.sql() << text;
    b.sql() << text;
    a.setInteger(QStringLiteral("desde"), 0);
    b.setInteger(QStringLiteral("desde"), 100);
    a.open();
    b.open();
    EXPECT_EQ(a.field(0).asInteger(), 1);
    EXPECT_EQ(b.field(0).asInteger(), 101);

    Query w;
    w.sql() << QStringLiteral("insert into zelto.clausula_in (chave, numero) values (1, 7)");
    w.execSQL();
    EXPECT_EQ(w.rowsAffected(), 1);

    EXPECT_EQ(a.recordCount(), kRows);
    EXPECT_EQ(b.recordCount(), kRows - 100);
    a.moveTo(kRows);
    b.last();
    EXPECT_EQ(a.field(0).asInteger(), kRows);
    EXPECT_EQ(b.field(0).asInteger(), kRows);

    Query again;
    again.sql() << text;
    again.setInteger(QStringLiteral("desde"), kRows - 2);
    again.open();
    EXPECT_EQ(again.recordCount(), 2);
}

TEST_F(CursorTest, ClosingBeforeTheEndReleasesTheStatement) {
    Query q;
    q.sql() << QStringLiteral("select id from movimento order by id");
    q.open();
    q.close();
    // A table that a pending statement still read could not be dropped.
    session->executeNative(QStringLiteral("DROP TABLE movimento"));
    EXPECT_THROW(q.open(), DatabaseError);
}

TEST_F(CursorTest, ExecuteStillReadsTheWholeResult) {
    const ResultSet rs =
        session->execute(QStringLiteral("select id, nome from movimento where id <= 3"), {});
    EXPECT_EQ(test::rows(rs), (QStringList{"1|Item 1", "2|Item 2", "3|Item 3"}));
    EXPECT_EQ(test::names(rs), (QStringList{"ID", "NOME"}));
}

TEST_F(CursorTest, ASessionGoneBeforeTheQueryEndsIsReportedNotCrashed) {
    Query q;
    q.sql() << QStringLiteral("select id from movimento order by id");
    q.open();
    database.detach(); // closes the query first
    EXPECT_FALSE(q.isActive());
    database.attach(session.get());
    q.open();
    session.reset();
    EXPECT_THROW(q.last(), DatabaseError);
    q.close();
}

// Forward-only reading lets go of the rows passed: far down the result the
// first rows read as Null, and going back to them runs the statement again.
struct VoltaCase {
    const char* name;
    std::function<void(Query&)> move;
    qint64 expectedId;
};

TEST_F(CursorTest, ForwardOnlyLetsPassedRowsGoAndGoingBackReadsThemAgain) {
    const VoltaCase cases[] = {
        {"first", [](Query& q) { q.first(); }, 1},
        {"prior", [](Query& q) { q.prior(); }, 3999},
        {"moveTo", [](Query& q) { q.moveTo(7); }, 7},
        {"moveTo ahead", [](Query& q) { q.moveTo(4500); }, 4500},
        {"last", [](Query& q) { q.last(); }, kRows},
    };
    for (const VoltaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Query q;
        q.sql() << QStringLiteral("select id, nome from movimento where id > :desde order by id");
        q.setInteger(QStringLiteral("desde"), 0);
        q.setForwardOnly(true);
        q.open();
        q.first();
        while (q.field(0).asInteger() < 4000)
            q.next();
        EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Item 4000"));
        EXPECT_EQ(q.recNo(), 4000);
        EXPECT_GE(q.fetchedCount(), 4000);
        EXPECT_TRUE(q.valueAt(0, 0).isNull());    // let go
        EXPECT_TRUE(q.valueAt(3900, 0).isNull()); // let go
        EXPECT_EQ(q.valueAt(3999, 0).toInt64(), 4000);

        // running again uses the values the query was opened with
        q.setInteger(QStringLiteral("desde"), 2000);
        c.move(q);
        EXPECT_EQ(q.field(0).asInteger(), c.expectedId);
        EXPECT_EQ(q.recNo(), c.expectedId);
        EXPECT_EQ(q.recordCount(), kRows);
        EXPECT_EQ(q.field(0).asInteger(), c.expectedId); // counting moves no row
    }
}

TEST_F(CursorTest, ForwardOnlyKeepsRowsAlreadyHeldAndEndsWithTheQueryAsItWas) {
    Query q;
    q.sql() << QStringLiteral("select id from movimento where id <= 300 order by id");
    q.open();
    EXPECT_EQ(q.recordCount(), 300); // all held before the pass
    {
        ForwardOnlyPass pass(q);
        EXPECT_TRUE(q.isForwardOnly());
        qint64 sum = 0;
        for (q.first(); !q.eof(); q.next())
            sum += q.field(0).asInteger();
        EXPECT_EQ(sum, 300 * 301 / 2);
    }
    EXPECT_FALSE(q.isForwardOnly());
    EXPECT_EQ(q.valueAt(0, 0).toInt64(), 1); // nothing was let go
    EXPECT_EQ(q.field(0).asInteger(), 300);  // past the end, on the last row
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

} // namespace
