#include "PostgresEngine.h"

#include "PostgresSchema.h"
#include "rotinas/Rotinas.h"

#include "platform/core/DateTime.h"
#include "platform/db/ConnectorRegistry.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "server/Schema.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <sqlite3.h>

namespace zelto::server::postgres {

namespace {

// A role or user name as the suite writes them: letters, digits, "_", "$", "#".
bool plainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    return plain.match(name).hasMatch();
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// ---- the administrator's connection: plain libpq, for the statements of
// the schema, the roles and COPY.

class Admin {
public:
    explicit Admin(const QString& uri) {
        conn_ = db::connectRouted(uri);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq repeats a setting it cannot read, password and all.
            const QString why =
                db::withoutPasswords(QString::fromUtf8(PQerrorMessage(conn_)), uri).simplified();
            PQfinish(conn_);
            conn_ = nullptr;
            throw db::DatabaseError(
                db::oraText(why.contains(QLatin1String("authentication failed")) ? 1017 : 12154,
                            QStringLiteral("could not connect as the administrator: %1").arg(why)));
        }
        PQsetClientEncoding(conn_, "UTF8");
        // zdb's own lines stay alone on the terminal: the server's notes go to the log.
        db::routeServerMessages(conn_);
        exec(QStringLiteral("SET client_min_messages = warning"));
    }
    ~Admin() {
        if (conn_)
            PQfinish(conn_);
    }
    Admin(const Admin&) = delete;
    Admin& operator=(const Admin&) = delete;

    PGconn* handle() const { return conn_; }

    // Runs a text (one or more statements); the values of $1... travel apart.
    void exec(const QString& sql, const QStringList& params = {}) {
        std::vector<QByteArray> bytes;
        std::vector<const char*> values;
        for (const QString& p : params)
            bytes.push_back(p.toUtf8());
        for (const QByteArray& b : bytes)
            values.push_back(b.constData());
        const QByteArray text = sql.toUtf8();
        PGresult* r = params.isEmpty() ? PQexec(conn_, text.constData())
                                       : PQexecParams(conn_, text.constData(), int(values.size()),
                                                      nullptr, values.data(), nullptr, nullptr, 0);
        for (QByteArray& b : bytes)
            b.fill('\0');
        check(r);
        PQclear(r);
    }

    // The first column of the first row, empty when none.
    QString value(const QString& sql) {
        PGresult* r = PQexec(conn_, sql.toUtf8().constData());
        check(r);
        QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }

    void check(PGresult* r) {
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_COPY_IN)
            return;
        const auto field = [r](int code) {
            const char* f = r ? PQresultErrorField(r, code) : nullptr;
            return f ? QString::fromUtf8(f) : QString();
        };
        QString state = field(PG_DIAG_SQLSTATE);
        QString message = field(PG_DIAG_MESSAGE_PRIMARY);
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(conn_)).simplified();
        if (r)
            PQclear(r);
        throw db::DatabaseError(db::PostgresConnection::oraTextFor(state, message));
    }

    // The SCRAM-SHA-256 verifier of a password, made here.
    QString scramVerifier(const QString& user, QString password) {
        QByteArray pw = password.toUtf8();
        wipeSecret(password);
        char* v = PQencryptPasswordConn(conn_, pw.constData(), user.toUtf8().constData(),
                                        "scram-sha-256");
        pw.fill('\0');
        if (!v)
            throw db::DatabaseError(db::oraText(
                28003, QStringLiteral("password verification failed: %1")
                           .arg(QString::fromUtf8(PQerrorMessage(conn_)).simplified())));
        QString out = QString::fromLatin1(v);
        PQfreemem(v);
        return out;
    }

private:
    PGconn* conn_ = nullptr;
};

bool holdsSuite(Admin& admin) {
    return !admin.value(QStringLiteral("SELECT to_regclass('zelto.config_zelto')")).isEmpty();
}

QString wholeSchemaText() {
    QString text = prerequisitesText();
    for (SchemaPart part : {SchemaPart::Tables, SchemaPart::Indexes, SchemaPart::Triggers})
        text += schemaStatements(part).join(QStringLiteral(";\n")) + QStringLiteral(";\n");
    return text;
}

