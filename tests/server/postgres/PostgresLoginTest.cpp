// The suite on a PostgreSQL server as its users meet it: the demo loaded by
// zdb, a user logging in and enabling the application role, the refusals with
// the embedded engine's messages, the IN-list private to each session, zdb sql
// and zdb check on the setting, a killed load, a server restart.
#include "PostgresTestDatabase.h"

#include "server/Login.h"
#include "server/postgres/PostgresEngine.h"

#include "platform/db/ConnectorRegistry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

using namespace zelto;
using namespace zelto::server;
using namespace zelto::server::postgres;
using namespace zelto::server::postgres::testing;

namespace {

// Passwords of these tests only, given as an operator would.
const char* const kUserPassword = "Senha-de-teste-7";
const char* const kRolePassword = "Papel-de-teste-9";

struct ZdbRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment testEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QString::fromLatin1(kUserPassword));
    env.insert(QStringLiteral("ZELTO_DEMO_ROLE_PASSWORD"), QString::fromLatin1(kRolePassword));
    env.remove(QStringLiteral("ZELTO_PASSWORD"));
    env.remove(QStringLiteral("ZELTO_ROLE_PASSWORD"));
    return env;
}

ZdbRun zdb(const QStringList& args, const QProcessEnvironment& env = testEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZDB_BINARY), args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The hand-made demo on the cluster, loaded once by zdb for these tests.
const QString& demoUri() {
    static const QString uri = [] {
        auto& cluster = zelto::test::PostgresCluster::shared();
        cluster.requirePasswords();
        QString u = freshDatabase(QStringLiteral("demo_login"));
        const ZdbRun r = zdb({QStringLiteral("demo"), QStringLiteral("--db"), u});
        if (r.exitCode != 0)
            ADD_FAILURE() << "zdb demo: " << r.err.toStdString();
        return u;
    }();
    return uri;
}

// The setting a user logs in with: the demo's database, no user of its own.
QString userSetting() {
    QString s = demoUri();
    return s.replace(QStringLiteral("postgresql://postgres@/"), QStringLiteral("postgresql:///"));
}

void setEnv(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

// Logs in as the host does (server/Login.h), with these passwords.
std::unique_ptr<db::Connection> logInAs(const QString& user, const char* password,
                                        const char* rolePassword) {
    registerPostgresEngine();
    setEnv("ZELTO_PASSWORD", password);
    setEnv("ZELTO_ROLE_PASSWORD", rolePassword);
    auto session = logIn({userSetting(), user, false, {}});
    setEnv("ZELTO_PASSWORD", nullptr);
    setEnv("ZELTO_ROLE_PASSWORD", nullptr);
    return session;
}

QString loginError(const QString& user, const char* password, const char* rolePassword) {
    return errorOf([&] { logInAs(user, password, rolePassword); });
}

// The server process behind a session; -1 (and the test fails) when the
// session is not the server's.
int serverProcessOf(db::Connection& session) {
    auto* server = dynamic_cast<db::PostgresConnection*>(&session);
    if (!server) {
        ADD_FAILURE() << "not a PostgreSQL session";
        return -1;
    }
    return server->serverProcessId();
}

// Ends the session's server process as an administrator would and gives back
// the process it had; -1 when it could not be ended.
int endServerSession(db::Connection& session) {
    const int pid = serverProcessOf(session);
    if (pid <= 0)
        return -1;
    const QStringList ended =
        nativeRows(demoUri(), QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
    EXPECT_EQ(ended, QStringList{"t"});
    return ended == QStringList{"t"} ? pid : -1;
}

} // namespace

TEST(PostgresLogin, ADemoUserLogsInAndSeesTheDemo) {
    ZELTO_REQUIRE_POSTGRES();
    auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT USER FROM dual")), QStringList{"ANA"});
    EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT count(*) FROM zelto_fis.empresa")),
              QStringList{"4"});
    EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT codigo_empresa FROM zelto.usuario_empresa"
                                          " WHERE usuario = USER ORDER BY 1")),
              (QStringList{"1", "2", "3", "4"}));
    // The users' passwords live in the server's roles, never in the suite's tables.
    EXPECT_EQ(nativeRows(demoUri(), QStringLiteral("SELECT count(*) FROM zelto.usuario WHERE "
                                                   "senha_hash IS NOT NULL")),
              QStringList{"0"});
    EXPECT_EQ(nativeRows(demoUri(), QStringLiteral("SELECT rolpassword LIKE 'SCRAM-SHA-256$%' "
                                                   "FROM pg_authid WHERE rolname = 'CARLOS'")),
              QStringList{"t"});
}

