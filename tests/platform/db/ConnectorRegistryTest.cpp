// Opening a session by its connection setting: which connector a setting
// reaches, what it is handed, and what a setting nobody serves says.
#include "platform/db/ConnectorRegistry.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace zelto::db {
namespace {

// A session that only remembers what it was opened with.
class Opened : public Connection {
public:
    Opened(QString scheme, QString setting, QString user)
        : scheme(std::move(scheme)), setting(std::move(setting)), user(std::move(user)) {}
    ResultSet execute(const QString&, const std::vector<Param>&) override { return {}; }
    QString userName() const override { return user; }
    QString scheme, setting, user;
};

Connector remembering(const QString& scheme) {
    return [scheme](const QString& setting, const QString& user, const QString& password) {
        if (password != QLatin1String("certa"))
            throw DatabaseError(oraText(1017, QStringLiteral("invalid username/password")));
        return std::make_unique<Opened>(scheme, setting, user);
    };
}

TEST(ConnectorRegistryTest, ASettingNamesItsSchemeOrAFileOfTheEmbeddedEngine) {
    struct Case {
        const char* setting;
        const char* scheme;
        const char* file; // nullptr: no file of the embedded engine
    } const cases[] = {
        {"/dados/zelto.db", "sqlite", "/dados/zelto.db"},
        {"zelto.db", "sqlite", "zelto.db"},
        {"sqlite:/dados/zelto.db", "sqlite", "/dados/zelto.db"},
        {"SQLite:zelto.db", "sqlite", "zelto.db"},
        {"sqlite:///dados/zelto.db", "sqlite", "/dados/zelto.db"},
        {"sqlite:", "sqlite", nullptr},
        {"C:\\dados\\zelto.db", "sqlite", "C:\\dados\\zelto.db"},
        {"./a:b.db", "sqlite", "./a:b.db"},
        {"postgresql://servidor:5432/zelto", "postgresql", nullptr},
        {"PostgreSQL://servidor/zelto", "postgresql", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const QString setting = QString::fromUtf8(c.setting);
        EXPECT_EQ(connectorScheme(setting), QString::fromUtf8(c.scheme));
        const auto file = embeddedFilePath(setting);
        if (c.file) {
            ASSERT_TRUE(file.has_value());
            EXPECT_EQ(*file, QString::fromUtf8(c.file));
        } else {
            EXPECT_FALSE(file.has_value());
        }
    }
}

TEST(ConnectorRegistryTest, OpeningReachesTheConnectorOfTheSchemeWithTheWholeSetting) {
    registerConnector(QStringLiteral("teste"), remembering(QStringLiteral("teste")));
    registerConnector(QStringLiteral("Outro"), remembering(QStringLiteral("outro")));
    struct Case {
        const char* setting;
        const char* scheme;
    } const cases[] = {
        {"teste://maquina/base", "teste"},
        {"TESTE:base", "teste"},
        {"outro://x", "outro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        auto session = openConnection(QString::fromUtf8(c.setting), QStringLiteral("ana"),
                                      QStringLiteral("certa"));
        auto* opened = dynamic_cast<Opened*>(session.get());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->scheme, QString::fromUtf8(c.scheme));
        EXPECT_EQ(opened->setting, QString::fromUtf8(c.setting));
        EXPECT_EQ(opened->userName(), QStringLiteral("ana"));
    }
    // The connector's refusal reaches the caller as it is.
    try {
        openConnection(QStringLiteral("teste:base"), QStringLiteral("ana"),
                       QStringLiteral("errada"));
        ADD_FAILURE() << "a wrong password opened";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.oraCode(), 1017);
    }
    unregisterConnector(QStringLiteral("TESTE"));
    unregisterConnector(QStringLiteral("outro"));
    EXPECT_FALSE(hasConnector(QStringLiteral("teste")));
}

TEST(ConnectorRegistryTest, ASettingNobodyServesIsRefusedWithoutRepeatingIt) {
    struct Case {
        const char* setting;
        const char* expected;
    } const cases[] = {
        {"ninguem://ana:senha-secreta@maquina/base",
         "ORA-12154: TNS:could not resolve the connect identifier specified: no database driver "
         "for \"ninguem:\" in this program"},
        {"", "ORA-12154: TNS:could not resolve the connect identifier specified: no database "
             "named (the connection setting is empty)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        try {
            openConnection(QString::fromUtf8(c.setting), QStringLiteral("ana"),
                           QStringLiteral("senha-secreta"));
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.expected));
            EXPECT_FALSE(e.text().contains(QStringLiteral("senha-secreta")));
        }
    }
}

} // namespace
} // namespace zelto::db
