// The data module's own connection: the role, the national-language settings
// and the default company, and the parameter list it starts with.
#include "SessionFixture.h"

#include "platform/db/Query.h"
#include "session/U_Datamodule_Library.h"

#include <QScopeGuard>

using namespace zelto;
using namespace zelto::session;

namespace {

// Checks what happens when a query opens the data module's own connection to a real suite
// database. SetUp stores a user and a role with hashed passwords and puts the matching plain
// values in environment variables, from which designTimeParams builds the connection parameters.
// dataModule() installs a factory that logs in with three of those parameters and notes the new
// session in opened, where the tests look for the role, language settings and company. TearDown
// removes the variables, which belong to the process and would outlast the test.
const char* kRolePassword = "papel-de-teste";
const char* kUserPassword = "senha-de-teste";

class DataModuleTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        const std::string userHash =
            server::hashPassword(QString::fromLatin1(kUserPassword), server::HashStrength::Minimal);
        const std::string roleHash =
            server::hashPassword(QString::fromLatin1(kRolePassword), server::HashStrength::Minimal);
        // The role's row is already there, so only its hash is replaced, while the user is new and
        // has to be granted the role. The two-argument arg() fills both markers in one pass, so a
        // percent sign inside the first hash is not taken for a marker.
        native(
            QStringLiteral("INSERT INTO zelto__usuario (usuario, nome, senha_hash, ativo) VALUES "
                           "('MODULO', 'Módulo de teste', '%1', 1);"
                           "UPDATE zelto__papel SET senha_hash = '%2' WHERE papel = 'ZELTO_USER';"
                           "INSERT INTO zelto__usuario_papel (usuario, papel) VALUES ('MODULO', "
                           "'ZELTO_USER');")
                .arg(QString::fromStdString(userHash), QString::fromStdString(roleHash)));
        qputenv("ZELTO_SERVER_NAME", path.toUtf8());
        qputenv("ZELTO_USER_NAME", "modulo");
        qputenv("ZELTO_PASSWORD", kUserPassword);
        qputenv("ZELTO_ROLE_PASSWORD", kRolePassword);
    }
    void TearDown() override {
        for (const char* v :
             {"ZELTO_SERVER_NAME", "ZELTO_USER_NAME", "ZELTO_PASSWORD", "ZELTO_ROLE_PASSWORD"})
            qunsetenv(v);
        SessionFixture::TearDown();
    }

    // Opens the data module's connection by itself, as a query would.
    std::unique_ptr<TDataModule_Library> dataModule() {
        auto dm = std::make_unique<TDataModule_Library>();
        dm->Database1.setConnectionFactory(
            [this](const db::Database& d) -> std::unique_ptr<db::Connection> {
                auto s = server::Session::login(d.paramValue(QStringLiteral("SERVER NAME")),
                                                d.paramValue(QStringLiteral("USER NAME")),
                                                d.paramValue(QStringLiteral("PASSWORD")));
                // Ownership goes to the caller with the return, so this pointer is good only while
                // the database keeps the connection.
                opened = s.get();
                return s;
            });
        return dm;
    }
    server::Session* opened = nullptr;
};

TEST_F(DataModuleTest, DesignTimeParametersTakeTheConfigurationValues) {
    const QStringList params = TDataModule_Library::designTimeParams();
    // Asserted, not expected, because the fixed positions read below would run past the end of a
    // shorter list.
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.first(), QStringLiteral("SERVER NAME=") + path);
    EXPECT_EQ(params[6], QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    EXPECT_EQ(params[18], QStringLiteral("USER NAME=modulo"));
    EXPECT_EQ(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
    qunsetenv("ZELTO_SERVER_NAME");
    EXPECT_EQ(TDataModule_Library::designTimeParams().first(), QStringLiteral("SERVER NAME="));
}

TEST_F(DataModuleTest, OwnConnectionEnablesTheRoleSetsLanguageAndDefaultCompany) {
    struct Case {
        const char* defaultCompany; // nullptr: no entry
        double expected;
    };
    // A number selects its company, so "3" gives 3, while other text, an empty value and no entry
    // at all end at company 1.
    const Case cases[] = {{"3", 3}, {"abc", 1}, {"", 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultCompany ? c.defaultCompany : "(missing)");
        auto dm = dataModule();
        QStringList params = TDataModule_Library::designTimeParams();
        // DEFAULT COMPANY is the last entry, so this removes the configured one and leaves each
        // case to add its own or none.
        params.removeLast();
        if (c.defaultCompany)
            params << QStringLiteral("DEFAULT COMPANY=") + QString::fromLatin1(c.defaultCompany);
        dm->Database1.setParams(params);
        // No database is named here; opening the query connects through Database1, whose factory
        // reads the parameters set above. Declared after dm, the query is also destroyed before
        // it.
        db::Query q;
        q.sql() << QStringLiteral("select user \"USER\" from dual");
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("USER")).asString(), QStringLiteral("MODULO"));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->enabledRole(), QStringLiteral("ZELTO_USER"));
        EXPECT_TRUE(opened->nlsSettings().has_value());
        EXPECT_EQ(opened->currentCompany(), c.expected);
    }
}

TEST_F(DataModuleTest, AWrongRolePasswordFailsTheQueryWithoutShowingIt) {
    qputenv("ZELTO_ROLE_PASSWORD", "senha-errada-123");
    auto dm = dataModule();
    db::Query q;
    q.sql() << QStringLiteral("select 1 from dual");
    try {
        q.open();
        FAIL() << "the role must be refused";
    } catch (const db::DatabaseError& e) {
        EXPECT_FALSE(e.text().contains(QLatin1String("senha-errada-123")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-"))) << e.text().toStdString();
    }
    // The user's own login is valid here and only the role fails, so the connection must be
    // dropped again rather than stay open without the role.
    EXPECT_FALSE(dm->Database1.isConnected());

    qunsetenv("ZELTO_ROLE_PASSWORD");
    try {
        q.open();
        FAIL() << "no role password configured";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.oraCode(), 1979);
    }
}

TEST_F(DataModuleTest, SetEmpresaMakesTheCompanyCurrent) {
    auto dm = dataModule();
    dm->Database1.attach(session.get());
    dm->SetEmpresa(5);
    EXPECT_EQ(session->currentCompany(), 5.0);
    EXPECT_EQ(opened, nullptr); // attached: no connection of its own, no after-connect
    EXPECT_EQ(session->enabledRole(), QString());
}

TEST_F(DataModuleTest, LanguageDispatcherFallsBackToPortuguese) {
    auto dm = dataModule();
    EXPECT_EQ(dm->siLangDispatcher_Main.activeLanguage(), 1);
    // Moving to 3 first shows that the unknown 7 goes back to 1 and does not just keep the last
    // language.
    dm->siLangDispatcher_Main.setActiveLanguage(3);
    EXPECT_EQ(dm->siLangDispatcher_Main.activeLanguage(), 3);
    dm->siLangDispatcher_Main.setActiveLanguage(7);
    EXPECT_EQ(dm->siLangDispatcher_Main.activeLanguage(), 1);
}

} // namespace
