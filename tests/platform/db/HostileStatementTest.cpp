// Statements a careless or hostile user may type: deep nesting, very long
// chains, huge literals, control bytes, numbers out of range and malformed
// role statements. Each must end in a result or in one clean "ORA-" line,
// never in a crash, an internal error or a leaked password.
#include "DbTestSupport.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zelto;
using namespace zelto::db;
using zelto::db::test::memorySession;
using zelto::db::test::repeat;
using zelto::db::test::rows;

namespace {

// A chain of n terms joined by op: "1+1+1".
QString chain(const QString& term, const QString& op, int n) {
    // The operator stands only between terms, so n terms carry n - 1 operators and n = 1 gives the
    // bare term.
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << term;
    return parts.join(op);
}

// Runs the statement and returns the error text, or "" when it ran.
QString errorOf(SqliteConnection& session, const QString& sql,
                const std::vector<Param>& params = {}) {
    // Only DatabaseError is caught: an exception of another type leaves the helper and fails the
    // calling test, which is how an internal failure shows up. An empty return means the statement
    // ran, so a caller that expects a refusal has to compare the code; the empty text fails that
    // comparison too.
    try {
        session.execute(sql, params);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return QString();
}

// Accepts a text that starts with "ORA-", stays under 400 characters, holds no control character
// and is not ORA-00600, the server's internal error. The length limit catches a message that
// repeats a huge literal, and the character test one that copies a line break or an escape byte
// out of the statement. An empty text, meaning no error, is not clean either, because it lacks the
// prefix.
bool isCleanLine(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return text.startsWith(QLatin1String("ORA-")) && text.size() < 400 &&
           !text.startsWith(QLatin1String("ORA-00600"));
}

// One statement and the start of the error it must give. Only the prefix in code is compared, so
// the wording after it may vary within the limits of isCleanLine; name is there for the failure
// output.
struct Refused {
    const char* name;
    QString sql;
    const char* code;
};

// GoogleTest finds this overload by the argument's type and prints the short name for a case.
// Without it the parameter would appear as the raw bytes of the struct.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStatements : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedStatements, EndInOneCleanLine) {
    auto session = memorySession();
    // A statement that runs after all leaves the text empty, and both expectations then fail. The
    // printed part is cut to 300 characters because a message that breaks the length rule could be
    // a megabyte long.
    const QString text = errorOf(*session, GetParam().sql);
    EXPECT_TRUE(text.startsWith(QLatin1String(GetParam().code))) << text.left(300).toStdString();
    EXPECT_TRUE(isCleanLine(text)) << text.left(300).toStdString();
}

// 1 << 20 is 1,048,576 characters. The cases below use it once inside quotes and once as a bare
// column name, which is refused for its length (ORA-00972) before anyone asks whether the column
// exists.
const QString kMegabyte = repeat(QStringLiteral("x"), 1 << 20);

// The cases nested 10000 deep must end in ORA-00036 instead of exhausting the stack. Two of them,
// open_parentheses_10000 and subqueries_10000, never close what they open, so the depth has to be
// reported ahead of the missing end. A change to the limits must also keep 150 nested abs calls
// refused while 150 plain parentheses still run in LongChainsOfTermsRun. No name generator is
// given, so the tests are numbered by position, and a case inserted in the middle shifts the
// numbers after it.
INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusedStatements,
    ::testing::Values(
        Refused{"open_parentheses_10000",
                QStringLiteral("select 1 from dual where ") + repeat(QStringLiteral("("), 10000) +
                    QStringLiteral("1=1"),
                "ORA-00036"},
        Refused{"balanced_parentheses_10000",
                QStringLiteral("select 1 from dual where ") + repeat(QStringLiteral("("), 10000) +
                    QStringLiteral("1=1") + repeat(QStringLiteral(")"), 10000),
                "ORA-00036"},
        Refused{"minus_signs_10000",
                QStringLiteral("select ") + repeat(QStringLiteral("- "), 10000) +
                    QStringLiteral("1 from dual"),
                "ORA-00036"},
        Refused{"not_10000",
                QStringLiteral("select 1 from dual where ") +
                    repeat(QStringLiteral("not "), 10000) + QStringLiteral("1=1"),
                "ORA-00036"},
        Refused{"subqueries_10000", repeat(QStringLiteral("select ("), 10000) + QStringLiteral("1"),
                "ORA-00036"},
        Refused{"function_calls_10000",
                QStringLiteral("select ") + repeat(QStringLiteral("nvl("), 10000) +
                    QStringLiteral("1") + repeat(QStringLiteral(",1)"), 10000) +
                    QStringLiteral(" from dual"),
                "ORA-00036"},
        Refused{"misplaced_megabyte_literal",
                QStringLiteral("select 1 from dual '") + kMegabyte + QStringLiteral("'"),
                "ORA-00933"},
        Refused{"megabyte_unknown_column",
                QStringLiteral("select ") + kMegabyte + QStringLiteral(" from dual"), "ORA-00972"},
        Refused{"literal_with_line_break", QStringLiteral("select 1 from dual 'a\nb\r\nc'"),
                "ORA-00933"},
        Refused{"nul_and_escape_bytes",
                QStringLiteral("select 1 from dual \"x") + QChar(0) + QStringLiteral("\x1b[31m\""),
                "ORA-00911"},
        Refused{"nul_in_literal",
                QStringLiteral("select 1 from dual '") + QChar(0) + QStringLiteral("'"),
                "ORA-00933"},
        Refused{"escape_byte_outside_literal", QStringLiteral("select 1 \x1b[2J from dual"),
                "ORA-00911"},
        Refused{"row_value_in_select_list", QStringLiteral("select (1,2) from dual"), "ORA-00907"},
        Refused{"deep_function_nesting_for_the_engine",
                QStringLiteral("select ") + repeat(QStringLiteral("abs("), 150) +
                    QStringLiteral("1") + repeat(QStringLiteral(")"), 150) +
                    QStringLiteral(" from dual"),
                "ORA-00036"},
        Refused{"update_of_missing_table", QStringLiteral("update nao_existe set a = 1"),
                "ORA-00942"},
        Refused{"two_statements", QStringLiteral("select 1 from dual; select 2 from dual"),
                "ORA-00933"}));

