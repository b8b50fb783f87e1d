#include "Session.h"

#include "Passwords.h"
#include "SqliteUtil.h"

#include "platform/db/DatabaseError.h"

#include <QDateTime>

namespace zelto::server {

namespace {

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

void tuneConnection(sqlite3* db) {
    // The routines seek through large tables: map the first 256 MiB of the
    // file and keep 16 MiB of pages besides. Every mapped page that is read
    // stays in the process's resident memory, so the map is bounded: the
    // balance sheet at scale 1 reads about 250 MiB of the file.
    exec(db, "PRAGMA cache_size = -16384; PRAGMA mmap_size = 268435456;"
             " PRAGMA temp_store = MEMORY;");
}

} // namespace

Session::Session(const QString& path, const QString& user, OpenMode mode)
    : connection_(std::make_unique<db::SqliteConnection>(path, mode)) {
    connection_->setUserName(user);
    connection_->setClock([this] {
        return DateTime(DateTime::fromQDateTime(QDateTime::currentDateTime()).days() +
                        clockOffsetDays_);
    });
    connection_->setRoleHandler(
        [this](const QString& role, const QString& password) { checkRole(role, password); });
    state_.user = [this] { return connection_->userName().toStdString(); };
    sqlite3* db = connection_->handle();
    try {
        tuneConnection(db);
        if (mode != OpenMode::ReadOnly && hasTable(db, "zelto__clausula_in"))
            makeSessionTables(db);
    } catch (const SqliteError& e) {
        throw db::DatabaseError(db::oraText(600, QString::fromStdString(e.what())));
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
    } catch (const SqliteError&) {
        found = false; // a database without users lets nobody in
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

QString Session::userName() const {
    return connection_->userName();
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
    } catch (const SqliteError&) {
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

} // namespace zelto::server