// The server routines the module's statements call (rotinas.sql), made with
// the schema so that a database zdb made serves the module by itself. They
// run with the caller's rights on the tables the application role is granted;
// the few that read the suite's users run as their owner, the administrator.
QString routinesText() {
    return QString::fromUtf8(kRotinasSql) + QLatin1Char('\n');
}

void refuseExisting(Admin& admin) {
    if (holdsSuite(admin))
        throw db::DatabaseError(db::oraText(
            955, QStringLiteral("name is already used by an existing object: the database "
                                "already holds the suite's tables")));
}

// The server role of a user, its suite rows stay to the caller.
void makeUserRole(Admin& admin, const QString& name, const QString& password, bool roleGranted) {
    if (!plainName(name))
        throw db::DatabaseError(db::oraText(
            1935, QStringLiteral("missing user or role name: %1 is not a plain name").arg(name)));
    const QString verifier = admin.scramVerifier(name, password);
    const QString exists =
        admin.value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = '%1'").arg(name));
    // The verifier is a hash, no secret: it may stand in the statement.
    admin.exec(QStringLiteral("%1 ROLE %2 LOGIN NOINHERIT PASSWORD '%3'")
                   .arg(exists.isEmpty() ? QStringLiteral("CREATE") : QStringLiteral("ALTER"),
                        quotedName(name), verifier));
    // Using the suite's schemas gives no table by itself (their tables are
    // the application role's): it lets a user reach a table a DBA made there
    // and granted him, as the server's own schemas would.
    admin.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2;"
                              "GRANT USAGE ON SCHEMA %3 TO %2;"
                              "GRANT EXECUTE ON FUNCTION zelto.habilita_papel(text, text) TO %2;"
                              "GRANT EXECUTE ON FUNCTION zelto.renova_papel(text, text) TO %2;"
                              "GRANT EXECUTE ON FUNCTION zelto.confere_usuario() TO %2;"
                              "GRANT EXECUTE ON FUNCTION zelto.pode_definir() TO %2")
                   .arg(quotedName(admin.value(QStringLiteral("SELECT current_database()"))),
                        quotedName(name), schemaNames().join(QStringLiteral(", "))));
    const QString role = quotedName(QString::fromLatin1(kApplicationRole));
    admin.exec(roleGranted ? QStringLiteral("GRANT %1 TO %2").arg(role, quotedName(name))
                           : QStringLiteral("REVOKE %1 FROM %2").arg(role, quotedName(name)));
}

// ---- COPY from the embedded file

// The text of COPY's text format for one SQLite value of a column of `type`.
void appendValue(QByteArray& out, sqlite3_stmt* st, int i, const QString& type) {
    const int kind = sqlite3_column_type(st, i);
    if (kind == SQLITE_NULL) {
        out += "\\N";
        return;
    }
    if (type == QLatin1String("DATE")) {
        out += DateTime(sqlite3_column_double(st, i)).toIsoString().toLatin1();
        return;
    }
    if (type == QLatin1String("BLOB")) {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        const int n = sqlite3_column_bytes(st, i);
        out += "\\\\x";
        out += QByteArray::fromRawData(reinterpret_cast<const char*>(p), n).toHex();
        return;
    }
    if (kind == SQLITE_INTEGER) {
        out += QByteArray::number(sqlite3_column_int64(st, i));
        return;
    }
    if (kind == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(st, i);
        if (type == QLatin1String("INTEGER")) {
            out += QByteArray::number(static_cast<qint64>(v));
            return;
        }
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v); // shortest exact form
        out.append(buf, res.ptr - buf);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += *c;
        }
    }
}

