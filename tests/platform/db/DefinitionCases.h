#pragma once
// What a database administrator builds at the console: tables with the
// server's types and constraints, indexes, views, and their removal. One
// table for both engines; each case runs its statements on a fresh session
// with the right to change the schema, the last one answers with its rows or
// fails with its ORA code.
#include "DbTestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::db::test {

using namespace std::string_view_literals;

struct DefinitionCase {
    const char* name;
    std::vector<std::string_view> steps; // all but the last must succeed
    const char* expected;                // rows of the last, "a|b" joined by "/", or "!ORA-nnnnn"
    // What PostgreSQL answers where it says more (the constraint's name) or
    // where a name means nothing to it; nullptr when the same.
    const char* onPostgres = nullptr;
};

inline void PrintTo(const DefinitionCase& c, std::ostream* os) {
    *os << c.name;
}

inline QString statementText(std::string_view sql) {
    return QString::fromUtf8(sql.data(), qsizetype(sql.size()));
}

// Runs one case on a session allowed to change the schema.
inline void expectDefinitionCase(Connection& session, const DefinitionCase& c,
                                 bool postgres = false) {
    for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) {
        try {
            session.execute(statementText(c.steps[i]), {});
        } catch (const DatabaseError& e) {
            FAIL() << "step " << i << ": " << c.steps[i] << ": " << e.text().toStdString();
        }
    }
    const QString expected =
        QString::fromUtf8(postgres && c.onPostgres ? c.onPostgres : c.expected);
    try {
        const ResultSet rs = session.execute(statementText(c.steps.back()), {});
        EXPECT_EQ(rows(rs).join(QLatin1Char('/')), expected);
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(expected.startsWith(QLatin1Char('!')) && e.text().startsWith(expected.mid(1)))
            << e.text().toStdString();
    }
}

// "create table largo (c1 integer, ..., cN integer)", kept for the whole run.
inline std::string_view manyColumns(int n) {
    static std::map<int, std::string> made;
    std::string& sql = made[n];
    if (sql.empty()) {
        sql = "create table largo (";
        for (int i = 1; i <= n; ++i)
            sql += (i > 1 ? ", c" : "c") + std::to_string(i) + " integer";
        sql += ")";
    }
    return sql;
}

// "create view muitas as select 1 c1, ..., N cN from dual".
inline std::string_view manyItems(int n) {
    static std::map<int, std::string> made;
    std::string& sql = made[n];
    if (sql.empty()) {
        sql = "create view muitas as select ";
        for (int i = 1; i <= n; ++i)
            sql += (i > 1 ? ", " : "") + std::to_string(i) + " c" + std::to_string(i);
        sql += " from dual";
    }
    return sql;
}

constexpr const char* kRateio =
    "create table zelto_fin.rateio (id integer primary key, peso number(6) check (peso > 0), "
    "nome varchar2(5), constraint ck_nome check (nome <> 'x'), check (id < 100), "
    "check (length(nome) < 4))";
constexpr const char* kTipos =
    "create table tipos (n number, np number(5,2), n3 number(3), i integer, v varchar2(3), "
    "c char(4), d date, t clob, b blob)";
constexpr const char* kRegras =
    "create table regras (id integer primary key, nome varchar2(10) not null, "
    "doc varchar2(14) unique, valor number(9,2) default 1.005 check (valor >= 0), "
    "criado date default date '2025-01-31')";
constexpr const char* kConta = "create table conta (id integer primary key, nome varchar2(20))";
constexpr const char* kLancamento = "create table lanc (id integer primary key, conta integer "
                                    "references conta(id), valor number(12,2))";

