#pragma once
// A throw-away PostgreSQL cluster for tests: initdb into a temporary folder,
// the server on a Unix socket in that folder and no TCP port, stopped and
// removed when the test program ends. The server refuses to run as root, so
// under root (CI, the build machines) it runs as the system user "postgres"
// (made when missing) through runuser.
//
// The server programs are found in ZELTO_PG_BINDIR, else the newest
// /usr/lib/postgresql/*/bin, else on the PATH. Without them the cluster is
// unavailable and tests skip with skipReason(), except under CI (the
// environment variable CI set), where the missing server is an error; any
// other failure to start is an error of the test, never a skip.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zelto::test {

class PostgresCluster {
public:
    // The one cluster of this test program, started on first use.
    static PostgresCluster& shared();

    bool available() const { return !binDir_.isEmpty(); }
    const QString& skipReason() const { return skipReason_; }

    // The full path of one of the server's client programs ("psql").
    QString program(const QString& name) const { return binDir_ + QLatin1Char('/') + name; }

    // A libpq URI for a database of this cluster, as its superuser.
    QString uri(const QString& database) const;
    // Creates the database (dropping an older one of that name) with the
    // orafce extension and the suite's six schemas; returns its URI.
    QString createDatabase(const QString& name);

    // From now on every user but the superuser logs in with a password
    // (SCRAM), as on a real server; the superuser keeps its passwordless
    // socket login for the tests' own set-up.
    void requirePasswords();

    // A streaming standby of this cluster (pg_basebackup -R: a hot standby
    // that refuses writes), on a Unix socket in a folder of its own; made and
    // started on the first call. Its URIs log in as standbyUri says.
    void startStandby();
    QString standbyUri(const QString& database) const;
    // Waits (up to a minute) until the standby has replayed everything the
    // primary had written when it was called.
    void waitForStandby() const;

    // Stops and starts the server on the same data folder (the sessions of
    // a stopped server lose their connection).
    void stop();
    void start();
    bool running() const { return running_; }

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

private:
    PostgresCluster();
    // Runs a server program (as the unprivileged user under root); throws with its output.
    void runTool(const QString& program, const QStringList& args, int timeoutMs = 120000) const;
    void psql(const QString& database, const QString& sql) const;

    QString binDir_;
    QString skipReason_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString runAs_; // empty when not root
    bool running_ = false;
    bool standby_ = false;
    // The first row's first value of `sql` on the server of `uri`.
    QString value(const QString& uri, const QString& sql) const;
};

} // namespace zelto::test