// Each refusal says what the embedded engine says.
TEST(PostgresLogin, RefusesWithTheEmbeddedEnginesMessages) {
    ZELTO_REQUIRE_POSTGRES();
    demoUri();
    NewUser sem;
    sem.name = QStringLiteral("SEMPAPEL");
    sem.fullName = QStringLiteral("Usuário sem perfil");
    sem.password = QString::fromLatin1(kUserPassword);
    sem.companies = {1};
    sem.roleGranted = false;
    addUser(demoUri(), sem);
    // An inactive user of the suite, and a server role that is no user of it.
    NewUser inativo = sem;
    inativo.name = QStringLiteral("INATIVO");
    inativo.roleGranted = true;
    addUser(demoUri(), inativo);
    db::PostgresConnection admin(demoUri());
    admin.executeNative(
        QStringLiteral("UPDATE zelto.usuario SET ativo = 0 WHERE usuario = 'INATIVO';"
                       "DO $$ BEGIN CREATE ROLE \"ESTRANHO\" LOGIN PASSWORD 'Senha-de-teste-7';"
                       " EXCEPTION WHEN duplicate_object THEN NULL; END $$;"
                       "GRANT CONNECT ON DATABASE demo_login TO \"ESTRANHO\";"
                       "GRANT USAGE ON SCHEMA zelto TO \"ESTRANHO\";"
                       "GRANT EXECUTE ON FUNCTION zelto.confere_usuario() TO \"ESTRANHO\""));

    const struct {
        const char* user;
        const char* password;
        const char* rolePassword;
        const char* message;
    } cases[] = {
        {"ana", "senha-errada", kRolePassword,
         "ORA-01017: invalid username/password; logon denied"},
        {"ninguem", kUserPassword, kRolePassword,
         "ORA-01017: invalid username/password; logon denied"},
        {"carlos", kUserPassword, "papel-errado",
         "ORA-01979: missing or invalid password for role 'ZELTO_USER'"},
        {"sempapel", kUserPassword, kRolePassword,
         "ORA-01924: role 'ZELTO_USER' not granted or does not exist"},
        {"inativo", kUserPassword, kRolePassword, "ORA-28000: the account is locked"},
        {"inativo", "senha-errada", kRolePassword,
         "ORA-01017: invalid username/password; logon denied"},
        {"estranho", kUserPassword, kRolePassword,
         "ORA-01017: invalid username/password; logon denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loginError(QString::fromLatin1(c.user), c.password, c.rolePassword),
                  QString::fromLatin1(c.message))
            << c.user;
}

// The role switch is real: before it the user reads nothing of the suite.
TEST(PostgresLogin, NothingIsReadableBeforeTheRoleIsEnabled) {
    ZELTO_REQUIRE_POSTGRES();
    demoUri();
    auto beatriz = openSuiteSession(userSetting(), QStringLiteral("beatriz"),
                                    QString::fromLatin1(kUserPassword));
    EXPECT_EQ(errorOf([&] {
                  beatriz->execute(QStringLiteral("SELECT count(*) FROM "
                                                  "zelto_fis.empresa"),
                                   {});
              }),
              QStringLiteral("ORA-01031: insufficient privileges"));
    // Nor may the user go round the password check.
    EXPECT_TRUE(errorOf([&] {
                    beatriz->execute(QStringLiteral("SELECT count(*) FROM zelto.papel"), {});
                }).startsWith(QLatin1String("ORA-01031")));
    beatriz->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"%1\"")
                         .arg(QLatin1String(kRolePassword)),
                     {});
    EXPECT_EQ(rowsOf(*beatriz, QStringLiteral("SELECT count(*) FROM zelto_fis.empresa")),
              QStringList{"4"});
}