inline const DefinitionCase kDefinitionTypes[] = {
    DefinitionCase{
        "number_holds_fifteen_digits",
        {kTipos, "insert into tipos (n) values (1234567890.12345)", "select n from tipos"},
        "1234567890.12345"},
    DefinitionCase{"number_p_s_rounds_to_its_scale",
                   {kTipos, "insert into tipos (np) values (123.456)", "select np from tipos"},
                   "123.46"},
    DefinitionCase{"number_p_s_refuses_more_digits",
                   {kTipos, "insert into tipos (np) values (1234.5)"},
                   "!ORA-01438"},
    DefinitionCase{"number_p_rounds_to_whole",
                   {kTipos, "insert into tipos (n3) values (12.5)", "select n3 from tipos"},
                   "13"},
    DefinitionCase{
        "number_from_text", {kTipos, "insert into tipos (np) values ('sete')"}, "!ORA-01722"},
    DefinitionCase{"integer_rounds",
                   {kTipos, "insert into tipos (i) values (2.5)", "update tipos set i = i + 0.4",
                    "select i from tipos"},
                   "3"},
    DefinitionCase{
        "varchar2_holds_its_length",
        {kTipos, "insert into tipos (v) values ('açã')", "select v, length(v) from tipos"},
        "açã|3"},
    DefinitionCase{"varchar2_refuses_longer",
                   {kTipos, "insert into tipos (v) values ('abcd')"},
                   "!ORA-12899: value too large for column (actual: 4, maximum: 3)"},
    DefinitionCase{
        "varchar2_refuses_longer_on_update",
        {kTipos, "insert into tipos (v) values ('abc')", "update tipos set v = v || 'd'"},
        "!ORA-12899"},
    DefinitionCase{"char_pads_with_blanks",
                   {kTipos, "insert into tipos (c) values ('ab')", "select c || '|' from tipos"},
                   "ab  |"},
    DefinitionCase{"date_from_literal_and_text",
                   {kTipos, "insert into tipos (d) values (date '2025-03-01')",
                    "insert into tipos (d) values ('2025-03-02')",
                    "select to_char(d, 'DD/MM/YYYY') from tipos order by d"},
                   "01/03/2025/02/03/2025"},
    DefinitionCase{"date_refuses_a_non_date",
                   {kTipos, "insert into tipos (d) values ('amanhã')"},
                   "!ORA-01861"},
    DefinitionCase{"clob_holds_long_text",
                   {kTipos, "insert into tipos (t) values (rpad('x', 5000, 'x'))",
                    "select length(t) from tipos"},
                   "5000"},
    DefinitionCase{"blob_column",
                   {kTipos, "insert into tipos (b, i) values (null, 1)",
                    "select count(*) from tipos where b is null"},
                   "1"},
    DefinitionCase{
        "values_without_column_list_follow_the_types",
        {kTipos, "insert into tipos values (1, 1, 1, 1, 'abcde', 'a', null, null, null)"},
        "!ORA-12899"},
    DefinitionCase{"insert_select_follows_the_types",
                   {kTipos, "insert into tipos (v) select historico from lancamento where id = 1"},
                   "!ORA-12899"},
    DefinitionCase{
        "insert_select_rounds_and_reads_dates",
        {kTipos,
         "insert into tipos (np, d, i) select valor + 0.005, '2025-02-03', id from lancamento "
         "where id = 2",
         "select np, to_char(d, 'DD/MM/YYYY'), i from tipos"},
        "0.21|03/02/2025|2"},
    DefinitionCase{"insert_select_counts_its_columns",
                   {kTipos, "insert into tipos (np, d) select valor from lancamento"},
                   "!ORA-00947"},
    DefinitionCase{"bad_type", {"create table t (a numero)"}, "!ORA-00902"},
    DefinitionCase{"varchar2_needs_length", {"create table t (a varchar2)"}, "!ORA-00906"},
    DefinitionCase{"precision_out_of_range", {"create table t (a number(39))"}, "!ORA-01727"}};

