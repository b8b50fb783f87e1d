// Who may change the schema of the suite's database: the console's
// administrator and the users holding the role DBA. The module's sessions
// and ordinary users are refused with ORA-01031, and nothing changes. What
// the administrator builds at the console holds the server's arithmetic.
#include "ObjectRightCases.h"
#include "ServerFixture.h"

#include "platform/db/ConnectorRegistry.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include "server/EmbeddedEngine.h"
#include "server/Passwords.h"

#include <sqlite3.h>

#include <QProcess>

namespace zelto::server::testing {
namespace {

// Runs statements against the fixture's one database file, through the zdb binary as a child
// process and through sessions opened in the test itself, and checks who may change the schema and
// who may reach the tables of users, roles and grants. SetUp seeds one table and three users whose
// roles decide the outcomes. A zdb run without --user is the administrator's; the zelto__ tables
// are also written directly with native() where a test needs to bypass the sessions. objects()
// gives a snapshot that tests compare before and after, so a refused statement must also have left
// no trace.
struct ZdbRun {
    int exitCode;
    QString out, err;
};

// Blocks until the process ends, up to 120 seconds, so a later check sees what the statement left
// in the file. The arguments go to the process as a list, without a shell, so a statement with
// spaces and quotes arrives as one argument.
ZdbRun zdb(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZDB_BINARY), args);
    p.waitForFinished(120000);
    return ZdbRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                  QString::fromUtf8(p.readAllStandardError())};
}

class ZdbDefinitionTest : public ServerFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, since the steps below already work through the fixture's
        // session.
        ServerFixture::SetUp();
        registerEmbeddedEngine();
        // The plain texts hashed here are typed again in the tests that log MARIA in and enable
        // ZELTO_USER; change one and those logins fail.
        const QString user = QString::fromStdString(
            hashPassword(QStringLiteral("senha-da-maria"), HashStrength::Minimal));
        const QString role = QString::fromStdString(
            hashPassword(QStringLiteral("papel-certo"), HashStrength::Minimal));
        // A statement's zelto_fin.conta is stored as zelto_fin__conta: the schema becomes a prefix
        // with two underscores. The single row is the "1" that objects() starts with.
        native("CREATE TABLE zelto_fin__conta (id INTEGER PRIMARY KEY, nome VARCHAR2(20));"
               "INSERT INTO zelto_fin__conta VALUES (1, 'Caixa');");
        // MARIA is active and holds only the application role, JOAO is active and holds DBA, and
        // ANTIGO holds DBA but is inactive, which shows that the role alone is not enough. JOAO
        // needs no password hash because the tests never log him in with a password. Both hashes
        // go into one arg() call: chained calls would also replace a %2 that happened to stand
        // inside the first value.
        session().connection().executeNative(
            QStringLiteral("INSERT INTO zelto__usuario (usuario, nome, senha_hash, ativo) VALUES"
                           " ('MARIA', 'Maria', '%1', 1), ('JOAO', 'João', NULL, 1),"
                           " ('ANTIGO', 'Antigo', NULL, 0);"
                           "UPDATE zelto__papel SET senha_hash = '%2' WHERE papel = 'ZELTO_USER';"
                           "INSERT INTO zelto__usuario_papel (usuario, papel) VALUES"
                           " ('MARIA', 'ZELTO_USER'), ('JOAO', 'DBA'), ('ANTIGO', 'DBA');")
                .arg(user, role));
    }

    // The schema as the engine's catalog lists it, to see that nothing changed.
    QStringList objects() {
        // The first element is the row count of conta, so a truncate would show as "0" and a drop
        // would make the query itself fail. The names of new objects follow it.
        QStringList out;
        const auto rs = session().connection().execute(
            QStringLiteral("select count(*) from zelto_fin.conta"), {});
        out << rs.rows[0][0].toString();
        // A separate read-only connection reads the file's own catalog, so the list does not
        // depend on the rights of a session. The statement is declared after the connection and is
        // therefore destroyed before it.
        db::SqliteConnection probe(path(), db::SqliteConnection::OpenMode::ReadOnly);
        sqlite3* h = probe.handle();
        // Only names beginning with novo, alone or in zelto_fin, are listed. An object added to
        // these tests under another name would go unnoticed here. The order by name makes two
        // snapshots comparable.
        db::sqlite::Statement s(h, "SELECT name FROM sqlite_schema WHERE name LIKE 'novo%'"
                                   " OR name LIKE 'zelto_fin__novo%' ORDER BY name");
        while (s.step())
            out << QString::fromStdString(s.text(0));
        return out;
    }
};