struct PsqlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// psql itself, as a user who knows only her login password would run it
// against the demo: the script on its standard input, errors not stopping it.
PsqlRun psqlAs(const QString& user, const char* password, const QString& script) {
    QString uri = userSetting();
    uri.replace(QStringLiteral("postgresql:///"), QStringLiteral("postgresql://%1@/").arg(user));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(password));
    env.remove(QStringLiteral("PGSERVICE"));
    p.setProcessEnvironment(env);
    p.start(zelto::test::PostgresCluster::shared().program(QStringLiteral("psql")),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-d"), uri, QStringLiteral("-f"), QStringLiteral("-")});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The role password is asked by the server itself, of every client: with her
// login password alone a user switches to the application role (she is its
// member) but reaches no row of the suite, whatever she sets or calls by hand.
// The programs, which enable the role with its password, read the rows.
TEST(PostgresLogin, PsqlWithTheLoginPasswordAloneReachesNoRow) {
    ZELTO_REQUIRE_POSTGRES();
    demoUri();
    const QStringList customers =
        nativeRows(demoUri(), QStringLiteral("SELECT razao_social FROM zelto_fin.cliente"));
    ASSERT_FALSE(customers.isEmpty());
    const QString before = nativeRows(demoUri(), QStringLiteral("SELECT md5(string_agg(c::text, "
                                                                "'|' ORDER BY codigo_cliente))"
                                                                " FROM zelto_fin.cliente c"))
                               .join(QString());
    // psql logs in with the login password alone, and may switch to the role.
    const PsqlRun who = psqlAs(QStringLiteral("ANA"), kUserPassword,
                               QStringLiteral("SET ROLE \"ZELTO_USER\";\n"
                                              "SELECT session_user || '/' || current_user;\n"));
    ASSERT_EQ(who.out.trimmed(), QStringLiteral("ANA/ZELTO_USER")) << who.err.toStdString();

    const QString read = QStringLiteral("SELECT 'linhas:' || count(*) FROM zelto_fin.cliente;\n"
                                        "SELECT razao_social FROM zelto_fin.cliente;\n");
    const QString role = QStringLiteral("SET ROLE \"ZELTO_USER\";\n");
    const struct {
        const char* attempt;
        QString script;
    } attempts[] = {
        {"the role switched to", role + read},
        {"the role's setting made by hand",
         QStringLiteral("SET zelto.papel_sessao = 'ab12';\n") + role + read},
        {"set_config as the role",
         role +
             QStringLiteral("SELECT set_config('zelto.papel_sessao', repeat('0', 64), "
                            "false);\n") +
             read},
        {"the check called by hand",
         role + QStringLiteral("SELECT zelto.papel_habilitado();\n") + read},
        {"the mark asked of the server",
         role +
             QStringLiteral("SELECT set_config('zelto.papel_sessao', zelto.marca_sessao(), "
                            "false);\n") +
             read},
        {"the key read", role + QStringLiteral("SELECT * FROM zelto.segredo_papel;\n") + read},
        {"a made-up proof",
         QStringLiteral("SELECT zelto.renova_papel('ZELTO_USER', repeat('0', 64));\n") + role +
             read},
        {"a wrong role password",
         QStringLiteral("SELECT zelto.habilita_papel('ZELTO_USER', 'errada');\n") + role + read},
        {"the session's own lists", role + QStringLiteral("INSERT INTO zelto.clausula_in (chave, "
                                                          "numero) VALUES (1, 1);\n"
                                                          "SELECT 'linhas:' || count(*) FROM "
                                                          "zelto.clausula_in;\n")},
        {"a write", role +
                        QStringLiteral("UPDATE zelto_fin.cliente SET razao_social = 'X';\n"
                                       "DELETE FROM zelto_fin.cliente;\n") +
                        read},
        {"a routine that reads as the owner",
         role + QStringLiteral("SELECT 'linhas:' || count(v) FROM (SELECT zelto_fin.pkg_titulo_"
                               "receber__valor_aberto(s, now()::timestamp) v FROM "
                               "generate_series(1, 50) s) x;\n")},
        {"a routine that writes as the owner",
         role + QStringLiteral("SELECT zelto_fis.pkg_inconsistencia_contabil__adiciona_"
                               "inconsistencia(1, now()::timestamp, 1, 'X', 'X', 'X');\n"
                               "SELECT zelto_fis.pkg_inconsistencia_contabil__grava_"
                               "inconsistencia();\n"
                               "SELECT 'linhas:' || count(*) FROM "
                               "zelto_fis.inconsistencia_contabilizacao;\n")},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.attempt);
        const PsqlRun r = psqlAs(QStringLiteral("ANA"), kUserPassword, a.script);
        // Refused, or (the session's own empty lists) no row.
        static const QRegularExpression someRow(QStringLiteral("linhas:[1-9]"));
        EXPECT_FALSE(r.out.contains(someRow)) << r.out.toStdString();
        for (const QString& name : customers)
            EXPECT_FALSE(r.out.contains(name)) << name.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("ERROR:"))) << r.err.toStdString();
    }
    EXPECT_EQ(nativeRows(demoUri(), QStringLiteral("SELECT md5(string_agg(c::text, '|' ORDER BY "
                                                   "codigo_cliente)) FROM zelto_fin.cliente c"))
                  .join(QString()),
              before);
    EXPECT_EQ(nativeRows(demoUri(), QStringLiteral("SELECT count(*) FROM "
                                                   "zelto_fis.inconsistencia_contabilizacao"
                                                   " WHERE usuario = 'ANA'")),
              QStringList{"0"});

    // The programs' login, with the role password, reads them.
    auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT count(*) FROM zelto_fin.cliente")),
              QStringList{QString::number(customers.size())});
    // And the same enabling typed in psql by someone who knows the role password.
    const PsqlRun enabled =
        psqlAs(QStringLiteral("ANA"), kUserPassword,
               QStringLiteral("SELECT zelto.habilita_papel('ZELTO_USER', '%1') IS NOT NULL;\n")
                       .arg(QLatin1String(kRolePassword)) +
                   role + QStringLiteral("SELECT 'linhas:' || count(*) FROM zelto_fin.cliente;\n"));
    EXPECT_EQ(enabled.out.trimmed(), QStringLiteral("t\nlinhas:%1").arg(customers.size()))
        << enabled.err.toStdString();
}

// Two sessions of the same user each fill, read and empty only their own IN-list
// and hand-over rows.
TEST(PostgresLogin, TheInListIsPrivateToEachSession) {
    ZELTO_REQUIRE_POSTGRES();
    auto one = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    auto two = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    const auto insert = [](db::Connection& s, int n) {
        s.execute(QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, :n)"),
                  {db::Param{QStringLiteral("n"), db::ParamType::Integer, Variant::fromInt64(n)}});
    };
    const QString list = QStringLiteral("SELECT numero FROM zelto.clausula_in WHERE chave = 1"
                                        " ORDER BY numero");
    insert(*one, 3);
    insert(*one, 5);
    insert(*two, 12);
    EXPECT_EQ(rowsOf(*one, list), (QStringList{"3", "5"}));
    EXPECT_EQ(rowsOf(*two, list), QStringList{"12"});
    EXPECT_EQ(one->execute(QStringLiteral("DELETE FROM zelto.clausula_in WHERE chave = 1"), {})
                  .rowsAffected,
              2);
    EXPECT_EQ(rowsOf(*one, list), QStringList{});
    EXPECT_EQ(rowsOf(*two, list), QStringList{"12"});

    two->execute(QStringLiteral("INSERT INTO zelto.zelto_session (name, c_value, n_value)"
                                " VALUES ('*BDE*LANGUAGE', '1', 1)"),
                 {});
    EXPECT_EQ(rowsOf(*one, QStringLiteral("SELECT count(*) FROM zelto.zelto_session")),
              QStringList{"0"});
    EXPECT_EQ(rowsOf(*two, QStringLiteral("SELECT c_value FROM zelto.zelto_session")),
              QStringList{"1"});
}

