// The dialect as a closed door: statements that reach for the engine's own
// functions and tables, ask for unbounded text, or for numbers and dates the
// server never gives, and names that would break an error line. Each ends in
// the server's error, in one short clean line; and the division the suite
// relies on for its shares carries the server's 38 digits.
#include "DbTestSupport.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/dialect/OracleFunctionList.h"
#include "platform/db/sqlite/OracleBuiltins.h"

#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::db;
using zelto::db::test::memorySession;
using zelto::db::test::repeat;
using zelto::db::test::rows;

namespace {

Param textParam(const char* n, const QString& v) {
    return Param{QString::fromLatin1(n), ParamType::Text, Variant(v)};
}

// Takes the bare day count, so a test can bind a value no calendar text could give: 3000000 days
// after the end of 1899 lies past the year 10000.
Param dateParam(const char* n, double days) {
    return Param{QString::fromLatin1(n), ParamType::DateTime, Variant(DateTime(days))};
}

struct Hostile {
    // Also becomes the last part of the test's name, so it has to be made of letters, digits and
    // underscores, and be unique within its list.
    const char* name;
    QString sql;
    std::vector<Param> params;
    const char* code; // the text the error starts with
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter. Without it
// the raw bytes of the struct would be printed, which tell nothing about the case.
void PrintTo(const Hostile& c, std::ostream* os) {
    *os << c.name;
}

// One line a message box or a log shows as it is: no control characters, no
// line or paragraph separators, no marks that turn the text around, short.
::testing::AssertionResult isCleanLine(const QString& text) {
    // Tab and line feed are below 0x20 too, so a message of two lines fails here. The character is
    // reported by its code in hex, since printing it raw would spoil the test's own output.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || breaksTextDirection(c.unicode()))
            return ::testing::AssertionFailure()
                   << "raw U+" << std::hex << int(c.unicode()) << " in " << text.toStdString();
    // Counted in UTF-16 units. This is what catches an error that repeats a name of a million
    // letters in full.
    if (text.size() > 300)
        return ::testing::AssertionFailure() << text.size() << " characters";
    // A table written zelto.clausula_in in the dialect is zelto__clausula_in inside the engine, as
    // the native insert further down shows. An error has to speak of the name the user wrote.
    if (text.contains(QLatin1String("zelto__")))
        return ::testing::AssertionFailure() << "internal name in " << text.toStdString();
    return ::testing::AssertionSuccess();
}

// Fed by two lists, Hostile and Fuzz. GoogleTest puts the name of the list before that of the
// suite, as in Hostile/ClosedDialect, so the lists may grow apart without their case names
// clashing. A new case needs just an entry in one of them: the statement, its parameters and the
// start of the error.
class ClosedDialect : public ::testing::TestWithParam<Hostile> {};

// A statement may be refused while it is translated or while it runs; execute() covers both, so
// the test does not depend on where the refusal happens. An exception of a type other than
// DatabaseError is not caught and fails the case: an engine error that slips through untranslated
// does not count as a refusal.
TEST_P(ClosedDialect, RefusesWithTheServersErrorInOneCleanLine) {
    const Hostile& c = GetParam();
    auto session = memorySession();
    try {
        const ResultSet rs = session->execute(c.sql, c.params);
        // Reached when the statement ran. The result is cut to 200 characters, since several cases
        // ask for very long text that would drown the report.
        FAIL() << "ran and gave " << rows(rs).join(QLatin1Char(';')).left(200).toStdString();
    } catch (const DatabaseError& e) {
        // Most cases give the bare code. insert_select_unknown_column gives the message too and so
        // pins the spelling of the name: nope, written without quotes, is reported as "NOPE".
        EXPECT_TRUE(e.text().startsWith(QLatin1String(c.code))) << e.text().toStdString();
        EXPECT_TRUE(isCleanLine(e.text()));
    }
}

// A million letters, used as a bind, a column and a table function. The codes differ by use: an
// unbound variable is ORA-01008 however long its name, while the column and the function are too
// long as identifiers, ORA-00972.
const QString kMegabyteName = repeat(QStringLiteral("a"), 1000000);
// Sixty thousand wildcards, far more than the one-letter text they are matched against. The limit
// is on the pattern, so it is refused although the answer would be easy.
const QString kLongPattern = repeat(QStringLiteral("%"), 60000);

// Many values sit just past an edge. 4294967296 is 2^32 and would be 0 if cut to 32 bits, so lpad
// would seem harmless. The replace would build 100,000 * 100,000 = 10^10 characters. The two
// halves of the concatenation pass alone; their 40,000 together do not. 1e100 * 1e100 is 1e200,
// which a double holds but NUMBER, ending below 1e126, does not, so looking for infinity is not
// enough. The engine's functions and tables get the codes of names that do not exist.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ClosedDialect,
    ::testing::Values(
        // The engine's own functions and tables are not the dialect's.
        Hostile{"fts3_tokenizer", "select fts3_tokenizer('simple') from dual", {}, "ORA-00904"},
        Hostile{"fts3_tokenizer_register",
                "select fts3_tokenizer('simple', '0000') from dual",
                {},
                "ORA-00904"},
        Hostile{"engine_version", "select sqlite_version() from dual", {}, "ORA-00904"},
        Hostile{"zeroblob", "select zeroblob(10) from dual", {}, "ORA-00904"},
        Hostile{"randomblob", "select randomblob(8) from dual", {}, "ORA-00904"},
        Hostile{"load_extension", "select load_extension('/tmp/x.so') from dual", {}, "ORA-00904"},
        Hostile{"unknown_function_in_where",
                "select 1 from dual where hex('a') = '61'",
                {},
                "ORA-00904"},
        Hostile{"table_function", "select * from json_each('[1,2]')", {}, "ORA-00904"},
        Hostile{"pragma_table", "select * from pragma_database_list", {}, "ORA-00942"},
        Hostile{"pragma_table_quoted", "select * from \"pragma_table_info\"", {}, "ORA-00942"},
        Hostile{"engine_catalog", "select * from sqlite_master", {}, "ORA-00942"},
        Hostile{"engine_catalog_delete", "delete from sqlite_schema", {}, "ORA-00942"},
        Hostile{"foreign_schema_routine", "select main.hex('a') from dual", {}, "ORA-00904"},
        // Text results are bounded before they are built.
        Hostile{"lpad_two_gigabytes",
                "select length(lpad('x', 2147483647)) from dual",
                {},
                "ORA-06502"},
        Hostile{"lpad_past_32_bits", "select lpad('x', 4294967296) from dual", {}, "ORA-06502"},
        Hostile{"replace_grows",
                "select replace(rpad('x',100000,'x'),'x',rpad('y',100000,'y')) from dual",
                {},
                "ORA-06502"},
        Hostile{"concatenation_too_long",
                "select rpad('x',20000,'x') || rpad('y',20000,'y') from dual",
                {},
                "ORA-01489"},
        Hostile{"literal_too_long",
                QStringLiteral("select '") + repeat(QStringLiteral("x"), 40000) +
                    QStringLiteral("' from dual"),
                {},
                "ORA-01704"},
        Hostile{"long_like_pattern",
                "select 1 from dual where 'a' like :p",
                {textParam("p", kLongPattern)},
                "ORA-06502"},
        // NUMBER has neither infinity nor NaN.
        Hostile{"literal_past_range", "select 1e400 a from dual", {}, "ORA-01426"},
        Hostile{"negative_literal_past_range", "select -1e126 a from dual", {}, "ORA-01426"},
        Hostile{"power_past_range", "select power(10,400) b from dual", {}, "ORA-01426"},
        Hostile{"exp_past_range", "select exp(710) c from dual", {}, "ORA-01426"},
        Hostile{"to_char_of_overflow", "select to_char(power(10,400)) from dual", {}, "ORA-01426"},
        Hostile{"product_past_range", "select 1e100 * 1e100 from dual", {}, "ORA-01426"},
        Hostile{"quotient_past_range", "select 1e100 / 1e-100 from dual", {}, "ORA-01426"},
        // Dates stay within the years 1 to 9999.
        Hostile{"date_past_9999",
                "select to_date('31/12/9999','dd/mm/yyyy')+1 from dual",
                {},
                "ORA-01841"},
        Hostile{"sysdate_far_ahead", "select sysdate+1e12 from dual", {}, "ORA-01841"},
        Hostile{"to_char_far_ahead", "select to_char(sysdate+1e12) from dual", {}, "ORA-01841"},
        Hostile{"date_before_year_one", "select date '0001-01-01' - 1 from dual", {}, "ORA-01841"},
        Hostile{"add_months_past_9999",
                "select add_months(date '9999-12-01', 1) from dual",
                {},
                "ORA-01841"},
        Hostile{
            "date_bind_past_9999", "select :d from dual", {dateParam("d", 3000000.0)}, "ORA-01841"},
        // Names quoted by an error are cut and escaped on every path.
        Hostile{"megabyte_bind_name",
                QStringLiteral("select :") + kMegabyteName + QStringLiteral(" from dual"),
                {},
                "ORA-01008"},
        Hostile{"megabyte_insert_column",
                QStringLiteral("insert into zelto.clausula_in (chave, ") + kMegabyteName +
                    QStringLiteral(") select 1, 2 from dual"),
                {},
                "ORA-00972"},
        Hostile{"megabyte_table_function",
                QStringLiteral("select * from ") + kMegabyteName + QStringLiteral("(1)"),
                {},
                "ORA-00972"},
        Hostile{"line_separator_in_name",
                QStringLiteral("select \"a") + QChar(0x2028) + QStringLiteral("b\" from dual"),
                {},
                "ORA-00904"},
        Hostile{"paragraph_separator_in_name",
                QStringLiteral("select \"a") + QChar(0x2029) + QStringLiteral("b\" from dual"),
                {},
                "ORA-00904"},
        Hostile{"right_to_left_override_in_name",
                QStringLiteral("select \"") + QChar(0x202e) + QStringLiteral("txt.exe\" from dual"),
                {},
                "ORA-00904"},
        Hostile{"direction_marks_in_function",
                QStringLiteral("select x") + QChar(0x200f) + QChar(0x2066) +
                    QStringLiteral("(1) from dual"),
                {},
                "ORA-00911"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a mutation fuzz of the suite's statements found as internal errors:
// each is a user's mistake and gets the server's own code.
INSTANTIATE_TEST_SUITE_P(
    Fuzz, ClosedDialect,
    ::testing::Values(
        Hostile{"sqrt_over", "select sqrt(1) over () from dual", {}, "ORA-30484"},
        Hostile{"upper_over", "select upper('a') over () from dual", {}, "ORA-30484"},
        Hostile{"floor_over", "select floor(1.5) over () from dual", {}, "ORA-30484"},
        Hostile{"nullif_over", "select nullif(1, 2) over () from dual", {}, "ORA-00904"},
        Hostile{"power_over", "select power(2, 3) over () from dual", {}, "ORA-30484"},
        Hostile{"coalesce_over", "select coalesce(1, 2) over () from dual", {}, "ORA-30484"},
        Hostile{"substr_over", "select substr('abc', 1) over () from dual", {}, "ORA-30484"},
        Hostile{"to_char_over_ordered",
                "select to_char(1) over (order by 1) from dual",
                {},
                "ORA-30484"},
        Hostile{"nvl_over_partitioned",
                "select nvl(1, 2) over (partition by 1) from dual",
                {},
                "ORA-30484"},
        Hostile{"insert_select_unknown_column",
                "insert into zelto.clausula_in (chave, nope) select 1, 2 from dual",
                {},
                "ORA-00904: \"NOPE\": invalid identifier"},
        Hostile{"insert_select_unknown_quoted_column",
                "insert into zelto.clausula_in (chave, \"Nope\") select 1, 2 from dual",
                {},
                "ORA-00904"},
        Hostile{"insert_select_only_unknown_column",
                "insert into zelto.clausula_in (nope) select chave from zelto.clausula_in",
                {},
                "ORA-00904"},
        Hostile{"count_distinct_over_ordered",
                "select count(distinct id) over (order by id) from lancamento",
                {},
                "ORA-30487"},
        Hostile{"insert_select_fewer_values",
                "insert into zelto.clausula_in select 1, 2 from dual",
                {},
                "ORA-00947"},
        Hostile{"insert_more_values_than_columns",
                "insert into zelto.clausula_in values (1, 2, null, 'x', 5)",
                {},
                "ORA-00913"},
        Hostile{"lookup_word_past_the_pattern_limit",
                "select count(*) from lancamento where historico like :p",
                {textParam("p", QStringLiteral("%") + repeat(QStringLiteral("ação"), 15000) +
                                    QStringLiteral("%"))},
                "ORA-06502"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Computed {
    const char* name;
    const char* sql;
    // Text, because a double holds about 17 digits and would hide an error in the rest of the 38.
    const char* expected;
};

// Prints the case by its name, as for Hostile; the default would show the three pointers as bytes.
void PrintTo(const Computed& c, std::ostream* os) {
    *os << c.name;
}

// The parameterized cases run as Division/NumberDivision, so the plain TEST of the same suite name
// below does not collide with them.
class NumberDivision : public ::testing::TestWithParam<Computed> {};

TEST_P(NumberDivision, CarriesThirtyEightDigits) {
    const Computed& c = GetParam();
    auto session = memorySession();
    // rows() gives one string per row, so a list of one also checks that a single row came back.
    EXPECT_EQ(rows(session->execute(QString::fromLatin1(c.sql), {})),
              QStringList{QString::fromLatin1(c.expected)});
}

// The literal has 41 digits and keeps 38, so its last three, 951, round up: ...678951 becomes
// ...679000. 1e-200 is below the smallest NUMBER and becomes 0 without an error, unlike a value
// that is too large. The places of the last two cases do not survive a careless conversion:
// -2147483648 has no positive counterpart in 32 bits, and 1e30 fits no integer type of 64.
// Rounding that far left leaves 0; cutting that far right leaves 1234.5 whole.
INSTANTIATE_TEST_SUITE_P(
    Division, NumberDivision,
    ::testing::Values(Computed{"forty_one_digit_literal_rounds",
                               "select 12345678901234567890123456789012345678951 from dual",
                               "12345678901234567890123456789012345679000"},
                      Computed{"tiny_literal_is_zero", "select 1e-200 from dual", "0"},
                      // Places far outside any number: rounded away, or kept whole.
                      Computed{"round_to_huge_negative_places",
                               "select round(1234.5, -2147483648) from dual", "0"},
                      Computed{"trunc_to_huge_places", "select trunc(1234.5, 1e30) from dual",
                               "1234.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumberDivision, AThousandSharesSumToTheAmount) {
    auto session = memorySession();
    // Weights 1 to 1000 (500,500 in all) share 10,000.01.
    session->executeNative(QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 1000) "
        "INSERT INTO zelto__clausula_in (chave, numero) SELECT 7, k FROM n"));
    // The rows went in through executeNative, past the dialect and under the engine's own table
    // name; this query reads them back through the dialect, with key 7 picking them out. Weight k
    // gets 10000.01 * k / 500500, from about 0.02 to 19.98, nearly all endless fractions. Summed
    // as doubles, with some 16 digits each, they could miss the amount by about 1e-12, and the
    // drift, scaled by 1e25, would be near 1e13. With 38 digits carried through it stays below 1.
    const ResultSet rs = session->execute(
        QStringLiteral("select round(sum(10000.01 * numero / 500500), 2) total, "
                       "abs(sum(10000.01 * numero / 500500) - 10000.01) * 1e25 drift, "
                       "count(*) shares from zelto.clausula_in where chave = 7"),
        {});
    // ASSERT, because the lines below read row 0.
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("10000.01"));
    EXPECT_LT(rs.rows[0][1].toDouble(), 1.0); // within 10^-25 of the amount
    // Shows that the sum ran over all thousand rows, so the small drift is not that of a shorter
    // list.
    EXPECT_EQ(rs.rows[0][2].toInt64(), 1000);
}

// In GROUP BY a whole number is a constant here, not the position of a column as SQLite and
// PostgreSQL read it. By position, 1 would be the count itself, which cannot be grouped by, and 5
// would lie past the one column selected. As constants, both are the same for every row, so the
// session's four entries fall into one group.
TEST(GroupBy, AWholeNumberGroupsByTheConstant) {
    auto session = memorySession();
    EXPECT_EQ(
        rows(session->execute(QStringLiteral("select count(*) from lancamento group by 1, 5"), {})),
        QStringList{QStringLiteral("4")});
}

TEST(DateParameters, ADateBoundStaysADate) {
    auto session = memorySession();
    // A date is bound as its day count, a plain number. That is why its type has to travel with
    // it: lost on the way, :d would come back as 45720 or so.
    const double march4 = DateTime::fromYmdHms(2025, 3, 4).days();
    // One parameter serves three uses of :d: selected bare, formatted by a date mask, and as the
    // base of a sum. Adding 1 moves it by one day and the result is still a date, 5 March, not a
    // number.
    const ResultSet rs = session->execute(
        QStringLiteral("select :d a, to_char(:d, 'dd/mm/yyyy') b, :d + 1 c from dual"),
        {dateParam("d", march4)});
    EXPECT_EQ(rows(rs), QStringList{QStringLiteral("2025-03-04 00:00:00|04/03/2025|"
                                                   "2025-03-05 00:00:00")});
    // The text could look right while the column is declared otherwise; callers that go by the
    // column's type need this one.
    EXPECT_EQ(rs.columns[0].type, FieldType::DateTime);
    // A number bound in its place stays a number.
    const ResultSet n =
        session->execute(QStringLiteral("select :d a from dual"),
                         {Param{QStringLiteral("d"), ParamType::Float, Variant(2.5)}});
    // The counterpart: were every :d taken for a date, 2.5 would read as noon on 1 January 1900.
    // The type comes from the parameter, not from its name or from the statement.
    EXPECT_EQ(rows(n), QStringList{QStringLiteral("2.5")});
}

} // namespace

// Both engines check a call against the dialect's list of functions (the
// PostgreSQL emitter reads its arities and kinds there); the SQLite engine
// registers its user functions from its own table. The two must tell the
// same arities and kinds, or one engine would take a call the other refuses.
TEST(FunctionList, EveryFunctionHasTheSameArityAndKindOnBothEngines) {
    // Counts what was compared: the loop would pass without a single check if the list were empty.
    int checked = 0;
    // Walks the dialect's list and looks up each name in the SQLite table. The comparison runs in
    // this direction alone: an entry that stands just in the SQLite table is not noticed here.
    for (const dialect::FunctionInfo* f = dialect::functionsBegin(); f != dialect::functionsEnd();
         ++f) {
        SCOPED_TRACE(f->name);
        const sqlite::Builtin* b = sqlite::findBuiltin(QLatin1String(f->name));
        // ASSERT, because b is read right below. It ends the test at the first name the SQLite
        // table lacks, and the trace tells which one.
        ASSERT_NE(b, nullptr);
        // Both ends of the range count: a different minimum or maximum would let one engine take a
        // call with a number of arguments the other turns down.
        EXPECT_EQ(b->minArgs, f->minArgs);
        EXPECT_EQ(b->maxArgs, f->maxArgs);
        EXPECT_EQ(b->kind, f->kind);
        ++checked;
    }
    // A floor, not the exact number, so functions can be added without touching the test, while a
    // list that lost a large part of its entries fails.
    EXPECT_GE(checked, 40);
    // The list is also searched by name, here in upper case, and the entry found carries the shape
    // particular to NVL.
    EXPECT_EQ(dialect::findFunction(QStringLiteral("NVL"))->shape,
              dialect::FunctionInfo::Shape::Nvl);
}
