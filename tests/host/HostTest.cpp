// The host program as a user starts it, on the hand-made demo database.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Standard output is not kept; the tests that use this look for their messages in standard error.
struct Result {
    int exitCode;
    QString err;
};

class HostTest : public ::testing::Test {
protected:
    // Runs before each test, so every test has its own folder and a fresh demo database. The
    // environment must be filled before zdb is called, since run() hands it over. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("senha-demo-de-teste"));
        env.insert(QStringLiteral("ZELTO_DEMO_ROLE_PASSWORD"),
                   QStringLiteral("papel-demo-de-teste"));
        env.remove(QStringLiteral("ZELTO_PASSWORD"));
        db = dir.filePath(QStringLiteral("demo.db"));
        ASSERT_EQ(
            run(QStringLiteral(ZDB_BINARY), {QStringLiteral("demo"), QStringLiteral("--db"), db})
                .exitCode,
            0);
    }
    // Reads env at the moment of the call, so a test can change a variable after SetUp and have
    // only the host see it, not the zdb run that made the database.
    Result run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(60000);
        return Result{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    // Puts the test's database and --batch in front of the given arguments, so the tests list only
    // what is special to them.
    Result host(const QStringList& args) {
        return run(QStringLiteral(HOST_BINARY),
                   QStringList{QStringLiteral("--db"), db, QStringLiteral("--batch")} + args);
    }
    QTemporaryDir dir;
    QProcessEnvironment env;
    QString db;
};

TEST_F(HostTest, LogsInLoadsTheModuleAndShowsItsWindow) {
    const QString shot = dir.filePath(QStringLiteral("host.png"));
    const Result r = host({QStringLiteral("--user"), QStringLiteral("ana"),
                           QStringLiteral("--demo"), QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // An image that cannot be loaded is null and has size 0 x 0, so the size check also proves
    // that the screenshot was written.
    const QImage image(shot);
    EXPECT_EQ(image.size(), QSize(800, 500));
    // Every picture of the module's windows is found at the start.
    EXPECT_FALSE(r.err.contains(QLatin1String("Cannot open file"))) << r.err.toStdString();
}

TEST_F(HostTest, HelpNeedsNoDisplay) {
    // Also takes away the offscreen platform that SetUp chose, so the program is left with none of
    // these three settings to find a display by.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // Started by hand rather than through host(), because the help text comes on standard output,
    // which run() drops, and because --help should work without a database or --batch.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HOST_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Checked apart from the exit code, because the exit code means nothing after a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* option : {"--db <arquivo>", "--user <nome>", "--demo", "--open-report"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option << help.toStdString();
    // One language, as zelto-balanco's: Portuguese, Qt's own words included.
    for (const char* palavra : {"Banco de dados", "Usuário do banco", "Opções:"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(palavra))) << palavra << help.toStdString();
    // The Portuguese words alone would not show a half-translated text; these English ones must be
    // absent too.
    for (const char* word : {"Database", "Options:", "Displays help"})
        EXPECT_FALSE(help.contains(QLatin1String(word))) << word << help.toStdString();
}

TEST_F(HostTest, OpensTheReportFormOfTheModule) {
    const QString shot = dir.filePath(QStringLiteral("form.png"));
    const Result r =
        host({QStringLiteral("--user"), QStringLiteral("carlos"), QStringLiteral("--demo"),
              QStringLiteral("--open-report"), QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(shot).size(), QSize(542, 289));
}

// A company the user may not see (or none at all) never becomes the current
// one: the host stops with the batch's words, before any window.
TEST_F(HostTest, ACompanyTheUserMayNotSeeIsRefused) {
    // Three ways to fail with one form of message: a company outside the user's reach, a code that
    // is not found and a text that is no number. The user is given in lower case and expected in
    // capitals.
    struct Case {
        const char* user;
        const char* company;
        const char* message;
    } const cases[] = {
        {"beatriz", "1", "A empresa 1 não existe ou o usuário BEATRIZ não tem acesso a ela."},
        {"ana", "99", "A empresa 99 não existe ou o usuário ANA não tem acesso a ela."},
        {"ana", "abc", "A empresa abc não existe ou o usuário ANA não tem acesso a ela."},
    };
    for (const Case& c : cases) {
        // All the cases share this path, which works because none of them may create the file; one
        // left behind would make the later cases fail too.
        const QString shot = dir.filePath(QStringLiteral("empresa.png"));
        const Result r =
            host({QStringLiteral("--user"), QString::fromLatin1(c.user), QStringLiteral("--demo"),
                  QStringLiteral("--company"), QString::fromLatin1(c.company),
                  QStringLiteral("--screenshot"), shot});
        EXPECT_EQ(r.exitCode, 1) << c.user << " " << c.company;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(shot)) << c.user << " " << c.company;
    }
    // A company she may see opens as before.
    const QString shot = dir.filePath(QStringLiteral("carlos.png"));
    // Company 1 opens for this user, which shows that the refusal for beatriz above is about her
    // access and not about a company that does not exist.
    const Result r = host({QStringLiteral("--user"), QStringLiteral("carlos"),
                           QStringLiteral("--demo"), QStringLiteral("--company"),
                           QStringLiteral("1"), QStringLiteral("--screenshot"), shot});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
}

TEST_F(HostTest, AWrongPasswordIsRefusedWithoutShowingIt) {
    // Set after SetUp, so the demo was made with its own password and only this log-in gets the
    // wrong one. --demo is left out here. ORA-01017 is Oracle's code for an invalid user name or
    // password.
    env.insert(QStringLiteral("ZELTO_PASSWORD"), QStringLiteral("nao-e-esta-9876"));
    const Result r = host({QStringLiteral("--user"), QStringLiteral("ana")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("ORA-01017"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("nao-e-esta-9876")));
}

TEST_F(HostTest, NoPasswordAndNoPromptInBatchMode) {
    // With --demo left out and ZELTO_PASSWORD removed in SetUp, the host has been given no
    // password, and it is expected to end with a message instead of asking for one.
    const Result r = host({QStringLiteral("--user"), QStringLiteral("ana")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("Informe a senha"))) << r.err.toStdString();
}

TEST_F(HostTest, ARolePasswordThatCannotBeUsedIsRefusedNotSkipped) {
    // The password stands quoted in SET ROLE, where a double quote cannot.
    env.insert(QStringLiteral("ZELTO_ROLE_PASSWORD"), QStringLiteral("papel\"secreto-77"));
    const Result r =
        host({QStringLiteral("--user"), QStringLiteral("ana"), QStringLiteral("--demo"),
              QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ZELTO_USER contém aspas duplas")))
        << r.err.toStdString();
    // Looks only for the part after the quote, so a message that showed the password cut, or with
    // its quote escaped, would be caught as well.
    EXPECT_FALSE(r.err.contains(QLatin1String("secreto-77")));
    // No picture means that the host stopped before showing its window, rather than going on
    // without the role.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
}

} // namespace
