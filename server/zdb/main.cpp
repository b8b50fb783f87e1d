// zdb: the console of the suite's database.
//   zdb create --db FILE
//   zdb sql --db FILE|SETTING [--user NAME] [--demo] [--param NAME=TYPE:VALUE]... [STATEMENT]
//   zdb demo --db FILE [--scale S] [--seed N] [--replace]
//   zdb check --db FILE [--quick]
//   zdb backup --db FILE --to COPY [--replace]
#include "platform/db/csv/CsvWriter.h"

#include "DemoCommand.h"
#include "platform/db/ConnectorRegistry.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include "server/EmbeddedEngine.h"
#include "server/Integrity.h"
#include "server/Login.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "server/postgres/PostgresEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace zelto;

namespace {

// The owner of the suite's schemas; zdb works on the file itself, so it acts as
// the database's administrator unless told otherwise.
const char* kAdministrator = "ZELTO";

// The --db of this run, as given: its password never reaches a message.
QString runSetting;

// A text for the terminal with every password of a connection setting in it
// masked, this run's own wherever the text repeats it.
QString told(const QString& text) {
    return db::withoutPasswords(text, runSetting);
}

// Every command with its options as the usage line writes them; the parser
// takes no option a command does not list here, --help prints this table and
// the manual page (server/zdb/zdb.1) is tested against it.
struct Command {
    const char* name;
    const char* synopsis; // after "zdb NAME "
    const char* what;
};
const Command kCommands[] = {
    {"create", "--db FILE", "make a new database with the suite's schema"},
    {"demo", "--db FILE [--scale S] [--seed N] [--replace]",
     "write the demo database (or, with --scale, seeded synthetic data)"},
    {"sql",
     "--db FILE [--user NAME] [--demo] [--param NAME=TYPE:VALUE]... [--in-list KEY=N,...] "
     "[STATEMENT]",
     "run one statement (or the one on standard input) and print its rows as CSV"},
    {"check", "--db FILE [--quick]", "check the file's integrity"},
    {"backup", "--db FILE --to COPY [--replace]",
     "copy the database while sessions work; an existing COPY only with --replace"},
};

// Whether `command` lists `option` in kCommands: nullopt when it does not,
// else whether the option takes a value (a word follows it in the synopsis).
std::optional<bool> takes(const QString& command, const QString& option) {
    for (const Command& c : kCommands) {
        if (command != QLatin1String(c.name))
            continue;
        const QStringList words = QString::fromLatin1(c.synopsis).split(QLatin1Char(' '));
        for (qsizetype i = 0; i < words.size(); ++i) {
            QString word = words[i];
            word.remove(QLatin1Char('['));
            if (word.section(QLatin1Char(']'), 0, 0) != option)
                continue;
            return !word.contains(QLatin1Char(']')) && i + 1 < words.size() &&
                   !words[i + 1].startsWith(QLatin1Char('[')) &&
                   !words[i + 1].startsWith(QLatin1String("--"));
        }
    }
    return std::nullopt;
}

QString usageText() {
    QStringList lines;
    for (const Command& c : kCommands)
        lines << QStringLiteral("zdb %1 %2").arg(QLatin1String(c.name), QLatin1String(c.synopsis));
    return QStringLiteral("usage: ") + lines.join(QStringLiteral(" | "));
}

// zdb --help: every command with what it does, on standard output.
QString helpText() {
    QString text = QStringLiteral("usage: zdb COMMAND --db SETTING [OPTIONS]\n\n");
    for (const Command& c : kCommands)
        text += QStringLiteral("  zdb %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.synopsis), QLatin1String(c.what));
    text += QStringLiteral("  zdb --help\n      print this help\n");
    return text + QStringLiteral(
                      "\nFILE is a file of the embedded engine, or a postgresql:// setting where "
                      "the command\nworks on a server (create, demo, sql).\n");
}

struct UsageError {
    QString detail;
};

int usage(const QString& detail = QString()) {
    QTextStream err(stderr);
    if (!detail.isEmpty())
        err << "zdb: " << told(detail) << '\n';
    err << usageText() << '\n';
    return 2;
}

db::Param parseParam(const QString& option) {
    const int eq = int(option.indexOf(QLatin1Char('=')));
    const int colon = int(option.indexOf(QLatin1Char(':'), eq + 1));
    if (eq <= 0 || colon < 0)
        throw UsageError{QStringLiteral("bad --param %1 (expected NAME=TYPE:VALUE)").arg(option)};
    db::Param p;
    p.name = option.left(eq);
    if (p.name.startsWith(QLatin1Char(':')))
        p.name.remove(0, 1);
    const QString type = option.mid(eq + 1, colon - eq - 1).toLower();
    const QString value = option.mid(colon + 1);
    bool ok = true;
    if (type == QLatin1String("integer")) {
        p.type = db::ParamType::Integer;
        p.value = Variant::fromInt64(value.toLongLong(&ok));
    } else if (type == QLatin1String("float")) {
        p.type = db::ParamType::Float;
        p.value = Variant(value.toDouble(&ok));
    } else if (type == QLatin1String("datetime")) {
        p.type = db::ParamType::DateTime;
        const auto dt = DateTime::fromIsoString(value);
        ok = dt.has_value();
        if (ok)
            p.value = Variant(*dt);
    } else if (type == QLatin1String("text")) {
        p.type = db::ParamType::Text;
        p.value = Variant(value);
    } else {
        throw UsageError{
            QStringLiteral("bad parameter type %1 (integer, float, datetime or text)").arg(type)};
    }
    if (!ok)
        throw UsageError{
            QStringLiteral("bad %1 value for parameter %2: %3").arg(type, p.name, value)};
    return p;
}

// "KEY=N1,N2,...": rows of the IN-list zelto.clausula_in under KEY.
void parseInList(const QString& option, std::vector<std::pair<qint64, double>>& rows) {
    const int eq = int(option.indexOf(QLatin1Char('=')));
    bool ok = eq > 0;
    const qint64 key = option.left(eq).toLongLong(&ok);
    if (!ok || eq < 0)
        throw UsageError{QStringLiteral("bad --in-list %1 (expected KEY=N1,N2,...)").arg(option)};
    for (const QString& item : option.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const double v = item.trimmed().toDouble(&ok);
        if (!ok)
            throw UsageError{QStringLiteral("bad --in-list value %1").arg(item)};
        rows.emplace_back(key, v);
    }
}

struct Options {
    QString command, db, user = QLatin1String(kAdministrator), statement;
    QString to; // backup: the copy
    bool haveStatement = false;
    bool userGiven = false; // sql: --user names the session's user, who is no administrator
    bool quick = false;     // check: quick_check in place of integrity_check
    bool demo = false;      // sql on a database server: passwords from the demo setting
    bool replace = false;   // backup: an existing copy may be replaced
    std::vector<db::Param> params;
    std::vector<std::pair<qint64, double>> inList; // IN-list rows (key, number)
};

Options parse(const QStringList& args) {
    Options o;
    if (args.size() < 2)
        throw UsageError{};
    o.command = args[1];
    for (int i = 2; i < args.size(); ++i) {
        const QString a = args[i];
        if (a.startsWith(QLatin1String("--")) && !takes(o.command, a).has_value())
            throw UsageError{QStringLiteral("unexpected argument %1").arg(a)};
        auto value = [&]() {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
            return args[++i];
        };
        if (a == QLatin1String("--db"))
            o.db = value();
        else if (a == QLatin1String("--user") && o.command == QLatin1String("sql")) {
            o.user = value();
            o.userGiven = true;
        } else if (a == QLatin1String("--param") && o.command == QLatin1String("sql"))
            o.params.push_back(parseParam(value()));
        else if (a == QLatin1String("--in-list") && o.command == QLatin1String("sql"))
            parseInList(value(), o.inList);
        else if (a == QLatin1String("--to") && o.command == QLatin1String("backup"))
            o.to = value();
        else if (a == QLatin1String("--replace") && o.command == QLatin1String("backup"))
            o.replace = true;
        else if (a == QLatin1String("--demo") && o.command == QLatin1String("sql"))
            o.demo = true;
        else if (a == QLatin1String("--quick") && o.command == QLatin1String("check"))
            o.quick = true;
        else if (!a.startsWith(QLatin1String("--")) && !o.haveStatement &&
                 o.command == QLatin1String("sql")) {
            o.statement = a;
            o.haveStatement = true;
        } else
            throw UsageError{QStringLiteral("unexpected argument %1").arg(a)};
    }
    if (o.db.isEmpty())
        throw UsageError{QStringLiteral("--db FILE is required")};
    return o;
}

int runSql(const Options& o) {
    QString statement = o.statement;
    if (!o.haveStatement) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("cannot read the statement from standard input"));
        statement = QString::fromUtf8(in.readAll());
    }
    if (statement.trimmed().isEmpty())
        return usage(QStringLiteral("no statement given"));
    // On a file zdb is its owner's tool and opens it as the given user without
    // a password, as any program could; a database server is logged in to.
    std::unique_ptr<db::Connection> opened;
    if (const auto file = db::embeddedFilePath(o.db)) {
        if (!QFile::exists(*file)) {
            QTextStream(stderr)
                << db::oraText(12154,
                               QStringLiteral("database file not found: %1").arg(told(*file)))
                << '\n';
            return 1;
        }
        // A session of the suite's server: its routines answer inside the statement.
        auto session = std::make_unique<server::Session>(*file, o.user);
        // The file's owner at the console administers it (DDL); a session
        // named with --user has that user's rights (the DBA role) and no more.
        session->setAdministrator(!o.userGiven);
        opened = std::move(session);
    } else {
        try {
            opened = server::logIn({o.db, o.user, o.demo, {}});
        } catch (const server::LoginError& e) {
            QTextStream(stderr) << "zdb: " << told(e.text()) << '\n';
            return 1;
        }
    }
    db::Connection& session = *opened;
    // The IN-list is private to the session, so it is filled here, in the same
    // session as the statement that reads it.
    for (const auto& [key, value] : o.inList)
        session.execute(
            QStringLiteral(
                "INSERT INTO ZELTO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:chave, :numero)"),
            {db::Param{QStringLiteral("chave"), db::ParamType::Integer, Variant::fromInt64(key)},
             db::Param{QStringLiteral("numero"), db::ParamType::Float, Variant(value)}});
    const db::ResultSet rs = session.execute(statement.trimmed(), o.params);
    QTextStream out(stdout);
    csv::write(out, rs);
    return 0;
}

