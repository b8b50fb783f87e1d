// Opening a session on a file that another session holds locked, and on a
// damaged file.
#include "ServerFixture.h"

#include "server/Integrity.h"

#include <sqlite3.h>

#include <QFile>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

namespace zelto::server::testing {
namespace {

// A second program's connection on the same file, outside every session.
class OtherConnection {
public:
    // Opening without SQLITE_OPEN_CREATE makes a wrong path fail the expectation here; with it,
    // SQLite would quietly create an empty database and the lock would sit on the wrong file.
    explicit OtherConnection(const QString& path) {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
    }
    // Closing rolls back a transaction still open, so a test that returns early leaves no lock
    // behind.
    ~OtherConnection() { sqlite3_close(db_); }
    // A copy would close the same handle a second time.
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    // Takes several statements separated by semicolons and stops at the first that fails.
    void exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }
    // Answers 0 when the file has no such table. A real table's root is above 1, since page 1
    // belongs to the schema, which is why callers check for a result greater than 1 before
    // damaging it.
    int rootPage(const char* table) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &s,
                           nullptr);
        // SQLITE_STATIC lets SQLite use the caller's text without copying it; the statement is
        // finalized before this method returns, so the text outlives it.
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        const int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
        sqlite3_finalize(s);
        return page;
    }

private:
    sqlite3* db_ = nullptr;
};

// Overwrites one page of the file with random bytes, as a failing disk or a
// bad copy would.
void damagePage(const QString& path, int page, int pageSize = 4096) {
    QFile f(path);
    // ReadWrite keeps the rest of the file; WriteOnly alone would truncate it. A failed ASSERT
    // here leaves this function but not the calling test.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Seeding from the page number gives the same page the same bytes on each run, so a failure
    // can be repeated.
    std::mt19937 random(20261215u + static_cast<unsigned>(page));
    QByteArray bytes(pageSize, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xff);
    // SQLite numbers pages from 1: page 3 starts at byte 2 * 4096 = 8192.
    ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
    ASSERT_EQ(f.write(bytes), pageSize);
}

// Turns the outcome of opening into text that can be compared: the error's text, or an empty
// string when the session opened. The session ends inside the try block, so it holds nothing on
// the file afterwards. The default wait of 200 ms is what the expected "waited 0.2 s" reports.
QString openingError(const QString& path, int lockWaitMs = 200) {
    try {
        Session s(path, QStringLiteral("teste"), Session::OpenMode::ReadWrite, lockWaitMs);
    } catch (const db::DatabaseError& e) {
        return e.text();
    }
    return QString();
}

using SessionOpeningTest = ServerFixture;

TEST_F(SessionOpeningTest, ALockHeldPastTheWaitIsResourceBusyWhenASessionOpens) {
    OtherConnection writer(path());
    // With a rollback journal an exclusive lock keeps readers out too, so even the reads made
    // while opening meet it.
    writer.exec("BEGIN EXCLUSIVE");
    const QString error = openingError(path());
    EXPECT_TRUE(error.startsWith(QLatin1String("ORA-00054: resource busy: the database is locked "
                                               "by another session (waited 0.2 s)")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("ORA-00600")));
    writer.exec("ROLLBACK");
    // The same call now succeeds, which shows that the lock alone caused the refusal.
    EXPECT_EQ(openingError(path()), QString()) << "opens once the lock is gone";
}

TEST_F(SessionOpeningTest, ALockReleasedWithinTheWaitIsWaitedFor) {
    OtherConnection writer(path());
    writer.exec("BEGIN EXCLUSIVE");
    // The thread takes over the connection while the main thread is busy opening; the main thread
    // leaves the writer alone until the join, so the two do not use it at once.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec("ROLLBACK");
    });
    // The default wait has to be longer than the 300 ms the lock is held, or this opening fails as
    // in the test before.
    const QString error = openingError(path(), db::SqliteConnection::kDefaultLockWaitMs);
    release.join();
    EXPECT_EQ(error, QString());
}

TEST_F(SessionOpeningTest, AStatementMeetingALockSaysResourceBusy) {
    // Here the session is already open, so the wait is changed on its connection; 100 ms gives the
    // "0.1 s" in the message.
    session().connection().setLockWait(100);
    OtherConnection writer(path());
    writer.exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(errorOf(session(), QStringLiteral("select count(*) from zelto.config_zelto")),
              QStringLiteral("ORA-00054: resource busy: the database is locked by another session "
                             "(waited 0.1 s); try again later"));
    writer.exec("ROLLBACK");
    // Running the same statement again shows that the failed one left the session usable.
    EXPECT_EQ(errorOf(session(), QStringLiteral("select count(*) from zelto.config_zelto")),
              QString());
}