// One statement for each kind of change, and a last one that hides its create table in a string
// run by a block, so the right must also be checked on statements built at run time. They refer to
// the seeded conta, so a missing table is no reason for them to fail.
const char* const kDefinitions[] = {
    "create table zelto_fin.novo (a integer)",
    "create index zelto_fin.novo_nome on zelto_fin.conta (nome)",
    "create view novo_v as select nome from zelto_fin.conta",
    "alter table zelto_fin.conta add (novo_limite number(5,2))",
    "truncate table zelto_fin.conta",
    "drop table zelto_fin.conta",
    "begin execute immediate 'create table novo (a integer)'; end;",
};

TEST_F(ZdbDefinitionTest, OnlyTheAdministratorAndTheDbaRoleChangeTheSchema) {
    const QStringList before = objects();
    // One seeded row and no novo object. The test stops here if that is not so, because the later
    // comparisons would prove nothing.
    ASSERT_EQ(before, QStringList{QStringLiteral("1")});
    // Three different reasons to be refused: no DBA role, a DBA role on an inactive user, and no
    // such user at all. All three must get the same answer.
    struct Who {
        const char* name;
        QStringList userArgs; // zdb's --user, empty for the administrator
        bool allowed;
    } const people[] = {
        {"ordinary user", {QStringLiteral("--user"), QStringLiteral("MARIA")}, false},
        {"inactive user with DBA", {QStringLiteral("--user"), QStringLiteral("ANTIGO")}, false},
        {"unknown user", {QStringLiteral("--user"), QStringLiteral("NINGUEM")}, false},
    };
    // Three people times seven statements make 21 zdb runs on the same file, so a statement that
    // wrongly ran would also disturb the ones after it.
    for (const Who& who : people)
        for (const char* sql : kDefinitions) {
            // The user's arguments go between the database and the statement; with an empty list
            // the same call is the administrator's.
            const ZdbRun r =
                zdb(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), path()} +
                    who.userArgs + QStringList{QString::fromUtf8(sql)});
            EXPECT_EQ(r.exitCode, 1) << who.name << ": " << sql;
            // The whole message is compared, so a failure for another reason, such as a table not
            // found, does not pass as a refusal.
            EXPECT_EQ(r.err.trimmed(), QStringLiteral("ORA-01031: insufficient privileges"))
                << who.name << ": " << sql;
        }
    EXPECT_EQ(objects(), before);

    // The role DBA and the administrator: each change lands (JOAO builds,
    // the administrator takes it down again).
    auto run = [&](const QStringList& userArgs, const char* sql) {
        const ZdbRun r = zdb(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), path()} +
                             userArgs + QStringList{QString::fromUtf8(sql)});
        EXPECT_EQ(r.exitCode, 0) << sql << ": " << r.err.toStdString();
    };
    const QStringList dba{QStringLiteral("--user"), QStringLiteral("JOAO")};
    // The table comes before its index, which is built on column a.
    run(dba, "create table zelto_fin.novo (a integer)");
    run(dba, "create index zelto_fin.novo_a on zelto_fin.novo (a)");
    run(dba, "create view novo_v as select nome from zelto_fin.conta");
    // The view was named without a schema and keeps its bare name, while the table and the index
    // carry the zelto_fin__ prefix. The extra parentheses keep the commas in the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(objects(), (QStringList{QStringLiteral("1"), QStringLiteral("novo_v"),
                                      QStringLiteral("zelto_fin__novo"),
                                      QStringLiteral("zelto_fin__novo_a")}));
    // An empty argument list means the administrator, who may drop what JOAO made. The index needs
    // no drop of its own: it goes with its table, and the snapshot is back to the first one.
    run({}, "drop view novo_v");
    run({}, "drop table zelto_fin.novo");
    EXPECT_EQ(objects(), before);
}

