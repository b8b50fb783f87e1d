#pragma once
// The rights on a table a DBA makes through a session's statements, step by
// step, as every engine answers them: the maker's, plus what GRANT gives and
// REVOKE takes back, to a user, to the application role or to PUBLIC. A
// session has its user's rights, or, switched to a role, the role's, as on
// the server (whose users are no inheriting members of the role). {DBA} and {OUTRO} are the
// engine's user names.
//
// `expected`: "ok" for a statement that runs, the rows of a query ("|"
// between columns, ";" between rows), or the error's text.

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QStringList>

namespace zelto::testing {

enum class RightActor {
    Dba,    // holds the role DBA, makes the table
    Other,  // an ordinary user (the application role granted, not enabled)
    Module, // the same user with the application role enabled, as the module works
};

struct RightStep {
    RightActor who;
    const char* sql;
    const char* expected;
};

inline constexpr const char* kInsufficient = "ORA-01031: insufficient privileges";

inline constexpr RightStep kRightSteps[] = {
    {RightActor::Dba, "create table zelto_fin.rateio (id integer primary key, centro varchar2(10))",
     "ok"},
    {RightActor::Dba, "insert into zelto_fin.rateio values (1, 'ADM')", "ok"},
    {RightActor::Dba, "select centro from zelto_fin.rateio", "ADM"},
    // Nobody else reads or writes it, with the role or without.
    {RightActor::Other, "select centro from zelto_fin.rateio", kInsufficient},
    {RightActor::Other, "insert into zelto_fin.rateio values (2, 'VENDAS')", kInsufficient},
    {RightActor::Other, "update zelto_fin.rateio set centro = 'X' where id = 1", kInsufficient},
    {RightActor::Other, "delete from zelto_fin.rateio", kInsufficient},
    {RightActor::Module, "select centro from zelto_fin.rateio", kInsufficient},
    {RightActor::Module, "select count(*) from zelto_fin.rateio r, zelto_fis.empresa e",
     kInsufficient},
    {RightActor::Module, "begin insert into zelto_fin.rateio values (2, 'VENDAS'); end;",
     kInsufficient},
    // The suite's own tables keep their rights.
    {RightActor::Module, "select count(*) from zelto_fis.empresa where 1 = 0", "0"},
    // Reading is given; writing is not.
    {RightActor::Dba, "grant select on zelto_fin.rateio to {OUTRO}", "ok"},
    {RightActor::Other, "select centro from zelto_fin.rateio", "ADM"},
    {RightActor::Other, "insert into zelto_fin.rateio values (2, 'VENDAS')", kInsufficient},
    {RightActor::Other, "update zelto_fin.rateio set centro = 'X' where id = 1", kInsufficient},
    // The user's grant is not the role's.
    {RightActor::Module, "select centro from zelto_fin.rateio", kInsufficient},
    {RightActor::Dba, "grant insert, update on zelto_fin.rateio to {OUTRO}", "ok"},
    {RightActor::Other, "insert into zelto_fin.rateio values (2, 'VENDAS')", "ok"},
    {RightActor::Other, "update zelto_fin.rateio set centro = 'LOJA' where id = 2", "ok"},
    {RightActor::Other, "delete from zelto_fin.rateio where id = 2", kInsufficient},
    // Only the maker gives rights on it; nobody gives rights on the suite's tables.
    {RightActor::Other, "grant select on zelto_fin.rateio to {DBA}", kInsufficient},
    {RightActor::Dba, "grant select on zelto_fis.empresa to {OUTRO}", kInsufficient},
    {RightActor::Dba, "grant select on zelto_fin.nada to {OUTRO}",
     "ORA-00942: table or view does not exist: ZELTO_FIN.NADA"},
    {RightActor::Dba, "grant select on zelto_fin.rateio to ninguem",
     "ORA-01917: user or role 'NINGUEM' does not exist"},
    // A grantee's name is a name, whatever it holds.
    {RightActor::Dba, "grant select on zelto_fin.rateio to \"a'; drop table x; --\"",
     "ORA-01917: user or role 'a'; drop table x; --' does not exist"},
    {RightActor::Dba, "grant select on zelto_fin.rateio to \"a\"\"; drop table x; --\"",
     "ORA-00933: SQL command not properly ended: found \"; drop table x; --\" at line 1"},
    {RightActor::Dba, "grant select on zelto_fin.rateio to \"{OUTRO}\", public", "ok"},
    {RightActor::Dba, "revoke select on zelto_fin.rateio from {OUTRO}, public", "ok"},
    {RightActor::Dba, "grant execute on zelto_fin.rateio to {OUTRO}",
     "ORA-03001: unimplemented feature: GRANT EXECUTE (line 1)"},
    // Taken back, all of it.
    {RightActor::Dba, "revoke select, insert, update on zelto_fin.rateio from {OUTRO}", "ok"},
    {RightActor::Other, "select centro from zelto_fin.rateio", kInsufficient},
    {RightActor::Other, "insert into zelto_fin.rateio values (3, 'RH')", kInsufficient},
    // Given to the application role: the module reads it; its user, not
    // switched to the role, does not.
    {RightActor::Dba, "grant select on zelto_fin.rateio to zelto_user", "ok"},
    {RightActor::Module, "select centro from zelto_fin.rateio order by id", "ADM;LOJA"},
    {RightActor::Other, "select count(*) from zelto_fin.rateio", kInsufficient},
    {RightActor::Module, "delete from zelto_fin.rateio", kInsufficient},
    {RightActor::Dba, "revoke all on zelto_fin.rateio from zelto_user", "ok"},
    {RightActor::Module, "select count(*) from zelto_fin.rateio", kInsufficient},
    // To everybody.
    {RightActor::Dba, "grant select, delete on zelto_fin.rateio to public", "ok"},
    {RightActor::Module, "delete from zelto_fin.rateio where id = 2", "ok"},
    {RightActor::Other, "select centro from zelto_fin.rateio", "ADM"},
    // A table made again under the same name starts without the old grants.
    {RightActor::Dba, "drop table zelto_fin.rateio", "ok"},
    {RightActor::Dba, "create table zelto_fin.rateio (id integer)", "ok"},
    {RightActor::Other, "select count(*) from zelto_fin.rateio", kInsufficient},
    {RightActor::Dba, "drop table zelto_fin.rateio", "ok"},
};

// What the user sees of a step: "ok", the rows, or the error's text.
inline QString runRightStep(db::Connection& c, const QString& sql) {
    try {
        const db::ResultSet rs = c.execute(sql, {});
        if (!sql.startsWith(QLatin1String("select")))
            return QStringLiteral("ok");
        QStringList rows;
        for (const db::Row& row : rs.rows) {
            QStringList cells;
            for (const Variant& v : row)
                cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    } catch (const db::DatabaseError& e) {
        return e.text();
    }
}

// The step's text with the engine's user names.
inline QString rightStepText(const char* text, const QString& dba, const QString& other) {
    return QString::fromUtf8(text)
        .replace(QLatin1String("{DBA}"), dba)
        .replace(QLatin1String("{OUTRO}"), other);
}

} // namespace zelto::testing