TEST_F(SessionOpeningTest, ALoginMeetingALockIsNotAWrongPassword) {
    OtherConnection writer(path());
    writer.exec("BEGIN EXCLUSIVE");
    try {
        // Login must read the stored hash before it can judge the password, and the lock prevents
        // that read. Answering ORA-01017 would send the user looking for a typing mistake.
        Session::login(path(), QStringLiteral("ana"), QStringLiteral("qualquer"));
        ADD_FAILURE() << "logged in on a locked file";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-00054:"))) << e.text().toStdString();
    }
    writer.exec("ROLLBACK");
}

TEST_F(SessionOpeningTest, ACopyCutShortOrNotADatabaseIsRefusedAtOnce) {
    const QString copy = path() + QStringLiteral(".copia");
    ASSERT_TRUE(QFile::copy(path(), copy));
    // With 4096-byte pages, half the size is a multiple of 2048, so the extra 100 bytes make the
    // cut fall inside a page. The header survives, so the file is still recognised as a database
    // and its page count contradicts its length.
    ASSERT_TRUE(QFile::resize(copy, QFileInfo(copy).size() / 2 + 100));
    const QString cut = openingError(copy);
    EXPECT_TRUE(cut.startsWith(QLatin1String("ORA-01578: database file is damaged: ")))
        << cut.toStdString();
    EXPECT_TRUE(cut.contains(QLatin1String("a copy cut short"))) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QLatin1String("zdb check --db"))) << cut.toStdString();

    const QString text = path() + QStringLiteral(".txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file needs content: SQLite takes an empty file for a new, empty database, while these
    // bytes fail as a header.
    f.write(QByteArray(8192, 'x'));
    f.close();
    const QString notADatabase = openingError(text);
    EXPECT_TRUE(notADatabase.startsWith(QLatin1String("ORA-01578: database file is damaged: the "
                                                      "file is not a database file")))
        << notADatabase.toStdString();
}

