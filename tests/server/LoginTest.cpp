// The one login of the host, the batch and zdb: where the passwords come
// from, what is refused before anything opens, and what the session has once
// the login is done.
#include "ServerFixture.h"

#include "server/EmbeddedEngine.h"
#include "server/Login.h"
#include "server/Passwords.h"

namespace zelto::server::testing {
namespace {

// The environment belongs to the whole test process, so these are cleared before each test, before
// each case and after each test. A further variable that the login reads has to be added here, or
// a value set on the machine could decide a case.
const char* const kVariables[] = {"ZELTO_PASSWORD", "ZELTO_ROLE_PASSWORD", "ZELTO_DEMO_PASSWORD",
                                  "ZELTO_DEMO_ROLE_PASSWORD", "ZELTO_DEMO_PASSWORD_FILE"};

class LoginTest : public ServerFixture {
protected:
    // The base fixture goes first, because the inserts below use its session. MARIA is then added
    // with a password, and the application role gets a password and is granted to her.
    void SetUp() override {
        ServerFixture::SetUp();
        for (const char* v : kVariables)
            qunsetenv(v);
        registerEmbeddedEngine();
        // Minimal strength keeps the hashing cheap, as it runs twice before every test.
        const QString user = QString::fromStdString(
            hashPassword(QStringLiteral("senha-da-maria"), HashStrength::Minimal));
        const QString role = QString::fromStdString(
            hashPassword(QStringLiteral("papel-certo"), HashStrength::Minimal));
        // Both hashes are filled in by one arg() call, which replaces the two places at once and
        // does not search an inserted hash for further place marks. The name is stored in capitals
        // while the tests log in as maria.
        session().connection().executeNative(
            QStringLiteral("INSERT INTO zelto__usuario (usuario, nome, senha_hash, ativo)"
                           " VALUES ('MARIA', 'Maria', '%1', 1);"
                           "UPDATE zelto__papel SET senha_hash = '%2' WHERE papel = 'ZELTO_USER';"
                           "INSERT INTO zelto__usuario_papel (usuario, papel)"
                           " VALUES ('MARIA', 'ZELTO_USER');")
                .arg(user, role));
    }
    // Clearing the variables here keeps the last case's passwords from reaching tests that run
    // later in the same process.
    void TearDown() override {
        for (const char* v : kVariables)
            qunsetenv(v);
        ServerFixture::TearDown();
    }
};

TEST_F(LoginTest, PasswordsComeFromTheEnvironmentTheDemoSettingOrThePrompt) {
    // Each case is a full login on the same database, and its result is reduced to one string, so
    // successes and messages are compared alike. The wrong passwords all contain 77, which lets
    // the last check of the loop prove that no message repeats one.
    struct Case {
        const char* name;
        const char* password;     // ZELTO_PASSWORD; nullptr: not set
        const char* rolePassword; // ZELTO_ROLE_PASSWORD
        bool demo;                // ZELTO_DEMO_* set and asked for
        const char* typed;        // the prompt's answer; nullptr: no prompt
        const char* expected;     // "role" / "no role" once in, else the message
    } const cases[] = {
        {"environment", "senha-da-maria", "papel-certo", false, nullptr, "role"},
        {"no role password", "senha-da-maria", nullptr, false, nullptr, "no role"},
        {"demo setting", nullptr, nullptr, true, nullptr, "role"},
        {"environment before demo", "senha-da-maria", "papel-certo", true, nullptr, "role"},
        {"prompt", nullptr, "papel-certo", false, "senha-da-maria", "role"},
        {"nothing", nullptr, "papel-certo", false, nullptr,
         "Informe a senha (ZELTO_PASSWORD ou --demo)."},
        {"wrong password", "palpite-77", "papel-certo", false, nullptr,
         "ORA-01017: invalid username/password; logon denied"},
        {"wrong role password", "senha-da-maria", "chute-77", false, nullptr,
         "ORA-01979: missing or invalid password for role 'ZELTO_USER'"},
        {"role password with a quote", "senha-da-maria", "papel\"77", false, nullptr,
         "A senha do perfil de acesso ZELTO_USER contém aspas duplas (\"), que não podem fazer "
         "parte dela. Corrija ZELTO_ROLE_PASSWORD ou a configuração de demonstração."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* v : kVariables)
            qunsetenv(v);
        // A null leaves the variable unset, which is not the same as setting it to an empty text.
        if (c.password)
            qputenv("ZELTO_PASSWORD", c.password);
        if (c.rolePassword)
            qputenv("ZELTO_ROLE_PASSWORD", c.rolePassword);
        if (c.demo) {
            qputenv("ZELTO_DEMO_PASSWORD", "senha-da-maria");
            qputenv("ZELTO_DEMO_ROLE_PASSWORD", "papel-certo");
        }
        LoginRequest request{
            QStringLiteral("sqlite:") + path(), QStringLiteral("maria"), c.demo, {}};
        // Without a typed answer the request has no prompt function at all; that is how the case
        // "nothing" reaches the message asking for a password.
        if (c.typed)
            request.promptPassword = [&c](const QString& user) -> std::optional<QString> {
                EXPECT_EQ(user, QStringLiteral("maria"));
                return QString::fromUtf8(c.typed);
            };
        QString outcome;
        // A refusal may arrive as either of two exception types, one from the login itself and one
        // from the database; both end up as plain text in outcome.
        try {
            const auto opened = logIn(request);
            // The login hands back a general connection; the cast gives access to the user name,
            // the NLS settings and the enabled role, which only the engine's session offers.
            auto* s = dynamic_cast<Session*>(opened.get());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->userName(), QStringLiteral("MARIA"));
            EXPECT_TRUE(s->nlsSettings().has_value());
            // A missing role password is no error: the login succeeds and the role simply stays
            // off.
            outcome = s->enabledRole() == QLatin1String("ZELTO_USER") ? QStringLiteral("role")
                                                                      : QStringLiteral("no role");
        } catch (const LoginError& e) {
            outcome = e.text();
        } catch (const db::DatabaseError& e) {
            outcome = e.text();
        }
        EXPECT_EQ(outcome, QString::fromUtf8(c.expected));
        EXPECT_FALSE(outcome.contains(QLatin1String("77")));
    }
}

TEST_F(LoginTest, ClosingThePromptGivesUpWithoutAMessage) {
    // An empty optional from the prompt means it was closed, unlike an empty password. The path is
    // given here without the sqlite: prefix.
    LoginRequest request{path(), QStringLiteral("maria"), false,
                         [](const QString&) { return std::optional<QString>(); }};
    try {
        logIn(request);
        FAIL() << "logged in without a password";
    } catch (const LoginError& e) {
        // The caller tells giving up from a refusal by this flag, and the empty text leaves
        // nothing to display.
        EXPECT_TRUE(e.cancelled());
        EXPECT_EQ(e.text(), QString());
    }
}

} // namespace
} // namespace zelto::server::testing