// Exit statuses of zdb check besides 0 (sound) and 2 (usage).
constexpr int kDamaged = 1;
constexpr int kNotChecked = 3;

// One line: "FILE: sound (...)" or "FILE: DAMAGED: <first finding> ...".
int runCheck(const Options& o) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!db::embeddedFilePath(o.db)) {
        // A database server: whether the suite is whole there.
        const QString name = server::postgres::databaseName(o.db);
        QStringList findings;
        try {
            findings = server::postgres::checkDatabase(o.db);
        } catch (const db::DatabaseError& e) {
            err << told(e.text()) << '\n';
            return kNotChecked;
        }
        if (!findings.isEmpty()) {
            out << name << ": DAMAGED: " << findings.front()
                << (findings.size() > 1 ? QStringLiteral(" (and %1 more)").arg(findings.size() - 1)
                                        : QString())
                << "; make it again with zdb create or zdb demo --replace\n";
            return kDamaged;
        }
        out << name << ": sound (" << server::postgres::checkedTableCount()
            << " tables, triggers and role present)\n";
        return 0;
    }
    if (!QFile::exists(o.db)) {
        err << db::oraText(12154, QStringLiteral("database file not found: %1").arg(told(o.db)))
            << '\n';
        return kNotChecked;
    }
    auto damaged = [&](const std::string& finding, const QString& more) {
        QString text = QString::fromStdString(finding).simplified();
        if (text.size() > 200)
            text = text.left(200) + QStringLiteral("...");
        out << told(o.db) << ": DAMAGED: " << text << more
            << "; restore it from a backup or copy the data out of it\n";
        return kDamaged;
    };
    if (const auto problem = server::headerProblem(o.db))
        return damaged(*problem, QString());
    const int kFindings = 100;
    try {
        // Opened for writing where the file allows it, so that a write
        // interrupted by a crash is undone from its journal before the check,
        // as any session would.
        db::SqliteConnection connection(o.db, db::SqliteConnection::OpenMode::ReadWrite);
        connection.setLockWait(30000); // a console can wait longer than a window
        const server::IntegrityReport report = server::checkIntegrity(
            connection.handle(),
            o.quick ? server::IntegrityDepth::Quick : server::IntegrityDepth::Full, kFindings);
        if (!report.sound()) {
            const auto n = report.problems.size();
            return damaged(
                report.problems.front(),
                n == 1 ? QString()
                       : QStringLiteral(" (and %1%2 more findings)")
                             .arg(n >= size_t(kFindings) ? QStringLiteral("at least ") : QString())
                             .arg(n - 1));
        }
        db::sqlite::Statement pageCount(connection.handle(), "PRAGMA page_count");
        const sqlite3_int64 pages = pageCount.step() ? pageCount.int64(0) : 0;
        out << told(o.db) << ": sound (" << (o.quick ? "quick check" : "integrity check") << " of "
            << pages << " pages)\n";
        return 0;
    } catch (const db::DatabaseError& e) {
        const int primary = e.nativeCode() & 0xff;
        err << (primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                    ? db::SqliteConnection::lockBusyText(30000)
                    : told(e.text()))
            << '\n';
        return kNotChecked;
    }
}