// A table JOAO (DBA) makes is his: MARIA reads and writes it only as far as
// he grants her, her roles or PUBLIC; with the application role enabled she
// has the role's grants only. The same steps run on the server's engine.
TEST_F(ZdbDefinitionTest, ATableMadeByTheDbaIsHisUntilHeGrantsIt) {
    // The three sessions stay open through all the steps, so a right given in one must show in the
    // others without a new login. The steps build on each other and must run in their order.
    Session dba(path(), QStringLiteral("JOAO"));
    Session other(path(), QStringLiteral("MARIA"));
    auto module =
        db::openConnection(path(), QStringLiteral("MARIA"), QStringLiteral("senha-da-maria"));
    // other and module are both MARIA; enabling the role here is what sets them apart.
    module->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"papel-certo\""), {});
    for (const zelto::testing::RightStep& step : zelto::testing::kRightSteps) {
        // A reference picks the step's session; an actor that is neither Dba nor Other runs on the
        // module's.
        db::Connection& c = step.who == zelto::testing::RightActor::Dba     ? dba
                            : step.who == zelto::testing::RightActor::Other ? other
                                                                            : *module;
        // The shared steps get this suite's user names here; the PostgreSQL test passes LUCIA and
        // PAULO to the same steps.
        const QString sql = zelto::testing::rightStepText(step.sql, QStringLiteral("JOAO"),
                                                          QStringLiteral("MARIA"));
        EXPECT_EQ(zelto::testing::runRightStep(c, sql).toStdString(), std::string(step.expected))
            << sql.toStdString();
    }
    // The rights are kept where nobody but the administrator reads them.
    EXPECT_EQ(errorOf(other, QStringLiteral("select count(*) from zelto.objeto_privilegio")),
              QStringLiteral("ORA-01031: insufficient privileges"));
    // Holding DBA does not open this table either: JOAO may make tables but not delete from the
    // list behind their ownership.
    EXPECT_EQ(errorOf(dba, QStringLiteral("delete from zelto.objeto_usuario")),
              QStringLiteral("ORA-01031: insufficient privileges"));
}

// The administrator at the console reads and writes every table made there,
// and gives rights on it as its maker does.
TEST_F(ZdbDefinitionTest, TheAdministratorKeepsEveryRight) {
    // Gives the output when the statement ran and the error text when it did not, so one
    // comparison covers both outcomes. The set-up statements are not checked one by one: if the
    // insert failed, the select after it would lack its 10.5.
    auto sql = [&](const QStringList& userArgs, const char* statement) {
        const ZdbRun r = zdb(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), path()} +
                             userArgs + QStringList{QString::fromUtf8(statement)});
        return r.exitCode == 0 ? r.out.trimmed() : r.err.trimmed();
    };
    const QStringList joao{QStringLiteral("--user"), QStringLiteral("JOAO")};
    const QStringList maria{QStringLiteral("--user"), QStringLiteral("MARIA")};
    sql(joao, "create table zelto_fin.meta (valor number(12,2))");
    sql(joao, "insert into zelto_fin.meta values (10.5)");
    // The header is in upper case and the value is printed as 10.5, not padded to the column's two
    // decimals; trimmed() has removed the final line break.
    EXPECT_EQ(sql({}, "select valor from zelto_fin.meta"), QStringLiteral("VALOR\n10.5"));
    EXPECT_EQ(sql(maria, "select valor from zelto_fin.meta"),
              QStringLiteral("ORA-01031: insufficient privileges"));
    // The administrator grants on a table that JOAO made. The same select by MARIA is refused just
    // before this and answered just after.
    sql({}, "grant select on zelto_fin.meta to maria");
    EXPECT_EQ(sql(maria, "select valor from zelto_fin.meta"), QStringLiteral("VALOR\n10.5"));
    // The other direction: a table the administrator makes is not open to JOAO, although he holds
    // DBA.
    sql({}, "create table zelto_fin.limite (valor integer)");
    EXPECT_EQ(sql(joao, "insert into zelto_fin.limite values (1)"),
              QStringLiteral("ORA-01031: insufficient privileges"));
}

