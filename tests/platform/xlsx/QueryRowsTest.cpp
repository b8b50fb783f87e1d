// A query's rows as the spreadsheet export writes them: the header of display
// names, one typed cell per field, nulls, an empty query, the sheet's row limit
// and a query that fails while it is read.
#include "platform/xlsx/QueryRows.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/platform/xlsx/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::xlsx;
using test::readWorkbook;

namespace {

// A session that answers every statement with the same rows.
class FixedRows : public db::Connection {
public:
    // Filled by the fixture's open() before the query runs. execute() returns it by value, so the
    // caller gets its own copy and later changes here do not reach it.
    db::ResultSet result;
    db::ResultSet execute(const QString&, const std::vector<db::Param>&) override { return result; }
    QString userName() const override { return QStringLiteral("TESTE"); }
};

// Ties a query to a fake session and gives each test its own temporary folder. The session is
// declared first so that it outlives the database attached to it, and the database in turn
// outlives the query.
class QueryRowsTest : public ::testing::Test {
protected:
    // The session must be attached before a test opens the query.
    void SetUp() override { database_.attach(&session_); }

    // Loads the session with the given rows and reopens the query on them. The statement only has
    // to be there, since the session answers any text with the same rows. The reference returned
    // is to the fixture's own query, so a second call replaces the first result.
    db::Query& open(std::vector<db::Column> columns, std::vector<db::Row> rows) {
        session_.result.columns = std::move(columns);
        session_.result.rows = std::move(rows);
        query_.close();
        query_.sql() = QStringList{QStringLiteral("select * from dual")};
        query_.open();
        return query_;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    FixedRows session_;
    db::Database database_{QStringLiteral("Xlsx_Test")};
    // The query gets no pointer to the database, only the same name, so the two names have to
    // change together.
    db::Query query_{QStringLiteral("Xlsx_Test")};
    QTemporaryDir dir_;
};

const std::vector<db::Column> kColumns = {
    {"CODIGO", db::FieldType::Integer},   {"SALDO", db::FieldType::Float},
    {"EMISSAO", db::FieldType::DateTime}, {"HISTORICO", db::FieldType::Text},
    {"GRANDE", db::FieldType::Integer},
};

TEST_F(QueryRowsTest, HeaderOfDisplayNamesAndOneTypedRowPerRecord) {
    db::Query& q = open(
        kColumns,
        {
            {Variant::fromInt64(1), Variant(1234.56), Variant(DateTime::fromYmdHms(2024, 1, 31)),
             Variant("Saldo inicial"), Variant::fromInt64(9007199254740993LL)},
            {Variant::fromInt64(-2), Variant(-0.1),
             Variant(DateTime::fromYmdHms(2024, 2, 1, 8, 30)), Variant("ação"),
             Variant::fromInt64(5)},
            {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()},
        });
    // Set after opening, when the fields exist. The other columns keep their field names in the
    // header.
    q.fieldByName(QStringLiteral("SALDO")).setDisplayName(QStringLiteral("Saldo (R$)"));
    const QString target = path(QStringLiteral("registros.xlsx"));
    // The result counts the records without the header. The names in the list become further
    // sheets after the report's own.
    EXPECT_EQ(writeReportWorkbook(q, target, {QStringLiteral("Sheet2")}), 3);
    EXPECT_TRUE(q.eof()); // left past its last record

    const auto wb = readWorkbook(target);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    EXPECT_EQ(wb.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    const auto& rows = wb.sheets[0].rows;
    ASSERT_EQ(rows.size(), 4u);

    QStringList header;
    for (const auto& c : rows[0]) {
        EXPECT_EQ(c.type, "s");
        header << c.value.toString();
    }
    EXPECT_EQ(header, (QStringList{"CODIGO", "Saldo (R$)", "EMISSAO", "HISTORICO", "GRANDE"}));

    // The type of the expected value picks the comparison below: a double is compared as a number,
    // a string as text, and an invalid value means an empty cell.
    struct Expect {
        int row, col;
        const char* type;
        QVariant value;
    } cells[] = {
        {1, 0, "n", 1.0},
        {1, 1, "n", 1234.56},
        {1, 2, "d", "2024-01-31 00:00:00"},
        {1, 3, "s", "Saldo inicial"},
        {1, 4, "s", "9007199254740993"}, // beyond a double's exact integers: kept as text
        {2, 0, "n", -2.0},
        {2, 1, "n", -0.1},
        {2, 2, "d", "2024-02-01 08:30:00"},
        {2, 3, "s", "ação"},
        {2, 4, "n", 5.0},
        // Nulls: 0, 0, the date-time value 0 (which the reader shows as a bare
        // time of day), an empty cell.
        {3, 0, "n", 0.0},
        {3, 1, "n", 0.0},
        {3, 2, "d", "00:00:00"},
        {3, 3, "n", QVariant()},
    };
    for (const Expect& e : cells) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " col " << e.col);
        // Row 0 is the header, so record 1 is row 1 and no offset is needed.
        const auto& c = rows[std::size_t(e.row)][std::size_t(e.col)];
        EXPECT_EQ(c.type, e.type);
        // An empty cell may come back as an invalid value or as a JSON null, which is a valid
        // QVariant that reports itself null; both are accepted.
        if (!e.value.isValid())
            EXPECT_FALSE(c.value.isValid() && !c.value.isNull())
                << c.value.toString().toStdString();
        else if (e.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(c.value.toDouble(), e.value.toDouble());
        else
            EXPECT_EQ(c.value.toString(), e.value.toString());
    }
}

TEST_F(QueryRowsTest, EmptyQueryGivesTheHeaderOnly) {
    db::Query& q = open(kColumns, {});
    const QString target = path(QStringLiteral("vazio.xlsx"));
    EXPECT_EQ(writeReportWorkbook(q, target), 0);
    const auto wb = readWorkbook(target);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    // Without a list of further names only the report's own sheet is written.
    ASSERT_EQ(wb.sheets.size(), 1u);
    ASSERT_EQ(wb.sheets[0].rows.size(), 1u);
    EXPECT_EQ(wb.sheets[0].rows[0][4].value.toString(), "GRANDE");
}

// Two records are read before the third fails, so the export breaks off halfway. Neither the
// half-written sheet nor a temporary file may remain, and the file already under that name must
// keep its contents.
TEST_F(QueryRowsTest, QueryFailingWhileReadLeavesTheOlderFile) {
    // The third record's amount cannot be read as a number.
    db::Query& q = open({{"SALDO", db::FieldType::Float}},
                        {{Variant(1.0)}, {Variant(2.0)}, {Variant("dois reais")}});
    const QString target = path(QStringLiteral("falha.xlsx"));
    {
        // The inner scope closes this handle before the export uses the same path.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older file");
    }
    EXPECT_THROW(writeReportWorkbook(q, target), std::exception);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("older file"));
    EXPECT_EQ(test::folderEntries(dir_.path()), QStringList{"falha.xlsx"});
}

// The limit counts the header too, so exactly kMaxRows records is the smallest number that fails.
TEST_F(QueryRowsTest, MoreRecordsThanTheSheetHoldsIsAnErrorAndNoFile) {
    // The header and 1,048,576 records make 1,048,577 rows: one too many.
    std::vector<db::Row> rows(std::size_t(kMaxRows), db::Row{Variant::fromInt64(1)});
    db::Query& q = open({{"N", db::FieldType::Integer}}, std::move(rows));
    // The query already holds its own copy of the million records; dropping the session's copy
    // frees those rows before the export starts.
    session_.result.rows.clear();
    const QString target = path(QStringLiteral("grande.xlsx"));
    try {
        writeReportWorkbook(q, target);
        FAIL() << "a sheet beyond its last row was written";
    } catch (const XlsxError& e) {
        // The message is part of the check, with the row limit written with dots between the
        // thousands.
        EXPECT_TRUE(e.text().contains(QStringLiteral("1.048.576 linhas"))) << e.what();
    }
    EXPECT_EQ(test::folderEntries(dir_.path()), QStringList{});
}

} // namespace