// The counterpart of the refused cases: a long flat chain is not deep nesting and has to give its
// value. The expected results expose a lost or regrouped term. 500 ones add up to 500, 500 times
// 'ab' is 1000 characters long, and the OR chain is true only through its very last term.
TEST(HostileStatements, LongChainsOfTermsRun) {
    auto session = memorySession();
    // Keep this even. The second chain takes 1 and adds 0.5 n times, so it ends at 1000 - 500 *
    // 0.5 = 750, and the expected value gets there with the integer division n / 2, which would
    // drop a half for an odd n.
    const int n = 500;
    struct Chain {
        QString sql;
        QString expected;
    } chains[] = {
        {QStringLiteral("select ") + chain(QStringLiteral("1"), QStringLiteral("+"), n) +
             QStringLiteral(" x from dual"),
         QString::number(n)},
        {QStringLiteral("select 1000 ") + repeat(QStringLiteral("- 1 + 0.5 "), n) +
             QStringLiteral("x from dual"),
         QString::number(1000 - n / 2)},
        {QStringLiteral("select length(") + chain(QStringLiteral("'ab'"), QStringLiteral("||"), n) +
             QStringLiteral(") x from dual"),
         QString::number(2 * n)},
        {QStringLiteral("select count(*) from dual where ") +
             chain(QStringLiteral("1=1"), QStringLiteral(" AND "), n),
         QStringLiteral("1")},
        {QStringLiteral("select count(*) from dual where ") +
             chain(QStringLiteral("1=0"), QStringLiteral(" OR "), n) + QStringLiteral(" OR 1=1"),
         QStringLiteral("1")},
        {QStringLiteral("select ") + chain(QStringLiteral("1"), QStringLiteral("*"), n) +
             QStringLiteral(" x from dual"),
         QStringLiteral("1")},
        {QStringLiteral("select ") + repeat(QStringLiteral("("), 150) + QStringLiteral("7") +
             repeat(QStringLiteral(")"), 150) + QStringLiteral(" x from dual"),
         QStringLiteral("7")},
        {QStringLiteral("select count(*) from dual where ") + repeat(QStringLiteral("("), 150) +
             QStringLiteral("1=1") + repeat(QStringLiteral(")"), 150),
         QStringLiteral("1")},
    };
    for (const Chain& c : chains) {
        // Caught inside the loop, so that one refused chain is recorded as a failure and the
        // remaining chains still run.
        try {
            EXPECT_EQ(rows(session->execute(c.sql, {})), QStringList{c.expected})
                << c.sql.left(80).toStdString();
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << c.sql.left(80).toStdString() << ": " << e.text().toStdString();
        }
    }
}

// A NUL must count as an ordinary character on the way in and out. Code that treated the text as a
// C string would stop at it and give length 1 instead of 3 for the first column, and a lone "x"
// for the second.
TEST(HostileStatements, TextWithANulByteKeepsItsLength) {
    auto session = memorySession();
    const QString sql = QStringLiteral("select length('a") + QChar(0) +
                        QStringLiteral("b'), 'x' || '") + QChar(0) + QStringLiteral("' from dual");
    const ResultSet rs = session->execute(sql, {});
    // ASSERT, not EXPECT: the lines below index the first row and must not run without it.
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("3"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("x") + QChar(0));
}

