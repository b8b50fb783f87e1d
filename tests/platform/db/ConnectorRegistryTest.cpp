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

// A message quoting a setting, ours or the driver's, keeps what says where
// the setting went wrong and hides its password, however malformed.
TEST(ConnectorRegistryTest, APasswordInAQuotedSettingIsMasked) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"invalid URI: \"postgresql://ANA:S3cr3tPW@[::1:5432/zdemo\"",
         "invalid URI: \"postgresql://ANA:***@[::1:5432/zdemo\""},
        {"postgresql://ANA:S3cr3tPW@maquina:5432/zdemo", "postgresql://ANA:***@maquina:5432/zdemo"},
        {"postgres://ANA:p@S3cr3tPW@/zdemo", "postgres://ANA:***@/zdemo"},
        {"postgresql://ANA:S3 cr3t\"PW@/zdemo", "postgresql://ANA:***@/zdemo"},
        {"in postgresql://ANA:S3cr3tPW[::1]:5432/zdemo", "in postgresql://ANA:***/zdemo"},
        {"postgresql:///zdemo?host=/tmp&password=S3cr3tPW&sslmode=x",
         "postgresql:///zdemo?host=/tmp&password=***&sslmode=x"},
        {"not found: host=/tmp dbname=zdemo password = 'S3 cr\\'3tPW' user=ANA",
         "not found: host=/tmp dbname=zdemo password = *** user=ANA"},
        {"PASSWORD=S3cr3tPW", "PASSWORD=***"},
        // Nothing to hide: the setting stays as written.
        {"postgresql://ANA@/zdemo?host=/run/postgresql",
         "postgresql://ANA@/zdemo?host=/run/postgresql"},
        {"postgresql://[::1]:5432,maquina:5433/zdemo",
         "postgresql://[::1]:5432,maquina:5433/zdemo"},
        {"postgresql:///zdemo?host=/tmp/x", "postgresql:///zdemo?host=/tmp/x"},
        {"ORA-01017: invalid username/password; logon denied",
         "ORA-01017: invalid username/password; logon denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString masked = withoutPasswords(QString::fromUtf8(c.text));
        EXPECT_EQ(masked, QString::fromUtf8(c.expected));
        EXPECT_FALSE(masked.contains(QLatin1String("cr3t"))) << masked.toStdString();
    }
    // The driver quoting a part of the setting alone: the run's own setting
    // says what its password is.
    const struct {
        const char* text;
        const char* setting;
        const char* expected;
    } repeated[] = {
        {"invalid integer value \"S3cr3tPW[::1]:5432\" for connection option \"port\"",
         "postgresql://ANA:S3cr3tPW[::1]:5432/zdemo",
         "invalid integer value \"***\" for connection option \"port\""},
        {"invalid percent-encoded token: \"S3cr3t%zzPW\"", "postgresql://ANA:S3cr3t%zzPW@/zdemo",
         "invalid percent-encoded token: \"***\""},
        {"senha S3 cr'3tPW recusada", "host=/tmp password='S3 cr\\'3tPW'", "senha *** recusada"},
        {"senha S3cr3tPW recusada", "postgresql://ANA:S3%63r3tPW@/zdemo", "senha *** recusada"},
    };
    for (const auto& c : repeated) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(withoutPasswords(QString::fromUtf8(c.text), QString::fromUtf8(c.setting)),
                  QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace zelto::db
