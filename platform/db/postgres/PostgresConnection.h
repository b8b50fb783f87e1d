#pragma once
// The PostgreSQL driver: an Oracle-dialect session on one libpq connection.
// Each statement is parsed as on SQLite and written as PostgreSQL text (see
// PostgresEmitter.h); parameters travel as the server's own parameters, never
// inside the text. The database needs the orafce extension (CREATE EXTENSION
// orafce) for the built-ins it gives exactly as the suite's server does.
//
// Naming of the suite's server objects: the six schemas are real schemas;
// zelto_fin.titulo_receber is that table; zelto_fin.pkg_titulo_pagar.valor_aberto(...)
// is the function zelto_fin.pkg_titulo_pagar__valor_aberto. DATE columns are
// timestamp(0); NUMBER columns numeric.
//
// Values: numeric reads into the suite's exact decimal from the server's
// text (never through a floating-point type on the wire); timestamps into
// DateTime. A statement's rows stream from a server-side cursor, declared in
// a read-only transaction: one picture of the database for the whole
// statement; a write of the same session commits that transaction first.
//
// The server going away (restarted, the network cut) gives ORA-03113 for the
// statement that met it; the next statement reconnects, or fails with
// ORA-03114 saying why it cannot. A query outside a transaction that meets a
// lost connection reconnects at once and runs again (a read changes nothing).
// The new server session gets back what the old one had set for itself: the
// settings named with keepSettings, as the session's routines last left them
// (the session's current company, say), then whatever setAfterReconnect adds.
//
// The server's own notes (NOTICE, WARNING) never reach standard error, where
// they would break into a program's output: they go to the log category
// "zelto.servidor" (Qt's message log), silent unless the log rules enable it
// (QT_LOGGING_RULES="zelto.servidor.info=true").
#include "../Connection.h"
#include "../DatabaseError.h"
#include "ClientTables.h"

#include <QString>
#include <functional>
#include <memory>

struct pg_conn;

namespace zelto::db {

// Sends the server's notes on `connection` (a libpq PGconn) to the log
// category "zelto.servidor" instead of standard error: WARNING as a warning,
// the rest as information. Every connection of the driver does this itself;
// other libpq connections of the suite (the administrator's) call it.
void routeServerMessages(pg_conn* connection);

// A libpq connection (as PQconnectdbParams with expand_dbname, or PQconnectdb
// of `setting`) whose server notes go the same way from its very start: a
// WARNING the server sends while the session starts never reaches standard
// error. Never null; check PQstatus.
pg_conn* connectRouted(const char* const* keys, const char* const* values);
pg_conn* connectRouted(const QString& setting);

namespace postgres {
struct PgTranslation;
}

class PostgresConnection : public Connection {
public:
    // `connection` is a libpq connection URI (postgresql://user@/db?host=/run/pg)
    // or key=value list. Throws DatabaseError when the server refuses or cannot
    // be reached; the text never repeats the connection setting (it may hold a
    // password).
    // `user` and `password`, when given, override the setting's own.
    explicit PostgresConnection(const QString& connection, const QString& user = QString(),
                                const QString& password = QString());
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    ResultSet execute(const QString& statement, const std::vector<Param>& params) override;
    // Queries stream from a server-side cursor; blocks and other statements run whole.
    std::unique_ptr<Cursor> openCursor(const QString& statement,
                                       const std::vector<Param>& params) override;
    QString userName() const override;
    // One REPEATABLE READ READ ONLY transaction: every statement until the
    // outermost endSnapshot reads the picture of the first one. A statement
    // that writes the server meanwhile ends it (what follows reads anew).
    void beginSnapshot() override;
    void endSnapshot() override;

    // SET ROLE r IDENTIFIED BY p: the session decides; throws DatabaseError to refuse.
    void setRoleHandler(std::function<void(const QString& role, const QString& password)> h);

    // Run after the session has connected again following a lost connection
    // (before the statement that found it gone), to restore what the session
    // had set up on the server (its role). An exception from it fails that
    // statement as a failed reconnection (ORA-03114).
    void setAfterReconnect(std::function<void()> h);

    // Server settings (custom ones, "zelto.empresa") that the session's
    // routines set for the session: read again after each statement that
    // calls a routine, and made again, first thing, on a new connection
    // after a lost one. A setting never set is left unset.
    void keepSettings(const QStringList& names);

    // Tables whose rows this session keeps in the client (the IN-list, the
    // hand-over rows; see ClientTables.h): the statements read and write them
    // as tables, the server holds nothing of them. They start empty, stay
    // across a reconnection and go with this object.
    void setClientTables(std::vector<postgres::ClientTable> tables);
    // How many rows the session holds of one of them (for tests).
    qsizetype clientRowCount(const QString& table) const;

    // Whether the session may change the schema (CREATE, DROP, ALTER,
    // TRUNCATE, and a block whose EXECUTE IMMEDIATE does): asked before each
    // such statement runs. Without an answer the session may not, and the
    // statement fails with ORA-01031 before anything reaches the server. The
    // server checks its own grants as well: a login without them gets
    // ORA-01031 from the server.
    void setSchemaRight(std::function<bool()> mayChangeSchema);

    // How long a statement waits for a row locked by another session before
    // it fails with ORA-00054 (as on the embedded engine).
    static constexpr int kDefaultLockWaitMs = 3000;
    void setLockWait(int milliseconds);

    // The PostgreSQL text a statement becomes, with every parameter taken as text.
    QString translate(const QString& statement) const;
    // Runs plain PostgreSQL text (schema scripts, test fixtures); no translation.
    void executeNative(const QString& postgresText);
    // Runs one plain PostgreSQL statement whose $1, $2, ... are `values` in
    // order (sent apart from the text, never written into it) and gives back
    // its first row as text, empty when it has none; no translation.
    QStringList executeNativeRow(const QString& postgresText, const std::vector<Param>& values);

    // Asks the server to stop the statement running now (from any thread):
    // it fails with ORA-01013.
    void cancel();

    // A second connection for reports: a read-only standby, or a setting
    // with target_session_attrs=prefer-standby. From now on the session's
    // queries (and its snapshots) read there, logged in as this session
    // was, with the rows of its client tables and the settings its routines
    // made here; logins, writes and blocks stay here. A read after this
    // session wrote waits (up to 5 s) until the report server has replayed
    // the write. Gives the report connection, for the caller to enable the
    // session's role on it. Throws DatabaseError when it cannot connect.
    PostgresConnection& setReportServer(const QString& setting);
    PostgresConnection* reportConnection() const; // null when none

    // ORA-01555: a standby cancelled a read to replay its primary's changes
    // (a recovery conflict). A read outside a snapshot runs once more by itself.
    static constexpr int kRecoveryConflict = 1555;

    // The server's process for this session (for tests and diagnostics), 0 when not connected.
    int serverProcessId() const;

    // The "ORA-nnnnn: text" for a server error (SQLSTATE and its fields).
    static QString oraTextFor(const QString& sqlState, const QString& message,
                              const QString& constraint = QString(),
                              const QString& schema = QString(), const QString& table = QString(),
                              const QString& column = QString());

private:
    class Impl;
    ResultSet runQuery(const std::shared_ptr<void>& prepared, const std::vector<Param>& params);
    void runStatements(const postgres::PgTranslation& tr, const std::vector<Param>& params,
                       ResultSet& result, bool inTransaction);
    class ServerCursor;
    std::shared_ptr<Impl> impl_;
};

// Registers the connector of "postgresql://" (and "postgres://") settings, libpq
// connection URIs, in the connector registry (ConnectorRegistry.h).
void registerPostgresConnector();

} // namespace zelto::db
