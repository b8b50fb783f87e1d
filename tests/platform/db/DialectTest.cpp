// The Oracle dialect on SQLite: what the suite's statements rely on, case by
// case, through the same session a query uses.
#include "DbTestSupport.h"
#include "DialectCases.h"
#include "DivisionCases.h"
#include "HostileValueCases.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zelto;
using namespace zelto::db;
using zelto::db::test::memorySession;
using zelto::db::test::names;
using zelto::db::test::rows;
using namespace zelto::db::test;

namespace {

// One fixture serves all three case tables below. Each case gets a session of its own from
// memorySession(), so what one statement changes cannot reach the next case.
class DialectCases : public ::testing::TestWithParam<Case> {};

TEST_P(DialectCases, GivesTheServersAnswer) {
    auto session = memorySession();
    expectCase(*session, GetParam());
}

// The last argument turns a case's name into the test's name. GoogleTest takes only ASCII letters,
// digits and underscores there and wants each name once within an instantiation, so a new case
// must keep to that. The prefixes Oracle, Division and HostileValue keep the three tables apart.
INSTANTIATE_TEST_SUITE_P(Oracle, DialectCases, ::testing::ValuesIn(kDialectCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Division, DialectCases, ::testing::ValuesIn(kDivisionCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(HostileValue, DialectCases, ::testing::ValuesIn(kHostileValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialectNames, UnquotedNamesComeBackInUpperCaseQuotedAsWritten) {
    auto session = memorySession();
    // Four ways a column gets its name: a plain column and an unquoted alias are raised to upper
    // case, a quoted alias stays as written, and an expression with no alias is named by its own
    // text in upper case without blanks, so "count(*) over ()" becomes COUNT(*)OVER().
    EXPECT_EQ(names(session->execute(
                  QStringLiteral(
                      "select id, historico h, valor \"Valor\", count(*) over () from lancamento"),
                  {})),
              (QStringList{"ID", "H", "Valor", "COUNT(*)OVER()"}));
    EXPECT_EQ(names(session->execute(QStringLiteral("select user \"USER\" from dual"), {})),
              QStringList{"USER"});
    EXPECT_EQ(names(session->execute(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"), {})),
              QStringList{"Data"});
    // No row matches, so the names have to come from the statement itself, with the star spread
    // out into the table's columns.
    EXPECT_EQ(
        names(session->execute(QStringLiteral("select * from zelto_fis.empresa where 1 = 0"), {})),
        (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
}

TEST(DialectSession, UserAndSysdateAreTheSessions) {
    auto session = memorySession();
    // With a fixed clock SYSDATE has one known value that can be compared to the second.
    session->setClock([] { return DateTime::fromYmdHms(2026, 12, 15, 3, 0, 0); });
    const ResultSet rs =
        session->execute(QStringLiteral("select user \"USER\", SYSDATE \"Data\" from dual"), {});
    EXPECT_EQ(rows(rs), QStringList{"CONTADOR|2026-12-15 03:00:00"});
    // The row text above would look the same for a plain string column, so the type is checked
    // separately.
    EXPECT_EQ(rs.columns[1].type, FieldType::DateTime);
}

// The company lists of the balance sheet form, exactly as the form sends them.
TEST(DialectSession, CompanyListStatementsOfTheReportForm) {
    auto session = memorySession();
    // A schema-qualified function is found in SQLite under a name with two underscores for the
    // dot: zelto.permissao_empresa in the statement calls zelto__permissao_empresa. Registered
    // under another name, it would not be found.
    sqlite3_create_function_v2(
        session->handle(), "zelto__permissao_empresa", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            // Answers 0 for company 2 and 1 for the others, so the "= 1" filter drops company 2
            // from the list.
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
    // The mask '00' keeps a place for the sign, so company 1 gives " 01" and the label "( 01) Alfa
    // Comércio Ltda". The <Todas> row comes second in the union, yet its code 0 sorts it first.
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
    // The parameter names are in lower case here while the statement says :CHAVE and :DADOS; they
    // must match regardless of case.
    session->execute(insertNumero, {intParam("chave", 1), textParam("dados", "-3")});
    // The text is read day first, and 15 cannot be a month, so a mix-up of day and month could not
    // pass unnoticed.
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
    // Oracle allows DELETE without FROM, SQLite's own grammar does not, so the statement has to be
    // adapted before it runs.
    const ResultSet del = session->execute(
        QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"), {intParam("chave", 1)});
    // The rows with 12 and -3. Had the refused "três" been stored under key 1, this would be 3.
    EXPECT_EQ(del.rowsAffected, 2);
    // Only the dated row of key 2 is left; a stored "ontem" would make it 2.
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from zelto.clausula_in"), {})),
              QStringList{"1"});
}

// Keeps the arguments of the registered functions in call order. SQLite holds just a raw pointer
// to it, so it must outlive every statement that calls them.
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
        // A call without arguments is logged as -1, which tells it apart from the company number 3
        // used below.
        static_cast<Recorder*>(sqlite3_user_data(ctx))
            ->calls.push_back(argc ? sqlite3_value_double(argv[0]) : -1);
        sqlite3_result_null(ctx);
    };
    sqlite3_create_function_v2(session->handle(), "zelto__pkg_zelto__set_empresa", 1, SQLITE_UTF8,
                               &rec, record, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(session->handle(),
                               "zelto_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0,
                               SQLITE_UTF8, &rec, record, nullptr, nullptr, nullptr);
    // Returns the last logged value. back() needs a non-empty list, so set_empresa must have run
    // before this is called.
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
    // Get_Empresa is written without parentheses and in mixed case, and must still be taken as a
    // function call, not as a column.
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual"), {})),
              QStringList{"3"});

    // The block mixes a procedure call without parentheses and a DELETE without FROM. The -1 in
    // the log proves the first ran, the empty table the second.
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
        // The DELETE stands before the failing call on purpose: there must be a finished change
        // for the block to undo.
        session->execute(QStringLiteral("BEGIN DELETE lancamento; ZELTO.FALHA; END;"), {});
        FAIL() << "the block should fail";
    } catch (const DatabaseError& e) {
        // The function's message arrives unaltered, and the number is taken from its ORA- prefix:
        // "ORA-20001: ..." gives 20001.
        EXPECT_EQ(e.text(), QStringLiteral("ORA-20001: Falha proposital"));
        EXPECT_EQ(e.oraCode(), 20001);
    }
    // All four rows are back; without the rollback the count would be 0.
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
}

TEST(DialectRoles, SetRoleGoesToTheSessionAndKeepsThePasswordOutOfErrors) {
    auto session = memorySession();
    try {
        // With no handler set, the statement has to fail with ORA-01924 and not pass silently as
        // if the role were enabled.
        session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY segredo42"), {});
        FAIL() << "no role handler: the role cannot be enabled";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-01924"))) << e.text().toStdString();
        // The statement's text contains the password, so an error that quoted the statement would
        // carry it into messages and logs.
        EXPECT_FALSE(e.text().contains(QLatin1String("segredo42")));
    }
    QString role, password;
    // The handler writes to the two local strings by reference, so they must still exist whenever
    // SET ROLE runs.
    session->setRoleHandler([&](const QString& r, const QString& p) {
        role = r;
        password = p;
    });
    session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY segredo42"), {});
    // Role and password arrive as separate values, each in the case it was written in.
    EXPECT_EQ(role, QStringLiteral("ZELTO_USER"));
    EXPECT_EQ(password, QStringLiteral("segredo42"));
}

} // namespace