TEST_F(ZdbDefinitionTest, TheModulesSessionIsRefused) {
    const QStringList before = objects();
    auto module =
        db::openConnection(path(), QStringLiteral("MARIA"), QStringLiteral("senha-da-maria"));
    // Even with the role enabled by its password, the session must get no right to change the
    // schema.
    module->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"papel-certo\""), {});
    for (const char* sql : kDefinitions) {
        try {
            module->execute(QString::fromUtf8(sql), {});
            // Reached only when execute() returned without throwing; the loop goes on, so each
            // statement that wrongly ran is reported.
            ADD_FAILURE() << "ran: " << sql;
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("ORA-01031: insufficient privileges")) << sql;
        }
    }
    // The same session still reads and writes rows.
    module->execute(QStringLiteral("insert into zelto_fin.conta values (2, 'Banco')"), {});
    // The seeded row and the one just inserted make 2. That no name follows the count shows that
    // the refused statements created nothing.
    EXPECT_EQ(objects(), (QStringList{QStringLiteral("2")}));
}

// The users, roles and grants the rights are read from are the
// administrator's: nobody else grants himself the role DBA.
TEST_F(ZdbDefinitionTest, OnlyTheAdministratorWritesUsersRolesAndGrants) {
    // Each of these would widen someone's rights or change who holds them; reactivating ANTIGO,
    // for instance, would bring back a user who already holds DBA. The last one puts an ordinary
    // insert in front of the forbidden one in the same block.
    const char* const writes[] = {
        "insert into zelto.usuario_papel (usuario, papel) values ('MARIA', 'DBA')",
        "update zelto.usuario_papel set papel = 'DBA' where usuario = 'MARIA'",
        "delete from zelto.usuario_papel where usuario = 'JOAO'",
        "update zelto.usuario set ativo = 1 where usuario = 'ANTIGO'",
        "insert into zelto.papel (papel) values ('OUTRO')",
        "insert into zelto.usuario_empresa (usuario, codigo_empresa) values ('MARIA', 9)",
        "begin insert into zelto_fin.conta values (3, 'Banco'); "
        "insert into zelto.usuario_papel (usuario, papel) values ('MARIA', 'DBA'); end;",
    };
    auto maria = openSession(QStringLiteral("MARIA"));
    for (const char* sql : writes)
        EXPECT_EQ(errorOf(*maria, QString::fromUtf8(sql)),
                  QStringLiteral("ORA-01031: insufficient privileges"))
            << sql;
    // Had one of the attempts given MARIA the role after all, this statement would run.
    EXPECT_EQ(errorOf(*maria, QStringLiteral("create table novo (a integer)")),
              QStringLiteral("ORA-01031: insufficient privileges"));
    // Still one row: when the block was refused, its first insert, conta row 3, was undone as
    // well.
    EXPECT_EQ(objects(), QStringList{QStringLiteral("1")});
    // The administrator writes them.
    const ZdbRun grant = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                              QStringLiteral("insert into zelto.usuario_papel (usuario, papel) "
                                             "values ('MARIA', 'DBA')")});
    EXPECT_EQ(grant.exitCode, 0) << grant.err.toStdString();
    // The session was opened before the grant and is still the same one, so the role is not fixed
    // at login. An empty string from errorOf means that the statement ran.
    EXPECT_EQ(errorOf(*maria, QStringLiteral("create table novo (a integer)")), QString());
}