long long copyTable(Admin& admin, sqlite3* db, const TableInfo& table) {
    const QString select = QStringLiteral("SELECT %1 FROM %2")
                               .arg(table.columns.join(QStringLiteral(", ")), table.embeddedName());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, select.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw db::DatabaseError(db::oraText(
            942, QStringLiteral("table or view does not exist: %1 in the demo file: %2")
                     .arg(table.embeddedName(), QString::fromUtf8(sqlite3_errmsg(db)))));
    // Finalized however the copy ends.
    const struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    PGconn* c = admin.handle();
    // The COPY_IN result only says the server is ready for the rows; it is
    // cleared like any other (check() clears it only when it is an error).
    PGresult* ready = PQexec(c, QStringLiteral("COPY %1 (%2) FROM STDIN")
                                    .arg(table.name, table.columns.join(QStringLiteral(", ")))
                                    .toUtf8()
                                    .constData());
    admin.check(ready);
    PQclear(ready);
    QByteArray buffer;
    long long rows = 0;
    const int n = int(table.columns.size());
    const auto flush = [&] {
        if (!buffer.isEmpty() && PQputCopyData(c, buffer.constData(), int(buffer.size())) != 1)
            throw db::DatabaseError(
                db::oraText(3113, QStringLiteral("end-of-file on communication channel: %1")
                                      .arg(QString::fromUtf8(PQerrorMessage(c)).simplified())));
        buffer.clear();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (i)
                buffer += '\t';
            appendValue(buffer, st, i, table.types[i]);
        }
        buffer += '\n';
        ++rows;
        if (buffer.size() > (1 << 20))
            flush();
    }
    flush();
    PQputCopyEnd(c, rc == SQLITE_DONE ? nullptr : "the demo file could not be read");
    PGresult* r;
    while ((r = PQgetResult(c)) != nullptr)
        admin.check(r), PQclear(r);
    return rows;
}

} // namespace

// ---- the connector

// A connection pool in transaction mode hands each transaction of a client
// to whichever server session is free: the enabled role, the role's mark and
// the session's settings would stay behind on a server session the next
// client gets, and the held cursors would vanish. The session refuses it at
// login. Behind a pool (the process number libpq was given is not the server
// process's own), a second client asks for the server's process: in
// transaction mode the pool hands it the server session this one has just
// let go; in session mode that one stays this client's (the second gets
// another, or waits for one: two seconds are taken as "not handed over").
static void refuseTransactionPool(db::PostgresConnection& s, const QString& setting,
                                  const QString& user, const QString& password) {
    const int real =
        s.executeNativeRow(QStringLiteral("SELECT pg_backend_pid()"), {}).value(0).toInt();
    if (real == s.serverProcessId())
        return; // no pool in between
    const QByteArray info = setting.toUtf8();
    const QByteArray name = user.toUpper().toUtf8();
    QByteArray secret = password.toUtf8();
    const char* keys[] = {"dbname", "user", secret.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {info.constData(), name.constData(), secret.constData(), nullptr};
    PGconn* c = db::connectRouted(keys, values);
    secret.fill('\0');
    const std::unique_ptr<PGconn, void (*)(PGconn*)> probe(c, &PQfinish);
    if (PQstatus(c) != CONNECTION_OK || !PQsendQuery(c, "SELECT pg_backend_pid()"))
        return; // the session itself works; nothing to tell
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (PQisBusy(c)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return; // no server session for a second client: not this one's
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) < 0 && errno != EINTR)
            return;
        if (!PQconsumeInput(c))
            return;
    }
    int other = 0;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            other = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    if (other == real)
        throw db::DatabaseError(db::oraText(
            12520, QStringLiteral("o servidor de conexões (pool) está no modo de transação; o "
                                  "Zelto precisa do modo de sessão (pool_mode = session)")));
}

static void enableAgain(db::PostgresConnection& c, const QString& role, const QString& proof) {
    if (role.isEmpty())
        return;
    c.executeNativeRow(QStringLiteral("SELECT zelto.renova_papel($1, $2)"),
                       {db::Param{QStringLiteral("papel"), db::ParamType::Text, Variant(role)},
                        db::Param{QStringLiteral("prova"), db::ParamType::Text, Variant(proof)}});
    c.executeNative(QStringLiteral("SET ROLE %1").arg(quotedName(role)));
}