// The upper bound is the server's, not that of a double: 1e125 * 10 and 9e125 + 1e125 both reach
// 1e126, which a double holds easily, and still overflow, while 1e124 * 10 = 1e125 is accepted.
// The other cases pass the 64-bit integer limit of 9223372036854775807 or the digits a double
// keeps, and must come out exact. In the last one valor adds up to 0.1 + 0.2 - 0.3 = 0 with the
// NULL skipped, so a binary remainder in the sum would show.
TEST(HostileStatements, NumbersBeyondTheServersRangeOverflowAndExactOnesStayExact) {
    auto session = memorySession();
    struct Case {
        const char* sql;
        const char* expected; // "!ORA-nnnnn" for an error
    } cases[] = {
        {"select 1e308*10 from dual", "!ORA-01426"},
        {"select 1e125*10 from dual", "!ORA-01426"},
        {"select -1e125*10 from dual", "!ORA-01426"},
        {"select 9e125 + 1e125 from dual", "!ORA-01426"},
        {"select 1e124*10 from dual", "1e+125"},
        {"select 9223372036854775800 + 100 from dual", "9223372036854775900"},
        {"select 12345678901234567.89 + 0.01 from dual", "12345678901234567.9"},
        {"select 9223372036854775807 * 10 from dual", "92233720368547758070"},
        {"select sum(valor) + 12345678901234567.89 from lancamento", "12345678901234567.89"},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        if (c.expected[0] == '!') {
            const QString text = errorOf(*session, sql);
            // The + 1 steps over the "!" marker, leaving the bare code to compare as a prefix.
            EXPECT_TRUE(text.startsWith(QLatin1String(c.expected + 1)))
                << c.sql << ": " << text.toStdString();
            continue;
        }
        try {
            EXPECT_EQ(rows(session->execute(sql, {})), QStringList{QString::fromLatin1(c.expected)})
                << c.sql;
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << c.sql << ": " << e.text().toStdString();
        }
    }
}

// These values have no counterpart in the server's NUMBER or DATE, so binding one has to fail
// whatever type the parameter declares. A date parameter reports ORA-01861, the two numeric types
// ORA-01722.
TEST(HostileStatements, InfiniteAndNotANumberParametersAreRefused) {
    auto session = memorySession();
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        for (ParamType type : {ParamType::Float, ParamType::Integer, ParamType::DateTime}) {
            const QString text = errorOf(*session, QStringLiteral("select :x from dual"),
                                         {Param{QStringLiteral("x"), type, Variant(v)}});
            EXPECT_TRUE(text.startsWith(
                QLatin1String(type == ParamType::DateTime ? "ORA-01861" : "ORA-01722")))
                << v << ": " << text.toStdString();
        }
        // The same value once more as text: QString::number writes "inf", "-inf" or "nan", and
        // Qt's own text-to-double conversion accepts such words. The refusal therefore has to
        // cover text given for a Float parameter as well as a double.
        const QString text =
            errorOf(*session, QStringLiteral("select :x from dual"),
                    {Param{QStringLiteral("x"), ParamType::Float, Variant(QString::number(v))}});
        EXPECT_TRUE(text.startsWith(QLatin1String("ORA-01722"))) << text.toStdString();
    }
}

// The statements break the syntax at different places: quotes, missing keywords, stray symbols, an
// unfinished comment, a repeated clause. An error message usually quotes the token it stopped at,
// and here that token is often the password itself. A new way of quoting statement text in errors
// needs its shape added to this list.
TEST(HostileStatements, MalformedSetRoleNeverEchoesThePassword) {
    const char* shapes[] = {
        "SET ROLE ZELTO_USER IDENTIFIED BY 'Segr3do_XYZ'",
        "SET ROLE ZELTO_USER IDENTIFIED BY N'Segr3do_XYZ'",
        "SET ROLE ZELTO_USER IDENTIFIED BY \"Segr3do_XYZ\" extra",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ, Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY :Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ;;",
        "SET ROLE ZELTO_USER IDENTIFIED BY 'Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY \"Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ @",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ.Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ(1)",
        "SET ROLE ZELTO_USER IDENTIFIED BY ( Segr3do_XYZ )",
        "SET ROLE ZELTO_USER IDENTIFIED BY 12345Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY -Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ /* Segr3do_XYZ",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ IDENTIFIED BY Segr3do_XYZ",
        "SET ROLE \"ZELTO_USER\" IDENTIFIED BY Segr3do_XYZ 'Segr3do_XYZ'",
        "SET ROLE ZELTO_USER IDENTIFIED BY Segr3do_XYZ\x1b Segr3do_XYZ",
        "set role zelto_user identified by Segr3do_XYZ = Segr3do_XYZ",
    };
    auto session = memorySession();
    for (const char* shape : shapes) {
        const QString text = errorOf(*session, QString::fromLatin1(shape));
        EXPECT_TRUE(text.startsWith(QLatin1String("ORA-"))) << shape << ": " << text.toStdString();
        // Compared without regard to case, since an unquoted word may be reported in capitals. The
        // check on the last letters below catches a message that quotes only the tail of the word.
        EXPECT_FALSE(text.contains(QLatin1String("Segr3do"), Qt::CaseInsensitive))
            << shape << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("XYZ"))) << shape << ": " << text.toStdString();
    }
}

} // namespace
