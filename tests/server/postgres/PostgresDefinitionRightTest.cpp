// Who may change the schema of the suite's database on a PostgreSQL server:
// a user holding the role DBA, with the server's grant to create in a suite
// schema; any other user, and every session switched to the application
// role, gets ORA-01031 and nothing changes, also when the session's own
// check is gone around.
#include "PostgresTestDatabase.h"
#include "tests/server/ObjectRightCases.h"

#include "server/postgres/PostgresEngine.h"

using namespace zelto;
using namespace zelto::server::postgres;
using namespace zelto::server::postgres::testing;

namespace {

const char* const kUserPassword = "Senha-de-teste-7";
const char* const kRolePassword = "Papel-de-teste-9";

// A suite made by zdb create, with the DBA LUCIA (granted USAGE and CREATE on
// zelto_fin by the server's administrator) and the plain user PAULO.
const QString& suiteUri() {
    static const QString uri = [] {
        const QString u = freshDatabase(QStringLiteral("definicao_direito"));
        createDatabase(u);
        setRolePassword(u, QString::fromLatin1(kRolePassword));
        for (const char* name : {"LUCIA", "PAULO"})
            addUser(u, NewUser{QString::fromLatin1(name),
                               QStringLiteral("Usuária de teste"),
                               QString::fromLatin1(kUserPassword),
                               {1},
                               true});
        db::PostgresConnection admin(u);
        admin.executeNative(QStringLiteral(
            "INSERT INTO zelto.papel (papel, senha_hash) SELECT 'DBA', NULL "
            "WHERE NOT EXISTS (SELECT 1 FROM zelto.papel WHERE papel = 'DBA');"
            "INSERT INTO zelto.usuario_papel (usuario, papel) VALUES ('LUCIA', 'DBA');"
            "GRANT USAGE, CREATE ON SCHEMA zelto_fin TO \"LUCIA\";"));
        return u;
    }();
    return uri;
}

std::unique_ptr<db::Connection> logInAs(const char* user, bool enableRole) {
    auto session =
        openSuiteSession(suiteUri(), QString::fromLatin1(user), QString::fromLatin1(kUserPassword));
    if (enableRole)
        session->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"%1\"")
                             .arg(QString::fromLatin1(kRolePassword)),
                         {});
    return session;
}

bool tableExists(const char* name) {
    return nativeRows(suiteUri(), QStringLiteral("SELECT to_regclass('%1') IS NOT NULL")
                                      .arg(QString::fromLatin1(name))) == QStringList{"t"};
}

TEST(PostgresDefinitionRight, TheDbaBuildsAndDropsATable) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = logInAs("LUCIA", false);
    session->execute(QStringLiteral("create table zelto_fin.rateio (id integer primary key, "
                                    "centro varchar2(10) not null, peso number(5,2))"),
                     {});
    session->execute(QStringLiteral("insert into zelto_fin.rateio values (1, 'ADM', 60)"), {});
    EXPECT_EQ(
        errorOf([&] {
            session->execute(
                QStringLiteral("insert into zelto_fin.rateio values (2, 'VENDAS', 1234.5)"), {});
        }),
        QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
    EXPECT_EQ(rowsOf(*session, QStringLiteral("select centro, peso from zelto_fin.rateio")),
              QStringList{QStringLiteral("ADM|60")});
    session->execute(QStringLiteral("drop table zelto_fin.rateio"), {});
    EXPECT_FALSE(tableExists("zelto_fin.rateio"));
}

// Each session tries to make a table; none may.
TEST(PostgresDefinitionRight, OthersAreRefusedAndNothingChanges) {
    ZELTO_REQUIRE_POSTGRES();
    struct Refused {
        const char* what;
        const char* user;
        bool enableRole;
        bool goAroundTheCheck; // the session's own check answers yes
    };
    const Refused cases[] = {
        {"a user without the role DBA", "PAULO", false, false},
        {"a user without DBA, with the application role", "PAULO", true, false},
        {"a user without DBA going around the check", "PAULO", true, true},
        {"a user without DBA or the role going around the check", "PAULO", false, true},
        // As on the suite's server, enabling one role leaves the others off.
        {"the DBA switched to the application role", "LUCIA", true, false},
    };
    for (const Refused& c : cases) {
        auto session = logInAs(c.user, c.enableRole);
        if (c.goAroundTheCheck)
            dynamic_cast<db::PostgresConnection&>(*session).setSchemaRight([] { return true; });
        for (const char* sql :
             {"create table zelto_fin.outra (a integer)",
              "create view zelto_fin.outra as select 1 a from dual",
              "create index zelto_fin.outra on zelto_fin.titulo_receber (valor)",
              "truncate table zelto_fin.titulo_receber", "drop table zelto_fin.titulo_receber"}) {
            EXPECT_EQ(errorOf([&] { session->execute(QString::fromLatin1(sql), {}); }),
                      QStringLiteral("ORA-01031: insufficient privileges"))
                << c.what << ": " << sql;
        }
        EXPECT_FALSE(tableExists("zelto_fin.outra")) << c.what;
        EXPECT_TRUE(tableExists("zelto_fin.titulo_receber")) << c.what;
    }
}

// The rights on a table the DBA makes, the same steps as on the embedded file.
TEST(PostgresDefinitionRight, ATableMadeByTheDbaIsHisUntilHeGrantsIt) {
    ZELTO_REQUIRE_POSTGRES();
    auto dba = logInAs("LUCIA", false);
    auto other = logInAs("PAULO", false);
    auto module = logInAs("PAULO", true);
    for (const zelto::testing::RightStep& step : zelto::testing::kRightSteps) {
        db::Connection& c = step.who == zelto::testing::RightActor::Dba     ? *dba
                            : step.who == zelto::testing::RightActor::Other ? *other
                                                                            : *module;
        const QString sql = zelto::testing::rightStepText(step.sql, QStringLiteral("LUCIA"),
                                                          QStringLiteral("PAULO"));
        EXPECT_EQ(zelto::testing::runRightStep(c, sql).toStdString(), std::string(step.expected))
            << sql.toStdString();
    }
}

} // namespace
