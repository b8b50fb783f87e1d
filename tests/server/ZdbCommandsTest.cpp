// zdb check and the leftovers of zdb demo, as a DBA runs them.
#include "server/Integrity.h"
#include "server/Schema.h"

#include "platform/db/sqlite/SqliteConnection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zelto::server {
namespace {

// Output and errors are kept apart because the tests check which stream a message goes to, and
// that the other stays empty.
struct ZdbRun {
    int exitCode;
    QString out, err;
};

// Runs the real program in a process of its own, so exit codes and streams are those a shell would
// see. Arguments go as a list without a shell, so paths with spaces need no quoting.
ZdbRun zdb(const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZDB_BINARY), args);
    // The exit code and the full output are available only after the process ends; the limit is
    // two minutes.
    p.waitForFinished(120000);
    return ZdbRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                  QString::fromUtf8(p.readAllStandardError())};
}

class ZdbCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("t.db"));
        // The connection closes when SetUp returns, so the tests copy a file that nobody is
        // writing.
        db::SqliteConnection c(db, db::SqliteConnection::OpenMode::ReadWriteCreate);
        createSchema(c);
        // The texts alone take 2000 * 17 = 34,000 bytes, so the table spans several pages, and the
        // index adds pages of another kind to damage.
        c.executeNative(QStringLiteral(
            "CREATE TABLE lancamento (id INTEGER PRIMARY KEY, historico TEXT, valor NUMBER);"
            "CREATE INDEX lancamento_valor ON lancamento (valor);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO lancamento SELECT i, printf('lancamento %06d', i), i * 1.5 FROM n;"));
    }
    // A copy of the database with one page overwritten by random bytes.
    QString damagedCopy(int page) {
        // Each page gets its own fresh copy, so one file does not gather the damage of several
        // rounds.
        const QString copy = dir.filePath(QStringLiteral("pagina-%1.db").arg(page));
        EXPECT_TRUE(QFile::copy(db, copy));
        QFile f(copy);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        std::mt19937 random(static_cast<unsigned>(page));
        QByteArray bytes(4096, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xff);
        // Pages count from 1, so page 2 starts at byte 4096.
        f.seek(qint64(page - 1) * 4096);
        f.write(bytes);
        return copy;
    }
    // Rests on 4096-byte pages, as does the offset in damagedCopy.
    int pages() const { return int(QFileInfo(db).size() / 4096); }
    static ZdbRun check(const QString& file) {
        return zdb({QStringLiteral("check"), QStringLiteral("--db"), file});
    }
    QTemporaryDir dir;
    // Shares its name with the namespace db. Both work in one function because the lookup of a
    // name before :: ignores variables.
    QString db;
};

TEST_F(ZdbCheckTest, ASoundFileIsSaidSoundInOneLine) {
    const ZdbRun r = check(db);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, so an extra line or a wrong page count fails.
    EXPECT_EQ(r.out,
              QStringLiteral("%1: sound (integrity check of %2 pages)\n").arg(db).arg(pages()));
    const ZdbRun quick =
        zdb({QStringLiteral("check"), QStringLiteral("--db"), db, QStringLiteral("--quick")});
    EXPECT_EQ(quick.exitCode, 0);
    EXPECT_TRUE(quick.out.contains(QLatin1String("sound (quick check of")))
        << quick.out.toStdString();
}

TEST_F(ZdbCheckTest, EveryCopyWithAPageOfRandomBytesIsFoundDamaged) {
    // Every page but the first (its header is the file's identity, checked
    // apart): schema, table and index pages alike. The console on a few of
    // them, the same check in this process on all.
    const int last = pages();
    for (int page = 2; page <= last; ++page) {
        const QString copy = damagedCopy(page);
        // Starting a process for each page would be slow, so the program runs for the first,
        // middle and last of them and the rest call the check directly.
        if (page == 2 || page == last / 2 || page == last) {
            const ZdbRun r = check(copy);
            EXPECT_EQ(r.exitCode, 1) << "page " << page << ": " << r.out.toStdString();
            EXPECT_TRUE(r.out.startsWith(copy + QStringLiteral(": DAMAGED: ")))
                << r.out.toStdString();
            // A page of random bytes can break many things at once, yet the verdict must stay on
            // one line.
            EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
            EXPECT_TRUE(r.out.endsWith(
                QLatin1String("; restore it from a backup or copy the data out of it\n")));
            continue;
        }
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &handle,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        EXPECT_FALSE(checkIntegrity(handle, IntegrityDepth::Full).sound()) << "page " << page;
        // The handle is closed before its file is removed.
        sqlite3_close(handle);
        QFile::remove(copy);
    }
}