std::unique_ptr<db::Connection> openSuiteSession(const QString& setting, const QString& user,
                                                 const QString& password) {
    auto session = std::make_unique<db::PostgresConnection>(setting, user.toUpper(), password);
    db::PostgresConnection* s = session.get();
    // The server checked the password; the suite's own rows say whether the
    // user may work (ORA-01017 for a role that is no user of the suite,
    // ORA-28000 for an inactive one).
    s->executeNative(QStringLiteral("SELECT zelto.confere_usuario()"));
    refuseTransactionPool(*s, setting, user, password);
    // The role the server has checked, and the server's proof of that
    // check: after a reconnection the new server session is enabled again
    // with the proof (the program keeps no password) and switches to the
    // role again (the server forgot both with the old connection).
    struct Enabled {
        QString role;
        QString proof;
    };
    auto enabled = std::make_shared<Enabled>();
    s->setRoleHandler([s, enabled](const QString& role, const QString& rolePassword) {
        const QString name = role.toUpper();
        if (!plainName(name))
            throw db::DatabaseError(db::oraText(
                1924, QStringLiteral("role '%1' not granted or does not exist").arg(name)));
        const QStringList proof = s->executeNativeRow(
            QStringLiteral("SELECT zelto.habilita_papel($1, $2)"),
            {db::Param{QStringLiteral("papel"), db::ParamType::Text, Variant(name)},
             db::Param{QStringLiteral("senha"), db::ParamType::Text, Variant(rolePassword)}});
        s->executeNative(QStringLiteral("SET ROLE %1").arg(quotedName(name)));
        enabled->role = name;
        enabled->proof = proof.value(0);
        if (db::PostgresConnection* reports = s->reportConnection())
            enableAgain(*reports, enabled->role, enabled->proof);
    });
    // Changing the schema: the user holds the role DBA (asked at each change,
    // so a grant or revoke counts from the next one); a database made before
    // the question existed answers no.
    s->setSchemaRight([s] {
        try {
            const db::ResultSet rs =
                s->execute(QStringLiteral("SELECT zelto.pode_definir() FROM dual"), {});
            return !rs.rows.empty() && rs.rows.front().front().toInt64() > 0;
        } catch (const db::DatabaseError&) {
            return false;
        }
    });
    // The new server session starts bare. Before the statement that found the
    // connection gone runs, it gets back the settings the session routines
    // had made (the current company of pkg_zelto.set_empresa, the
    // national-language settings), the role, and the national-language
    // settings every login makes (server/Login.h) even when none were read.
    s->keepSettings({QStringLiteral("zelto.empresa"), QStringLiteral("zelto.nls_language"),
                     QStringLiteral("zelto.nls_territory"), QStringLiteral("zelto.nls_date_format"),
                     QStringLiteral("zelto.nls_numeric_characters")});
    // The IN-list and the hand-over rows live with this session object:
    // nothing of them on the server, whether primary, standby or pool.
    s->setClientTables(sessionTables());
    s->setAfterReconnect([s, enabled] {
        enableAgain(*s, enabled->role, enabled->proof);
        s->executeNative(QStringLiteral("SELECT zelto.set_nls_parameters()"));
    });
    // Reports on a standby: the session's queries read on the server of
    // ZELTO_REPORT_SERVER (a read-only standby, or a setting that prefers
    // one), logged in as this session, checked and enabled as it is; the
    // login and every write stay on the primary.
    const QString reportSetting = qEnvironmentVariable("ZELTO_REPORT_SERVER");
    if (!reportSetting.trimmed().isEmpty()) {
        db::PostgresConnection& reports = s->setReportServer(reportSetting);
        reports.executeNative(QStringLiteral("SELECT zelto.confere_usuario()"));
        reports.setAfterReconnect(
            [r = &reports, enabled] { enableAgain(*r, enabled->role, enabled->proof); });
    }
    return session;
}

void registerPostgresEngine() {
    db::registerConnector(QStringLiteral("postgresql"), &openSuiteSession);
    db::registerConnector(QStringLiteral("postgres"), &openSuiteSession);
}

// ---- the administrator's work

