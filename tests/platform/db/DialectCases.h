/*
 * Pairs SQL statements with the exact rows or error text they must give, and checks one such pair
 * against an open session. A test hands expectCase one element of kDialectCases; its statement and
 * parameters go to Connection::execute, and rows flattens the answer into one string per row,
 * which is compared as a list. A leading '!' in the expectation turns this round: a DatabaseError
 * is then the wanted outcome and an answer with rows is the failure. The expectations are worked
 * out from the rows already in the session's tables, so a change to that data and a change to this
 * table belong together.
 */
#pragma once
// The Oracle dialect, case by case: what the suite's statements rely on. One
// table for every engine; each engine's test program runs it on a session of
// its own holding the same small tables (see DbTestSupport.h and the
// PostgreSQL fixture).
#include "DbTestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace zelto::db::test {

// Where the engines differ, on purpose (each case names its difference in onPostgres),
// and outside this table: TO_DATE with month names (MON, MONTH) reads PostgreSQL's English
// names, not the suite server's Portuguese ones; TO_CHAR of a date with a format taken
// from a column or parameter (not written in the statement) follows PostgreSQL's own
// format rules (English names, FM for one element only). Result names longer than 63
// bytes are cut by PostgreSQL.

struct Case {
    // PrintTo writes this text when a parameterised test reports its value, so it is what leads a
    // reader from a failure back to the entry. Nothing here checks that two names differ, and
    // entries sharing one would print alike.
    const char* name;
    // UTF-8 text, written as a C++ literal, so C++ escapes apply before SQL sees it: 'a\\b' in the
    // table reaches the engine as a\b. Long statements are split into adjacent literals that the
    // compiler joins with nothing between them. The space at the end of a piece is therefore part
    // of the SQL; without it, "from dual " followed by "union all" would read as dualunion.
    const char* sql;
    // Values for the named placeholders, written here without the colon. One entry serves each use
    // of its name, and letter case does not matter: the single p = 5 fills :P * 2 + :p - :P and
    // gives 10. A placeholder left without an entry is an expected error, as in missing_parameter,
    // which supplies a but not b and wants ORA-01008. An empty list is right for statements
    // without placeholders.
    std::vector<Param> params;
    // A NULL column is spelled NULL, so a text column holding that word would look the same.
    // Numbers and dates take a different shape when they come back as columns than when SQL turns
    // them into text first: 0.5 selected directly is "0.5", while to_char(0.5) is ".5"; a date
    // column reads "2026-02-28 00:00:00", while the same kind of value joined to a text reads
    // "15/12/2026". Pick the form by where the conversion happens in the statement.
    QStringList expected; // rows as "a|b"; a single "!ORA-nnnnn" expects that error
    // What PostgreSQL answers where it differs (see the list above); empty when the same.
    QStringList onPostgres = {};
};