// A copy of the database taken through the engine's online backup: page by
// page under the engine's locks, so it is consistent even while sessions
// write (a plain file copy of an open database, or one without its journal
// after a crash, may not be). The copy is built beside its target as
// "COPY.part-<pid>", flushed to disk and only then moved into place, so COPY
// is either what it was or the whole new copy.
int runBackup(const Options& o) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (o.to.isEmpty())
        return usage(QStringLiteral("--to COPY is required"));
    if (!QFile::exists(o.db)) {
        err << db::oraText(12154, QStringLiteral("database file not found: %1").arg(told(o.db)))
            << '\n';
        return 1;
    }
    if (QFileInfo(o.to).exists() &&
        QFileInfo(o.to).canonicalFilePath() == QFileInfo(o.db).canonicalFilePath())
        return usage(QStringLiteral("the copy cannot be the database itself"));
    // Told in the user's own words before anything is written: the folder
    // as given, never the temporary name the copy is built under.
    const QString folder = QFileInfo(o.to).path();
    if (!QFileInfo(folder).isDir()) {
        err << "zdb: the folder " << folder << " of " << o.to << " does not exist\n";
        return 1;
    }
    if (QFileInfo(o.to).exists() && !o.replace) {
        err << "zdb: " << o.to << " already exists; give --replace to replace it\n";
        return 1;
    }
    const QString part = o.to + QStringLiteral(".part-") + QString::number(::getpid());
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    auto fail = [&](const QString& what, sqlite3* db) {
        err << db::oraText(1115,
                           QStringLiteral("%1: %2").arg(
                               what, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")))
            << '\n';
        sqlite3_close_v2(copy);
        sqlite3_close_v2(source);
        QFile::remove(part);
        return 1;
    };
    // Opened for writing, as a session opens it, so that a write interrupted
    // by a crash is undone from its journal before the copy is taken.
    if (sqlite3_open_v2(QFile::encodeName(o.db).constData(), &source, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot open %1").arg(told(o.db)), source);
    sqlite3_busy_timeout(source, 30000);
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot write %1").arg(part), copy);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup)
        return fail(QStringLiteral("cannot copy %1").arg(told(o.db)), copy);
    int rc = SQLITE_OK;
    int waitedMs = 0;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, 1024);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waitedMs >= 30000)
                break;
            sqlite3_sleep(100);
            waitedMs += 100;
        }
    }
    const int pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        err << db::SqliteConnection::lockBusyText(30000) << '\n';
        sqlite3_close_v2(copy);
        sqlite3_close_v2(source);
        QFile::remove(part);
        return 1;
    }
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("copy of %1 failed").arg(told(o.db)), copy);
    sqlite3_close_v2(copy);
    copy = nullptr;
    sqlite3_close_v2(source);
    source = nullptr;
    {
        QFile f(part);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            return fail(QStringLiteral("cannot flush %1").arg(part), nullptr);
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(o.to).constData()) !=
        0) {
        err << "zdb: cannot move " << part << " to " << o.to << '\n';
        QFile::remove(part);
        return 1;
    }
    out << told(o.db) << ": copied to " << o.to << " (" << pages << " pages)\n";
    return 0;
}