void createDatabase(const QString& adminUri) {
    Admin admin(adminUri);
    admin.exec(QStringLiteral("BEGIN"));
    try {
        refuseExisting(admin);
        admin.exec(wholeSchemaText() + routinesText() + startingRowsText() + applicationRoleText());
        admin.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        PQclear(PQexec(admin.handle(), "ROLLBACK"));
        throw;
    }
}

void addUser(const QString& adminUri, const NewUser& user) {
    Admin admin(adminUri);
    admin.exec(QStringLiteral("BEGIN"));
    try {
        makeUserRole(admin, user.name, user.password, user.roleGranted);
        admin.exec(QStringLiteral("INSERT INTO zelto.usuario (usuario, nome, senha_hash, ativo)"
                                  " VALUES ($1, $2, NULL, 1) ON CONFLICT (usuario) DO NOTHING"),
                   {user.name, user.fullName});
        admin.exec(QStringLiteral("DELETE FROM zelto.usuario_papel WHERE usuario = $1"),
                   {user.name});
        if (user.roleGranted)
            admin.exec(QStringLiteral("INSERT INTO zelto.usuario_papel (usuario, papel)"
                                      " VALUES ($1, $2)"),
                       {user.name, QString::fromLatin1(kApplicationRole)});
        for (int company : user.companies)
            admin.exec(QStringLiteral("INSERT INTO zelto.usuario_empresa (usuario, codigo_empresa)"
                                      " VALUES ($1, $2) ON CONFLICT DO NOTHING"),
                       {user.name, QString::number(company)});
        admin.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        PQclear(PQexec(admin.handle(), "ROLLBACK"));
        throw;
    }
}

void setRolePassword(const QString& adminUri, const QString& rolePassword) {
    Admin admin(adminUri);
    admin.exec(QStringLiteral("UPDATE zelto.papel SET senha_hash = public.crypt($1, "
                              "public.gen_salt('bf', 8)) WHERE papel = $2"),
               {rolePassword, QString::fromLatin1(kApplicationRole)});
}

QStringList checkDatabase(const QString& adminUri) {
    Admin admin(adminUri);
    QStringList findings;
    for (const TableInfo& t : tables())
        if (admin.value(QStringLiteral("SELECT to_regclass('%1')").arg(t.name)).isEmpty())
            findings << QStringLiteral("table %1 missing").arg(t.name);
    const struct {
        const char* table;
        const char* trigger;
    } triggers[] = {{"zelto_fin.saldo_conta", "saldo_conta_historico"},
                    {"zelto_mat.movimento_estoque", "movimento_estoque_historico"},
                    {"zelto_mat.historico_custo_medio", "historico_custo_medio_atual"}};
    if (findings.isEmpty()) {
        for (const auto& t : triggers)
            if (admin
                    .value(QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgrelid = '%1'::regclass"
                                          " AND tgname = '%2' AND tgenabled <> 'D'")
                               .arg(QLatin1String(t.table), QLatin1String(t.trigger)))
                    .isEmpty())
                findings << QStringLiteral("trigger %1 on %2 missing or disabled")
                                .arg(QLatin1String(t.trigger), QLatin1String(t.table));
        if (admin.value(QStringLiteral("SELECT count(*) FROM zelto.config_zelto")) !=
            QLatin1String("1"))
            findings << QStringLiteral("zelto.config_zelto does not hold its one row");
        // A database made before the role password was asked by the server
        // itself lets any client that switches to the role read every row.
        if (admin.value(QStringLiteral("SELECT to_regprocedure('zelto.renova_papel(text,text)')"))
                .isEmpty() ||
            admin.value(QStringLiteral("SELECT to_regclass('zelto.segredo_papel')")).isEmpty())
            findings << QStringLiteral("the server does not check the role password "
                                       "(zelto.renova_papel or zelto.segredo_papel missing)");
        for (const TableInfo& t : tables())
            if (admin
                    .value(QStringLiteral("SELECT 1 FROM pg_class c WHERE c.oid = '%1'::regclass"
                                          " AND c.relrowsecurity AND EXISTS (SELECT 1 FROM"
                                          " pg_policy p WHERE p.polrelid = c.oid"
                                          " AND p.polname = 'papel_habilitado')")
                               .arg(t.name))
                    .isEmpty())
                findings << QStringLiteral("table %1 answers a session without the role "
                                           "password (no row security)")
                                .arg(t.name);
    }
    if (admin
            .value(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = '%1'")
                       .arg(QString::fromLatin1(kApplicationRole)))
            .isEmpty())
        findings << QStringLiteral("role %1 missing").arg(QString::fromLatin1(kApplicationRole));
    return findings;
}