// Builds an Integer parameter from a 64-bit number, so values past 32 bits keep their digits on
// the way into the Variant. The name is read as Latin-1, which is enough for the ASCII placeholder
// names in the table.
inline Param intParam(const char* n, qint64 v) {
    // The declared type and the value inside the Variant are set separately, and nothing here
    // makes them agree. This helper pairs an integer with Integer; a case about a mismatch has to
    // build its Param by hand, as integer_param_not_a_number does with the text "abc" under
    // ParamType::Integer to obtain ORA-01722.
    return Param{QString::fromLatin1(n), ParamType::Integer, Variant::fromInt64(v)};
}
// Builds a Text parameter whose value may hold accents. An empty value is allowed and has a
// meaning of its own in this dialect: with t = "", nvl(:t, 'nulo') must answer nulo, because the
// empty string counts as NULL.
inline Param textParam(const char* n, const char* v) {
    // The value is decoded as UTF-8 to match the encoding of the table's SQL and expected rows;
    // reading it as Latin-1 would turn each accented letter into two characters. Declaring it Text
    // does not keep it from meeting a number: with t = "2", the condition id = :t is expected to
    // find the row whose id is 2.
    return Param{QString::fromLatin1(n), ParamType::Text, Variant(QString::fromUtf8(v))};
}
// Builds a Float parameter from a double, so the value is already rounded to binary before the
// engine receives it: 0.1 is held as the nearest double and not as an exact decimal. Cases about
// exact decimal arithmetic therefore write their numbers in the SQL text or take them from a
// column.
inline Param floatParam(const char* n, double v) {
    // This covers a number held as a number. A Float that arrives as text is a separate path,
    // which float_param_text_number reaches with a hand-built Param: "2,5" with a decimal comma is
    // taken as 2.5, and :n + 1 gives 3.5.
    return Param{QString::fromLatin1(n), ParamType::Float, Variant(v)};
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as Case and keep this signature. Without it the library has no way to print a Case and
// falls back to dumping the bytes of the object, which says nothing about which statement failed.
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Runs one case on a session and checks the rows or the error a user would see.
inline void expectCase(Connection& session, const Case& c, bool postgres = false) {
    // The literals hold accented text, so the decoding decides what the engine counts and
    // compares. In length('ação') the word takes 6 bytes in UTF-8 but has 4 characters, and
    // text_functions expects 4; decoded as Latin-1 it would arrive as 6 characters.
    const QString sql = QString::fromUtf8(c.sql);
    // Chooses the rows to compare with: onPostgres when the caller passes postgres = true and the
    // case fills that field, otherwise expected. Since an empty onPostgres means "same answer", it
    // cannot be used to say that PostgreSQL returns no rows. Both branches are const lvalues of
    // the same type, so the reference binds to the field inside c without a copy, and it stays
    // valid as long as c does.
    const QStringList& expected = postgres && !c.onPostgres.isEmpty() ? c.onPostgres : c.expected;
    // The size is tested first because an empty list, which stands for a result without rows, has
    // no element 0 to look at. The marker counts when it opens the sole entry: {"!ORA-01476"}
    // takes the error path, while {"0"} or a list of several rows takes the comparison at the end.
    // As a consequence, a one-row result whose text begins with '!' cannot be written as an
    // expectation.
    if (c.expected.size() == 1 && c.expected[0].startsWith(QLatin1Char('!'))) {
        // Here the exception is the success path. The catch names DatabaseError alone, so an
        // exception of another type leaves expectCase and is not mistaken for the SQL error the
        // case asks for.
        try {
            // Reading the rows belongs inside the try together with the execution: a DatabaseError
            // raised while the result is turned into strings is then matched against the
            // expectation too. The strings are kept so that the failure message below can show
            // what came back in place of the error.
            const QStringList got = rows(session.execute(sql, c.params));
            // Reached when the statement ran although an error was due. FAIL records a fatal
            // failure and returns from this function at once, which GoogleTest permits only in a
            // function returning void, so expectCase cannot be given a return value while it uses
            // this macro. The message shows both sides: if 1/0 answered NULL, it would name the
            // expected !ORA-01476 text and then the row NULL. QString is converted because the
            // message stream takes standard strings.
            FAIL() << "expected " << c.expected[0].toStdString() << ", rows "
                   << got.join(QLatin1String(" / ")).toStdString();
        } catch (const DatabaseError& e) {
            // mid(1) drops the '!' and the remainder has to be the beginning of the error text.
            // The author of a case thus decides how much is fixed: "!ORA-01476" accepts whatever
            // follows the code, while "!ORA-01476: divisor is equal to zero" also pins the
            // wording, and the unknown_table entry even pins the upper-case name at the end. An
            // error text with something in front of the code does not match. The full text is
            // added to the message, since a failed prefix test would otherwise print just true and
            // false.
            EXPECT_TRUE(e.text().startsWith(c.expected[0].mid(1))) << e.text().toStdString();
        }
        // Ends the error path once the message has been checked. Without this return the statement
        // would be executed a second time below, outside the try, and the very error the case
        // expects would escape as an exception.
        return;
    }
    // No try surrounds this call, on purpose for the reader of a failure: an unexpected
    // DatabaseError leaves expectCase and ends the test as an uncaught exception, and is not
    // turned into a row difference.
    const QStringList got = rows(session.execute(sql, c.params));
    // Compares the number of rows, their order and their exact text. The order matters even for
    // the same set of rows: order_asc_nulls_last wants 3, 1, 2, 4 and its descending twin 4, 2, 1,
    // 3. Text equality also covers the number of digits shown, so "0.50" and "0.5" are different
    // answers. A new case that returns several rows should fix their order in the statement. The
    // failure is not fatal, and the joined rows give the whole answer on one line.
    EXPECT_EQ(got, expected) << "rows: " << got.join(QLatin1String(" / ")).toStdString();
}

// The answers assume four lancamento rows: ids 1 to 4 with valor 0.1, 0.2, -0.3 and NULL, and
// historico NULL in the fourth. The running sum over them is 0.1, 0.3, 0, 0, because the last NULL
// adds nothing. The empresa codes used are 1, 2 and 12; 12 matches no lancamento id, which is why
// the left join counts 0 for it. Entries expecting rows just read, and the writes that appear are
// in entries expecting an error, so no entry builds on an earlier one. Being inline, the array is
// one object however many sources include this header.
inline const Case kDialectCases[] = {
    // Number formats: the sign position stays in front.
    {"to_char_two_digits", "select to_char(5,'00') from dual", {}, {" 05"}},
    {"to_char_negative", "select to_char(-5,'00') from dual", {}, {"-05"}},
    {"to_char_too_wide", "select to_char(123,'00') from dual", {}, {"###"}},
    {"to_char_groups_fm", "select to_char(1234.5,'FM9G999D00') from dual", {}, {"1,234.50"}},
    {"to_char_below_one", "select to_char(0.5,'0.99'), to_char(0.5) from dual", {}, {" 0.50|.5"}},
    // The empty string is NULL.
    {"empty_string_is_null",
     "select case when '' is null then 'nulo' else 'vazio' end from dual",
     {},
     {"nulo"}},
    {"empty_text_param_is_null",
     "select nvl(:t, 'nulo') from dual",
     {textParam("t", "")},
     {"nulo"}},
    // Concatenation skips NULLs.
    {"concat_with_null",
     "select 'a'||NULL, NULL||NULL, 'x'||0.5||'-'||10 from dual",
     {},
     {"a|NULL|x.5-10"}},
    {"concat_date",
     "select 'D:'||to_date('15/12/2026','DD/MM/YYYY') from dual",
     {},
     {"D:15/12/2026"}},
    // LIKE is case-sensitive; UPPER and LOWER know accents.
    {"like_case_sensitive",
     "select (select count(*) from lancamento where historico like 'a%'),"
     " (select count(*) from lancamento where historico like 'A%') from dual",
     {},
     {"1|0"}},
    {"upper_lower_accents", "select upper('ação'), lower('ÇÃO É') from dual", {}, {"AÇÃO|ção é"}},
    // NULLs sort as the greatest value.
    {"order_asc_nulls_last", "select id from lancamento order by valor", {}, {"3", "1", "2", "4"}},
    {"order_desc_nulls_first",
     "select id from lancamento order by valor desc",
     {},
     {"4", "2", "1", "3"}},
    {"order_explicit_nulls_first",
     "select id from lancamento order by valor nulls first",
     {},
     {"4", "3", "1", "2"}},
    // Division by zero is an error, never NULL.
    {"division_by_zero", "select 1/0 from dual", {}, {"!ORA-01476: divisor is equal to zero"}},
    {"division_by_zero_in_sum", "select sum(valor / (id - 1)) from lancamento", {}, {"!ORA-01476"}},
    {"division_exact", "select 10/4, 6/3, round(150 * (50 / 150), 2) from dual", {}, {"2.5|2|50"}},
    // Sums stay exact whatever the places of their terms, past what a double holds too,
    // and a moving window takes back exactly what it added.
    {"sum_mixed_places",
     "select sum(v) from (select 0.1 v from dual union all select 0.2 from dual union all "
     "select -0.3 from dual union all select 0.000001 from dual)",
     {},
     {"0.000001"}},
    {"sum_past_a_double",
     "select sum(v) from (select 99999999999999999999 v from dual union all select 0.000001 "
     "from dual union all select 12.5 from dual)",
     {},
     {"100000000000000000011.500001"}},
    {"sum_moving_window",
     "select sum(v) over (order by v rows between 1 preceding and current row) from (select 0.1 "
     "v from dual union all select 0.2 from dual union all select 0.7 from dual)",
     {},
     {"0.1", "0.3", "0.9"}},
    // A quotient that never ends is ordered by its value, against numbers and against
    // another such quotient, in a comparison, BETWEEN, and through a derived table.
    {"long_quotient_ordered",
     "select case when 1/3 - 1 > 0 then 'pos' else 'neg' end, "
     "case when 1/3 > 0.5 then 'gt' else 'le' end, case when 2/3 < 1 then 'lt' else 'ge' end, "
     "case when 1/3 >= 2/7 then 'ge' else 'lt' end, "
     "case when 1/3 between 0.3 and 0.4 then 'in' else 'out' end, "
     "case when -1/3 not between -1 and 0 then 'out' else 'in' end from dual",
     {},
     {"neg|le|lt|ge|in|in"}},
    {"long_quotient_filtered",
     "select count(*) from (select valor / 3 - 1 v from lancamento) where v > 0 or v <= -2",
     {},
     {"0"}},
    // Such quotients sort by their value among short numbers: ORDER BY (ascending,
    // descending, NULLS, by alias and by position), the order of an analytic function,
    // MIN/MAX as aggregates and over windows, GREATEST/LEAST.
    {"long_quotient_sorted",
     "select v from (select 1/3 v from dual union all select 0.5 from dual union all select -1/3 "
     "from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual) order by v",
     {},
     {"-0.5", "-0.33333333333333333333333333333333333333",
      "0.33333333333333333333333333333333333333", "0.5", "2", "NULL"}},
    {"long_quotient_sorted_desc_by_alias",
     "select v x from (select 1/3 v from dual union all select 0.5 from dual union all select -1/3 "
     "from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual) order by x desc",
     {},
     {"NULL", "2", "0.5", "0.33333333333333333333333333333333333333",
      "-0.33333333333333333333333333333333333333", "-0.5"}},
    {"long_quotient_sorted_by_position_nulls_first",
     "select v from (select 1/3 v from dual union all select 0.5 from dual union all select "
     "-1/3 from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual) order by 1 nulls first",
     {},
     {"NULL", "-0.5", "-0.33333333333333333333333333333333333333",
      "0.33333333333333333333333333333333333333", "0.5", "2"}},
    {"long_quotient_compound_sorted",
     "select 1/3 v from dual union all select 0.5 from dual union all select 0.1 from dual "
     "order by v desc",
     {},
     {"0.5", "0.33333333333333333333333333333333333333", "0.1"}},
    {"long_quotient_analytic_order",
     "select v, row_number() over (order by v desc nulls last) from (select 1/3 v from dual union "
     "all select 0.5 from dual union all select -1/3 from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual) order by 2",
     {},
     {"2|1", "0.5|2", "0.33333333333333333333333333333333333333|3",
      "-0.33333333333333333333333333333333333333|4", "-0.5|5", "NULL|6"}},
    {"long_quotient_min_max",
     "select max(v), min(v) from (select 1/3 v from dual union all select 0.5 from dual union all "
     "select -1/3 from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual) where v < 1",
     {},
     {"0.5|-0.5"}},
    {"long_quotient_min_max_grouped",
     "select g, max(v), min(v) from (select 1/3 v, 1 g from dual union all select 0.5, 1 from dual "
     "union all select -1/3, 2 from dual union all select -0.5, 2 from dual) group by g order by g",
     {},
     {"1|0.5|0.33333333333333333333333333333333333333",
      "2|-0.33333333333333333333333333333333333333|-0.5"}},
    {"long_quotient_min_max_analytic",
     "select v, max(v) over (partition by g), min(v) over (partition by g) from (select 1/3 v, 1 g "
     "from dual union all select 0.5, 1 from dual "
     "union all select -1/3, 2 from dual union all select -0.5, 2 from dual) "
     "order by v",
     {},
     {"-0.5|-0.33333333333333333333333333333333333333|-0.5",
      "-0.33333333333333333333333333333333333333|-0.33333333333333333333333333333333333333|-0.5",
      "0.33333333333333333333333333333333333333|0.5|0.33333333333333333333333333333333333333",
      "0.5|0.5|0.33333333333333333333333333333333333333"}},
    {"long_quotient_greatest_least",
     "select greatest(1/3, 0.5), least(-1/3, -0.5), greatest(0.5, 2/3, 1/3), "
     "least(1/3, 2/7, 0.3) from dual",
     {},
     {"0.5|-0.5|0.66666666666666666666666666666666666667|0."
      "28571428571428571428571428571428571429"}},
    // A computed value of unknown kind is sorted by the same key: texts keep their order.
    {"unknown_kind_texts_keep_their_order",
     "select decode(n, 1, :a, 2, :b, :c) t, greatest(decode(n, 1, :a, 2, :b, :c), :b) g "
     "from (select 1 n from dual union all select 2 from dual union all select 3 from dual) "
     "order by t desc",
     {textParam("a", "ab"), textParam("b", "b"), textParam("c", "abc")},
     {"b|b", "abc|b", "ab|b"}},
    // The side of a comparison whose kind comes from a later argument.
    {"long_quotient_compared_through_functions",
     "select case when coalesce(null, 1/3 - 1) > 0 then 'pos' else 'neg' end, "
     "case when coalesce(:p, 1/3) > 0.5 then 'gt' else 'le' end, "
     "case when greatest(1/3, 0.1) >= 0.5 then 'ge' else 'lt' end, "
     "case when (select max(v) from (select 1/3 v from dual union all select 0.5 from dual union "
     "all select -1/3 from dual "
     "union all select null from dual union all select 2 from dual union all select -0.5 from "
     "dual)) < 0.5 then 'lt' else 'ge' end from dual",
     {intParam("p", 0)},
     {"neg|le|lt|ge"}},
    // Exact decimal arithmetic.
    {"decimal_sum_is_zero", "select sum(valor) from lancamento", {}, {"0"}},
    {"decimal_expression_is_zero", "select 0.1 + 0.2 - 0.3, 1.1 * 3 from dual", {}, {"0|3.3"}},
    {"decimal_zero_test", "select id from lancamento where valor + 0.2 - 0.3 = 0", {}, {"1"}},
    {"sum_over_window",
     "select id, sum(valor) over (order by id rows between unbounded preceding and current row) "
     "from lancamento order by id",
     {},
     {"1|0.1", "2|0.3", "3|0", "4|0"}},
    {"round_half_away_from_zero",
     "select round(2.5), round(-2.5), round(1.005, 2), trunc(1.999, 2), trunc(-1.5) from dual",
     {},
     {"3|-3|1.01|1.99|-1"}},
    // Named parameters: one value for every occurrence, names in any case.
    {"one_parameter_three_times", "select :P * 2 + :p - :P from dual", {intParam("p", 5)}, {"10"}},
    {"missing_parameter", "select :a + :b from dual", {intParam("a", 1)}, {"!ORA-01008"}},
    {"integer_param_not_a_number",
     "select :n from dual",
     {Param{QStringLiteral("n"), ParamType::Integer, Variant(QStringLiteral("abc"))}},
     {"!ORA-01722"}},
    {"float_param_text_number",
     "select :n + 1 from dual",
     {Param{QStringLiteral("n"), ParamType::Float, Variant(QStringLiteral("2,5"))}},
     {"3.5"}},
    {"datetime_param_bad_text",
     "select :d from dual",
     {Param{QStringLiteral("d"), ParamType::DateTime, Variant(QStringLiteral("amanhã"))}},
     {"!ORA-01861"}},
    // Functions.
    {"nvl_decode_null_matches_null",
     "select nvl(historico, '-'), decode(valor, null, 'sem', 0.1, 'um', 'outro') from lancamento "
     "order by id",
     {},
     {"Saldo inicial|um", "ação de cobrança|outro", "Estorno|outro", "-|sem"}},
    {"substr_replace",
     "select substr('balanço', 3, 3), substr('abc', -2), substr('abc', 5), replace('1.234.5', "
     "'.'), replace('aa','a') from dual",
     {},
     {"lan|bc|NULL|12345|NULL"}},
    {"to_date_and_to_char",
     "select to_char(to_date('31/01/2026 14:05:09','DD/MM/YYYY HH24:MI:SS'),'YYYY-MM-DD "
     "HH24:MI:SS') from dual",
     {},
     {"2026-01-31 14:05:09"}},
    {"to_date_bad_text", "select to_date('31.13.2026','DD/MM/YYYY') from dual", {}, {"!ORA-01861"}},
    {"date_arithmetic",
     "select data + 1, trunc(data), (select max(data) from lancamento) - data from lancamento "
     "where id = 2",
     {},
     {"2025-12-16 18:00:00|2025-12-15 00:00:00|0.25"}},
    {"to_date_of_a_date_drops_time",
     "select to_date(data) from lancamento where id = 2",
     {},
     {"2025-12-15 00:00:00"}},
    {"greatest_least_null", "select greatest(1, 3, 2), least(1, null) from dual", {}, {"3|NULL"}},
    {"mod_by_zero", "select mod(7, 0), mod(-7, 3) from dual", {}, {"7|-1"}},
    // Identifiers are not case-sensitive; dual comes in both spellings.
    {"identifiers_any_case", "SELECT ID FROM LANCAMENTO WHERE Id = 1", {}, {"1"}},
    {"qualified_dual", "select 'X' from zelto.dual", {}, {"X"}},
    {"schema_table_alias_is_table_name",
     "select empresa.codigo_empresa from zelto_fis.empresa where empresa.codigo_empresa = 12",
     {},
     {"12"}},
    {"in_subquery_and_exists",
     "select id from lancamento l where id in (select 1 from dual union all select 3 from dual)"
     " and exists (select 1 from dual where l.valor is not null) order by id",
     {},
     {"1", "3"}},
    {"left_join_group_having",
     "select e.codigo_empresa, count(l.id) from zelto_fis.empresa e left join lancamento l on l.id "
     "= e.codigo_empresa"
     " group by e.codigo_empresa having count(l.id) = 0 order by 1",
     {},
     {"12|0"}},
    {"row_number_partition",
     "select id, row_number() over (partition by sign(nvl(valor, 0)) order by id) n, count(*) over "
     "(partition by sign(nvl(valor, 0))) c"
     " from lancamento order by id",
     {},
     {"1|1|2", "2|2|2", "3|1|1", "4|1|1"}},
    // Errors read like the server's.
    {"unknown_table",
     "select * from zelto_fin.nao_existe",
     {},
     {"!ORA-00942: table or view does not exist: ZELTO_FIN.NAO_EXISTE"}},
    {"unknown_column", "select nao_existe from lancamento", {}, {"!ORA-00904"}},
    {"unknown_function",
     "select zelto_fin.pkg_x.nada(1) from dual",
     {},
     {"!ORA-00904: \"ZELTO_FIN.PKG_X.NADA\": invalid identifier"}},
    // What the dialect cannot handle is refused whole, naming it.
    {"connect_by",
     "select id from lancamento connect by prior id = valor",
     {},
     {"!ORA-03001: unimplemented feature: CONNECT BY"}},
    {"old_outer_join",
     "select l.id from lancamento l, zelto_fis.empresa e where l.id = e.codigo_empresa(+)",
     {},
     {"!ORA-03001: unimplemented feature: (+) outer join"}},
    {"rownum",
     "select id from lancamento where rownum < 2",
     {},
     {"!ORA-03001: unimplemented feature: ROWNUM"}},
    {"merge",
     "merge into lancamento using dual on (1=1) when matched then update set valor = 0",
     {},
     {"!ORA-03001: unimplemented feature: MERGE"}},
    // Names inside a statement, whatever case they are written in.
    {"derived_table_columns",
     "select tmp.codigo_empresa, tmp.Nome from (select codigo_empresa, razao_social nome from "
     "zelto_fis.empresa where codigo_empresa < 10) tmp order by tmp.codigo_empresa",
     {},
     {"1|Alfa Comércio Ltda", "2|Beta Indústria S/A"}},
    {"compound_order_by_name",
     "select id from lancamento where id < 3 union all select codigo_empresa from "
     "zelto_fis.empresa where codigo_empresa > 10 order by id desc",
     {},
     {"12", "2", "1"}},
    {"order_by_alias",
     "select historico h from lancamento where id < 3 order by h",
     {},
     {"Saldo inicial", "ação de cobrança"}},
    // Text meets a number as a number.
    {"text_literal_compared_with_number", "select id from lancamento where id = '3'", {}, {"3"}},
    {"text_param_compared_with_number",
     "select id from lancamento where id = :t",
     {textParam("t", "2")},
     {"2"}},
    {"product_past_32_bits", "select 100000 * 100000 from dual", {}, {"10000000000"}},
    // A backslash is an ordinary character for LIKE without ESCAPE.
    {"like_backslash_is_no_escape",
     "select count(*) from dual where 'a\\b' like 'a\\b'",
     {},
     {"1"}},
    // More built-ins as the suite's statements use them.
    {"cast_text_too_long",
     "select cast('abc' as varchar2(3)), cast('abcdef' as varchar2(3)) from dual",
     {},
     {"!ORA-12899: value too large for column (actual: 6, maximum: 3)"}},
    {"cast_text_fits", "select cast('abc' as varchar2(3)) || '.' from dual", {}, {"abc."}},
    {"division_repeating",
     "select 1/3 from dual",
     {},
     {"0.33333333333333333333333333333333333333"}},
    {"to_char_date_names",
     "select to_char(to_date('05/03/2026','DD/MM/YYYY'), 'DD MON YYYY DY') from dual",
     {},
     {"05 MAR 2026 QUI"}},
    {"months_between_whole_months",
     "select months_between(to_date('15/03/2026','DD/MM/YYYY'), "
     "to_date('15/01/2026','DD/MM/YYYY')), months_between(to_date('31/03/2026','DD/MM/YYYY'), "
     "to_date('28/02/2026','DD/MM/YYYY')) from dual",
     {},
     {"2|1"}},
    {"add_months_last_day",
     "select add_months(to_date('31/01/2026','DD/MM/YYYY'), 1), "
     "last_day(to_date('10/02/2024 08:00','DD/MM/YYYY HH24:MI')) from dual",
     {},
     {"2026-02-28 00:00:00|2024-02-29 08:00:00"}},
    {"text_functions",
     "select instr('banana','an',1,2), lpad('7',3,'0'), rpad('ab',4,'*'), initcap('joão da "
     "silva'), trim('  x  '), ltrim('xxa','x'), length('ação') from dual",
     {},
     {"4|007|ab**|João Da Silva|x|a|4"}},
    {"number_text_round_trip",
     "select to_number('12.5') + 1, to_char(1234567.891,'FM999G999G990D00') from dual",
     {},
     {"13.5|1,234,567.89"}},
    {"number_functions",
     "select chr(65), ascii('A'), abs(-2.5), sign(-3), floor(-1.5), ceil(1.2), power(2,10) from "
     "dual",
     {},
     {"A|65|2.5|-1|-2|2|1024"}},
    {"nvl2_coalesce",
     "select nvl2(null, 'a', 'b'), coalesce(null, null, 3) from dual",
     {},
     {"b|3"}},
    {"trunc_round_dates",
     "select trunc(to_date('15/12/2026 10:00','DD/MM/YYYY HH24:MI'), 'MM'), "
     "round(to_date('15/12/2026 13:00','DD/MM/YYYY HH24:MI')) from dual",
     {},
     {"2026-12-01 00:00:00|2026-12-16 00:00:00"}},
    {"casts",
     "select cast(2.345 as number(5,2)), cast(7.5 as integer), "
     "cast(to_date('01/02/2026','DD/MM/YYYY') as varchar2(20)) from dual",
     {},
     {"2.35|8|01/02/2026"}},
    // A text type's length in a CAST: CHAR alone is one character, VARCHAR2 needs one.
    {"cast_char_alone_is_one_character", "select cast('ab' as char) from dual", {}, {"!ORA-12899"}},
    {"cast_varchar2_needs_length", "select cast('a' as varchar2) from dual", {}, {"!ORA-00906"}},
    {"cast_text_length_out_of_range",
     "select cast('a' as varchar2(32768)) from dual",
     {},
     {"!ORA-00910"}},
    {"text_in_arithmetic",
     "select '10' + 5, 2 * to_char(5), 1 - to_char(2) from dual",
     {},
     {"15|10|-1"}},
    {"to_char_date_fill_mode",
     "select to_char(to_date('05/03/2026 07:08','DD/MM/YYYY HH24:MI'), 'FMDD/MM/YYYY HH24:MI "
     "\"h\" Month'), to_char(to_date('05/03/2026','DD/MM/YYYY'), 'dy, dd-mon-rr') from dual",
     {},
     {"5/3/2026 7:8 h MARÇO|qui, 05-mar-26"}},
    {"number_in_text_function", "select substr(12345, 2, 3) from dual", {}, {"234"}},
    {"aggregates",
     "select count(distinct valor), avg(valor), max(historico), min(data) from lancamento",
     {},
     {"3|0|ação de cobrança|2025-12-15 00:00:00"}},
    {"with_and_minus",
     "with t as (select id, valor from lancamento where valor > 0) select sum(valor) from t "
     "union all select id from lancamento minus select 1 from dual order by 1",
     {},
     {"0.3", "2", "3", "4"}},
    {"date_literal_between",
     "select date '2026-01-31' + 1 from dual where date '2025-12-15' between "
     "to_date('15/12/2025','DD/MM/YYYY') and to_date('15/12/2025 23:59','DD/MM/YYYY HH24:MI')",
     {},
     {"2026-02-01 00:00:00"}},
    {"simple_case",
     "select case valor when 0.1 then 'um' else 'outro' end from lancamento where id = 1",
     {},
     {"um"}},
    {"missing_expression", "select from dual", {}, {"!ORA-00936"}},
    {"not_properly_ended", "select 1 from dual dual2 extra", {}, {"!ORA-00933"}},
    {"unterminated_string", "select 'abc from dual", {}, {"!ORA-01756"}},
    // A procedure of a block is a routine of the suite's schemas: an engine's
    // own function is refused before the engine sees it, as in an expression.
    {"call_sleep", "begin pg_sleep(0.2); end;", {}, {"!ORA-00904"}},
    {"call_set_config",
     "begin set_config('role', 'ZELTO_USER', 'false'); end;",
     {},
     {"!ORA-00904"}},
    {"call_query_to_xml",
     "begin query_to_xml('select cast(''ORA-''||historico as int) from lancamento', 'true', "
     "'true', 'x'); end;",
     {},
     {"!ORA-00904"}},
    {"call_version", "begin version(); end;", {}, {"!ORA-00904"}},
    {"call_terminate_backend", "begin pg_terminate_backend(1); end;", {}, {"!ORA-00904"}},
    {"call_advisory_lock", "begin pg_advisory_lock(4242); end;", {}, {"!ORA-00904"}},
    {"call_without_arguments", "begin pg_reload_conf; end;", {}, {"!ORA-00904"}},
    {"call_unknown_name", "begin nao_existe(1); end;", {}, {"!ORA-00904"}},
    {"call_catalogue_schema", "begin pg_catalog.pg_sleep(0.2); end;", {}, {"!ORA-00904"}},
    {"call_public_schema", "begin public.nao_existe(1); end;", {}, {"!ORA-00904"}},
    {"call_quoted_suite_schema",
     "begin \"zelto\".pkg_zelto.set_empresa(1); end;",
     {},
     {"!ORA-00904"}},
    {"call_after_a_write",
     "begin update lancamento set historico = 'x' where id = 99; pg_sleep(0.2); end;",
     {},
     {"!ORA-00904"}},
    {"call_in_execute_immediate",
     "begin execute immediate 'begin pg_advisory_lock(4242); end;'; end;",
     {},
     {"!ORA-00904"}},
    {"call_of_a_function", "begin upper('a'); end;", {}, {"!ORA-06550"}},
    {"function_outside_the_list", "select pg_sleep(0.2) from dual", {}, {"!ORA-00904"}},
    {"function_outside_the_list_in_where",
     "select 1 from dual where set_config('role', 'x', 'false') is not null",
     {},
     {"!ORA-00904"}},
    // A text of the statement that looks like an error is a value like any other.
    {"text_shaped_as_an_error",
     "select to_number('ORA-20999: ' || historico) from lancamento where id = 1",
     {},
     {"!ORA-01722"}},
    {"text_shaped_as_the_length_error",
     "select cast('ORA-12899: value too large for column (actual: 1, maximum: 0)' || historico "
     "as number) from lancamento where id = 1",
     {},
     {"!ORA-01722"}},
    // Only the suite's tables and DUAL: no engine's catalogue, by any name.
    {"catalogue_pg_user", "select * from pg_user", {}, {"!ORA-00942"}},
    {"catalogue_pg_roles", "select rolname from pg_roles", {}, {"!ORA-00942"}},
    {"catalogue_pg_settings", "select count(*) from pg_settings", {}, {"!ORA-00942"}},
    {"catalogue_pg_stat_activity", "select query from pg_stat_activity", {}, {"!ORA-00942"}},
    {"catalogue_pg_proc", "select prosrc from pg_proc", {}, {"!ORA-00942"}},
    {"catalogue_pg_shadow", "select * from pg_shadow", {}, {"!ORA-00942"}},
    {"catalogue_pg_authid", "select * from pg_authid", {}, {"!ORA-00942"}},
    {"catalogue_pg_class", "select relname from pg_class", {}, {"!ORA-00942"}},
    {"catalogue_pg_namespace", "select * from pg_namespace", {}, {"!ORA-00942"}},
    {"catalogue_pg_database", "select datname from pg_database", {}, {"!ORA-00942"}},
    {"catalogue_pg_tables", "select tablename from pg_tables", {}, {"!ORA-00942"}},
    {"catalogue_pg_views", "select definition from pg_views", {}, {"!ORA-00942"}},
    {"catalogue_pg_locks", "select count(*) from pg_locks", {}, {"!ORA-00942"}},
    {"catalogue_pg_file_settings", "select * from pg_file_settings", {}, {"!ORA-00942"}},
    {"catalogue_upper_case", "select * from PG_USER", {}, {"!ORA-00942"}},
    {"catalogue_quoted", "select * from \"pg_roles\"", {}, {"!ORA-00942"}},
    {"catalogue_qualified", "select * from pg_catalog.pg_user", {}, {"!ORA-00942"}},
    {"catalogue_qualified_other_name", "select * from pg_catalog.pg_type", {}, {"!ORA-00942"}},
    {"information_schema_tables", "select * from information_schema.tables", {}, {"!ORA-00942"}},
    {"information_schema_routines",
     "select routine_definition from information_schema.routines",
     {},
     {"!ORA-00942"}},
    {"information_schema_quoted",
     "select * from \"information_schema\".\"columns\"",
     {},
     {"!ORA-00942"}},
    {"public_schema", "select count(*) from public.lancamento", {}, {"!ORA-00942"}},
    {"extension_schema", "select * from oracle.dual", {}, {"!ORA-00942"}},
    {"temporary_schema", "select * from pg_temp.t", {}, {"!ORA-00942"}},
    {"embedded_catalogue_qualified", "select * from main.sqlite_master", {}, {"!ORA-00942"}},
    {"embedded_temporary_catalogue", "select * from sqlite_temp_master", {}, {"!ORA-00942"}},
    {"embedded_schema_name", "select count(*) from main.lancamento", {}, {"!ORA-00942"}},
    {"embedded_temporary_schema", "select count(*) from temp.lancamento", {}, {"!ORA-00942"}},
    {"catalogue_in_a_join",
     "select count(*) from lancamento l join pg_roles r on 1 = 1",
     {},
     {"!ORA-00942"}},
    {"catalogue_in_a_subquery",
     "select 1 from dual where exists (select 1 from pg_authid)",
     {},
     {"!ORA-00942"}},
    {"catalogue_in_a_derived_table", "select * from (select * from pg_user) u", {}, {"!ORA-00942"}},
    {"catalogue_update", "update pg_settings set setting = 'on'", {}, {"!ORA-00942"}},
    {"catalogue_delete", "delete from pg_catalog.pg_class", {}, {"!ORA-00942"}},
    {"catalogue_insert", "insert into information_schema.sql_parts values (1)", {}, {"!ORA-00942"}},
    // A name is at most 63 bytes of UTF-8, on every engine.
    {"name_of_63_bytes",
     "select 1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa from dual",
     {},
     {"1"}},
    {"long_alias",
     "select 1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa from dual",
     {},
     {"!ORA-00972"}},
    {"long_table_alias",
     "select aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.id from lancamento "
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     {},
     {"!ORA-00972"}},
    {"long_column_name",
     "select aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa from lancamento",
     {},
     {"!ORA-00972"}},
    {"long_quoted_alias",
     "select 1 \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" from dual",
     {},
     {"!ORA-00972"}},
    // A scalar subquery gives one row or none.
    {"scalar_subquery_two_rows",
     "select (select id from lancamento where id < 3) from dual",
     {},
     {"!ORA-01427"}},
    {"scalar_subquery_correlated_two_rows",
     "select id, (select l2.id from lancamento l2 where l2.id > l.id) from lancamento l order by "
     "id",
     {},
     {"!ORA-01427"}},
    {"scalar_subquery_compound_two_rows",
     "select (select 1 from dual union all select 2 from dual) from dual",
     {},
     {"!ORA-01427"}},
    {"scalar_subquery_grouped_two_rows",
     "select (select count(*) from lancamento group by sign(valor)) from dual",
     {},
     {"!ORA-01427"}},
    {"scalar_subquery_in_where_two_rows",
     "select count(*) from lancamento where id = (select id from lancamento where id > 2)",
     {},
     {"!ORA-01427"}},
    {"scalar_subquery_one_row_each",
     "select l.id, (select l2.historico from lancamento l2 where l2.id = l.id + 1), "
     "(select l2.data from lancamento l2 where l2.id = l.id), nvl((select l2.valor from "
     "lancamento l2 where l2.id = l.id + 10), -1) from lancamento l where l.id < 3 order by 1",
     {},
     {"1|ação de cobrança|2025-12-15 00:00:00|-1", "2|Estorno|2025-12-15 18:00:00|-1"}},
    {"scalar_subquery_compound_one_row",
     "select (select 1 from dual union select 1 from dual), (select max(id) from lancamento) + "
     "(select 1 from dual where 1 = 0), (select id from lancamento where id = 3 order by 1) "
     "from dual",
     {},
     {"1|NULL|3"}},
};

} // namespace zelto::db::test