int runCreate(const Options& o) {
    if (!db::embeddedFilePath(o.db)) {
        server::postgres::createDatabase(o.db);
        return 0;
    }
    if (QFile::exists(o.db)) {
        QTextStream(stderr) << "zdb: " << told(o.db) << " already exists\n";
        return 1;
    }
    db::SqliteConnection session(o.db, db::SqliteConnection::OpenMode::ReadWriteCreate);
    server::createSchema(session);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    server::registerEmbeddedEngine();
    server::postgres::registerPostgresEngine();
    try {
        const QStringList& args = app.arguments();
        if (args.size() == 2 &&
            (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h") ||
             args[1] == QLatin1String("help"))) {
            QTextStream(stdout) << helpText();
            return 0;
        }
        if (app.arguments().size() > 1 && app.arguments()[1] == QLatin1String("demo")) {
            // Only the options kCommands lists for it (their values skipped).
            const QStringList& args = app.arguments();
            for (qsizetype i = 2; i < args.size(); ++i) {
                if (!args[i].startsWith(QLatin1String("--")))
                    continue;
                const std::optional<bool> value = takes(QStringLiteral("demo"), args[i]);
                if (!value)
                    return usage(QStringLiteral("unexpected argument %1").arg(args[i]));
                i += *value ? 1 : 0;
            }
            return zdb::runDemo(app.arguments());
        }
        const Options o = parse(app.arguments());
        runSetting = o.db;
        if (o.command == QLatin1String("sql"))
            return runSql(o);
        if (o.command == QLatin1String("create"))
            return runCreate(o);
        if (o.command == QLatin1String("check"))
            return runCheck(o);
        if (o.command == QLatin1String("backup"))
            return runBackup(o);
        return usage(QStringLiteral("unknown command %1").arg(o.command));
    } catch (const UsageError& e) {
        return usage(e.detail);
    } catch (const db::DatabaseError& e) {
        QTextStream(stderr) << told(e.text()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "zdb: " << told(QString::fromUtf8(e.what())) << '\n';
        return 1;
    }
}
