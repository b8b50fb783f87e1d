// Sessions: their own user, company, clock, role and working rows.
#include "ServerFixture.h"

#include "server/EmbeddedEngine.h"
#include "server/Passwords.h"
#include "server/SqliteUtil.h"

#include <QDateTime>

namespace zelto::server::testing {
namespace {

// The helpers write users, roles and grants straight into the server's own tables through the
// fixture session's handle. They skip the SQL translation and the checks that the tests are about.
class SessionTest : public ServerFixture {
protected:
    void setCompany(Session& s, double empresa) {
        s.execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                  {numberParam("empresa", empresa)});
    }
    // Yields nullopt while no company is set, which the tests tell apart from a company of 0.
    std::optional<double> company(Session& s) {
        return numberOn(s, QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual"));
    }
    // Callers pass the name in capitals, as it is stored; login finds MARIA when given maria.
    // Passing false for active makes an account whose login is refused as locked.
    void addUser(const char* user, const char* password, bool active = true) {
        // Three values fill four columns: ?1 serves as both the login name and the full name.
        Statement s(session().connection().handle(), "INSERT INTO zelto__usuario (usuario, nome, "
                                                     "senha_hash, ativo) VALUES (?1, ?1, ?2, ?3)");
        s.bind(1, std::string_view(user))
            .bind(2, hashPassword(QString::fromUtf8(password), HashStrength::Minimal))
            .bind(3, active ? 1 : 0)
            .run();
    }
    // This is an UPDATE, so it relies on the ZELTO_USER row being there already; without it no row
    // would change and no error would say so.
    void setRolePassword(const char* password) {
        Statement s(session().connection().handle(),
                    "UPDATE zelto__papel SET senha_hash = ?1 WHERE papel = 'ZELTO_USER'");
        s.bind(1, hashPassword(QString::fromUtf8(password), HashStrength::Minimal)).run();
    }
    // A grant is separate from the role's password. SET ROLE needs both, and the tests leave out
    // one at a time.
    void grantRole(const char* user) {
        Statement s(session().connection().handle(),
                    "INSERT INTO zelto__usuario_papel (usuario, papel) VALUES (?1, 'ZELTO_USER')");
        s.bind(1, std::string_view(user)).run();
    }
};

TEST_F(SessionTest, EachSessionKeepsItsOwnCurrentCompany) {
    auto other = openSession(QStringLiteral("outro"));
    EXPECT_EQ(company(session()), std::nullopt) << "no company until one is set";
    // Both sessions are set before either is read. Were the company kept in one shared place, the
    // second call would overwrite the first and both would answer 5.
    setCompany(session(), 3);
    setCompany(*other, 5);
    EXPECT_EQ(company(session()), 3.0);
    EXPECT_EQ(company(*other), 5.0);
    // The C++ accessor and the SQL function must report the same value.
    EXPECT_EQ(session().currentCompany(), 3.0);
    // Setting 0 stores a value and does not clear the company: the answer is 0, not nullopt as at
    // the start.
    setCompany(session(), 0);
    EXPECT_EQ(company(session()), 0.0) << "0 stands for all companies";
    EXPECT_EQ(company(*other), 5.0);
}

TEST_F(SessionTest, EachSessionAnswersItsOwnUser) {
    auto other = openSession(QStringLiteral("maria"));
    auto user = [](Session& s) {
        const db::ResultSet rs = s.execute(QStringLiteral("select user \"USER\" from dual"), {});
        return rs.rows.at(0).at(0).toString();
    };
    // The name is answered in capitals although the session was opened with small letters, as
    // Oracle does for unquoted names.
    EXPECT_EQ(user(session()), QStringLiteral("TESTE"));
    EXPECT_EQ(user(*other), QStringLiteral("MARIA"));
}

TEST_F(SessionTest, SysdateIsTheServersClockWithItsOffset) {
    // The offset is counted in days, so 0.125 is three hours.
    session().setClockOffset(0.125);
    // The clock is read before and after the query, so the answer is held between two known times
    // however long the query takes.
    const double before = DateTime::fromQDateTime(QDateTime::currentDateTime()).days();
    const auto server = number(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    const double after = DateTime::fromQDateTime(QDateTime::currentDateTime()).days();
    ASSERT_TRUE(server.has_value());
    // One second of slack on each side allows for an answer cut to whole seconds.
    const double oneSecond = 1.0 / 86400;
    EXPECT_GE(*server, before + 0.125 - oneSecond);
    EXPECT_LE(*server, after + 0.125 + oneSecond);

    auto other = openSession(QStringLiteral("outro"));
    const auto otherServer = numberOn(*other, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    ASSERT_TRUE(otherServer.has_value());
    // Without an offset the other session answers a time close to "before", almost three hours
    // under this limit, so a slow run does not upset the comparison.
    EXPECT_LT(*otherServer, before + 0.125 - 60 * oneSecond) << "the offset belongs to one session";
}

TEST_F(SessionTest, SetNlsParametersSetsTheSessionsFormats) {
    // The settings are absent until the procedure is called; opening a session does not fill them
    // in.
    EXPECT_FALSE(session().nlsSettings().has_value());
    session().execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"), {});
    ASSERT_TRUE(session().nlsSettings().has_value());
    EXPECT_EQ(session().nlsSettings()->dateFormat, "DD/MM/YYYY");
    // The first character is the decimal separator and the second groups thousands, so 1234.5 is
    // written 1.234,5.
    EXPECT_EQ(session().nlsSettings()->numericCharacters, ",.");
}

TEST_F(SessionTest, TheInListAndTheHandOverRowsBelongToTheirSession) {
    // Opened before the rows are inserted and asked after them, so it would count them if they
    // were kept in a table common to both sessions.
    auto other = openSession(QStringLiteral("outro"));
    // NUMERO is sent as the text '3' while CHAVE is an integer, so the statement has to accept
    // both kinds of parameter.
    session().execute(
        QStringLiteral(
            "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"),
        {db::Param{QStringLiteral("CHAVE"), db::ParamType::Integer, Variant(1)},
         textParam("DADOS", QStringLiteral("3"))});
    session().execute(QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value)"
                                     " values ('*BDE*LANGUAGE', 'PORTUGUESE', 1)"),
                      {});
    const QString inList =
        QStringLiteral("select count(*) from zelto.clausula_in c where c.chave = 1");
    // In LIKE the asterisks are ordinary characters and only the percent sign is a wildcard, so
    // this matches '*BDE*LANGUAGE'.
    const QString handOver =
        QStringLiteral("select count(*) from zelto.zelto_session where name like '*BDE*%'");
    EXPECT_EQ(number(inList), 1.0);
    EXPECT_EQ(number(handOver), 1.0);
    // The very same query texts give 1 in one session and 0 in the other.
    EXPECT_EQ(numberOn(*other, inList), 0.0);
    EXPECT_EQ(numberOn(*other, handOver), 0.0);
}

TEST_F(SessionTest, InconsistenciesAreRecordedAndClearedAsTheExceptionDialogAsks) {
    // The function is called for its side effect: a select from dual adds an entry to the
    // session's pending list, and the returned value is ignored.
    session().execute(
        QStringLiteral(
            "select zelto_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia("
            "1, :d, 123, 'NOTA FISCAL', '4521', 'Conta contábil não informada') from dual"),
        {dateParam("d", day(0))});
    session().execute(
        QStringLiteral(
            "select zelto_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia("
            "1, :d, 124, 'TITULO PAGAR', '88', 'Histórico padrão inexistente') from dual"),
        {dateParam("d", day(1))});
    EXPECT_EQ(session().pendingInconsistencies(), 2u);

    // Writes the pending entries to the table, where the query below can list them.
    session().execute(
        QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"),
        {});
    const db::ResultSet listed = session().execute(
        QStringLiteral("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                       "  from zelto_fis.inconsistencia_contabilizacao i\norder by i.data,\n       "
                       "  i.especie\n "),
        {});
    ASSERT_EQ(listed.rows.size(), 2u);

    // One block empties both places: zera_inconsistencia clears the session's list and the DELETE,
    // written without FROM as Oracle allows, clears the table. The pending count is not checked
    // between the writing and this block, so the test does not settle whether writing alone
    // empties the list.
    session().execute(
        QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                       "  DELETE ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
        {});
    EXPECT_EQ(session().pendingInconsistencies(), 0u);
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from zelto_fis.inconsistencia_contabilizacao")),
        0.0);
}

TEST_F(SessionTest, LoginChecksThePasswordAgainstTheStoredHash) {
    addUser("MARIA", "correto-cavalo-bateria");
    auto maria =
        Session::login(path(), QStringLiteral("maria"), QStringLiteral("correto-cavalo-bateria"));
    EXPECT_EQ(maria->userName(), QStringLiteral("MARIA"));
}

TEST_F(SessionTest, AWrongPasswordOrAnUnknownUserIsRefusedAlikeWithoutTheSecret) {
    addUser("MARIA", "correto-cavalo-bateria");
    // The account is inactive but its password is right, so the refusal in the last case below can
    // come only from the account's state.
    addUser("JOSE", "segredo-do-jose", false);
    // A wrong password, an unknown user and an empty password share one text, so the answer does
    // not reveal which names exist. The locked account is tried with its correct password; what a
    // wrong one would get there is not tested.
    struct Case {
        const char* user;
        const char* password;
        const char* expected;
    } const cases[] = {
        {"maria", "palpite-errado", "ORA-01017: invalid username/password; logon denied"},
        {"ninguem", "palpite-errado", "ORA-01017: invalid username/password; logon denied"},
        {"maria", "", "ORA-01017: invalid username/password; logon denied"},
        {"jose", "segredo-do-jose", "ORA-28000: the account is locked"},
    };
    for (const Case& c : cases) {
        try {
            Session::login(path(), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
            ADD_FAILURE() << c.user << " got in";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.expected)) << c.user;
            // Every string contains the empty string, so the case with no password would fail this
            // check for no reason.
            if (*c.password) {
                EXPECT_FALSE(e.text().contains(QString::fromUtf8(c.password)));
            }
        }
    }
}

