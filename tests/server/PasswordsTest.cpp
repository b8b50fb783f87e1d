#include "server/Passwords.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace zelto::server {
namespace {

TEST(PasswordsTest, AHashVerifiesItsPasswordOnly) {
    const std::string hash = hashPassword(QStringLiteral("açúcar-mascavo"), HashStrength::Minimal);
    EXPECT_EQ(hash.find("açúcar"), std::string::npos);
    EXPECT_TRUE(verifyPassword(hash, QStringLiteral("açúcar-mascavo")));
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("acucar-mascavo")));
    EXPECT_FALSE(verifyPassword(std::string(), QStringLiteral("")));
    EXPECT_FALSE(verifyPassword("not a hash", QStringLiteral("x")));
}

// Runs with the demo settings of this test only.
class DemoPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        unsetenv("ZELTO_DEMO_PASSWORD");
        unsetenv("ZELTO_DEMO_ROLE_PASSWORD");
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
        file_ = dir_.filePath(QStringLiteral("senhas"));
        unsetenv("ZELTO_DEMO_PASSWORD_FILE");
    }
    void write(const QByteArray& content, mode_t mode) {
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ::chmod(QFile::encodeName(file_).constData(), mode);
        setenv("ZELTO_DEMO_PASSWORD_FILE", QFile::encodeName(file_).constData(), 1);
    }
    QTemporaryDir dir_;
    QString file_;
};

TEST_F(DemoPasswordsTest, TheEnvironmentComesFirst) {
    write("user=do-arquivo\n", 0600);
    setenv("ZELTO_DEMO_PASSWORD", "do-ambiente", 1);
    const DemoPasswords p = demoPasswords(false);
    EXPECT_EQ(p.user, QStringLiteral("do-ambiente"));
    EXPECT_EQ(p.role, QStringLiteral("do-ambiente"));
    setenv("ZELTO_DEMO_ROLE_PASSWORD", "papel-do-ambiente", 1);
    EXPECT_EQ(demoPasswords(false).role, QStringLiteral("papel-do-ambiente"));
}

TEST_F(DemoPasswordsTest, AnOwnerOnlyFileIsRead) {
    write("user=do-arquivo\nrole=papel-do-arquivo\n", 0600);
    const DemoPasswords p = demoPasswords(false);
    EXPECT_EQ(p.user, QStringLiteral("do-arquivo"));
    EXPECT_EQ(p.role, QStringLiteral("papel-do-arquivo"));
}

TEST_F(DemoPasswordsTest, AFileOthersCanReadIsRefusedWithoutShowingItsContent) {
    write("user=do-arquivo\n", 0644);
    try {
        demoPasswords(false);
        ADD_FAILURE() << "a readable file was accepted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("chmod 600"), std::string::npos);
        EXPECT_EQ(message.find("do-arquivo"), std::string::npos);
    }
}

TEST_F(DemoPasswordsTest, WithoutAnySettingTheDefaultFileIsMadeForItsOwnerOnly) {
    EXPECT_THROW(demoPasswords(false), std::runtime_error);
    QString source;
    const DemoPasswords made = demoPasswords(true, &source);
    EXPECT_EQ(source, defaultDemoPasswordFile());
    EXPECT_GE(made.user.size(), 20);
    EXPECT_NE(made.user, made.role);
    for (const QChar c : made.user + made.role)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128)
            << "usable unquoted after IDENTIFIED BY";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const DemoPasswords again = demoPasswords(false);
    EXPECT_EQ(again.user, made.user);
    EXPECT_EQ(again.role, made.role);
}

} // namespace
} // namespace zelto::server
