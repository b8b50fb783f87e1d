#pragma once
// A session on the suite's database: what the host hands the module as its
// database handle. It carries the user, the current company
// (zelto.pkg_zelto.set_empresa / get_empresa), the server's clock (SYSDATE),
// the enabled application role and the pending accounting inconsistencies,
// and runs its statements on one SQLite connection with the suite's server
// routines registered.
//
// The IN-list (zelto.clausula_in) and the hand-over rows (zelto.zelto_session)
// are private to each session, as global temporary tables are on the server.
#include "Routines.h"

#include "platform/db/sqlite/SqliteConnection.h"

#include <QHash>

#include <memory>
#include <optional>

namespace zelto::server {

class Session : public db::Connection {
public:
    using OpenMode = db::SqliteConnection::OpenMode;

    // Opens the database as the given user without asking for a password:
    // for tools working on their own file (zdb) and for tests. Throws
    // db::DatabaseError when the file cannot be opened: "ORA-00054: resource
    // busy ..." when another session holds the database locked for longer
    // than lockWaitMs (here and in every later statement).
    Session(const QString& path, const QString& user, OpenMode mode = OpenMode::ReadWrite,
            int lockWaitMs = db::SqliteConnection::kDefaultLockWaitMs);

    // Opens the database by user name and password, checked against the
    // stored hash. Refuses with "ORA-01017: invalid username/password; logon
    // denied" (unknown user or wrong password alike) and "ORA-28000: the
    // account is locked" for an inactive user.
    static std::unique_ptr<Session> login(const QString& path, const QString& user,
                                          const QString& password);

    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    db::ResultSet execute(const QString& statement, const std::vector<db::Param>& params) override;
    std::unique_ptr<db::Cursor> openCursor(const QString& statement,
                                           const std::vector<db::Param>& params) override;
    QString userName() const override;
    void beginSnapshot() override;
    void endSnapshot() override;

    db::SqliteConnection& connection() { return *connection_; }

    // zelto.pkg_zelto.get_empresa; nullopt until set_empresa is called.
    std::optional<double> currentCompany() const { return state_.currentCompany; }
    // The role enabled by SET ROLE ... IDENTIFIED BY ..., empty when none.
    QString enabledRole() const { return enabledRole_; }
    // Set by zelto.set_nls_parameters.
    const std::optional<NlsSettings>& nlsSettings() const { return state_.nls; }
    std::size_t pendingInconsistencies() const { return state_.pendingInconsistencies.size(); }

    // The console's administrator session (zdb on its own file, without
    // --user) may change the schema; any other session only when its user
    // holds the role DBA. The module's sessions and ordinary users get
    // ORA-01031 for CREATE, DROP, ALTER, TRUNCATE and EXECUTE IMMEDIATE of them.
    void setAdministrator(bool administrator) { administrator_ = administrator; }
    bool mayChangeSchema() const;

    // The server's clock runs this many days ahead of this computer's clock
    // (negative: behind). 0.125 is three hours.
    void setClockOffset(double days) { clockOffsetDays_ = days; }
    double clockOffset() const { return clockOffsetDays_; }

private:
    void checkRole(const QString& role, const QString& password);

    // The rights on the tables and views made through a session's statements
    // (zdb sql), as the server keeps them: the maker's, the administrator's
    // and what a GRANT gave to the user, one of his roles or PUBLIC. The
    // suite's own tables are nobody's made objects and keep their rights.
    void installObjectRights();
    void checkObjectRights(const std::vector<db::sqlite::ObjectUse>& uses);
    void objectChanged(const QString& object, bool made);
    void keepGrant(const db::sqlite::Translation& grant);
    // The made objects and their makers, read again when the schema changed.
    const QHash<QString, QString>& madeObjects();
    QHash<QString, QString> madeObjects_;
    int madeObjectsVersion_ = -1;

    std::unique_ptr<db::SqliteConnection> connection_;
    SessionState state_;
    QString enabledRole_;
    double clockOffsetDays_ = 0.0;
    bool administrator_ = false;
    std::unique_ptr<Routines> routines_; // last: unregistered before the connection closes
};

} // namespace zelto::server