// The server ends the session under an open host (an administrator's
// pg_terminate_backend, a restart): the next action works on the company the
// session had chosen, whichever statement comes first.
TEST(PostgresLogin, AfterTheServerEndsTheSessionTheCompanyStaysChosen) {
    ZELTO_REQUIRE_POSTGRES();
    const QString nameOfCurrent =
        QStringLiteral("SELECT RAZAO_SOCIAL NOME FROM ZELTO_FIS.EMPRESA"
                       " WHERE CODIGO_EMPRESA = ZELTO.PKG_ZELTO.GET_EMPRESA");
    const QString current = QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual");
    struct LossCase {
        std::vector<int> chosen; // set_empresa calls before the loss, in order
        bool writeFirst;         // the first statement after the loss writes
    };
    const LossCase cases[] = {
        {{3}, false},
        {{3, 2}, false},
        {{4}, true},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.chosen.back());
        auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
        for (int company : c.chosen)
            ana->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                         {db::Param{QStringLiteral("empresa"), db::ParamType::Float,
                                    Variant(double(company))}});
        const QStringList expectedName =
            nativeRows(demoUri(), QStringLiteral("SELECT razao_social FROM zelto_fis.empresa"
                                                 " WHERE codigo_empresa = %1")
                                      .arg(c.chosen.back()));
        ASSERT_EQ(rowsOf(*ana, nameOfCurrent), expectedName);
        const int pid = endServerSession(*ana);
        ASSERT_GT(pid, 0);
        if (c.writeFirst) {
            // The write that meets the ended session says so; nothing is done twice.
            EXPECT_TRUE(errorOf([&] {
                            ana->execute(QStringLiteral("DELETE FROM zelto.clausula_in"), {});
                        }).startsWith(QLatin1String("ORA-03113")));
            ana->execute(QStringLiteral("DELETE FROM zelto.clausula_in"), {});
        }
        EXPECT_EQ(rowsOf(*ana, nameOfCurrent), expectedName);
        EXPECT_EQ(rowsOf(*ana, current), QStringList{QString::number(c.chosen.back())});
        EXPECT_NE(serverProcessOf(*ana), pid);
        // The role came back too: the suite's tables are readable.
        EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT count(*) FROM zelto_fis.empresa")),
                  QStringList{"4"});
    }
}

// The IN-list is the session's, not the server session's: a read that meets
// the ended server session runs again on a new one by itself, with the list
// the session had filled.
TEST(PostgresLogin, TheInListOutlivesALostServerSession) {
    ZELTO_REQUIRE_POSTGRES();
    const QString list = QStringLiteral("SELECT numero FROM zelto.clausula_in WHERE chave = 1"
                                        " ORDER BY numero");
    auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    ana->execute(QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, 7)"), {});
    ASSERT_EQ(rowsOf(*ana, list), QStringList{"7"});
    const int pid = endServerSession(*ana);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(rowsOf(*ana, list), QStringList{"7"});
    EXPECT_NE(serverProcessOf(*ana), pid);
    ana->execute(QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, 9)"), {});
    EXPECT_EQ(rowsOf(*ana, list), (QStringList{"7", "9"}));
}

// An office's afternoon: many sessions in a row fill their IN-list and
// hand-over rows and end, some without emptying them. The server keeps
// nothing of them: not one row more in any table of the suite, and each new
// session starts with empty lists.
TEST(PostgresLogin, ManySessionsInARowLeaveNothingBehind) {
    ZELTO_REQUIRE_POSTGRES();
    // Every row of every table of the suite's schemas, counted.
    const QString allRows = QStringLiteral(
        "SELECT sum((xpath('/row/n/text()', query_to_xml(format('SELECT count(*) AS n FROM %I.%I',"
        " table_schema, table_name), false, true, '')))[1]::text::bigint)"
        " FROM information_schema.tables"
        " WHERE table_schema LIKE 'zelto%' AND table_type = 'BASE TABLE'");
    const QStringList before = nativeRows(demoUri(), allRows);
    ASSERT_EQ(before.size(), 1);
    for (int i = 0; i < 40; ++i) {
        auto s = logInAs(i % 2 ? QStringLiteral("ana") : QStringLiteral("carlos"), kUserPassword,
                         kRolePassword);
        EXPECT_EQ(rowsOf(*s, QStringLiteral("SELECT (SELECT count(*) FROM zelto.clausula_in) +"
                                            " (SELECT count(*) FROM zelto.zelto_session)"
                                            " FROM dual")),
                  QStringList{"0"});
        for (int n : {3, 5, 12})
            s->execute(
                QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, :n)"),
                {db::Param{QStringLiteral("n"), db::ParamType::Integer, Variant::fromInt64(n)}});
        s->execute(QStringLiteral("INSERT INTO zelto.zelto_session (name, c_value, n_value)"
                                  " VALUES ('*BDE*LANGUAGE', '1', 1)"),
                   {});
        EXPECT_EQ(rowsOf(*s, QStringLiteral("SELECT count(*) FROM zelto_mat.almoxarifado a WHERE"
                                            " a.codigo_almoxarifado IN (SELECT ci.numero FROM"
                                            " zelto.clausula_in ci WHERE ci.chave = 1)")),
                  nativeRows(demoUri(), QStringLiteral("SELECT count(*) FROM"
                                                       " zelto_mat.almoxarifado WHERE"
                                                       " codigo_almoxarifado IN (3, 5, 12)")));
        if (i % 3 == 0)
            s->execute(QStringLiteral("DELETE FROM zelto.clausula_in WHERE chave = 1"), {});
    }
    EXPECT_EQ(nativeRows(demoUri(), allRows), before);
}

