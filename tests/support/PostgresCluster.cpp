/*
 * Builds a PostgreSQL server in a temporary folder and drives it through its command-line
 * programs. The constructor finds them, prepares the folder, runs initdb and starts the server;
 * without programs it may return with no folder, so available() has to be checked before other
 * calls. Server tools go through runTool, which changes user under root, while psql and value run
 * as the calling user and reach a server by its socket. running_ and standby_ tell the destructor
 * what to stop.
 */
#include "PostgresCluster.h"

#include <QFile>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <pwd.h>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

namespace zelto::test {

namespace {

// Names both the database superuser initdb creates and, under root, the system account the server
// runs as.
const char* kUser = "postgres";

QString findBinDir() {
    const QString given = qEnvironmentVariable("ZELTO_PG_BINDIR");
    // A folder given by the environment is final: without initdb in it the result is empty, and no
    // other version is picked in its place.
    if (!given.isEmpty())
        return QFileInfo::exists(given + QStringLiteral("/initdb")) ? given : QString();
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Digits compare as numbers, so in this descending order 15 comes before 9; as plain text 9
    // would come first.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        QString bin = lib.filePath(v + QStringLiteral("/bin"));
        // A version folder without both tools is passed over, and the next older one is tried.
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) &&
            QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

[[noreturn]] void failed(const QString& what, QProcess& p) {
    // Both outputs go in with a single arg call, so a %1 inside the program's own text is not
    // taken for a placeholder.
    throw std::runtime_error(QStringLiteral("%1 failed (exit %2): %3%4")
                                 .arg(what)
                                 .arg(p.exitCode())
                                 .arg(QString::fromLocal8Bit(p.readAllStandardError()),
                                      QString::fromLocal8Bit(p.readAllStandardOutput()))
                                 .toStdString());
}

} // namespace

// The constructor runs on the first call; if it throws, the next call tries again. The destructor
// runs at normal program exit.
PostgresCluster& PostgresCluster::shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    binDir_ = findBinDir();
    if (binDir_.isEmpty()) {
        skipReason_ = QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl) on this "
                                     "machine: install postgresql-15 (./dev install) or set "
                                     "ZELTO_PG_BINDIR");
        // CI installs the server: there a missing server fails the tests
        // rather than skipping half the suite unseen (in words the tests'
        // skip patterns do not take for a skip).
        if (!qEnvironmentVariableIsEmpty("CI"))
            throw std::runtime_error("CI is set, so the PostgreSQL tests must run, but initdb "
                                     "and pg_ctl are missing: install postgresql-15 (./dev "
                                     "install) or set ZELTO_PG_BINDIR");
        // dir_ stays null and running_ false, so the destructor has nothing to stop.
        return;
    }
    // The server's socket is made in this folder, and a Unix socket path holds only about a
    // hundred bytes, so the name has to stay short.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelto-pg-XXXXXX"));
    if (!dir_->isValid())
        throw std::runtime_error("cannot make a temporary folder for the test cluster");
    if (geteuid() == 0) {
        runAs_ = QString::fromLatin1(kUser);
        if (!getpwnam(kUser)) {
            QProcess add;
            add.start(QStringLiteral("useradd"),
                      {QStringLiteral("--system"), QStringLiteral("--user-group"),
                       QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                       QStringLiteral("/usr/sbin/nologin"), runAs_});
            if (!add.waitForFinished(60000) || add.exitCode() != 0)
                failed(QStringLiteral("useradd postgres"), add);
        }
        // Looked up again because the account may just have been made. QTemporaryDir opens the
        // folder to its owner alone, so without the chown the server's user could not enter it.
        const passwd* pw = getpwnam(kUser);
        if (!pw || chown(dir_->path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot give the test cluster's folder to the user postgres");
    }
    // With trust the psql calls below need no password. The fixed encoding and locale keep sorting
    // independent of the machine's settings.
    runTool(QStringLiteral("initdb"),
            {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-A"),
             QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
             QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-U"), QString::fromLatin1(kUser),
             QStringLiteral("--no-sync")});
    start();
}

// Each stop has its own try because an exception must not leave a destructor, and a standby that
// fails to stop must not keep the primary running. The folder is removed after this body, when
// dir_ is destroyed.
PostgresCluster::~PostgresCluster() {
    try {
        if (standby_)
            runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), dir_->filePath(QStringLiteral("standby")),
                     QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("immediate"),
                     QStringLiteral("stop")});
    } catch (...) {
        // The primary and the folder go anyway.
    }
    try {
        stop();
    } catch (...) {
        // The folder goes anyway.
    }
}

void PostgresCluster::runTool(const QString& program, const QStringList& args,
                              int timeoutMs) const {
    QProcess p;
    p.setWorkingDirectory(dir_->path()); // readable by the unprivileged user
    const QString exe = binDir_ + QLatin1Char('/') + program;
    // The -- ends runuser's own options, so that -D and the like reach the tool.
    if (runAs_.isEmpty())
        p.start(exe, args);
    else
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), exe} + args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        failed(program, p);
}