inline const DefinitionCase kDefinitionConstraints[] = {
    DefinitionCase{"default_converted_for_its_column",
                   {kRegras, "insert into regras (id, nome) values (1, 'a')",
                    "select valor, to_char(criado, 'DD/MM/YYYY') from regras"},
                   "1.01|31/01/2025"},
    DefinitionCase{"not_null", {kRegras, "insert into regras (id) values (1)"}, "!ORA-01400"},
    DefinitionCase{"primary_key_repeated",
                   {kRegras, "insert into regras (id, nome) values (1, 'a')",
                    "insert into regras (id, nome) values (1, 'b')"},
                   "!ORA-00001"},
    DefinitionCase{"primary_key_null",
                   {"create table chave (k varchar2(3) primary key, v number)",
                    "insert into chave (v) values (1)"},
                   "!ORA-01400"},
    DefinitionCase{"unique_repeated",
                   {kRegras, "insert into regras (id, nome, doc) values (1, 'a', '1')",
                    "insert into regras (id, nome, doc) values (2, 'b', '1')"},
                   "!ORA-00001"},
    DefinitionCase{"check_violated",
                   {kRegras, "insert into regras (id, nome, valor) values (1, 'a', -1)"},
                   "!ORA-02290"},
    DefinitionCase{"references_missing_parent",
                   {kConta, kLancamento, "insert into lanc values (1, 99, 10)"},
                   "!ORA-02291"},
    DefinitionCase{"references_present_parent",
                   {kConta, kLancamento, "insert into conta values (1, 'Caixa')",
                    "insert into lanc values (1, 1, 10)", "select count(*) from lanc"},
                   "1"},
    DefinitionCase{"references_removing_the_parent",
                   {kConta, kLancamento, "insert into conta values (1, 'Caixa')",
                    "insert into lanc values (1, 1, 10)", "delete from conta where id = 1"},
                   "!ORA-02292: integrity constraint violated - child record found",
                   "!ORA-02292: integrity constraint (PUBLIC.LANC_CONTA_FKEY) violated - child "
                   "record found"},
    DefinitionCase{"references_on_delete_cascade",
                   {kConta,
                    "create table lanc (id integer primary key, conta integer references "
                    "conta(id) on delete cascade)",
                    "insert into conta values (1, 'Caixa')",
                    "insert into conta values (2, 'Banco')", "insert into lanc values (1, 1)",
                    "insert into lanc values (2, 2)", "insert into lanc values (3, 1)",
                    "delete from conta where id = 1", "select id, conta from lanc"},
                   "2|2"},
    DefinitionCase{"foreign_key_on_delete_set_null",
                   {kConta,
                    "create table mov (id integer, c integer, "
                    "foreign key (c) references conta (id) on delete set null)",
                    "insert into conta values (1, 'Caixa')", "insert into mov values (1, 1)",
                    "delete from conta where id = 1", "select id, c from mov"},
                   "1|NULL"},
    DefinitionCase{"on_delete_set_null_of_a_mandatory_column",
                   {kConta,
                    "create table mov (id integer, c integer not null references conta "
                    "on delete set null)",
                    "insert into conta values (1, 'Caixa')", "insert into mov values (1, 1)",
                    "delete from conta where id = 1"},
                   "!ORA-01400"},
    DefinitionCase{"on_delete_without_its_action",
                   {kConta, "create table mov (c integer references conta on delete restrict)"},
                   "!ORA-00905"},
    DefinitionCase{"table_primary_key_over_two_columns",
                   {"create table par (a integer, b integer, constraint par_pk primary key (a, b))",
                    "insert into par values (1, 1)", "insert into par values (1, 2)",
                    "insert into par values (1, 1)"},
                   "!ORA-00001"},
    DefinitionCase{"table_foreign_key",
                   {kConta, "create table mov (c integer, foreign key (c) references conta (id))",
                    "insert into mov values (5)"},
                   "!ORA-02291"},
    DefinitionCase{"table_check",
                   {"create table faixa (a number, b number, check (a < b))",
                    "insert into faixa values (2, 1)"},
                   "!ORA-02290"},
    DefinitionCase{
        "check_on_unknown_column", {"create table t (a integer check (b > 0))"}, "!ORA-00904"},
    DefinitionCase{"default_naming_a_column",
                   {"create table t (a integer, b integer default a)"},
                   "!ORA-00984"},
    DefinitionCase{"default_with_a_subquery",
                   {"create table t (a integer default (select 1 from dual))"},
                   "!ORA-22818"},
    DefinitionCase{"check_with_a_subquery",
                   {"create table t (a integer check (a in (select id from lancamento)))"},
                   "!ORA-02251"},
    DefinitionCase{
        "check_reading_the_clock", {"create table t (d date check (d < sysdate))"}, "!ORA-02436"},
    DefinitionCase{"check_with_a_group_function",
                   {"create table t (a integer check (max(a) > 0))"},
                   "!ORA-00934"},
    DefinitionCase{"two_primary_keys",
                   {"create table t (a integer primary key, b integer, primary key (b))"},
                   "!ORA-02260"}};