TEST(PostgresZdb, SqlLogsInOnTheSetting) {
    ZELTO_REQUIRE_POSTGRES();
    demoUri();
    QProcessEnvironment env = testEnvironment();
    env.insert(QStringLiteral("ZELTO_PASSWORD"), QString::fromLatin1(kUserPassword));
    env.insert(QStringLiteral("ZELTO_ROLE_PASSWORD"), QString::fromLatin1(kRolePassword));
    const QStringList args{QStringLiteral("sql"),
                           QStringLiteral("--db"),
                           userSetting(),
                           QStringLiteral("--user"),
                           QStringLiteral("carlos"),
                           QStringLiteral("--in-list"),
                           QStringLiteral("1=3,5"),
                           QStringLiteral("SELECT USER u, count(*) n FROM zelto.clausula_in")};
    const ZdbRun ok = zdb(args, env);
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("U,N\nCARLOS,2\n"));

    // The password from the demo setting, as the README's commands give it.
    ZdbRun demo =
        zdb({QStringLiteral("sql"), QStringLiteral("--db"), userSetting(), QStringLiteral("--user"),
             QStringLiteral("beatriz"), QStringLiteral("--demo"),
             QStringLiteral("SELECT count(*) n FROM zelto_fis.empresa")});
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(demo.out, QStringLiteral("N\n4\n"));

    env.insert(QStringLiteral("ZELTO_PASSWORD"), QStringLiteral("errada"));
    const ZdbRun refused = zdb(args, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.trimmed(),
              QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_EQ(refused.out, QString());
}

TEST(PostgresZdb, CheckTellsAWholeDatabaseFromAPartOne) {
    ZELTO_REQUIRE_POSTGRES();
    const QString uri = freshDatabase(QStringLiteral("zdb_check"));
    const ZdbRun created = zdb({QStringLiteral("create"), QStringLiteral("--db"), uri});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    const ZdbRun sound = zdb({QStringLiteral("check"), QStringLiteral("--db"), uri});
    EXPECT_EQ(sound.exitCode, 0);
    EXPECT_TRUE(sound.out.startsWith(QLatin1String("zdb_check: sound (")))
        << sound.out.toStdString();

    const ZdbRun again = zdb({QStringLiteral("create"), QStringLiteral("--db"), uri});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.startsWith(QLatin1String("ORA-00955"))) << again.err.toStdString();

    nativeRows(uri, QStringLiteral("DROP TRIGGER saldo_conta_historico ON zelto_fin.saldo_conta"));
    const ZdbRun damaged = zdb({QStringLiteral("check"), QStringLiteral("--db"), uri});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out,
              QStringLiteral("zdb_check: DAMAGED: trigger saldo_conta_historico on "
                             "zelto_fin.saldo_conta missing or disabled; make it again with zdb "
                             "create or zdb demo --replace\n"));
}

// A load killed while it copies leaves a database with none of the suite:
// no half-made one that looks whole.
TEST(PostgresZdb, AKilledLoadLeavesNothingBehind) {
    ZELTO_REQUIRE_POSTGRES();
    const QString uri = freshDatabase(QStringLiteral("demo_morta"));
    QProcess p;
    p.setProcessEnvironment(testEnvironment());
    p.start(QStringLiteral(ZDB_BINARY), {QStringLiteral("demo"), QStringLiteral("--db"), uri,
                                         QStringLiteral("--scale"), QStringLiteral("0.05")});
    QByteArray err;
    // Killed once the copy into the server has begun (a log gets the step once).
    while (!err.contains("zdb demo: copiando") && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("zdb demo: copiando")) << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished(30000);
    // The server undoes the transaction once it sees the connection gone.
    for (int i = 0;
         i < 100 && nativeRows(uri, QStringLiteral("SELECT count(*) FROM "
                                                   "pg_stat_activity WHERE datname ="
                                                   " current_database() AND pid <> "
                                                   "pg_backend_pid()")) != QStringList{"0"};
         ++i)
        QThread::msleep(100);
    EXPECT_EQ(nativeRows(uri, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                             "WHERE table_schema LIKE 'zelto%'")),
              QStringList{"0"});
    const ZdbRun check = zdb({QStringLiteral("check"), QStringLiteral("--db"), uri});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.startsWith(QLatin1String("demo_morta: DAMAGED: table ")))
        << check.out.toStdString();
}