// With -w pg_ctl returns once the server takes connections, so psql may follow at once. A failed
// start throws before running_ is set.
void PostgresCluster::start() {
    if (running_)
        return;
    // No TCP port: the socket lives in the cluster's own folder.
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-w"),
             QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-l"),
             dir_->filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off").arg(dir_->path()),
             QStringLiteral("start")});
    running_ = true;
}

void PostgresCluster::stop() {
    if (!running_)
        return;
    // Fast mode disconnects open sessions instead of waiting for them to end.
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-w"),
             QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    running_ = false;
}

void PostgresCluster::requirePasswords() {
    QFile hba(dir_->filePath(QStringLiteral("data/pg_hba.conf")));
    // Rewritten in place, so under root the file keeps its owner and the server can still read it.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the test cluster's pg_hba.conf");
    // The first matching line decides, so the superuser's must precede the one for all users.
    // Replication needs its own line, since the database word "all" does not cover it.
    hba.write(QStringLiteral("local all %1 trust\nlocal replication %1 trust\n"
                             "local all all scram-sha-256\n")
                  .arg(QString::fromLatin1(kUser))
                  .toUtf8());
    // Closing flushes the file, so the reload reads all of it.
    hba.close();
    runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")),
                                       QStringLiteral("reload")});
}

void PostgresCluster::startStandby() {
    if (standby_)
        return;
    const QString data = dir_->filePath(QStringLiteral("standby"));
    // The socket file is named after the port, which both servers share, so the standby needs
    // another folder.
    const QString socket = dir_->filePath(QStringLiteral("standby-socket"));
    // The primary must be running, as the copy is taken over its socket. Fast asks for the
    // checkpoint at once instead of a slow, spread one.
    runTool(QStringLiteral("pg_basebackup"),
            {QStringLiteral("-h"), dir_->path(), QStringLiteral("-U"), QString::fromLatin1(kUser),
             QStringLiteral("-D"), data, QStringLiteral("-R"), QStringLiteral("-X"),
             QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
             QStringLiteral("--no-sync")});
    // This process makes the folder, so under root it needs the chown below; pg_basebackup already
    // made the data folder as the server's user.
    if (!QDir().mkpath(socket))
        throw std::runtime_error("cannot make the standby's socket folder");
    if (!runAs_.isEmpty()) {
        const passwd* pw = getpwnam(kUser);
        if (!pw || chown(socket.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot give the standby's socket folder to postgres");
    }
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), data, QStringLiteral("-w"), QStringLiteral("-t"),
             QStringLiteral("120"), QStringLiteral("-l"),
             dir_->filePath(QStringLiteral("standby.log")), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off").arg(socket),
             QStringLiteral("start")});
    standby_ = true;
}

// libpq takes a host that begins with a slash as a socket folder; it comes from the query part, so
// nothing stands between @ and /.
QString PostgresCluster::standbyUri(const QString& database) const {
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(QString::fromLatin1(kUser), database,
             dir_->filePath(QStringLiteral("standby-socket")));
}

QString PostgresCluster::value(const QString& uri, const QString& sql) const {
    QProcess p;
    // -X ignores a personal psqlrc; -A and -t leave out padding and headings, so a single value
    // comes back bare once trimmed.
    p.start(binDir_ + QStringLiteral("/psql"),
            {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-d"),
             uri, QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        failed(QStringLiteral("psql"), p);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void PostgresCluster::waitForStandby() const {
    // Read once, before the loop, so later writes do not move the goal.
    const QString written =
        value(uri(QStringLiteral("postgres")), QStringLiteral("SELECT pg_current_wal_lsn()"));
    // 600 pauses of 100 ms make the minute; the time the queries take comes on top.
    for (int i = 0; i < 600; ++i) {
        // psql prints true as t; a null position prints as nothing and counts as not there yet.
        if (value(standbyUri(QStringLiteral("postgres")),
                  QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'").arg(written)) ==
            QLatin1String("t"))
            return;
        QThread::msleep(100);
    }
    throw std::runtime_error("the standby did not catch up with its primary within a minute");
}

QString PostgresCluster::uri(const QString& database) const {
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(QString::fromLatin1(kUser), database, dir_->path());
}

void PostgresCluster::psql(const QString& database, const QString& sql) const {
    QProcess p;
    p.start(binDir_ + QStringLiteral("/psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), uri(database),
             QStringLiteral("-c"), sql});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        failed(QStringLiteral("psql"), p);
}

QString PostgresCluster::createDatabase(const QString& name) {
    // Neither DROP nor CREATE DATABASE may run in a transaction, and several statements in one -c
    // string form one, so each gets its own call. The quotes keep the name's case, as the URI
    // needs.
    psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    // Extensions and schemas belong to one database, so this connects to the new one.
    psql(name, QStringLiteral("CREATE EXTENSION orafce; CREATE SCHEMA zelto; CREATE SCHEMA "
                              "zelto_fin; CREATE SCHEMA zelto_fis; CREATE SCHEMA zelto_ger; "
                              "CREATE SCHEMA zelto_mat; CREATE SCHEMA zelto_ven;"));
    return uri(name);
}

} // namespace zelto::test
