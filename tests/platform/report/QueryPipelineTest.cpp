// The data pipeline over the module's query: the rows a query holds after Open,
// read once, front to back, with the query's values as QVariants; and the
// balance sheet printed from such a query.
#include "platform/report/QueryPipeline.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDocument.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::report;

namespace {

// A session that answers every statement with the same rows.
class FixedRows : public db::Connection {
public:
    // Public so that the fixture can fill it. execute() hands out a copy and ignores both the
    // statement and its parameters, so the SQL text has no effect on the rows.
    db::ResultSet result;
    db::ResultSet execute(const QString&, const std::vector<db::Param>&) override { return result; }
    QString userName() const override { return QStringLiteral("TESTE"); }
};

class QueryPipelineTest : public ::testing::Test {
protected:
    // The order matters: the rows must be in the session and the session attached before open(),
    // which is when the query takes its rows.
    void SetUp() override {
        // Every row below follows this column order, and the tests use the positions 0 to 3 as
        // field indexes.
        session_.result.columns = {{"CODIGO", db::FieldType::Integer},
                                   {"NOME", db::FieldType::Text},
                                   {"SALDO", db::FieldType::Float},
                                   {"DATA", db::FieldType::DateTime}};
        session_.result.rows = {
            {Variant::fromInt64(1), Variant("UM"), Variant(10.5),
             Variant(DateTime::fromYmdHms(2024, 1, 31))},
            {Variant::fromInt64(2), Variant::null(), Variant::null(), Variant::null()},
            {Variant::fromInt64(3), Variant("TRÊS"), Variant(-0.25),
             Variant(DateTime::fromYmdHms(2024, 2, 1, 13, 45))},
        };
        database_.attach(&session_);
        query_.sql() << QStringLiteral("select * from dual");
        query_.open();
    }

    // Declared first and so destroyed last, after the database that was given its address.
    FixedRows session_;
    db::Database database_{QStringLiteral("Report_Test")};
    // The query carries the database's name, and nothing else in the fixture ties the two
    // together.
    db::Query query_{QStringLiteral("Report_Test")};
};

// Walks the three rows by hand: first() before any value is read, then next() until eof().
TEST_F(QueryPipelineTest, FieldsByNameAndValuesAsQVariants) {
    QueryPipeline p(query_);
    ASSERT_EQ(p.fieldCount(), 4);
    EXPECT_EQ(p.fieldName(1), QStringLiteral("NOME"));
    EXPECT_EQ(p.fieldIndex(QStringLiteral("saldo")), 2); // without regard to case
    // An unknown name gives -1 rather than an error, so callers have to test the index.
    EXPECT_EQ(p.fieldIndex(QStringLiteral("NADA")), -1);
    p.first();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.value(0), QVariant(qlonglong(1)));
    EXPECT_EQ(p.value(QStringLiteral("NOME")), QVariant(QStringLiteral("UM")));
    EXPECT_EQ(p.value(2), QVariant(10.5));
    EXPECT_EQ(p.value(3).toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    p.next();
    EXPECT_FALSE(p.value(1).isValid()); // NULL
    EXPECT_FALSE(p.value(2).isValid());
    p.next();
    EXPECT_EQ(p.value(1).toString(), QStringLiteral("TRÊS"));
    EXPECT_EQ(p.value(3).toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(13, 45)));
    p.next();
    EXPECT_TRUE(p.eof());
    // Past the end a value is invalid; the last row's value does not linger.
    EXPECT_FALSE(p.value(0).isValid());
}

// Detail lines and total must come out of the same single pass over the query.
TEST_F(QueryPipelineTest, ReportReadsTheQueryOnce) {
    QueryPipeline p(query_);
    Report r;
    r.setPipeline(&p);
    r.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    r.detail().setHeight(5);
    r.detail().add<DBText>("nome", 0, 0, 40, 5, "NOME");
    auto* saldo = r.detail().add<DBText>("saldo", 50, 0, 40, 5, "SALDO");
    saldo->setDisplayFormat("#,0.00;(#,0.00)");
    auto* data = r.detail().add<DBText>("data", 100, 0, 40, 5, "DATA");
    data->setDisplayFormat("dd/mm/yyyy");
    r.summary().setHeight(5);
    auto* total = r.summary().add<DBCalc>("total", 50, 0, 40, 5, "SALDO");
    total->setDisplayFormat("#,0.00;(#,0.00)");
    // Building the document runs the report, so formats, objects and the pipeline must be set
    // before this.
    ReportDocument doc(r);
    ASSERT_EQ(doc.pageCount(), 1);
    const Page* page = doc.page(0);
    QStringList names, amounts, dates;
    for (auto* it : page->itemsOf("nome"))
        names << it->text;
    for (auto* it : page->itemsOf("saldo"))
        amounts << it->text;
    for (auto* it : page->itemsOf("data"))
        dates << it->text;
    // The record with NULL fields prints no items, so three records give two texts and a position
    // in these lists is not a record number.
    EXPECT_EQ(names, QStringList({"UM", "TRÊS"}));
    EXPECT_EQ(amounts, QStringList({"10.50", "(0.25)"}));
    EXPECT_EQ(dates, QStringList({"31/01/2024", "01/02/2024"}));
    // 10.5 + (-0.25) = 10.25: the NULL amount adds nothing and does not make the total NULL.
    EXPECT_EQ(page->itemsOf("total").front()->text, QStringLiteral("10.25"));
    EXPECT_TRUE(query_.eof()); // left past its last record
}

} // namespace