// Last: it restarts the shared cluster. The statement that meets the restart
// fails with a clear message; the next one reconnects with the role enabled.
TEST(PostgresZz, AServerRestartIsSaidAndTheNextStatementReconnects) {
    ZELTO_REQUIRE_POSTGRES();
    auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    const QString count = QStringLiteral("SELECT count(*) FROM zelto_fis.empresa");
    ASSERT_EQ(rowsOf(*ana, count), QStringList{"4"});
    auto& cluster = zelto::test::PostgresCluster::shared();
    cluster.stop();
    EXPECT_TRUE(errorOf([&] { ana->execute(count, {}); }).startsWith(QLatin1String("ORA-03114")));
    cluster.start();
    ana->execute(QStringLiteral("DELETE FROM zelto.clausula_in"), {});
    EXPECT_EQ(rowsOf(*ana, count), QStringList{"4"});
    EXPECT_EQ(rowsOf(*ana, QStringLiteral("SELECT USER FROM dual")), QStringList{"ANA"});
    // The new server session has the national-language settings of the login again.
    auto* server = dynamic_cast<db::PostgresConnection*>(ana.get());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(errorOf([&] {
                  server->executeNative(QStringLiteral(
                      "DO $$ BEGIN IF current_setting('zelto.nls_date_format', true)"
                      " IS DISTINCT FROM 'DD/MM/YYYY' OR current_setting('zelto.nls_language',"
                      " true) IS DISTINCT FROM 'BRAZILIAN PORTUGUESE' THEN RAISE EXCEPTION"
                      " 'ORA-20001: sem os parâmetros de idioma'; END IF; END $$"));
              }),
              QStringLiteral("(no error)"));
}

namespace {

// A streaming standby of the test cluster, caught up with the demo.
QString standbySetting() {
    demoUri();
    auto& cluster = zelto::test::PostgresCluster::shared();
    cluster.startStandby();
    cluster.waitForStandby();
    return cluster.standbyUri(QStringLiteral("demo_login"))
        .replace(QStringLiteral("postgresql://postgres@/"), QStringLiteral("postgresql:///"));
}

struct BatchRun {
    int exitCode = -1;
    QString err;
    QByteArray csv;
};

// The night job's lines of the whole demo, with ZELTO_REPORT_SERVER when given.
BatchRun balancoCsv(const QString& setting, const QString& reportServer, const QString& csv) {
    QProcessEnvironment env = testEnvironment();
    if (!reportServer.isEmpty())
        env.insert(QStringLiteral("ZELTO_REPORT_SERVER"), reportServer);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BATCH_BINARY),
            {QStringLiteral("--db"), setting, QStringLiteral("--user"), QStringLiteral("ana"),
             QStringLiteral("--demo"), QStringLiteral("--empresa"), QStringLiteral("0"),
             QStringLiteral("--empresa-local"), QStringLiteral("0"), QStringLiteral("--periodo"),
             QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"),
             QStringLiteral("--data-base"), QStringLiteral("31/12/2025"),
             QStringLiteral("--almoxarifado"), QStringLiteral("1,2,3,4,5"), QStringLiteral("--csv"),
             csv});
    p.waitForFinished(600000);
    QFile f(csv);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()),
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()};
}

} // namespace

// Reports on a standby: the balance sheet read on a streaming standby, whether
// the whole session logs in there or only its reports go there
// (ZELTO_REPORT_SERVER), has the primary's lines byte for byte.
TEST(PostgresStandby, TheLinesOnTheStandbyAreThePrimarys) {
    ZELTO_REQUIRE_POSTGRES();
    const QString standby = standbySetting();
    QTemporaryDir dir;
    const BatchRun primary =
        balancoCsv(userSetting(), QString(), dir.filePath(QStringLiteral("primario.csv")));
    ASSERT_EQ(primary.exitCode, 0) << primary.err.toStdString();
    ASSERT_GT(primary.csv.count('\n'), 5) << primary.csv.toStdString();
    const BatchRun reports =
        balancoCsv(userSetting(), standby, dir.filePath(QStringLiteral("relatorios.csv")));
    EXPECT_EQ(reports.exitCode, 0) << reports.err.toStdString();
    EXPECT_EQ(reports.csv, primary.csv);
    const BatchRun whole =
        balancoCsv(standby, QString(), dir.filePath(QStringLiteral("reserva.csv")));
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_EQ(whole.csv, primary.csv);
}

