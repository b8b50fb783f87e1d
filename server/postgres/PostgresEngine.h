#pragma once
// The suite's database on a PostgreSQL server, for the programs that carry it
// (zdb, the host, the batch, the tests): the connector of postgresql://
// settings that logs a suite user in, and the administrator's work of making
// a database (schema, users as server roles, the demo loaded with COPY).
//
// Users are server roles of the same name in upper case ("ANA"), with SCRAM
// passwords made on this side (the server never sees the password in a
// statement), NOINHERIT members of the application role ZELTO_USER: they hold
// no rights of the suite until SET ROLE ZELTO_USER IDENTIFIED BY ... has been
// checked by the server (zelto.habilita_papel: the role granted in the suite's
// tables and on the server, the password against the role's stored hash) and
// the session has switched to the role. The companies each user may see stay
// in zelto.usuario_empresa.
#include "server/DemoData.h"
#include "server/Passwords.h"

#include "platform/db/Connection.h"

#include <QString>
#include <memory>
#include <vector>

namespace zelto::server::postgres {

// Registers the suite's connector for "postgresql://" and "postgres://"
// settings in the connector registry (replacing the plain driver's).
void registerPostgresEngine();

// The connector: logs in as `user` (upper case, as the suite names users) with
// its password; the session then accepts SET ROLE ... IDENTIFIED BY ... as
// above, and switches back to the role by itself when it reconnects after a
// server restart. ORA-01017 for an unknown user or a wrong password.
std::unique_ptr<db::Connection> openSuiteSession(const QString& setting, const QString& user,
                                                 const QString& password);

// zdb create: the schema, the starting rows and the application role in one
// transaction, as the URI's user (an administrator). Throws db::DatabaseError
// (ORA-00955 when the database already holds the suite).
void createDatabase(const QString& adminUri);

// A user of the suite: the server role with its password, its row in
// zelto.usuario, the companies it may see, and (when grantRole) the
// application role. An existing server role of that name gets the new
// password. `roleGranted` false leaves the user without ZELTO_USER.
struct NewUser {
    QString name; // upper case
    QString fullName;
    QString password;
    std::vector<int> companies;
    bool roleGranted = true;
};
void addUser(const QString& adminUri, const NewUser& user);

// Sets the password of the application role (stored as a bcrypt hash).
void setRolePassword(const QString& adminUri, const QString& rolePassword);

// zdb demo on a server: the demo (hand-made, or scaled with options.scale)
// written as on the embedded engine, then loaded into the database with COPY,
// with the schema, the indexes, the triggers and the users' roles, all in one
// transaction: a load that is killed or fails leaves the database as it was.
// A database that already holds the suite is refused unless options.replace
// (its six schemas are then dropped and made again in the same transaction).
DemoSummary loadDemo(const QString& adminUri, const DemoOptions& options,
                     const DemoPasswords& passwords, const DemoProgress& progress = {});

// zdb check on a server: whether the database holds the whole suite (every
// table, the history triggers, the configuration row and
// the application role). The findings, empty when whole. The server keeps
// its own pages sound; this checks what a failed or partial set-up would
// leave. Throws db::DatabaseError when it cannot look.
QStringList checkDatabase(const QString& adminUri);
// How many tables checkDatabase looks for.
int checkedTableCount();

// The database a setting names, for messages (never the whole setting: it
// may hold a password).
QString databaseName(const QString& uri);

} // namespace zelto::server::postgres
