#pragma once
// The SQLite driver: an Oracle-dialect session on one SQLite connection. Each
// statement is translated (see OracleDialect.h) and run; the Oracle built-ins
// (SYSDATE, USER, nvl, decode, to_char, exact decimal arithmetic, ...) are
// user functions registered on the connection.
//
// Naming of the suite's server objects on SQLite: a schema-qualified name joins
// its parts with "__" in lower case. zelto_fin.titulo_receber is the table
// zelto_fin__titulo_receber; zelto_fin.pkg_titulo_pagar.valor_aberto(...) is
// the function zelto_fin__pkg_titulo_pagar__valor_aberto. DATE columns hold the
// suite's date-time (REAL days since 1899-12-30) and are declared DATE.
#include "../Connection.h"
#include "OracleDialect.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace zelto::db {

class SqliteConnection : public Connection {
public:
    enum class OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };
    // Throws DatabaseError when the file cannot be opened.
    SqliteConnection(const QString& path, OpenMode mode = OpenMode::ReadWrite);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    ResultSet execute(const QString& statement, const std::vector<Param>& params) override;
    // Queries stream from SQLite; blocks and other statements run whole.
    std::unique_ptr<Cursor> openCursor(const QString& statement,
                                       const std::vector<Param>& params) override;
    QString userName() const override { return userName_; }
    // One read transaction: the file's picture at the first read, for every
    // statement until the outermost endSnapshot (other sessions' writes wait
    // for it, as they wait for one statement's read).
    void beginSnapshot() override;
    void endSnapshot() override;

    void setUserName(const QString& user) { userName_ = user.toUpper(); }
    // SYSDATE: the server's clock. Defaults to the local clock.
    void setClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }
    DateTime sysdate() const;
    // SET ROLE r IDENTIFIED BY p: the session decides; throws DatabaseError to refuse.
    void setRoleHandler(std::function<void(const QString& role, const QString& password)> h) {
        roleHandler_ = std::move(h);
    }

    // Whether the session may change the schema (CREATE, DROP, ALTER,
    // TRUNCATE, and a block whose EXECUTE IMMEDIATE does): asked before each
    // such statement runs. Without an answer the session may not, and the
    // statement fails with ORA-01031 before anything changes.
    void setSchemaRight(std::function<bool()> mayChangeSchema) {
        schemaRight_ = std::move(mayChangeSchema);
    }
    // Tables whose rows only a session with that right may write (by the
    // engine's name, schema__table): the users, roles and grants the rights
    // are read from, so that nobody grants himself the right.
    void setAdministeredTables(const QStringList& tables);
    // Tables a user's statement may not read at all unless `mayRead` says so
    // (the users' and the role's password hashes): ORA-01031, as the server
    // refuses a table it has not granted. The engine's own code (the login,
    // the role check, the routines) reads them as before.
    void setPrivateTables(const QStringList& tables, std::function<bool()> mayRead);

    // The rights on the tables and views that users make (the suite's own
    // tables are not asked). `check` hears, before each run of a statement,
    // what it reads and writes, and throws DatabaseError to refuse; `changed`
    // hears, inside the change that makes (`made`) or drops a table or view,
    // its engine name; `grant` keeps a GRANT or REVOKE, or throws to refuse.
    // Without `grant`, GRANT and REVOKE fail with ORA-01031.
    struct ObjectRights {
        std::function<void(const std::vector<sqlite::ObjectUse>& uses)> check;
        std::function<void(const QString& object, bool made)> changed;
        std::function<void(const sqlite::Translation& grant)> grant;
    };
    void setObjectRights(ObjectRights rights);

    // How long a statement waits for a lock held by another session before it
    // fails with ORA-00054. A commit of another session lasts milliseconds; a
    // lock held longer belongs to a long job, and waiting for it only leaves
    // the user before a frozen window, so the wait stays short of the few
    // seconds after which a desktop calls a window "not responding".
    static constexpr int kDefaultLockWaitMs = 3000;
    void setLockWait(int milliseconds);
    int lockWait() const;
    // "ORA-00054: resource busy: ..." for a lock that outlasted the wait.
    static QString lockBusyText(int waitedMs);

    // The SQLite text a statement becomes (for plans and diagnostics).
    QString translate(const QString& statement) const;
    // Runs plain SQLite text (schema scripts, bulk loads); no translation.
    void executeNative(const QString& sqliteText);

    sqlite3* handle() const { return db_; }

private:
    class Impl;
    class QueryCursor;
    // `prepared` is the cache's entry of the statement.
    std::unique_ptr<Cursor> openQuery(const std::shared_ptr<void>& prepared,
                                      const std::vector<Param>& params);
    // Runs the texts of one change of the schema together, committed when done.
    void runDefinition(const sqlite::Translation& tr);
    // Every view of the file compiles: no missing table, no circle.
    void checkViews();
    sqlite3* db_ = nullptr;
    QString userName_;
    std::function<DateTime()> clock_;
    std::function<void(const QString&, const QString&)> roleHandler_;
    std::function<bool()> schemaRight_;
    ObjectRights rights_;
    int snapshotDepth_ = 0;
    bool snapshotBegun_ = false; // the outermost beginSnapshot opened the transaction
    std::unique_ptr<Impl> impl_;
};

} // namespace zelto::db
