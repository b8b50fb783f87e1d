// zdb as its users run it: statements in, CSV out, exit status.
#include "platform/db/sqlite/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto;

namespace {

// What one finished zdb process leaves behind, with both streams decoded as UTF-8 so that accented
// headers and messages compare as text.
struct ZdbRun {
    int exitCode;
    QString out, err;
};

// Runs zdb to its end and blocks meanwhile, so a test can inspect the database as soon as the call
// returns. Arguments go to the process as a list, with no shell between, so the quotes and spaces
// of a statement need no escaping.
ZdbRun zdb(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess p;
    p.start(QStringLiteral(ZDB_BINARY), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives zdb the end of its standard input. Without it, a run that reads
    // its statement from there would wait for more text until the time limit below.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return ZdbRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                  QString::fromUtf8(p.readAllStandardError())};
}

class ZdbTest : public ::testing::Test {
protected:
    // Gives each test its own database, made by zdb itself and then filled over a direct
    // connection, so a test that deletes rows cannot disturb another. The ASSERT macros are fatal:
    // the test body does not run if the folder or the database could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("t.db"));
        ASSERT_EQ(zdb({QStringLiteral("create"), QStringLiteral("--db"), db}).exitCode, 0);
        db::SqliteConnection c(db);
        // The rows are picked for the CSV rules: a comma, double quotes, NULL in different columns
        // and an amount in exponent form. Dates are stored as day numbers whose fraction is the
        // time: 46006.5 is noon of 2025-12-15 and 46007 is midnight of the next day.
        c.executeNative(
            QStringLiteral("CREATE TABLE titulo (id INTEGER, descricao VARCHAR2(40), valor NUMBER, "
                           "vencimento DATE);"
                           "INSERT INTO titulo VALUES (1, 'Duplicata, parcela 1', 1500.1, 46006.5);"
                           "INSERT INTO titulo VALUES (2, 'Aspas \"duplas\"', -0.3, NULL);"
                           "INSERT INTO titulo VALUES (3, NULL, 1e-7, 46007);"));
    }
    QTemporaryDir dir;
    QString db;
};

TEST_F(ZdbTest, PrintsTheResultAsCsv) {
    const ZdbRun r =
        zdb({QStringLiteral("sql"), QStringLiteral("--db"), db,
             QStringLiteral(
                 "select id, descricao \"Descrição\", valor, vencimento from titulo order by id")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // An unquoted name comes out in upper case and a quoted alias as written. A field with a comma
    // or a quote is enclosed in quotes, with inner quotes doubled, NULL is an empty field, and
    // 1e-7 is written out as 0.0000001.
    EXPECT_EQ(r.out, QStringLiteral("ID,Descrição,VALOR,VENCIMENTO\n"
                                    "1,\"Duplicata, parcela 1\",1500.1,2025-12-15 12:00:00\n"
                                    "2,\"Aspas \"\"duplas\"\"\",-0.3,\n"
                                    "3,,0.0000001,2025-12-16 00:00:00\n"));
}

TEST_F(ZdbTest, ReadsTheStatementFromStandardInputWithTypedParameters) {
    // No statement is among the arguments, so zdb takes it from standard input. Parameter names
    // match whatever their case: limite fills :LIMITE, Nome fills :nome and n fills :N. Row 1
    // alone passes: row 2 has a negative valor, and row 3 falls on the 16th.
    const ZdbRun r = zdb({QStringLiteral("sql"), QStringLiteral("--db"), db,
                          QStringLiteral("--param"), QStringLiteral("limite=float:0"),
                          QStringLiteral("--param"), QStringLiteral("dia=datetime:2025-12-15"),
                          QStringLiteral("--param"), QStringLiteral("Nome=text:Dup%"),
                          QStringLiteral("--param"), QStringLiteral("n=integer:1")},
                         "select count(*) qtd, sum(valor) total from titulo\n where valor > "
                         ":LIMITE and trunc(vencimento) = :dia\n"
                         " and descricao like :nome and id = :N\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("QTD,TOTAL\n1,1500.1\n"));
}

TEST_F(ZdbTest, StatementsWithoutResultPrintNothing) {
    const ZdbRun r = zdb({QStringLiteral("sql"), QStringLiteral("--db"), db,
                          QStringLiteral("delete titulo where id = 3")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QString());
    // A second process counts the rows, so the 2 left of 3 also show that the first run committed
    // its delete before it ended.
    EXPECT_EQ(zdb({QStringLiteral("sql"), QStringLiteral("--db"), db,
                   QStringLiteral("select count(*) from titulo")})
                  .out,
              QStringLiteral("COUNT(*)\n2\n"));
}

TEST_F(ZdbTest, DatabaseErrorsGoToStandardErrorWithStatusOne) {
    const ZdbRun r = zdb({QStringLiteral("sql"), QStringLiteral("--db"), db,
                          QStringLiteral("select valor / 0 from titulo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    // The whole stream is compared: the message and its line end, with nothing before or after.
    EXPECT_EQ(r.err, QStringLiteral("ORA-01476: divisor is equal to zero\n"));
    const ZdbRun missing =
        zdb({QStringLiteral("sql"), QStringLiteral("--db"), dir.filePath(QStringLiteral("nao.db")),
             QStringLiteral("select 1 from dual")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QLatin1String("ORA-12154"))) << missing.err.toStdString();
    // SQLite creates a missing file when it is opened with its default flags; a mistyped path must
    // give an error here and leave no empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nao.db"))));
}

TEST_F(ZdbTest, BadUsageGivesOneUsageLineAndStatusTwo) {
    // In order: no command, no --db, --db without its value, an unknown parameter type, text that
    // is no integer, a date not in year-month-day form, and an unknown command. Status 2 keeps
    // these apart from the status 1 of a database error.
    const QStringList bad[] = {
        {},
        {QStringLiteral("sql")},
        {QStringLiteral("sql"), QStringLiteral("--db")},
        {QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--param"),
         QStringLiteral("x=number:1"), QStringLiteral("select 1 from dual")},
        {QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--param"),
         QStringLiteral("x=integer:um"), QStringLiteral("select 1 from dual")},
        {QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--param"),
         QStringLiteral("d=datetime:15/12/2026"), QStringLiteral("select 1 from dual")},
        {QStringLiteral("drop"), QStringLiteral("--db"), db},
    };
    for (const QStringList& args : bad) {
        const ZdbRun r = zdb(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        // Only the last line is checked, so zdb may explain the mistake on the lines before it.
        EXPECT_TRUE(
            r.err.trimmed().split(QLatin1Char('\n')).last().startsWith(QLatin1String("usage: zdb")))
            << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
}

TEST_F(ZdbTest, CreateRefusesAnExistingFile) {
    // SetUp has already created this file, so the second create must fail.
    const ZdbRun r = zdb({QStringLiteral("create"), QStringLiteral("--db"), db});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("already exists")));
}

} // namespace

namespace {

TEST(ZdbInList, FillsTheInListInTheStatementsOwnSession) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("s.db"));
    ASSERT_EQ(zdb({QStringLiteral("create"), QStringLiteral("--db"), db}).exitCode, 0);
    // Each --in-list gives a key and its values, and the option may be repeated. Key 1 gets three
    // rows, 3 + 5 + 12 = 20, and key 2 gets one row of 7. The statement reads them in the same run
    // that put them there.
    const ZdbRun r =
        zdb({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--in-list"),
             QStringLiteral("1=3,5,12"), QStringLiteral("--in-list"), QStringLiteral("2=7"),
             QStringLiteral("select chave, count(*) n, sum(numero) s from zelto.clausula_in group "
                            "by chave order by chave")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CHAVE,N,S\n1,3,20\n2,1,7\n"));
    // The key must be a number, so x is a usage error and not a database error.
    EXPECT_EQ(zdb({QStringLiteral("sql"), QStringLiteral("--db"), db, QStringLiteral("--in-list"),
                   QStringLiteral("x=1"), QStringLiteral("select 1 from dual")})
                  .exitCode,
              2);
}

} // namespace

// A copy taken while another session is in the middle of a write holds what
// was committed, opens as a database, and replaces an older copy whole.
TEST_F(ZdbTest, BackupCopiesTheCommittedDatabaseWhileASessionWrites) {
    const QString copy = dir.filePath(QStringLiteral("copia.db"));
    {
        // The older copy is plain text, no database, so the count further down can succeed only if
        // the file was really replaced.
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }
    db::SqliteConnection writer(db);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the transaction stays open in this
    // process while zdb copies from another.
    writer.executeNative(QStringLiteral(
        "BEGIN IMMEDIATE; INSERT INTO titulo VALUES (9, 'não confirmado', 1, NULL);"));
    const ZdbRun r = zdb({QStringLiteral("backup"), QStringLiteral("--db"), db,
                          QStringLiteral("--to"), copy, QStringLiteral("--replace")});
    // The commit comes after the backup has ended, so row 9 reaches the source but must be absent
    // from the copy.
    writer.executeNative(QStringLiteral("COMMIT"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(db + QStringLiteral(": copied to ") + copy))
        << r.out.toStdString();
    const ZdbRun count = zdb({QStringLiteral("sql"), QStringLiteral("--db"), copy,
                              QStringLiteral("select count(*) n, sum(valor) total from titulo")});
    // The three committed rows add up to 1500.1 - 0.3 + 0.0000001 = 1499.8000001; with row 9 in
    // the copy it would be 4 rows and one more in the total.
    EXPECT_EQ(count.out, QStringLiteral("N,TOTAL\n3,1499.8000001\n")) << count.err.toStdString();
    // No partial file may stay beside the finished copy.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part-*")}, QDir::Files), QStringList());
    const ZdbRun noTarget = zdb({QStringLiteral("backup"), QStringLiteral("--db"), db});
    EXPECT_EQ(noTarget.exitCode, 2);
}

// An existing copy is kept unless the user asks for it to be replaced, and a
// missing folder is named as the user gave it.
TEST_F(ZdbTest, BackupKeepsAnExistingCopyAndNamesAMissingFolder) {
    const QString copy = dir.filePath(QStringLiteral("copia.db"));
    {
        // The inner scope closes the file, which flushes its text to disk before zdb looks at it.
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("yesterday's copy");
    }
    const ZdbRun kept =
        zdb({QStringLiteral("backup"), QStringLiteral("--db"), db, QStringLiteral("--to"), copy});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(kept.err,
              QStringLiteral("zdb: %1 already exists; give --replace to replace it\n").arg(copy));
    // The refusal must also leave the content untouched, so the file is read back.
    QFile old(copy);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("yesterday's copy"));

    const QString missing = dir.filePath(QStringLiteral("nao/existe/copia.db"));
    const ZdbRun nowhere = zdb(
        {QStringLiteral("backup"), QStringLiteral("--db"), db, QStringLiteral("--to"), missing});
    EXPECT_EQ(nowhere.exitCode, 1);
    // The message gives the whole parent folder, though two levels of it are missing, and then the
    // target path.
    EXPECT_EQ(nowhere.err, QStringLiteral("zdb: the folder %1 of %2 does not exist\n")
                               .arg(dir.filePath(QStringLiteral("nao/existe")), missing));
    EXPECT_FALSE(nowhere.err.contains(QLatin1String(".part-")));
}

// Help is asked for, not a mistake: every command on standard output, status 0.
TEST_F(ZdbTest, HelpListsEveryCommandWithStatusZero) {
    for (const char* ask : {"--help", "-h", "help"}) {
        const ZdbRun r = zdb({QString::fromLatin1(ask)});
        EXPECT_EQ(r.exitCode, 0) << ask;
        EXPECT_EQ(r.err, QString()) << ask;
        for (const char* command : {"zdb create", "zdb demo", "zdb sql", "zdb check", "zdb backup"})
            EXPECT_TRUE(r.out.contains(QLatin1String(command))) << ask << ": " << command;
        // Asking for help must not also complain about options that were left out.
        EXPECT_FALSE(r.out.contains(QLatin1String("is required"))) << ask;
    }
}
