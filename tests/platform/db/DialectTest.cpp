// The Oracle dialect on SQLite: what the suite's statements rely on, case by
// case, through the same session a query uses.
#include "DbTestSupport.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zelto;
using namespace zelto::db;
using zelto::db::test::memorySession;
using zelto::db::test::names;
using zelto::db::test::rows;

namespace {

struct Case {
    const char* name;
    const char* sql;
    std::vector<Param> params;
    QStringList expected; // rows as "a|b"; a single "!ORA-nnnnn" expects that error
};

Param intParam(const char* n, qint64 v) {
    return Param{QString::fromLatin1(n), ParamType::Integer, Variant::fromInt64(v)};
}
Param textParam(const char* n, const char* v) {
    return Param{QString::fromLatin1(n), ParamType::Text, Variant(QString::fromUtf8(v))};
}
Param floatParam(const char* n, double v) {
    return Param{QString::fromLatin1(n), ParamType::Float, Variant(v)};
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DialectCases : public ::testing::TestWithParam<Case> {};

TEST_P(DialectCases, GivesTheServersAnswer) {
    const Case& c = GetParam();
    auto session = memorySession();
    const QString sql = QString::fromUtf8(c.sql);
    if (c.expected.size() == 1 && c.expected[0].startsWith(QLatin1Char('!'))) {
        try {
            session->execute(sql, c.params);
            FAIL() << "expected " << c.expected[0].toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().startsWith(c.expected[0].mid(1))) << e.text().toStdString();
        }
        return;
    }
    const ResultSet rs = session->execute(sql, c.params);
    EXPECT_EQ(rows(rs), c.expected);
}

const Case kCases[] = {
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
    {"missing_expression", "select from dual", {}, {"!ORA-00936"}},
    {"not_properly_ended", "select 1 from dual dual2 extra", {}, {"!ORA-00933"}},
    {"unterminated_string", "select 'abc from dual", {}, {"!ORA-01756"}},
};

INSTANTIATE_TEST_SUITE_P(Oracle, DialectCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialectNames, UnquotedNamesComeBackInUpperCaseQuotedAsWritten) {
    auto session = memorySession();
    EXPECT_EQ(names(session->execute(
                  QStringLiteral(
                      "select id, historico h, valor \"Valor\", count(*) over () from lancamento"),
                  {})),
              (QStringList{"ID", "H", "Valor", "COUNT(*)OVER()"}));
    EXPECT_EQ(names(session->execute(QStringLiteral("select user \"USER\" from dual"), {})),
              QStringList{"USER"});
    EXPECT_EQ(names(session->execute(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"), {})),
              QStringList{"Data"});
    EXPECT_EQ(
        names(session->execute(QStringLiteral("select * from zelto_fis.empresa where 1 = 0"), {})),
        (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
}

TEST(DialectSession, UserAndSysdateAreTheSessions) {
    auto session = memorySession();
    session->setClock([] { return DateTime::fromYmdHms(2026, 12, 15, 3, 0, 0); });
    const ResultSet rs =
        session->execute(QStringLiteral("select user \"USER\", SYSDATE \"Data\" from dual"), {});
    EXPECT_EQ(rows(rs), QStringList{"CONTADOR|2026-12-15 03:00:00"});
    EXPECT_EQ(rs.columns[1].type, FieldType::DateTime);
}

// The company lists of the balance sheet form, exactly as the form sends them.
TEST(DialectSession, CompanyListStatementsOfTheReportForm) {
    auto session = memorySession();
    sqlite3_create_function_v2(
        session->handle(), "zelto__permissao_empresa", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            sqlite3_result_int(ctx, sqlite3_value_int(argv[0]) != 2);
        },
        nullptr, nullptr, nullptr);
    const QString qEmpresaLocal = QStringLiteral(
        "select tmp.codigo_empresa\n"
        "   ,   tmp.razao_social\n"
        "   ,   tmp.descricao\n"
        "  from (select codigo_empresa\n"
        "           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social\n"
        "           ,    razao_social   descricao\n"
        "         from zelto_fis.empresa\n"
        "        where zelto.permissao_empresa(empresa.codigo_empresa) = 1\n"
        "        union all\n"
        "        select 0 codigo_empresa\n"
        "           ,  ' <Todas>' razao_social\n"
        "           ,  ' <Todas>' descricao\n"
        "         from zelto.dual\n"
        "       ) tmp\n"
        " order by tmp.codigo_empresa");
    const ResultSet rs = session->execute(qEmpresaLocal, {});
    EXPECT_EQ(names(rs), (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL", "DESCRICAO"}));
    EXPECT_EQ(rows(rs),
              (QStringList{"0| <Todas>| <Todas>", "1|( 01) Alfa Comércio Ltda|Alfa Comércio Ltda",
                           "12|( 12) Gama Serviços|Gama Serviços"}));
}

TEST(DialectSession, InListRowsConvertTextIntoTheColumnsType) {
    auto session = memorySession();
    const QString insertNumero = QStringLiteral(
        "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    const QString insertData = QStringLiteral(
        "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )");
    session->execute(insertNumero, {intParam("CHAVE", 1), textParam("DADOS", "12")});
    session->execute(insertNumero, {intParam("chave", 1), textParam("dados", "-3")});
    session->execute(insertData, {intParam("CHAVE", 2), textParam("DADOS", "15/12/2026 10:30:00")});
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral(
                      "select chave, numero, data from zelto.clausula_in order by chave, numero"),
                  {})),
              (QStringList{"1|-3|NULL", "1|12|NULL", "2|NULL|2026-12-15 10:30:00"}));
    // A text that is no number is refused, not stored.
    EXPECT_THROW(session->execute(insertNumero, {intParam("CHAVE", 1), textParam("DADOS", "três")}),
                 DatabaseError);
    EXPECT_THROW(session->execute(insertData, {intParam("CHAVE", 2), textParam("DADOS", "ontem")}),
                 DatabaseError);
    const ResultSet del = session->execute(
        QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"), {intParam("chave", 1)});
    EXPECT_EQ(del.rowsAffected, 2);
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from zelto.clausula_in"), {})),
              QStringList{"1"});
}

struct Recorder {
    std::vector<double> calls;
};

TEST(DialectBlocks, ProcedureCallsAndStatementsRunInOrder) {
    auto session = memorySession();
    Recorder rec;
    session->executeNative(
        QStringLiteral("CREATE TABLE zelto_fis__inconsistencia_contabilizacao (id INTEGER);"
                       "INSERT INTO zelto_fis__inconsistencia_contabilizacao VALUES (1), (2);"));
    auto record = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        static_cast<Recorder*>(sqlite3_user_data(ctx))
            ->calls.push_back(argc ? sqlite3_value_double(argv[0]) : -1);
        sqlite3_result_null(ctx);
    };
    sqlite3_create_function_v2(session->handle(), "zelto__pkg_zelto__set_empresa", 1, SQLITE_UTF8,
                               &rec, record, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(session->handle(),
                               "zelto_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0,
                               SQLITE_UTF8, &rec, record, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        session->handle(), "zelto__pkg_zelto__get_empresa", 0, SQLITE_UTF8, &rec,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            sqlite3_result_double(ctx,
                                  static_cast<Recorder*>(sqlite3_user_data(ctx))->calls.back());
        },
        nullptr, nullptr, nullptr);

    session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                     {floatParam("empresa", 3)});
    EXPECT_EQ(rec.calls, std::vector<double>{3});
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual"), {})),
              QStringList{"3"});