// The password hashes and who holds which role are the administrator's to
// read, as on a server, where the application role is granted none of them:
// a user's statement, however it reaches them, is refused with the server's
// answer to a table it has not granted (ORA-01031), not even a DBA's own
// view shows them. The console's administrator reads them.
TEST_F(ZdbDefinitionTest, OnlyTheAdministratorReadsUsersRolesAndGrants) {
    // The same tables reached in different ways: directly, by the stored name, through a count,
    // with a condition that no row can meet, in an exists, in a scalar subquery and in a union.
    // The refusal must depend on the tables named, not on whether a row would come back.
    const char* const reads[] = {
        "select * from zelto.usuario",
        "select senha_hash from zelto.papel",
        "select * from zelto__usuario",
        "select count(*) from zelto.usuario_papel",
        "select count(*) from zelto.papel where 1 = 0",
        "select nome from zelto_fin.conta c where exists"
        " (select 1 from zelto.usuario u where u.senha_hash like '$%')",
        "select (select max(senha_hash) from zelto.papel) from dual",
        "select nome from zelto_fin.conta union all select usuario from zelto.usuario",
    };
    auto module =
        db::openConnection(path(), QStringLiteral("MARIA"), QStringLiteral("senha-da-maria"));
    module->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"papel-certo\""), {});
    for (const char* sql : reads) {
        SCOPED_TRACE(sql);
        // Stays in place when the statement runs, so the check below fails and prints it.
        QString error = QStringLiteral("(no error)");
        try {
            module->execute(QString::fromUtf8(sql), {});
        } catch (const db::DatabaseError& e) {
            error = e.text();
        }
        // ORA-00942 is accepted only for the statement that uses the stored name with two
        // underscores, zelto__usuario. The other seven must be refused with ORA-01031.
        EXPECT_TRUE(error == QLatin1String("ORA-01031: insufficient privileges") ||
                    (error.startsWith(QLatin1String("ORA-00942")) &&
                     QLatin1String(sql).contains(QLatin1String("zelto__"))))
            << error.toStdString();
    }
    const ZdbRun ordinary = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                                 QStringLiteral("--user"), QStringLiteral("MARIA"),
                                 QStringLiteral("select usuario, senha_hash from zelto.usuario")});
    EXPECT_EQ(ordinary.exitCode, 1);
    EXPECT_EQ(ordinary.err.trimmed(), QStringLiteral("ORA-01031: insufficient privileges"));
    // Not even the header line with the column names may be printed.
    EXPECT_EQ(ordinary.out, QString());

    const QStringList dba{QStringLiteral("--user"), QStringLiteral("JOAO")};
    auto asJoao = [&](const char* sql) {
        return zdb(QStringList{QStringLiteral("sql"), QStringLiteral("--db"), path()} + dba +
                   QStringList{QString::fromUtf8(sql)});
    };
    // Making the view is allowed, because JOAO holds DBA. The refusal comes when he reads through
    // it, so a view cannot lend him a right he lacks.
    EXPECT_EQ(asJoao("create view espia as select usuario, senha_hash from zelto.usuario").exitCode,
              0);
    const ZdbRun throughView = asJoao("select * from espia");
    EXPECT_EQ(throughView.err.trimmed(), QStringLiteral("ORA-01031: insufficient privileges"));
    EXPECT_EQ(throughView.out, QString());

    // The left join keeps users without a role, and count(p.papel) skips the nulls it gives them,
    // so they show 0.
    const ZdbRun administrator =
        zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
             QStringLiteral("select u.usuario, count(p.papel) papeis from zelto.usuario u"
                            " left join zelto.usuario_papel p on p.usuario = u.usuario"
                            " group by u.usuario order by 1")});
    EXPECT_EQ(administrator.exitCode, 0) << administrator.err.toStdString();
    // MARIA holds only ZELTO_USER, hence 1. Only her line is looked for, so the test does not
    // depend on which other users the file holds.
    EXPECT_TRUE(administrator.out.contains(QLatin1String("MARIA,1\n")))
        << administrator.out.toStdString();
    // The administrator reads through JOAO's view too. The join has no condition between the two
    // sides, so the count is MARIA's one row times the number of roles; 0 would mean that one side
    // came back empty.
    const ZdbRun hashes = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                               QStringLiteral("select count(*) n from espia, zelto.papel"
                                              " where espia.usuario = 'MARIA'")});
    EXPECT_EQ(hashes.exitCode, 0) << hashes.err.toStdString();
    EXPECT_NE(hashes.out, QStringLiteral("N\n0\n"));
}