inline const DefinitionCase kDefinitionObjects[] = {
    // A name is at most 63 bytes of UTF-8 on every engine (PostgreSQL would
    // cut a longer one and name another object).
    DefinitionCase{
        "name_of_63_bytes",
        {"create table zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
         "(a integer)",
         "insert into zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
         "values (7)",
         "select a from zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
        "7"},
    DefinitionCase{
        "name_of_63_bytes_in_two_byte_letters",
        {"create table \"ççççççççççççççççççççççççççççççça\" (\"ççççççççççççççççççççççççççççççça\" "
         "integer)",
         "insert into \"ççççççççççççççççççççççççççççççça\" values (8)",
         "select \"ççççççççççççççççççççççççççççççça\" from \"ççççççççççççççççççççççççççççççça\""},
        "8"},
    DefinitionCase{"long_table_name",
                   {"create table qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
                    "(a integer)"},
                   "!ORA-00972"},
    DefinitionCase{
        "long_qualified_table_name",
        {"create table zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
         "(a integer)"},
        "!ORA-00972"},
    DefinitionCase{"long_name_in_two_byte_letters",
                   {"create table \"çççççççççççççççççççççççççççççççç\" (a integer)"},
                   "!ORA-00972"},
    DefinitionCase{"long_column_name",
                   {"create table t (a integer, "
                    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq integer)"},
                   "!ORA-00972"},
    DefinitionCase{"long_added_column_name",
                   {"create table t (a integer)",
                    "alter table t add "
                    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq integer"},
                   "!ORA-00972"},
    DefinitionCase{
        "long_constraint_name",
        {"create table t (a integer constraint "
         "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq primary key)"},
        "!ORA-00972"},
    DefinitionCase{
        "long_index_name",
        {"create table t (a integer)",
         "create index qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq on t (a)"},
        "!ORA-00972"},
    DefinitionCase{"long_view_name",
                   {"create view qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
                    "as select 1 x from dual"},
                   "!ORA-00972"},
    DefinitionCase{"long_view_column_alias",
                   {"create view v as select 1 "
                    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq from dual"},
                   "!ORA-00972"},
    DefinitionCase{
        "long_name_in_execute_immediate",
        {"begin execute immediate 'create table "
         "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq (a integer)'; end;"},
        "!ORA-00972"},
    DefinitionCase{"schema_qualified_table",
                   {"create table zelto_fin.rateio (id integer, parte number)",
                    "insert into zelto_fin.rateio values (1, 2)",
                    "select r.parte from zelto_fin.rateio r"},
                   "2"},
    DefinitionCase{"unknown_schema", {"create table outro.t (a integer)"}, "!ORA-01918"},
    DefinitionCase{"name_already_used", {kConta, "create table conta (a integer)"}, "!ORA-00955"},
    DefinitionCase{"view_over_a_join",
                   {kConta, kLancamento, "insert into conta values (1, 'Caixa')",
                    "insert into conta values (2, 'Banco')", "insert into lanc values (1, 1, 10)",
                    "insert into lanc values (2, 1, 5.5)", "insert into lanc values (3, 2, 7)",
                    "create view saldo as select c.nome, sum(l.valor) total from conta c "
                    "join lanc l on l.conta = c.id group by c.nome",
                    "select nome, total from saldo order by nome"},
                   "Banco|7/Caixa|15.5"},
    DefinitionCase{"view_replaced",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create view v as select id from conta",
                    "create or replace view v as select nome from conta", "select * from v"},
                   "Caixa"},
    DefinitionCase{"view_column_list_names_the_columns",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create view v (codigo, \"Título\") as select id, nome from conta",
                    "select \"Título\", codigo from v where codigo = 1"},
                   "Caixa|1"},
    DefinitionCase{"view_column_list_of_another_count",
                   {kConta, "create view v (codigo) as select id, nome from conta"},
                   "!ORA-01730"},
    DefinitionCase{"view_column_list_repeating_a_name",
                   {kConta, "create view v (a, a) as select id, nome from conta"},
                   "!ORA-00957"},
    DefinitionCase{"view_without_replace_on_existing",
                   {kConta, "create view v as select id from conta",
                    "create view v as select nome from conta"},
                   "!ORA-00955"},
    DefinitionCase{
        "view_with_a_parameter", {"create view v as select :x a from dual"}, "!ORA-01027"},
    DefinitionCase{"unique_index_refuses_repeats",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create unique index conta_nome on conta (nome desc)",
                    "insert into conta values (2, 'Caixa')"},
                   "!ORA-00001"},
    DefinitionCase{"index_then_query",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create index conta_n on conta (nome)",
                    "select id from conta where nome = 'Caixa'"},
                   "1"},
    DefinitionCase{
        "index_on_unknown_column", {kConta, "create index x on conta (saldo)"}, "!ORA-00904"},
    DefinitionCase{"drop_table", {kConta, "drop table conta", "select * from conta"}, "!ORA-00942"},
    DefinitionCase{"drop_missing_table", {"drop table nada"}, "!ORA-00942"},
    DefinitionCase{"drop_missing_view", {"drop view nada"}, "!ORA-00942"},
    DefinitionCase{"drop_table_that_is_a_view",
                   {kConta, "create view v as select id from conta", "drop table v"},
                   "!ORA-00942"},
    DefinitionCase{"drop_missing_index", {"drop index nada"}, "!ORA-01418"},
    DefinitionCase{"drop_index_keeps_rows",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create unique index conta_nome on conta (nome)", "drop index conta_nome",
                    "insert into conta values (2, 'Caixa')", "select count(*) from conta"},
                   "2"},
    DefinitionCase{"drop_view_keeps_table",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create view v as select * from conta", "drop view v",
                    "select nome from conta"},
                   "Caixa"},
    DefinitionCase{"alter_add_fills_existing_rows",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "alter table conta add (limite number(5,1) default 2.25, obs varchar2(5))",
                    "select limite, obs from conta"},
                   "2.3|NULL"},
    DefinitionCase{"alter_added_column_follows_its_type",
                   {kConta, "alter table conta add obs varchar2(2)",
                    "insert into conta values (1, 'Caixa', 'abc')"},
                   "!ORA-12899"},
    DefinitionCase{"alter_add_default_too_long",
                   {kConta, "alter table conta add (obs varchar2(2) default 'abc')"},
                   "!ORA-12899"},
    DefinitionCase{"alter_add_name_with_a_nul",
                   {kConta, "alter table conta add (\"a\0b\" varchar2(5) default 'x')"sv},
                   "!ORA-00911"},
    DefinitionCase{
        "alter_add_mandatory_to_an_empty_table",
        {kConta, "alter table conta add (limite number(5,1) not null check (limite > 0))",
         "insert into conta values (1, 'Caixa', 2.04)", "select nome, limite from conta"},
        "Caixa|2"},
    DefinitionCase{"alter_added_mandatory_column_refuses_null",
                   {kConta, "alter table conta add limite number(5,1) not null",
                    "insert into conta (id, nome) values (1, 'Caixa')"},
                   "!ORA-01400"},
    DefinitionCase{"alter_added_mandatory_column_keeps_its_check",
                   {kConta, "alter table conta add limite number(5,1) not null check (limite > 0)",
                    "insert into conta values (1, 'Caixa', -1)"},
                   "!ORA-02290"},
    DefinitionCase{"alter_add_mandatory_to_a_table_with_rows",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "alter table conta add (limite number(5,1) not null)"},
                   "!ORA-01758"},
    DefinitionCase{"alter_add_unique_refuses_repeats",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "alter table conta add (doc varchar2(14) unique)",
                    "insert into conta values (2, 'Banco', '123')",
                    "insert into conta values (3, 'Cofre', '123')"},
                   "!ORA-00001"},
    DefinitionCase{"alter_add_mandatory_unique_to_an_empty_table",
                   {kConta, "alter table conta add (doc varchar2(14) not null unique)",
                    "insert into conta values (1, 'Caixa', '1')",
                    "insert into conta values (2, 'Banco', null)"},
                   "!ORA-01400"},
    DefinitionCase{"alter_add_unique_over_a_repeated_default",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "insert into conta values (2, 'Banco')",
                    "alter table conta add (doc varchar2(14) default 'x' unique)"},
                   "!ORA-00001"},
    DefinitionCase{"alter_add_primary_key",
                   {kConta, "alter table conta add (codigo integer primary key)"},
                   "!ORA-03001"},
    DefinitionCase{"alter_add_existing_column",
                   {kConta, "alter table conta add (nome integer)"},
                   "!ORA-01430"},
    DefinitionCase{"truncate",
                   {kConta, "insert into conta values (1, 'Caixa')", "truncate table conta",
                    "select count(*) from conta"},
                   "0"},
    DefinitionCase{"truncate_missing", {"truncate table nada"}, "!ORA-00942"},
    DefinitionCase{"truncate_a_referenced_table",
                   {kConta, kLancamento, "insert into conta values (1, 'Caixa')",
                    "insert into lanc values (1, 1, 10)", "truncate table conta"},
                   "!ORA-02266"},
    DefinitionCase{"drop_a_referenced_table",
                   {kConta, kLancamento, "insert into conta values (1, 'Caixa')",
                    "insert into lanc values (1, 1, 10)", "drop table conta"},
                   "!ORA-02449"},
    DefinitionCase{"execute_immediate_in_a_block",
                   {"begin execute immediate 'create table t (a number(3))'; "
                    "execute immediate 'insert into t values (4.5)'; end;",
                    "select a from t"},
                   "5"},
    DefinitionCase{"execute_immediate_using_binds_its_values",
                   {"create table t (a number(5,2), b varchar2(40), d date)",
                    "begin execute immediate 'insert into t values (:x, :y, :z)' "
                    "using 1.234 * 2, 'O''Brien''); drop table t; --', date '2025-03-01' + 1; "
                    "end;",
                    "select a, b, to_char(d, 'DD/MM/YYYY') from t"},
                   "2.47|O'Brien'); drop table t; --|02/03/2025"},
    DefinitionCase{"execute_immediate_using_after_a_definition",
                   {"begin execute immediate 'create table t (a varchar2(3))'; "
                    "execute immediate 'insert into t values (:v)' using 'abcd'; end;"},
                   "!ORA-12899"},
    DefinitionCase{"execute_immediate_using_too_few_values",
                   {"create table t (a integer, b integer)",
                    "begin execute immediate 'insert into t values (:x, :y)' using 1; end;"},
                   "!ORA-01008"},
    DefinitionCase{"execute_immediate_using_too_many_values",
                   {"create table t (a integer)",
                    "begin execute immediate 'insert into t values (:x)' using 1, 2; end;"},
                   "!ORA-01006"},
    DefinitionCase{
        "execute_immediate_using_in_a_definition",
        {"begin execute immediate 'create table t (a integer default :x)' using 1; end;"},
        "!ORA-01027"},
    DefinitionCase{"execute_immediate_of_a_bad_text",
                   {"begin execute immediate 'create tabel t (a integer)'; end;"},
                   "!ORA-03001"},
    DefinitionCase{
        "engine_catalog_is_no_name", {"create table sqlite_x (a integer)"}, "!ORA-00942"},
    // A view is checked when it is made, not left to fail at every read.
    DefinitionCase{
        "view_over_a_missing_table", {"create view v as select * from nada"}, "!ORA-00942"},
    DefinitionCase{"view_joining_a_missing_table",
                   {kConta, "create view v as select c.id from conta c join nada n on n.id = c.id"},
                   "!ORA-00942"},
    // The server drops the old view first, and then the name is missing.
    DefinitionCase{"view_reading_itself",
                   {kConta, "create view v as select id from conta",
                    "create or replace view v as select id from v"},
                   "!ORA-01731",
                   "!ORA-00942"},
    // There the view another depends on cannot be dropped to be replaced.
    DefinitionCase{"views_in_a_circle",
                   {kConta, "create view a1 as select id from conta",
                    "create view a2 as select id from a1",
                    "create or replace view a1 as select id from a2"},
                   "!ORA-01731",
                   "!ORA-02449"},
    DefinitionCase{"view_still_read_after_a_refused_circle",
                   {kConta, "insert into conta values (1, 'Caixa')",
                    "create view a1 as select id from conta", "create view a2 as select id from a1",
                    "select id from a2"},
                   "1"},
    DefinitionCase{"insert_into_a_view",
                   {kConta, "create view v as select nome, count(*) n from conta group by nome",
                    "insert into v (nome) values ('x')"},
                   "!ORA-01732"},
    DefinitionCase{"update_of_a_view",
                   {kConta, "create view v as select nome, count(*) n from conta group by nome",
                    "update v set nome = 'y'"},
                   "!ORA-01732"},
    DefinitionCase{"delete_from_a_view",
                   {kConta, "create view v as select nome, count(*) n from conta group by nome",
                    "delete from v"},
                   "!ORA-01732"},
    // A violated check is named, never shown as the engine's own text.
    DefinitionCase{"column_check_named_by_its_table_and_column",
                   {kRateio, "insert into zelto_fin.rateio (id, peso) values (1, -1)"},
                   "!ORA-02290: check constraint (ZELTO_FIN.RATEIO_PESO_CHECK) violated"},
    DefinitionCase{"check_named_by_its_constraint",
                   {kRateio, "insert into zelto_fin.rateio (id, nome) values (1, 'x')"},
                   "!ORA-02290: check constraint (ZELTO_FIN.CK_NOME) violated"},
    DefinitionCase{"table_check_named_by_its_table",
                   {kRateio, "insert into zelto_fin.rateio (id) values (101)"},
                   "!ORA-02290: check constraint (ZELTO_FIN.RATEIO_CHECK) violated"},
    DefinitionCase{"second_table_check_numbered",
                   {kRateio, "insert into zelto_fin.rateio (id, nome) values (1, 'abcd')"},
                   "!ORA-02290: check constraint (ZELTO_FIN.RATEIO_CHECK1) violated"},
    DefinitionCase{"added_column_check_named",
                   {kRateio,
                    "alter table zelto_fin.rateio add (limite integer constraint limite_positivo "
                    "check (limite > 0))",
                    "insert into zelto_fin.rateio (id, limite) values (1, 0)"},
                   "!ORA-02290: check constraint (ZELTO_FIN.LIMITE_POSITIVO) violated"},
    DefinitionCase{"table_named_dual", {"create table dual (x integer)"}, "!ORA-00955"},
    DefinitionCase{
        "table_named_dual_in_a_schema", {"create table zelto.dual (x integer)"}, "!ORA-00955"},
    DefinitionCase{"table_of_1000_columns", {manyColumns(1000), "select count(*) from largo"}, "0"},
    DefinitionCase{"table_of_1001_columns", {manyColumns(1001)}, "!ORA-01792"},
    DefinitionCase{"view_of_1001_columns", {manyItems(1001)}, "!ORA-01792"}};

// A DROP of a name longer than an engine keeps is refused, and the table
// whose name it begins with keeps its rows.
inline void expectLongDropLeavesTheTable(Connection& session) {
    session.execute(
        QStringLiteral("create table "
                       "zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
                       "(a integer)"),
        {});
    session.execute(
        QStringLiteral(
            "insert into zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq "
            "values (42)"),
        {});
    for (const char* drop :
         {"drop table "
          "zelto_fin."
          "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
          "drop table zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
          "truncate table "
          "zelto_fin."
          "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
          "begin execute immediate 'drop table "
          "zelto_fin."
          "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq'; "
          "end;"}) {
        try {
            session.execute(QString::fromLatin1(drop), {});
            ADD_FAILURE() << drop << " ran";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-00972: identifier is too long")))
                << drop << ": " << e.text().toStdString();
        }
    }
    EXPECT_EQ(rows(session.execute(
                  QStringLiteral(
                      "select a from "
                      "zelto_fin.qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"),
                  {})),
              QStringList{QStringLiteral("42")});
}

} // namespace zelto::db::test