TEST_F(ZdbCheckTest, NotADatabaseACopyCutShortAndAMissingFile) {
    const QString cut = dir.filePath(QStringLiteral("cortado.db"));
    ASSERT_TRUE(QFile::copy(db, cut));
    // The cut falls exactly on a page boundary, so the length looks regular and only the page
    // count in the header betrays it.
    ASSERT_TRUE(QFile::resize(cut, 3 * 4096));
    const ZdbRun shortCopy = check(cut);
    EXPECT_EQ(shortCopy.exitCode, 1);
    EXPECT_TRUE(
        shortCopy.out.startsWith(cut + QStringLiteral(": DAMAGED: the file holds 3 of its ")))
        << shortCopy.out.toStdString();

    const QString text = dir.filePath(QStringLiteral("texto.db"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This is shorter than the 100-byte header of an SQLite file.
    f.write("isto não é um banco de dados\n");
    f.close();
    const ZdbRun notADatabase = check(text);
    EXPECT_EQ(notADatabase.exitCode, 1);
    EXPECT_TRUE(notADatabase.out.contains(QLatin1String("DAMAGED")))
        << notADatabase.out.toStdString();

    const ZdbRun missing = check(dir.filePath(QStringLiteral("nao-existe.db")));
    // A missing file has its own exit code, 3, so a script can tell it from a damaged one, 1, and
    // a sound one, 0. The message goes to the error stream because no file was checked.
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.err.startsWith(QLatin1String("ORA-12154"))) << missing.err.toStdString();
    EXPECT_EQ(missing.out, QString());
}

// The pid of a process that has ended.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    // The child leaves through _exit, which skips the exit handlers and buffered output inherited
    // from the test program. The parent then waits for it: until reaped, an ended child still
    // holds its pid and would seem alive.
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// On a file zdb is its owner's tool; a database server it logs in to, with
// the password from the environment or the demo setting, never a built-in one.
TEST(ZdbSqlTest, ADatabaseServerIsLoggedInToWithAPasswordFromTheEnvironment) {
    // The variables are taken out so that a password set on the machine running the tests cannot
    // satisfy the first case.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"ZELTO_PASSWORD", "ZELTO_ROLE_PASSWORD", "ZELTO_DEMO_PASSWORD",
                          "ZELTO_DEMO_ROLE_PASSWORD"})
        env.remove(QLatin1String(v));
    const QStringList args = {
        QStringLiteral("sql"),    QStringLiteral("--db"), QStringLiteral("ninguem://maquina/zelto"),
        QStringLiteral("--user"), QStringLiteral("ana"),  QStringLiteral("select 1 from dual")};
    // The order matters: a password put into env stays there for later rounds, so the case without
    // one comes first. It also shows that the password is asked for before the driver is looked
    // up, since the same setting gives ORA-12154 once a password is present.
    struct Case {
        const char* password; // ZELTO_PASSWORD; nullptr: not set
        const char* expected;
    } const cases[] = {
        {nullptr, "zdb: Informe a senha (ZELTO_PASSWORD ou --demo).\n"},
        {"senha-77", "ORA-12154: TNS:could not resolve the connect identifier specified: no "
                     "database driver for \"ninguem:\" in this program\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "(none)");
        if (c.password)
            env.insert(QStringLiteral("ZELTO_PASSWORD"), QString::fromUtf8(c.password));
        const ZdbRun r = zdb(args, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, QString::fromUtf8(c.expected));
        EXPECT_EQ(r.out, QString());
    }
}

TEST(ZdbDemoTest, ANewRunRemovesTheLeftoversOfAKilledRunOnly) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("t.db"));
    auto touch = [](const QString& name) {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // A run's working file is named after its target and its pid, as in t.db.part-1234; these two
    // parts decide whether it is a leftover.
    const QString dead = target + QStringLiteral(".part-%1").arg(endedProcess());
    // The test's own pid stands for a run still going, since this process lives until the command
    // has ended.
    const QString living = target + QStringLiteral(".part-%1").arg(::getpid());
    // This pid has ended too, so only the different target name protects the file.
    const QString otherTarget =
        dir.filePath(QStringLiteral("outro.db.part-%1").arg(endedProcess()));
    for (const QString& f : {dead, living, otherTarget})
        touch(f);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("senha-de-teste-1"));
    const ZdbRun r = zdb({QStringLiteral("demo"), QStringLiteral("--db"), target}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(dead));
    // The removal is reported on the error stream with the file's full path.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("removed %1, left by a run that did not finish").arg(dead)))
        << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(living)) << "the file of a run still going is left alone";
    EXPECT_TRUE(QFile::exists(otherTarget)) << "another target's file is not this run's business";
}

} // namespace
} // namespace zelto::server