TEST_F(SessionTest, TheEmbeddedEngineOpensAFileSettingThroughTheRegistry) {
    addUser("MARIA", "correto-cavalo-bateria");
    // Must come before openConnection, which finds the engine for a setting through the registry.
    registerEmbeddedEngine();
    // The field expected serves both outcomes. A login that succeeds where an error is due still
    // fails the test, because the user's name is then compared with the error's text.
    struct Case {
        QString setting;
        const char* password;
        const char* expected; // the user, or the error's text
    } const cases[] = {
        {path(), "correto-cavalo-bateria", "MARIA"},
        {QStringLiteral("sqlite:") + path(), "correto-cavalo-bateria", "MARIA"},
        {QStringLiteral("sqlite:") + path(), "palpite-errado",
         "ORA-01017: invalid username/password; logon denied"},
        {QStringLiteral("sqlite:"), "correto-cavalo-bateria",
         "ORA-12154: TNS:could not resolve the connect identifier specified: the setting names "
         "no database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        try {
            auto opened = db::openConnection(c.setting, QStringLiteral("maria"),
                                             QString::fromUtf8(c.password));
            // Confirms that the embedded engine answered and not some other driver's connection.
            EXPECT_NE(dynamic_cast<Session*>(opened.get()), nullptr);
            EXPECT_EQ(opened->userName(), QString::fromUtf8(c.expected));
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(SessionTest, SetRoleEnablesTheRoleOnlyWithItsPassword) {
    // The fixture's session runs as TESTE, and the grant below is made to that name. The password
    // x plays no part, as this test does not log in.
    addUser("TESTE", "x");
    setRolePassword("PapelSecreto42");
    grantRole("TESTE");
    const QString wrong =
        errorOf(session(), QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY chute"));
    EXPECT_EQ(wrong,
              QStringLiteral("ORA-01979: missing or invalid password for role 'ZELTO_USER'"));
    // The error may name the role but must not repeat the password that was tried.
    EXPECT_FALSE(wrong.contains(QStringLiteral("chute")));
    // A refused attempt leaves no role enabled.
    EXPECT_EQ(session().enabledRole(), QString());

    // The password is unquoted and in mixed case. It must reach the hash check as typed: folded to
    // capitals like other unquoted words, it would no longer match.
    EXPECT_EQ(
        errorOf(session(), QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY PapelSecreto42")),
        QString());
    EXPECT_EQ(session().enabledRole(), QStringLiteral("ZELTO_USER"));
}

TEST_F(SessionTest, SetRoleIsRefusedForARoleNotGrantedToTheUser) {
    // The password is right but there is no grant, so knowing it is not enough. DBA gets the same
    // text, which does not tell a missing role from one not granted.
    setRolePassword("PapelSecreto42");
    EXPECT_EQ(
        errorOf(session(), QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY PapelSecreto42")),
        QStringLiteral("ORA-01924: role 'ZELTO_USER' not granted or does not exist"));
    EXPECT_EQ(errorOf(session(), QStringLiteral("SET ROLE DBA IDENTIFIED BY PapelSecreto42")),
              QStringLiteral("ORA-01924: role 'DBA' not granted or does not exist"));
    EXPECT_EQ(session().enabledRole(), QString());
}

} // namespace
} // namespace zelto::server::testing