int checkedTableCount() {
    return int(tables().size());
}

QString databaseName(const QString& uri) {
    const int slash = uri.indexOf(QLatin1Char('/'), uri.indexOf(QStringLiteral("//")) + 2);
    if (slash < 0)
        return QStringLiteral("(database)");
    return uri.mid(slash + 1).section(QLatin1Char('?'), 0, 0);
}

DemoSummary loadDemo(const QString& adminUri, const DemoOptions& options,
                     const DemoPasswords& passwords, const DemoProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    Admin admin(adminUri); // a wrong administrator fails before the demo is written
    if (!options.replace && holdsSuite(admin))
        refuseExisting(admin);

    // The same demo as on the embedded engine, written to a file first.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for the demo");
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    DemoOptions local = options;
    local.replace = false;
    const DemoProgress written = [&](const std::string& step, int percent) {
        if (progress)
            progress(step, percent * 6 / 10);
    };
    DemoSummary summary = writeDemoDatabase(file, local, passwords, written);

    sqlite3* db = openDatabase(file.toStdString(), false);
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close_v2(db); }
    } close{db};

    // One transaction: a load that is killed or fails commits nothing.
    admin.exec(QStringLiteral("BEGIN"));
    try {
        if (options.replace && holdsSuite(admin))
            for (const QString& schema : schemaNames())
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        refuseExisting(admin);
        admin.exec(prerequisitesText() +
                   schemaStatements(SchemaPart::Tables).join(QStringLiteral(";\n")));
        const auto& all = tables();
        int done = 0;
        for (const TableInfo& table : all) {
            ++done;
            if (progress)
                progress("copiando " + table.name.toStdString(), 60 + 30 * done / int(all.size()));
            copyTable(admin, db, table);
        }
        if (progress)
            progress("índices e gatilhos", 92);
        admin.exec(schemaStatements(SchemaPart::Indexes).join(QStringLiteral(";\n")));
        admin.exec(schemaStatements(SchemaPart::Triggers).join(QStringLiteral(";\n")));
        admin.exec(routinesText());
        admin.exec(applicationRoleText());
        // Users: the server roles with the demo password; the suite's rows
        // came with the copy (their embedded hashes are of no use here).
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT u.usuario, EXISTS (SELECT 1 FROM zelto__usuario_papel p"
                           " WHERE p.usuario = u.usuario AND p.papel = 'ZELTO_USER')"
                           " FROM zelto__usuario u ORDER BY 1",
                           -1, &st, nullptr);
        std::vector<std::pair<QString, bool>> users;
        while (sqlite3_step(st) == SQLITE_ROW)
            users.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                sqlite3_column_int(st, 1) != 0);
        sqlite3_finalize(st);
        for (const auto& [name, granted] : users)
            makeUserRole(admin, name, passwords.user, granted);
        admin.exec(QStringLiteral("UPDATE zelto.usuario SET senha_hash = NULL"));
        admin.exec(QStringLiteral("UPDATE zelto.papel SET senha_hash = public.crypt($1, "
                                  "public.gen_salt('bf', 8)) WHERE papel = $2"),
                   {passwords.role, QString::fromLatin1(kApplicationRole)});
        if (progress)
            progress("estatísticas", 97);
        admin.exec(QStringLiteral("ANALYZE"));
        admin.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        PQclear(PQexec(admin.handle(), "ROLLBACK"));
        throw;
    }
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return summary;
}

} // namespace zelto::server::postgres
