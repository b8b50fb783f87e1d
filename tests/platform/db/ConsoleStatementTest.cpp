// What a database administrator types at the console: CAST with the server's
// conversions and errors, and the server's error code for a missing table in
// every kind of statement.
#include "DbTestSupport.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::db;
using zelto::db::test::memorySession;
using zelto::db::test::rows;

namespace {

struct Case {
    const char* name;
    const char* sql;
    const char* expected; // one row "a|b", or "!ORA-nnnnn" for that error
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleCases, GiveTheServersAnswer) {
    const Case& c = GetParam();
    auto session = memorySession();
    const QString expected = QString::fromUtf8(c.expected);
    try {
        const ResultSet rs = session->execute(QString::fromUtf8(c.sql), {});
        EXPECT_EQ(rows(rs), QStringList{expected});
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(expected.startsWith(QLatin1Char('!')) && e.text().startsWith(expected.mid(1)))
            << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cast, ConsoleCases,
    ::testing::Values(
        Case{"integer",
             "select cast(3 as integer), cast(3.7 as int), cast(-2.5 as integer) from dual",
             "3|4|-3"},
        Case{"number", "select cast(21 as number), cast('21.50' as number) from dual", "21|21.5"},
        Case{"number_precision_scale", "select cast(123.456 as number(5,2)) from dual", "123.46"},
        Case{"number_too_large_for_precision", "select cast(12345.6 as number(5,2)) from dual",
             "!ORA-01438"},
        Case{"text_not_a_number", "select cast('abc' as number) from dual", "!ORA-01722"},
        Case{"varchar2", "select cast('21' as varchar2(5)), cast(21 as varchar2(5)) from dual",
             "21|21"},
        Case{"varchar2_too_long", "select cast('123456' as varchar2(5)) from dual", "!ORA-12899"},
        Case{"char_pads", "select cast('ab' as char(4)) || '|' from dual", "ab  |"},
        Case{"date", "select to_char(cast('2026-12-15' as date), 'DD/MM/YYYY') from dual",
             "15/12/2026"},
        Case{"bad_date", "select cast('31/02/2026' as date) from dual", "!ORA-01861"},
        Case{"null", "select cast(null as number) from dual", "NULL"},
        Case{"column", "select cast(valor as varchar2(10)) from lancamento where id = 3", "-.3"},
        Case{"unknown_type", "select cast(1 as bogus) from dual", "!ORA-00902"}));

INSTANTIATE_TEST_SUITE_P(
    MissingTable, ConsoleCases,
    ::testing::Values(Case{"select", "select * from nao_existe", "!ORA-00942"},
                      Case{"insert", "insert into nao_existe values (1)", "!ORA-00942"},
                      Case{"update", "update nao_existe set a = 1 where b = 2", "!ORA-00942"},
                      Case{"update_in_schema", "update zelto_fin.nao_existe set a = 1",
                           "!ORA-00942"},
                      Case{"delete", "delete from nao_existe", "!ORA-00942"}));

} // namespace