// A session with ZELTO_REPORT_SERVER reads on the standby and writes on the
// primary; a read right after its own write sees it (it waits for the
// standby to replay it). A session logged in on the standby itself keeps its
// IN-list, and a write there has its ORA code.
TEST(PostgresStandby, ReadsGoToTheStandbyWritesToThePrimary) {
    ZELTO_REQUIRE_POSTGRES();
    const QString standby = standbySetting();
    setEnv("ZELTO_REPORT_SERVER", standby.toUtf8().constData());
    auto ana = logInAs(QStringLiteral("ana"), kUserPassword, kRolePassword);
    setEnv("ZELTO_REPORT_SERVER", nullptr);
    auto* server = dynamic_cast<db::PostgresConnection*>(ana.get());
    ASSERT_NE(server, nullptr);
    ASSERT_NE(server->reportConnection(), nullptr);
    const int reportPid = server->reportConnection()->serverProcessId();
    ASSERT_GT(reportPid, 0);

    ana->execute(QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, 3)"), {});
    const QString name = QStringLiteral("SELECT razao_social FROM zelto_fin.cliente c WHERE"
                                        " c.codigo_cliente IN (SELECT ci.numero FROM"
                                        " zelto.clausula_in ci WHERE ci.chave = 1)");
    const QStringList before = rowsOf(*ana, name);
    ASSERT_EQ(before.size(), 1);
    // That read ran on the standby's server process.
    const QString standbyAdmin =
        zelto::test::PostgresCluster::shared().standbyUri(QStringLiteral("demo_login"));
    EXPECT_EQ(nativeRows(standbyAdmin, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE"
                                                      " pid = %1 AND query LIKE '%%unnest%%'")
                                           .arg(reportPid)),
              QStringList{"1"});
    ana->execute(QStringLiteral("UPDATE zelto_fin.cliente SET razao_social = 'Lida em seguida'"
                                " WHERE codigo_cliente = 3"),
                 {});
    EXPECT_EQ(rowsOf(*ana, name), QStringList{"Lida em seguida"});
    ana->execute(QStringLiteral("UPDATE zelto_fin.cliente SET razao_social = :r"
                                " WHERE codigo_cliente = 3"),
                 {db::Param{QStringLiteral("r"), db::ParamType::Text, Variant(before.front())}});
    EXPECT_EQ(rowsOf(*ana, name), before);

    // The whole session on the standby.
    registerPostgresEngine();
    setEnv("ZELTO_PASSWORD", kUserPassword);
    setEnv("ZELTO_ROLE_PASSWORD", kRolePassword);
    auto onStandby = logIn({standby, QStringLiteral("ana"), false, {}});
    setEnv("ZELTO_PASSWORD", nullptr);
    setEnv("ZELTO_ROLE_PASSWORD", nullptr);
    onStandby->execute(
        QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, 3)"), {});
    EXPECT_EQ(rowsOf(*onStandby, name), before);
    EXPECT_TRUE(errorOf([&] {
                    onStandby->execute(QStringLiteral("UPDATE zelto_fin.cliente SET razao_social"
                                                      " = razao_social WHERE 1 = 0"),
                                       {});
                }).startsWith(QLatin1String("ORA-01456")));
}