// One session stays open while the role is given and taken away beneath it, so the role must be
// looked up again for each statement, in both directions.
TEST_F(ZdbDefinitionTest, AGrantCountsFromTheNextStatement) {
    auto maria = openSession(QStringLiteral("MARIA"));
    EXPECT_EQ(errorOf(*maria, QStringLiteral("create table novo (a integer)")),
              QStringLiteral("ORA-01031: insufficient privileges"));
    // Written straight into the stored table, outside MARIA's session, which gets no other sign of
    // the change.
    native("INSERT INTO zelto__usuario_papel (usuario, papel) VALUES ('MARIA', 'DBA')");
    EXPECT_EQ(errorOf(*maria, QStringLiteral("create table novo (a integer)")), QString());
    native("DELETE FROM zelto__usuario_papel WHERE usuario = 'MARIA' AND papel = 'DBA'");
    // MARIA made this table herself a moment ago, but without the role she may no longer drop it.
    EXPECT_EQ(errorOf(*maria, QStringLiteral("drop table novo")),
              QStringLiteral("ORA-01031: insufficient privileges"));
}

// The README's example, as the administrator types it: a table, its rows, an
// index, a view, a thousand allocation shares that sum to the cent, and the
// division the server does to 38 digits.
TEST_F(ZdbDefinitionTest, AnAdministratorBuildsFillsAndDropsATable) {
    // Runs as the administrator and expects success, so statements that must fail call zdb
    // directly further down.
    auto sql = [&](const QString& statement) {
        const ZdbRun r = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(), statement});
        EXPECT_EQ(r.exitCode, 0) << statement.toStdString() << ": " << r.err.toStdString();
        return r.out;
    };
    // The check refuses a weight of 0, which is why the generated weights below start at 1.
    sql(QStringLiteral("create table zelto_fin.rateio (id integer primary key, "
                       "centro varchar2(10) not null, peso number(6) check (peso > 0))"));
    // Weights 1 to 1000 (500,500 in all), from a table of the ten digits.
    sql(QStringLiteral("create table digito (n integer)"));
    sql(QStringLiteral("begin insert into digito values (0); insert into digito values (1); "
                       "insert into digito values (2); insert into digito values (3); "
                       "insert into digito values (4); insert into digito values (5); "
                       "insert into digito values (6); insert into digito values (7); "
                       "insert into digito values (8); insert into digito values (9); end;"));
    // Joining the digits with themselves three times gives each number from 0 to 999 once, and the
    // + 1 makes it 1 to 1000: digits 0, 0, 0 give 1 and 9, 9, 9 give 1000. The first digit also
    // names the centre, C0 to C9, with a hundred rows each.
    sql(QStringLiteral("insert into zelto_fin.rateio (id, centro, peso) "
                       "select a.n * 100 + b.n * 10 + c.n + 1, 'C' || to_char(a.n), "
                       "a.n * 100 + b.n * 10 + c.n + 1 from digito a, digito b, digito c"));
    sql(QStringLiteral("create index zelto_fin.rateio_centro on zelto_fin.rateio (centro)"));
    // The weights add up to the divisor, 1000 * 1001 / 2 = 500500, so the shares must add up to
    // 10000.01. Weight 1000, for example, gets about 19.98004, a fraction that does not end. The
    // sum below may be off by less than 1e-27; doubles near 10000 lie about 2e-12 apart, so a
    // remainder of that size would read 'desvio'.
    sql(QStringLiteral("create view parte as select centro, peso, 10000.01 * peso / 500500 valor "
                       "from zelto_fin.rateio"));
    // Each share carries 38 digits: the thousand add up to the amount
    // itself, not only to the cent.
    EXPECT_EQ(sql(QStringLiteral(
                  "select count(*) n, sum(peso) pesos, round(sum(valor), 2) total, "
                  "case when abs(sum(valor) - 10000.01) < 1e-27 then 'exato' else 'desvio' end "
                  "soma from parte")),
              QStringLiteral("N,PESOS,TOTAL,SOMA\n1000,500500,10000.01,exato\n"));
    // The divisions do not end, yet multiplying back must give whole numbers, not 57.999... or
    // 0.999...: -99/7 * 14 is -198, and adding 94 gives -104.
    EXPECT_EQ(sql(QStringLiteral("select 1/3 x, 58/3*3 y, -99/7*14+94 z, 1/3*3 w from dual")),
              QStringLiteral("X,Y,Z,W\n0.33333333333333333333333333333333333333,58,-104,1\n"));
    // 'CENTRO LONGO' has 12 characters and centro takes 10. The id is unused and the weight is
    // positive, so the length is the only thing wrong with the row.
    const ZdbRun tooLong = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                                QStringLiteral("insert into zelto_fin.rateio values "
                                               "(5000, 'CENTRO LONGO', 1)")});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_TRUE(tooLong.err.startsWith(QStringLiteral("ORA-12899"))) << tooLong.err.toStdString();
    sql(QStringLiteral("drop view parte"));
    sql(QStringLiteral("drop table zelto_fin.rateio"));
    sql(QStringLiteral("drop table digito"));
    // The second drop must not find the table, which proves that the first one really removed it.
    const ZdbRun gone = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                             QStringLiteral("drop table zelto_fin.rateio")});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.startsWith(QStringLiteral("ORA-00942"))) << gone.err.toStdString();
}