// What a routine meets underneath (a lock, a cancel, a damaged page) reaches
// the user as what it is, never as an internal error of the server.
TEST_F(SessionOpeningTest, ALockACancelOrADamagedPageInsideARoutineSayWhatTheyAre) {
    native("INSERT INTO zelto_fin__saldo_conta (sequencial_conta_corrente, data, valor_credito)"
           " VALUES (7, 45000, 10), (7, 45001, 5)");
    const QString saldo = QStringLiteral("select zelto_fin.saldo_anterior(7, 45010) from dual");
    const QString grava =
        QStringLiteral("BEGIN ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    // Each case brings about its own trouble and returns the error of the routine's statement. The
    // order matters: the cases share one file, and the damaged page comes last because it is not
    // repaired.
    struct Case {
        const char* name;
        std::function<QString(Session&)> run; // the error of the routine's statement
        const char* expected;
    } const cases[] = {
        {"another program writing",
         [&](Session& s) {
             // Leaves one inconsistency pending in the session, so that grava_inconsistencia has a
             // row to write and meets the lock.
             s.execute(QStringLiteral("BEGIN ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL."
                                      "adiciona_inconsistencia(1, null, 1, 'NF', '12', 'x'); END;"),
                       {});
             OtherConnection writer(path());
             // IMMEDIATE reserves the right to write but lets others read, unlike the EXCLUSIVE
             // used in the tests above.
             writer.exec("BEGIN IMMEDIATE");
             // Reading is still allowed: the lock is met where the routine writes.
             EXPECT_EQ(errorOf(s, saldo), QString());
             const QString error = errorOf(s, grava);
             writer.exec("ROLLBACK");
             return error;
         },
         "ORA-00054: resource busy: the database is locked by another session (waited 0.1 s); "
         "try again later"},
        {"the user cancels",
         [&](Session& s) {
             // Cancelled once the routine's own statement is under way.
             sqlite3_progress_handler(
                 s.connection().handle(), 1,
                 [](void* db) {
                     // Called after each virtual machine instruction, this walks the connection's
                     // prepared statements and returns 1, which interrupts, once a running one
                     // names the history table. Cancelling at the first instruction would stop the
                     // outer select before the routine had begun its own.
                     for (sqlite3_stmt* st = sqlite3_next_stmt(static_cast<sqlite3*>(db), nullptr);
                          st; st = sqlite3_next_stmt(static_cast<sqlite3*>(db), st))
                         if (sqlite3_stmt_busy(st) &&
                             std::strstr(sqlite3_sql(st), "historico_saldo_conta"))
                             return 1;
                     return 0;
                 },
                 s.connection().handle());
             const QString error = errorOf(s, saldo);
             // Without removing the handler, later statements on this connection could be
             // interrupted as well.
             sqlite3_progress_handler(s.connection().handle(), 0, nullptr, nullptr);
             return error;
         },
         "ORA-01013: user requested cancel of current operation"},
        {"a damaged page",
         [&](Session&) {
             OtherConnection other(path());
             // The root page has to be looked up while the file is still sound.
             const int root = other.rootPage("zelto_fin__historico_saldo_conta");
             EXPECT_GT(root, 1);
             damagePage(path(), root);
             // The session s has already read this table and could answer from its page cache. A
             // new one must fetch the page from the file. Opening it has to succeed, since an
             // exception here would escape the lambda: the damage is to be met by the routine.
             Session reopened(path(), QStringLiteral("teste"));
             return errorOf(reopened, saldo);
         },
         "ORA-01578: database file is damaged: database disk image is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(path(), QStringLiteral("teste"), Session::OpenMode::ReadWrite, 100);
        // Shows that the routine works on this session first, so the error that follows comes from
        // the case.
        EXPECT_EQ(errorOf(s, saldo), QString()) << "the routine answers before";
        EXPECT_EQ(c.run(s), QString::fromUtf8(c.expected));
    }
}

// The state a crash in the middle of a write leaves: the file with part of
// the write in it, and its journal beside it. Made by copying both while the
// other connection's transaction is open.
class CrashedCopyTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        copy_ = path() + QStringLiteral(".crash");
        OtherConnection writer(path());
        // Each table gets 400 texts of 200 digits, about 80,000 bytes or some 20 pages, far more
        // than the two-page cache set below can hold.
        writer.exec("CREATE TABLE intocada (id INTEGER PRIMARY KEY, texto TEXT);"
                    "CREATE TABLE alterada (id INTEGER PRIMARY KEY, texto TEXT);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                    " INSERT INTO intocada SELECT i, printf('%0200d', i) FROM n;"
                    "INSERT INTO alterada SELECT id, texto FROM intocada;");
        // The update leaves this table alone, so its pages are not in the journal and rolling back
        // cannot mend damage done to them.
        untouchedRoot_ = writer.rootPage("intocada");
        // A cache of a few pages makes the write spill into the file itself.
        writer.exec(
            "PRAGMA cache_size = 2; BEGIN; UPDATE alterada SET texto = upper(texto) || 'x';");
        ASSERT_TRUE(QFile::exists(path() + QStringLiteral("-journal")));
        // Both copies must be made before the ROLLBACK, which undoes the change and retires the
        // journal. The copied journal keeps the "-journal" suffix because SQLite looks for it
        // under the database's name; with no connection holding the copy, it counts as left by a
        // crash.
        ASSERT_TRUE(QFile::copy(path(), copy_));
        ASSERT_TRUE(
            QFile::copy(path() + QStringLiteral("-journal"), copy_ + QStringLiteral("-journal")));
        writer.exec("ROLLBACK");
    }
    QString copy_;
    int untouchedRoot_ = 0;
};

TEST_F(CrashedCopyTest, AnInterruptedWriteIsUndoneAndTheFileCheckedOnOpening) {
    Session s(copy_, QStringLiteral("teste"));
    // Checked before the test runs any statement, so the journal was dealt with by the opening
    // itself.
    EXPECT_FALSE(QFile::exists(copy_ + QStringLiteral("-journal")));
    const db::ResultSet rs =
        s.execute(QStringLiteral("select count(*) from alterada where texto like '%x'"), {});
    // The original texts are digits alone, so a row ending in x could come only from the
    // interrupted update.
    EXPECT_EQ(rs.rows.at(0).at(0).toDouble(), 0.0) << "the interrupted write is undone";
}

TEST_F(CrashedCopyTest, ADamagedPageAfterACrashIsFoundOnOpening) {
    // Page 0 would give a negative offset, and page 1 would destroy the header, which is a
    // different failure.
    ASSERT_GT(untouchedRoot_, 1);
    damagePage(copy_, untouchedRoot_);
    // No statement reads the damaged table, so the error has to come from the check that opening
    // makes after finding a journal.
    const QString error = openingError(copy_);
    EXPECT_TRUE(error.startsWith(QLatin1String("ORA-01578: database file is damaged: ")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("run zdb check --db %1").arg(copy_)))
        << error.toStdString();
}

} // namespace
} // namespace zelto::server::testing