// The standby's answers to a read it cancels to replay its primary's changes
// have their ORA code (and such a read runs once more by itself).
TEST(PostgresStandby, RecoveryConflictsHaveTheirOraCode) {
    const struct {
        const char* state;
        const char* message;
        const char* ora;
    } cases[] = {
        {"40001", "canceling statement due to conflict with recovery", "ORA-01555"},
        {"57014", "canceling statement due to conflict with recovery", "ORA-01555"},
        {"40P01", "canceling statement due to conflict with recovery", "ORA-01555"},
        {"57014", "canceling statement due to user request", "ORA-01013"},
        {"40001", "could not serialize access due to concurrent update", "ORA-08177"},
        {"25006", "cannot execute UPDATE in a read-only transaction", "ORA-01456"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(
            db::PostgresConnection::oraTextFor(QLatin1String(c.state), QLatin1String(c.message))
                .startsWith(QLatin1String(c.ora)))
            << c.state << " " << c.message;
}

namespace {

// A PgBouncer in front of the test cluster's demo database, in the given
// pool mode, with one server session per user: a client logs in through it
// as through the server (PgBouncer takes the user's password from its own
// list and gives the server's SCRAM exchange its answer).
class Pool {
public:
    // Whether PgBouncer is installed (./dev installs it; CI must have it).
    static bool available() {
        const bool here = QFile::exists(QStringLiteral(PGBOUNCER_BINARY));
        if (!here && qEnvironmentVariableIsSet("CI"))
            ADD_FAILURE()
                << "CI is set, so the pool tests must run: install pgbouncer (./dev install)";
        return here;
    }

    explicit Pool(const char* mode) {
        const QString server = demoUri().section(QStringLiteral("host="), 1);
        const QString dir = dir_.path();
        QFile users(dir + QStringLiteral("/usuarios.txt"));
        EXPECT_TRUE(users.open(QIODevice::WriteOnly));
        users.write(QStringLiteral("\"ANA\" \"%1\"\n").arg(QLatin1String(kUserPassword)).toUtf8());
        users.close();
        QFile ini(dir + QStringLiteral("/pgbouncer.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[databases]\ndemo_login = host=%1 dbname=demo_login\n"
                                 "[pgbouncer]\nlisten_addr =\nlisten_port = 6432\n"
                                 "unix_socket_dir = %2\nauth_type = trust\n"
                                 "auth_file = %2/usuarios.txt\npool_mode = %3\n"
                                 "default_pool_size = 2\nmax_client_conn = 10\n"
                                 "logfile = %2/pgbouncer.log\npidfile = %2/pgbouncer.pid\n")
                      .arg(server, dir, QLatin1String(mode))
                      .toUtf8());
        ini.close();
        QStringList run{QStringLiteral(PGBOUNCER_BINARY), QStringLiteral("-d"),
                        QStringLiteral("-q"), ini.fileName()};
        if (geteuid() == 0) { // PgBouncer refuses to run as root
            const passwd* pw = getpwnam("postgres");
            EXPECT_NE(pw, nullptr);
            for (const QString& f : {dir, users.fileName(), ini.fileName()})
                EXPECT_EQ(chown(f.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid), 0);
            run = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")} +
                  run;
            run.prepend(QStringLiteral("runuser"));
        }
        QProcess p;
        p.start(run.takeFirst(), run);
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (int i = 0; i < 100 && !QFile::exists(dir + QStringLiteral("/.s.PGSQL.6432")); ++i)
            QThread::msleep(50);
    }
    ~Pool() {
        if (qEnvironmentVariableIsSet("ZELTO_POOL_LOG")) {
            QFile log(dir_.path() + QStringLiteral("/pgbouncer.log"));
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "%s\n", log.readAll().constData());
        }
        QFile pid(dir_.path() + QStringLiteral("/pgbouncer.pid"));
        if (pid.open(QIODevice::ReadOnly)) {
            const pid_t started = pid_t(pid.readAll().trimmed().toInt());
            if (started > 0)
                ::kill(started, SIGTERM);
        }
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    QString setting() const {
        return QStringLiteral("postgresql:///demo_login?host=%1&port=6432").arg(dir_.path());
    }

private:
    QTemporaryDir dir_;
};

std::unique_ptr<db::Connection> logInThrough(const QString& setting) {
    registerPostgresEngine();
    setEnv("ZELTO_PASSWORD", kUserPassword);
    setEnv("ZELTO_ROLE_PASSWORD", kRolePassword);
    struct Clear {
        ~Clear() {
            setEnv("ZELTO_PASSWORD", nullptr);
            setEnv("ZELTO_ROLE_PASSWORD", nullptr);
        }
    } clear;
    return logIn({setting, QStringLiteral("ana"), false, {}});
}

int realProcessOf(db::Connection& c) {
    return dynamic_cast<db::PostgresConnection&>(c)
        .executeNativeRow(QStringLiteral("SELECT pg_backend_pid()"), {})
        .value(0)
        .toInt();
}

} // namespace

// Clients in turn through a session-mode pool of two server sessions: at
// least two of three clients get the same server session, and each starts
// with nothing of the one before (IN-list, hand-over rows, company), and
// works once it has logged in itself (its role enabled by its own password).
TEST(PostgresPool, ClientsInTurnThroughOneServerSessionShareNothing) {
    ZELTO_REQUIRE_POSTGRES();
    if (!Pool::available())
        GTEST_SKIP() << "no PgBouncer (" PGBOUNCER_BINARY ")";
    const Pool pool("session");
    const QString lists = QStringLiteral("SELECT (SELECT count(*) FROM zelto.clausula_in) +"
                                         " (SELECT count(*) FROM zelto.zelto_session) FROM dual");
    const QString company = QStringLiteral("SELECT nvl(ZELTO.PKG_ZELTO.GET_EMPRESA, -1) FROM dual");
    QSet<int> servers;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto client = logInThrough(pool.setting());
        servers.insert(realProcessOf(*client));
        EXPECT_EQ(rowsOf(*client, lists), QStringList{"0"});
        EXPECT_EQ(rowsOf(*client, company), QStringList{"-1"});
        EXPECT_EQ(rowsOf(*client, QStringLiteral("SELECT count(*) FROM zelto_fis.empresa")),
                  QStringList{"4"});
        for (int n : {3, 5})
            client->execute(
                QStringLiteral("INSERT INTO zelto.clausula_in (chave, numero) VALUES (1, :n)"),
                {db::Param{QStringLiteral("n"), db::ParamType::Integer, Variant::fromInt64(n)}});
        client->execute(QStringLiteral("INSERT INTO zelto.zelto_session (name, c_value) VALUES"
                                       " ('*BDE*LANGUAGE', '1')"),
                        {});
        client->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(3); END;"), {});
        EXPECT_EQ(rowsOf(*client, lists), QStringList{"3"});
        EXPECT_EQ(rowsOf(*client, company), QStringList{"3"});
    }
    EXPECT_LT(servers.size(), 3) << "no server session served two clients";
}

// A pool in transaction mode is refused at login, saying why.
TEST(PostgresPool, TransactionModeIsRefusedAtLogin) {
    ZELTO_REQUIRE_POSTGRES();
    if (!Pool::available())
        GTEST_SKIP() << "no PgBouncer (" PGBOUNCER_BINARY ")";
    const Pool pool("transaction");
    const QString error = errorOf([&] { logInThrough(pool.setting()); });
    EXPECT_TRUE(error.startsWith(QLatin1String("ORA-12520"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("pool_mode = session"))) << error.toStdString();
}
