#include "Session.h"

#include "Integrity.h"
#include "Passwords.h"
#include "Schema.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteStatement.h"

#include <QDateTime>
#include <QFileInfo>

#include <string_view>

namespace zelto::server {

namespace {

using db::sqlite::exec;
using db::sqlite::hasTable;
using db::sqlite::Statement;

// The tables each session keeps for itself: a TEMP copy shadows the shared
// table of the same name for every statement of this connection.
const char* const kSessionTables[] = {"zelto__clausula_in", "zelto__zelto_session"};

void makeSessionTables(sqlite3* db) {
    for (const char* table : kSessionTables) {
        Statement ddl(db, "SELECT type, sql FROM main.sqlite_schema WHERE tbl_name = ?1"
                          " AND sql IS NOT NULL ORDER BY type DESC");
        ddl.bind(1, std::string_view(table));
        std::vector<std::string> scripts;
        while (ddl.step()) {
            std::string sql = ddl.text(1);
            const bool table = ddl.text(0) == "table";
            const std::string create = table ? "CREATE TABLE " : "CREATE INDEX ";
            if (sql.rfind(create, 0) != 0)
                continue;
            sql = (table ? "CREATE TEMP TABLE " : "CREATE INDEX temp.") + sql.substr(create.size());
            scripts.push_back(sql);
        }
        for (const std::string& sql : scripts)
            exec(db, sql);
    }
}

// Who made which table or view through a session's statements, and the
// rights given on them: the console administrator's alone to read and
// write. Made with the first such object, so that a file without any keeps
// the suite's tables only.
constexpr const char* kMadeObjects = "zelto__objeto_usuario";
constexpr const char* kObjectGrants = "zelto__objeto_privilegio";

void makeRightsTables(sqlite3* db) {
    exec(db, "CREATE TABLE IF NOT EXISTS zelto__objeto_usuario ("
             " objeto TEXT PRIMARY KEY, dono TEXT NOT NULL) WITHOUT ROWID;"
             "CREATE TABLE IF NOT EXISTS zelto__objeto_privilegio ("
             " objeto TEXT NOT NULL, beneficiario TEXT NOT NULL, privilegio TEXT NOT NULL,"
             " PRIMARY KEY (objeto, beneficiario, privilegio)) WITHOUT ROWID;");
}

void bindText(Statement& s, int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    s.bind(index, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

db::DatabaseError insufficientPrivileges() {
    return db::DatabaseError(db::oraText(1031, QStringLiteral("insufficient privileges")));
}

// "ORA-01578: database file is damaged: ...", with what the DBA should do.
QString damagedText(const QString& path, const std::string& problem) {
    return db::oraText(1578, QStringLiteral("database file is damaged: %1; run zdb check --db %2")
                                 .arg(QString::fromStdString(problem), path));
}

// The server's text for a failure of the session's own statements (opening,
// login, role check): a lock held too long by another session is the
// session's "resource busy", a damaged file says what to do about it;
// anything else keeps the engine's own text.
QString failureText(const db::SqliteConnection& connection, const db::DatabaseError& e) {
    switch (e.nativeCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return db::SqliteConnection::lockBusyText(connection.lockWait());
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return damagedText(QString::fromUtf8(sqlite3_db_filename(connection.handle(), "main")),
                           sqlite3_errstr(e.nativeCode()));
    default:
        return e.text();
    }
}

// True when the failure only says that the table is not there.
bool missingTable(const db::DatabaseError& e) {
    return e.oraCode() == 942;
}

void tuneConnection(sqlite3* db) {
    // The routines seek through large tables: map the first 128 MiB of the
    // file and keep 16 MiB of pages besides. Every mapped page that is read
    // stays in the process's resident memory, so the map is bounded: the
    // balance sheet at scale 1 reads about 250 MiB of the file, and past the
    // map it goes through the page cache, which holds its 16 MiB and no more.
    exec(db, "PRAGMA cache_size = -16384; PRAGMA mmap_size = 134217728;"
             " PRAGMA temp_store = MEMORY;");
}

// Opening looks at the file's header (a hundred bytes: a file that is no
// database, or a copy cut short, is refused at once). Reading every page costs
// seconds on a file of hundreds of megabytes (see the notes of zdb check), so
// that is done only when the last session on the file ended in the middle of
// a write: SQLite undoes that write from the journal left beside the file, and
// the quick check then tells whether what remains is sound.
std::unique_ptr<db::SqliteConnection> openChecked(const QString& path,
                                                  db::SqliteConnection::OpenMode mode) {
    if (mode != db::SqliteConnection::OpenMode::ReadWriteCreate)
        if (const auto problem = headerProblem(path))
            throw db::DatabaseError(damagedText(path, *problem));
    return std::make_unique<db::SqliteConnection>(path, mode);
}

bool hasJournal(const QString& path) {
    return QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

} // namespace

Session::Session(const QString& path, const QString& user, OpenMode mode, int lockWaitMs)
    : connection_(openChecked(path, mode)) {
    connection_->setLockWait(lockWaitMs);
    const bool journalLeft = mode != OpenMode::ReadWriteCreate && hasJournal(path);
    connection_->setUserName(user);
    connection_->setClock([this] {
        return DateTime(DateTime::fromQDateTime(QDateTime::currentDateTime()).days() +
                        clockOffsetDays_);
    });
    connection_->setRoleHandler(
        [this](const QString& role, const QString& password) { checkRole(role, password); });
    connection_->setSchemaRight([this] { return mayChangeSchema(); });
    // The rows the rights are read from: a session that could write them
    // could grant itself the role DBA.
    connection_->setAdministeredTables(
        {QStringLiteral("zelto__usuario"), QStringLiteral("zelto__papel"),
         QStringLiteral("zelto__usuario_papel"), QStringLiteral("zelto__usuario_empresa"),
         QString::fromLatin1(kMadeObjects), QString::fromLatin1(kObjectGrants)});
    // The password hashes, and who holds which role: only the console's
    // administrator reads them, as only the administrator does on a server
    // (the application role is granted neither). The login and the role
    // check read them as the engine's own code.
    connection_->setPrivateTables({QStringLiteral("zelto__usuario"), QStringLiteral("zelto__papel"),
                                   QStringLiteral("zelto__usuario_papel"),
                                   QString::fromLatin1(kMadeObjects),
                                   QString::fromLatin1(kObjectGrants)},
                                  [this] { return administrator_; });
    installObjectRights();
    state_.user = [this] { return connection_->userName().toStdString(); };
    sqlite3* db = connection_->handle();
    try {
        tuneConnection(db);
        const bool suiteDatabase = hasTable(db, "zelto__clausula_in");
        // The first read above undid an interrupted write, if there was one.
        if (journalLeft && !hasJournal(path)) {
            const IntegrityReport report = checkIntegrity(db, IntegrityDepth::Quick, 1);
            if (!report.sound())
                throw db::DatabaseError(damagedText(path, report.problems.front()));
        }
        if (mode != OpenMode::ReadOnly && suiteDatabase)
            makeSessionTables(db);
    } catch (const db::DatabaseError& e) {
        throw db::DatabaseError(failureText(*connection_, e), e.nativeCode());
    }
    routines_ = std::make_unique<Routines>(db, state_);
}

Session::~Session() = default;

std::unique_ptr<Session> Session::login(const QString& path, const QString& user,
                                        const QString& password) {
    auto session = std::make_unique<Session>(path, user);
    const QString name = user.toUpper();
    std::string hash;
    bool active = false;
    bool found = false;
    try {
        Statement s(session->connection_->handle(),
                    "SELECT senha_hash, ativo FROM zelto__usuario WHERE usuario = ?1");
        const QByteArray utf8 = name.toUtf8();
        s.bind(1, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
        if (s.step()) {
            found = true;
            hash = s.text(0);
            active = s.int64(1) == 1;
        }
    } catch (const db::DatabaseError& e) {
        // A database without users lets nobody in; a lock or a damaged file is
        // said as such, never as a wrong password.
        if (!missingTable(e))
            throw db::DatabaseError(failureText(*session->connection_, e), e.nativeCode());
        found = false;
    }
    // An unknown user costs a hash check too, so the answer's timing tells nothing.
    if (!found) {
        static const std::string decoy = hashPassword(QStringLiteral("-"), HashStrength::Minimal);
        verifyPassword(decoy, password);
    }
    if (!found || !verifyPassword(hash, password))
        throw db::DatabaseError(
            db::oraText(1017, QStringLiteral("invalid username/password; logon denied")));
    if (!active)
        throw db::DatabaseError(db::oraText(28000, QStringLiteral("the account is locked")));
    return session;
}

db::ResultSet Session::execute(const QString& statement, const std::vector<db::Param>& params) {
    return connection_->execute(statement, params);
}

std::unique_ptr<db::Cursor> Session::openCursor(const QString& statement,
                                                const std::vector<db::Param>& params) {
    return connection_->openCursor(statement, params);
}

void Session::beginSnapshot() {
    connection_->beginSnapshot();
}

void Session::endSnapshot() {
    connection_->endSnapshot();
}

QString Session::userName() const {
    return connection_->userName();
}

bool Session::mayChangeSchema() const {
    if (administrator_)
        return true;
    // Asked at each change, so a grant or revoke counts from the next one.
    try {
        Statement s(connection_->handle(), "SELECT 1 FROM zelto__usuario_papel up"
                                           "  JOIN zelto__usuario u ON u.usuario = up.usuario"
                                           " WHERE up.usuario = ?1 AND up.papel = ?2"
                                           "   AND u.ativo = 1");
        const QByteArray u = connection_->userName().toUtf8();
        s.bind(1, std::string_view(u.constData(), static_cast<size_t>(u.size())));
        s.bind(2, std::string_view(kAdministratorRole));
        return s.step();
    } catch (const db::DatabaseError& e) {
        if (!missingTable(e))
            throw db::DatabaseError(failureText(*connection_, e), e.nativeCode());
        return false;
    }
}

void Session::checkRole(const QString& role, const QString& password) {
    const QString name = role.toUpper();
    std::optional<std::string> hash;
    bool granted = false;
    try {
        Statement s(connection_->handle(), "SELECT p.senha_hash FROM zelto__papel p"
                                           "  JOIN zelto__usuario_papel up ON up.papel = p.papel"
                                           " WHERE up.usuario = ?1 AND p.papel = ?2");
        const QByteArray u = connection_->userName().toUtf8();
        const QByteArray r = name.toUtf8();
        s.bind(1, std::string_view(u.constData(), static_cast<size_t>(u.size())));
        s.bind(2, std::string_view(r.constData(), static_cast<size_t>(r.size())));
        if (s.step()) {
            granted = true;
            if (!s.isNull(0))
                hash = s.text(0);
        }
    } catch (const db::DatabaseError& e) {
        if (!missingTable(e))
            throw db::DatabaseError(failureText(*connection_, e), e.nativeCode());
        granted = false;
    }
    if (!granted)
        throw db::DatabaseError(
            db::oraText(1924, QStringLiteral("role '%1' not granted or does not exist").arg(name)));
    if (!hash || !verifyPassword(*hash, password))
        throw db::DatabaseError(db::oraText(
            1979, QStringLiteral("missing or invalid password for role '%1'").arg(name)));
    enabledRole_ = name;
}

void Session::installObjectRights() {
    db::SqliteConnection::ObjectRights rights;
    rights.check = [this](const std::vector<db::sqlite::ObjectUse>& uses) {
        checkObjectRights(uses);
    };
    rights.changed = [this](const QString& object, bool made) { objectChanged(object, made); };
    rights.grant = [this](const db::sqlite::Translation& grant) { keepGrant(grant); };
    connection_->setObjectRights(std::move(rights));
}

const QHash<QString, QString>& Session::madeObjects() {
    sqlite3* db = connection_->handle();
    Statement version(db, "PRAGMA schema_version");
    const int v = version.step() ? int(version.int64(0)) : -1;
    if (v == madeObjectsVersion_)
        return madeObjects_;
    madeObjects_.clear();
    if (hasTable(db, kMadeObjects)) {
        Statement s(db, "SELECT objeto, dono FROM zelto__objeto_usuario");
        while (s.step())
            madeObjects_.insert(QString::fromStdString(s.text(0)),
                                QString::fromStdString(s.text(1)));
    }
    madeObjectsVersion_ = v;
    return madeObjects_;
}

void Session::checkObjectRights(const std::vector<db::sqlite::ObjectUse>& uses) {
    if (administrator_)
        return;
    try {
        const QHash<QString, QString>& made = madeObjects();
        if (made.isEmpty())
            return;
        // A session switched to a role has the role's rights, not its
        // user's: the server's users are no inheriting members of it.
        const QString me = enabledRole_.isEmpty() ? connection_->userName() : enabledRole_;
        for (const db::sqlite::ObjectUse& use : uses) {
            const auto maker = made.find(use.object);
            if (maker == made.end() || *maker == me)
                continue;
            // Given to the user (or the enabled role) or to everybody.
            Statement s(connection_->handle(), "SELECT 1 FROM zelto__objeto_privilegio"
                                               " WHERE objeto = ?1 AND privilegio = ?2"
                                               "   AND beneficiario IN (?3, 'PUBLIC')");
            bindText(s, 1, use.object);
            bindText(s, 2, use.right);
            bindText(s, 3, me);
            if (!s.step())
                throw insufficientPrivileges();
        }
    } catch (const db::DatabaseError& e) {
        if (e.oraCode() == 1031)
            throw;
        throw db::DatabaseError(failureText(*connection_, e), e.nativeCode());
    }
}

void Session::objectChanged(const QString& object, bool made) {
    // Runs inside the change itself: it stands or falls with it.
    sqlite3* db = connection_->handle();
    makeRightsTables(db);
    if (made) {
        Statement s(db,
                    "INSERT OR IGNORE INTO zelto__objeto_usuario (objeto, dono) VALUES (?1, ?2)");
        bindText(s, 1, object);
        bindText(s, 2, connection_->userName());
        s.step();
        return;
    }
    for (const char* sql : {"DELETE FROM zelto__objeto_usuario WHERE objeto = ?1",
                            "DELETE FROM zelto__objeto_privilegio WHERE objeto = ?1"}) {
        Statement s(db, sql);
        bindText(s, 1, object);
        s.step();
    }
}

void Session::keepGrant(const db::sqlite::Translation& grant) {
    sqlite3* db = connection_->handle();
    try {
        // Only the maker of a table or view, or the administrator, gives
        // rights on it; the suite's own tables keep the rights they have.
        const QHash<QString, QString>& made = madeObjects();
        const auto maker = made.find(grant.grantObject);
        const QString me = enabledRole_.isEmpty() ? connection_->userName() : enabledRole_;
        if (maker == made.end() || (!administrator_ && *maker != me))
            throw insufficientPrivileges();
        for (const QString& grantee : grant.grantees) {
            if (grantee == QLatin1String("PUBLIC"))
                continue;
            Statement s(db, "SELECT 1 FROM zelto__usuario WHERE usuario = ?1"
                            " UNION ALL SELECT 1 FROM zelto__papel WHERE papel = ?1");
            bindText(s, 1, grantee);
            if (!s.step())
                throw db::DatabaseError(db::oraText(
                    1917, QStringLiteral("user or role '%1' does not exist").arg(grantee)));
        }
        exec(db, "SAVEPOINT zelto_grant");
        try {
            for (const QString& grantee : grant.grantees)
                for (const QString& right : grant.privileges) {
                    Statement s(db,
                                grant.revoke
                                    ? "DELETE FROM zelto__objeto_privilegio WHERE objeto = ?1"
                                      " AND beneficiario = ?2 AND privilegio = ?3"
                                    : "INSERT OR IGNORE INTO zelto__objeto_privilegio"
                                      " (objeto, beneficiario, privilegio) VALUES (?1, ?2, ?3)");
                    bindText(s, 1, grant.grantObject);
                    bindText(s, 2, grantee);
                    bindText(s, 3, right);
                    s.step();
                }
        } catch (...) {
            exec(db, "ROLLBACK TO zelto_grant; RELEASE zelto_grant");
            throw;
        }
        exec(db, "RELEASE zelto_grant");
    } catch (const db::DatabaseError& e) {
        if (e.oraCode() == 1031 || e.oraCode() == 1917)
            throw;
        throw db::DatabaseError(failureText(*connection_, e), e.nativeCode());
    }
}

} // namespace zelto::server
