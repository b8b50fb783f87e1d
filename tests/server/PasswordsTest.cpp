/*
 * Checks password hashing, the lookup of the demo passwords and the wiping of secrets from memory.
 * The demo cases share a fixture that clears the environment variables and moves the configuration
 * folder into a temporary directory, so a case sets up just the source it is about. The lookup is
 * then asked with false to use what exists, or with true to make a missing file as well.
 */
#include "server/Passwords.h"

#include <gtest/gtest.h>

#include <QDir>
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
    // This text differs from the password by its accents alone, so the check must not fold ç and ú
    // to c and u. A stored text that is no hash answers false instead of throwing.
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("acucar-mascavo")));
    EXPECT_FALSE(verifyPassword(std::string(), QStringLiteral("")));
    EXPECT_FALSE(verifyPassword("not a hash", QStringLiteral("x")));
}

// Runs with the demo settings of this test only.
class DemoPasswordsTest : public ::testing::Test {
protected:
    // Environment variables belong to the whole process, so what an earlier case set is cleared
    // here, and the configuration folder moves away from the user's own files.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        unsetenv("ZELTO_DEMO_PASSWORD");
        unsetenv("ZELTO_DEMO_ROLE_PASSWORD");
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
        file_ = dir_.filePath(QStringLiteral("senhas"));
        unsetenv("ZELTO_DEMO_PASSWORD_FILE");
    }
    // The mode is set by chmod after the content is written, so the process umask has no say in
    // it.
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
    // The file written above also holds a password, so these answers show the order of the
    // sources. The role takes the user's password until it has its own variable.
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
    // isLetterOrNumber() also accepts letters such as ç, hence the second limit to codes below
    // 128.
    for (const QChar c : made.user + made.role)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128)
            << "usable unquoted after IDENTIFIED BY";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second call that returns the same passwords shows they were read back from the file and
    // not drawn anew.
    const DemoPasswords again = demoPasswords(false);
    EXPECT_EQ(again.user, made.user);
    EXPECT_EQ(again.role, made.role);
}

// The mode bits of a file or folder.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // 07777 keeps the sticky bit too; with 0777 the folder mode 01777 would come back as 0777 and
    // the comparison would fail.
    return st.st_mode & 07777;
}

TEST_F(DemoPasswordsTest, ANamedFileIsMadeInItsFolderWithoutChangingTheFolder) {
    struct Case {
        mode_t folder;
        bool accepted; // a folder others cannot change, or one whose sticky bit protects our file
    } cases[] = {{0755, true}, {0700, true}, {01777, true}, {0777, false}, {0775, false}};
    for (const Case& c : cases) {
        const QString folder = dir_.filePath(QStringLiteral("pasta-%1").arg(c.folder, 0, 8));
        ASSERT_TRUE(QDir().mkdir(folder));
        // mkdir() is subject to the umask, so the exact mode is set afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        const QString file = folder + QStringLiteral("/pw");
        setenv("ZELTO_DEMO_PASSWORD_FILE", QFile::encodeName(file).constData(), 1);
        SCOPED_TRACE(QString::number(c.folder, 8).toStdString());
        try {
            demoPasswords(true);
            EXPECT_TRUE(c.accepted);
            EXPECT_EQ(modeOf(file), 0600u);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.accepted) << e.what();
            EXPECT_NE(std::string(e.what()).find("can be changed by other users"),
                      std::string::npos)
                << e.what();
            EXPECT_FALSE(QFile::exists(file));
        }
        EXPECT_EQ(modeOf(folder), c.folder) << "the folder is never changed";
    }
}

TEST_F(DemoPasswordsTest, OnlyTheFoldersMadeForTheFileAreMadeForTheOwnerOnly) {
    // With umask 022 a folder made with default rights would get 0755, so 0700 below shows that
    // the narrower mode was asked for.
    const mode_t old = ::umask(022);
    const QString file = dir_.filePath(QStringLiteral("novo/interno/pw"));
    setenv("ZELTO_DEMO_PASSWORD_FILE", QFile::encodeName(file).constData(), 1);
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    demoPasswords(true);
    ::umask(old);
    EXPECT_EQ(modeOf(dir_.filePath(QStringLiteral("novo"))), 0700u);
    EXPECT_EQ(modeOf(dir_.filePath(QStringLiteral("novo/interno"))), 0700u);
    EXPECT_EQ(modeOf(dir_.path()), 0755u);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(WipeSecretTest, AWipedSecretLeavesOtherHoldersOfItsTextAlone) {
    // Joined at run time, so the text lives in a heap buffer that a plain literal would not have.
    QString secret = QStringLiteral("senha-") + QString::number(42);
    const QString other = secret; // shares the buffer
    wipeSecret(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(other, QStringLiteral("senha-42"));
    QString alone = other;
    // Now this string is the sole holder of its buffer, the case opposite to the shared one above.
    alone.detach();
    wipeSecret(alone);
    EXPECT_TRUE(alone.isEmpty());
    EXPECT_EQ(other, QStringLiteral("senha-42"));
}

} // namespace
} // namespace zelto::server