// Once the engine has gathered statistics (as every demo file has), a
// dropped index or table takes its statistics with it: the administrator's
// drop is not refused for touching them.
TEST_F(ZdbDefinitionTest, OnAnAnalysedFileTheAdministratorDropsIndexesAndTables) {
    auto sql = [&](const QString& statement) {
        const ZdbRun r = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(), statement});
        EXPECT_EQ(r.exitCode, 0) << statement.toStdString() << ": " << r.err.toStdString();
        return r.out;
    };
    sql(QStringLiteral("create table zelto_fin.rateio (id integer primary key, centro "
                       "varchar2(10))"));
    sql(QStringLiteral("begin insert into zelto_fin.rateio values (1, 'A'); "
                       "insert into zelto_fin.rateio values (2, 'B'); end;"));
    sql(QStringLiteral("create index zelto_fin.rateio_centro on zelto_fin.rateio (centro)"));
    // Comes after the rows and the index, because SQLite writes no statistics for an empty table.
    native("ANALYZE;");
    // Opens a new connection for each call, so it sees what the zdb processes have changed in
    // between. The statistics know the table by its stored name, zelto_fin__rateio.
    auto statistics = [&]() {
        db::SqliteConnection probe(path(), db::SqliteConnection::OpenMode::ReadOnly);
        db::sqlite::Statement s(probe.handle(), "SELECT count(*) FROM sqlite_stat1 "
                                                "WHERE tbl = 'zelto_fin__rateio'");
        // A count always gives exactly one row, so one step is enough.
        s.step();
        return QString::fromStdString(s.text(0)).toInt();
    };
    // Without statistics at this point, the 0 expected after the drops would prove nothing.
    ASSERT_GT(statistics(), 0);
    // The index goes first, on its own, so both kinds of drop meet a table that still has
    // statistics.
    sql(QStringLiteral("drop index zelto_fin.rateio_centro"));
    sql(QStringLiteral("drop table zelto_fin.rateio"));
    EXPECT_EQ(statistics(), 0);
    const ZdbRun gone = zdb({QStringLiteral("sql"), QStringLiteral("--db"), path(),
                             QStringLiteral("select * from zelto_fin.rateio")});
    EXPECT_TRUE(gone.err.startsWith(QStringLiteral("ORA-00942"))) << gone.err.toStdString();
}

} // namespace
} // namespace zelto::server::testing