    session->execute(
        QStringLiteral("BEGIN\n  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
                       "  DELETE ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;"),
        {});
    EXPECT_EQ(rec.calls, (std::vector<double>{3, -1}));
    EXPECT_EQ(
        rows(session->execute(
            QStringLiteral("select count(*) from zelto_fis.inconsistencia_contabilizacao"), {})),
        QStringList{"0"});
}

TEST(DialectBlocks, AFailingBlockLeavesNothingHalfDone) {
    auto session = memorySession();
    sqlite3_create_function_v2(
        session->handle(), "zelto__falha", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            sqlite3_result_error(ctx, "ORA-20001: Falha proposital", -1);
        },
        nullptr, nullptr, nullptr);
    try {
        session->execute(QStringLiteral("BEGIN DELETE lancamento; ZELTO.FALHA; END;"), {});
        FAIL() << "the block should fail";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("ORA-20001: Falha proposital"));
        EXPECT_EQ(e.oraCode(), 20001);
    }
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
}

TEST(DialectRoles, SetRoleGoesToTheSessionAndKeepsThePasswordOutOfErrors) {
    auto session = memorySession();
    try {
        session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY segredo42"), {});
        FAIL() << "no role handler: the role cannot be enabled";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-01924"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QLatin1String("segredo42")));
    }
    QString role, password;
    session->setRoleHandler([&](const QString& r, const QString& p) {
        role = r;
        password = p;
    });
    session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY segredo42"), {});
    EXPECT_EQ(role, QStringLiteral("ZELTO_USER"));
    EXPECT_EQ(password, QStringLiteral("segredo42"));
}

} // namespace
