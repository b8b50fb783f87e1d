// What the PostgreSQL session adds to the dialect: values as the suite reads
// them, the server's errors as the suite's messages, blocks, streaming rows,
// and the server going away under an open session.
#include "PostgresTestSupport.h"
#include "platform/db/ConnectorRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/platform/db/DbTestSupport.h"

#include <QLoggingCategory>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

using namespace zelto;
using namespace zelto::db;
using namespace zelto::db::test;

namespace {

Param intParam(const char* n, qint64 v) {
    return Param{QString::fromLatin1(n), ParamType::Integer, Variant::fromInt64(v)};
}
Param textParam(const char* n, const char* v) {
    return Param{QString::fromLatin1(n), ParamType::Text, Variant(QString::fromUtf8(v))};
}

QString errorOf(Connection& session, const QString& sql, const std::vector<Param>& params = {}) {
    try {
        session.execute(sql, params);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

TEST(PostgresNames, UnquotedNamesComeBackInUpperCaseQuotedAsWritten) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    EXPECT_EQ(names(session->execute(
                  QStringLiteral(
                      "select id, historico h, valor \"Valor\", count(*) over () from lancamento"),
                  {})),
              (QStringList{"ID", "H", "Valor", "COUNT(*)OVER()"}));
    EXPECT_EQ(
        names(session->execute(QStringLiteral("select * from zelto_fis.empresa where 1 = 0"), {})),
        (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    const ResultSet rs =
        session->execute(QStringLiteral("select user \"USER\", SYSDATE \"Data\" from dual"), {});
    EXPECT_EQ(rows(rs).front().section(QLatin1Char('|'), 0, 0), QStringLiteral("POSTGRES"));
    EXPECT_EQ(rs.columns[1].type, FieldType::DateTime);
}

// A postgresql:// setting opens a session through the connector registry;
// a user that does not exist is refused with the login message.
TEST(PostgresConnector, OpensByTheSettingsScheme) {
    ZELTO_REQUIRE_POSTGRES();
    registerPostgresConnector();
    const QString uri = fixtureUri();
    auto session = openConnection(uri, QString(), QString());
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
    try {
        openConnection(uri, QStringLiteral("ninguem"), QStringLiteral("segredo42"));
        FAIL() << "an unknown user logged in";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QLatin1String("segredo42")));
    }
    unregisterConnector(QStringLiteral("postgresql"));
    unregisterConnector(QStringLiteral("postgres"));
}

// Amounts arrive as the exact decimal the server holds; dates as the suite's date-time.
TEST(PostgresValues, NumbersAndDatesReadExactly) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    struct ValueCase {
        const char* sql;
        VarType type;
        const char* text;
    };
    const ValueCase cases[] = {
        {"select cast(12345678901234.56 as number(16,2)) from dual", VarType::Double,
         "12345678901234.56"},
        {"select cast(0.01 as number(10,2)) * 3 from dual", VarType::Double, "0.03"},
        {"select 123456789012345678.91 from dual", VarType::Decimal, "123456789012345678.91"},
        {"select cast(42 as number(10,2)) from dual", VarType::Int64, "42"},
        {"select count(*) from lancamento", VarType::Int64, "4"},
        {"select sum(valor) from lancamento", VarType::Int64, "0"},
        {"select to_date('29/02/2024 23:59:58','DD/MM/YYYY HH24:MI:SS') from dual", VarType::Date,
         "2024-02-29 23:59:58"},
        {"select 'texto' from dual", VarType::UnicodeString, "texto"},
    };
    for (const ValueCase& c : cases) {
        const ResultSet rs = session->execute(QString::fromUtf8(c.sql), {});
        ASSERT_EQ(rs.rows.size(), 1u) << c.sql;
        const Variant& v = rs.rows[0][0];
        EXPECT_EQ(v.type(), c.type) << c.sql;
        EXPECT_EQ(render(v, rs.columns[0].type), QString::fromUtf8(c.text)) << c.sql;
    }
    // A date parameter is a date on the server, to the second.
    const ResultSet d = session->execute(
        QStringLiteral("select :d + 1, to_char(:d, 'DD/MM/YYYY HH24:MI:SS') from dual"),
        {Param{QStringLiteral("d"), ParamType::DateTime,
               Variant(DateTime::fromYmdHms(2025, 12, 31, 10, 30, 15))}});
    EXPECT_EQ(rows(d), QStringList{"2026-01-01 10:30:15|31/12/2025 10:30:15"});
}

// Amounts past what a double holds arrive, add up and go back as exact
// decimals: twenty digits to the cent.
TEST(PostgresValues, TwentyDigitAmountsAddUpToTheCent) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    const ResultSet rs =
        session->execute(QStringLiteral("select 12345678901234567890.12 v from dual union all "
                                        "select 0.01 from dual union all select -0.10 from dual"),
                         {});
    Decimal soma;
    for (const Row& r : rs.rows) {
        ASSERT_TRUE(r[0].toDecimal().has_value());
        soma += *r[0].toDecimal();
    }
    EXPECT_EQ(soma.toString(), QStringLiteral("12345678901234567890.03"));
    const ResultSet back = session->execute(
        QStringLiteral("select :v + 0.01 from dual"),
        {Param{QStringLiteral("v"), ParamType::Float,
               Variant::fromDecimal(*Decimal::parse(QStringLiteral("98765432109876543210.98")))}});
    EXPECT_EQ(back.rows[0][0].toString(), QStringLiteral("98765432109876543210.99"));
}

// A parameter is a value, never text of the statement.
TEST(PostgresValues, ParametersNeverBecomeStatementText) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    const char* hostile = "x'; drop table lancamento; --";
    EXPECT_EQ(rows(session->execute(QStringLiteral("select nvl(:t, '-') from dual"),
                                    {textParam("t", hostile)})),
              QStringList{QString::fromUtf8(hostile)});
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
}

TEST(PostgresErrors, ServerErrorsReadAsTheSuitesMessages) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS zelto_fin.titulo (numero integer CONSTRAINT pk_titulo PRIMARY "
        "KEY, valor numeric(12,2) NOT NULL); TRUNCATE zelto_fin.titulo;"
        "INSERT INTO zelto_fin.titulo VALUES (1, 10)"));
    struct ErrorCase {
        const char* sql;
        const char* expected; // the start of the message
    };
    const ErrorCase cases[] = {
        {"insert into zelto_fin.titulo (numero, valor) values (1, 5)",
         "ORA-00001: unique constraint (ZELTO_FIN.PK_TITULO) violated"},
        {"insert into zelto_fin.titulo (numero, valor) values (2, null)",
         "ORA-01400: cannot insert NULL into (ZELTO_FIN.TITULO.VALOR)"},
        {"insert into zelto_fin.titulo (numero, valor) values (3, 12345678901)",
         "ORA-01438: value larger than specified precision"},
        {"update zelto_fin.nada set valor = 1", "ORA-00942: table or view does not exist"},
        {"select sqrt(-1) from dual", "ORA-01428: argument is out of range"},
        {"insert into zelto_fin.titulo (numero, valor) values (4, 'dez')",
         "ORA-01722: invalid number"},
    };
    for (const ErrorCase& c : cases)
        EXPECT_TRUE(
            errorOf(*session, QString::fromUtf8(c.sql)).startsWith(QString::fromUtf8(c.expected)))
            << c.sql << " gave " << errorOf(*session, QString::fromUtf8(c.sql)).toStdString();
    // The failed statements changed nothing.
    EXPECT_EQ(
        rows(session->execute(QStringLiteral("select numero, valor from zelto_fin.titulo"), {})),
        QStringList{"1|10"});
}

TEST(PostgresErrors, LockHeldByAnotherSessionIsResourceBusy) {
    ZELTO_REQUIRE_POSTGRES();
    auto holder = postgresSession();
    auto waiter = postgresSession();
    waiter->setLockWait(200);
    holder->executeNative(
        QStringLiteral("BEGIN; SELECT * FROM lancamento WHERE id = 1 FOR UPDATE"));
    const QString text =
        errorOf(*waiter, QStringLiteral("update lancamento set historico = 'x' where id = 1"));
    holder->executeNative(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(text.startsWith(QLatin1String("ORA-00054: resource busy"))) << text.toStdString();
    EXPECT_EQ(
        rows(waiter->execute(QStringLiteral("select historico from lancamento where id = 1"), {})),
        QStringList{"Saldo inicial"});
}

// An unqualified name is a table of the public schema, whatever schemas the
// database's search path names before it (orafce's advice puts its own there).
TEST(PostgresNames, AnUnqualifiedNameIsThePublicSchemasWhateverTheSearchPath) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS extra;"
                       "CREATE TABLE IF NOT EXISTS extra.segredo (s varchar(10));"
                       "CREATE TABLE IF NOT EXISTS extra.lancamento (id integer);"
                       "TRUNCATE extra.segredo; INSERT INTO extra.segredo VALUES ('oculto');"
                       "SET search_path = extra, public"));
    EXPECT_TRUE(errorOf(*session, QStringLiteral("select s from segredo"))
                    .startsWith(QLatin1String("ORA-00942")));
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
}

TEST(PostgresErrors, CancelledStatementIsUserCancel) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    // The server cancels a statement that outlives its time limit as it
    // cancels one the user stops.
    // A statement of the dialect that runs for minutes: the dialect has no
    // sleep, so a cross join of a few thousand rows three times over.
    session->executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS lenta AS SELECT g AS n FROM generate_series(1, "
                       "3000) g"));
    session->executeNative(QStringLiteral("SET statement_timeout = 100"));
    const QString text =
        errorOf(*session, QStringLiteral("select count(*) from lenta a, lenta b, lenta c"));
    EXPECT_TRUE(text.startsWith(QLatin1String("ORA-01013: user requested cancel")))
        << text.toStdString();
}

TEST(PostgresBlocks, InListRowsConvertTextIntoTheColumnsType) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN"), {});
    const QString insertNumero = QStringLiteral(
        "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    const QString insertData = QStringLiteral(
        "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )");
    session->execute(insertNumero, {intParam("CHAVE", 1), textParam("DADOS", "12")});
    session->execute(insertNumero, {intParam("chave", 1), textParam("dados", "-3")});
    session->execute(insertData, {intParam("CHAVE", 2), textParam("DADOS", "15/12/2026 10:30:00")});
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral(
                      "select chave, numero, data from zelto.clausula_in order by chave, numero"),
                  {})),
              (QStringList{"1|-3|NULL", "1|12|NULL", "2|NULL|2026-12-15 10:30:00"}));
    EXPECT_TRUE(errorOf(*session, insertNumero, {intParam("CHAVE", 1), textParam("DADOS", "três")})
                    .startsWith(QLatin1String("ORA-01722")));
    EXPECT_TRUE(errorOf(*session, insertData, {intParam("CHAVE", 2), textParam("DADOS", "ontem")})
                    .startsWith(QLatin1String("ORA-01861")));
    const ResultSet del = session->execute(
        QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"), {intParam("chave", 1)});
    EXPECT_EQ(del.rowsAffected, 2);
}

TEST(PostgresBlocks, ProcedureCallsRunInOrderAndAFailingBlockLeavesNothingHalfDone) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS zelto.chamada (n serial, valor numeric);"
        "TRUNCATE zelto.chamada;"
        "CREATE OR REPLACE FUNCTION zelto.pkg_zelto__set_empresa(p numeric) RETURNS void "
        "LANGUAGE sql AS $$ INSERT INTO zelto.chamada (valor) VALUES (p) $$;"
        "CREATE OR REPLACE FUNCTION zelto.pkg_zelto__get_empresa() RETURNS numeric "
        "LANGUAGE sql AS $$ SELECT valor FROM zelto.chamada ORDER BY n DESC LIMIT 1 $$;"
        "CREATE OR REPLACE FUNCTION zelto.falha() RETURNS void LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'ORA-20001: Falha proposital'; END $$;"));
    session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                     {Param{QStringLiteral("empresa"), ParamType::Float, Variant(3.0)}});
    session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(7); "
                                    "ZELTO.PKG_ZELTO.SET_EMPRESA(:e); END;"),
                     {intParam("e", 5)});
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual"), {})),
              QStringList{"5"});
    EXPECT_EQ(
        rows(session->execute(QStringLiteral("select valor from zelto.chamada order by n"), {})),
        (QStringList{"3", "7", "5"}));
    const QString text =
        errorOf(*session, QStringLiteral("BEGIN DELETE zelto.chamada; ZELTO.FALHA; END;"));
    EXPECT_EQ(text, QStringLiteral("ORA-20001: Falha proposital"));
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from zelto.chamada"), {})),
              QStringList{"3"});
}

// What the program itself writes on standard error while `work` runs.
QByteArray standardErrorOf(const std::function<void()>& work) {
    QTemporaryFile file;
    if (!file.open())
        return "(no temporary file)";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    try {
        work();
    } catch (...) {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        throw;
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};
std::vector<LoggedMessage>& loggedMessages() {
    static std::vector<LoggedMessage> messages;
    return messages;
}
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    loggedMessages().push_back(
        {type, QString::fromLatin1(context.category ? context.category : ""), text});
}

// The server's NOTICE and WARNING lines never break into a program's output
// on the terminal: they go to the log category "zelto.servidor", which says
// nothing unless the log rules enable it.
TEST(PostgresServerMessages, GoToTheLogNeverToStandardError) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    struct MessageCase {
        const char* rules; // QLoggingCategory filter rules; "" for the defaults
        std::vector<std::pair<QtMsgType, const char*>> logged;
    };
    const MessageCase cases[] = {
        {"", {}},
        {"zelto.servidor.info=true\nzelto.servidor.warning=true",
         {{QtInfoMsg, "NOTICE:  aviso ao cliente"},
          {QtWarningMsg, "WARNING:  cuidado ao cliente"}}},
        {"zelto.servidor.warning=true", {{QtWarningMsg, "WARNING:  cuidado ao cliente"}}},
    };
    const QString notes = QStringLiteral("DO $$ BEGIN RAISE NOTICE 'aviso ao cliente'; "
                                         "RAISE WARNING 'cuidado ao cliente'; END $$");
    // The dialect's own statement: an unnamed item longer than the server's
    // names is cut with a NOTICE.
    const QString longItem = QStringLiteral(
        "select nvl(historico, 'um texto bem comprido que passa dos sessenta e tres caracteres "
        "do nome') from lancamento where id = 1");
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.rules);
        QLoggingCategory::setFilterRules(QString::fromUtf8(c.rules));
        loggedMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(&keepMessage);
        QStringList read;
        const QByteArray err = standardErrorOf([&] {
            session->executeNative(notes);
            read = rows(session->execute(longItem, {}));
        });
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        EXPECT_EQ(err, QByteArray());
        EXPECT_EQ(read, QStringList{"Saldo inicial"});
        std::vector<std::pair<QtMsgType, QString>> kept;
        for (const LoggedMessage& m : loggedMessages()) {
            EXPECT_EQ(m.category, QStringLiteral("zelto.servidor"));
            if (!m.text.contains(QLatin1String("truncated")))
                kept.emplace_back(m.type, m.text);
        }
        std::vector<std::pair<QtMsgType, QString>> expected;
        for (const auto& [type, text] : c.logged)
            expected.emplace_back(type, QString::fromUtf8(text));
        EXPECT_EQ(kept, expected);
        const bool infoOn = QString::fromUtf8(c.rules).contains(QLatin1String("info=true"));
        EXPECT_EQ(std::any_of(loggedMessages().begin(), loggedMessages().end(),
                              [](const LoggedMessage& m) {
                                  return m.text.contains(QLatin1String("truncated"));
                              }),
                  infoOn);
    }
}

// A session's start may bring notes of its own (here the server's warning
// about a database whose recorded collation version differs): they go to the
// log as well, never to the terminal.
TEST(PostgresServerMessages, NotesOfTheSessionsStartNeverReachStandardError) {
    ZELTO_REQUIRE_POSTGRES();
    const QString uri =
        zelto::test::PostgresCluster::shared().createDatabase(QStringLiteral("zelto_aviso"));
    postgresSession()->executeNative(QStringLiteral(
        "UPDATE pg_database SET datcollversion = '0.1' WHERE datname = 'zelto_aviso'"));
    QStringList read;
    const QByteArray err = standardErrorOf([&] {
        PostgresConnection session(uri);
        read = rows(session.execute(QStringLiteral("select 1 from dual"), {}));
    });
    EXPECT_EQ(err, QByteArray());
    EXPECT_EQ(read, QStringList{"1"});
}

// The server's limits and its texts without a code of ours read as the
// suite's errors: an ORA code first, never the server's bare text.
TEST(PostgresErrors, ServerLimitsReadAsTheSuitesMessages) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->setSchemaRight([] { return true; });
    auto columns = [](int n) {
        QStringList c;
        for (int i = 1; i <= n; ++i)
            c << QStringLiteral("c%1 number").arg(i);
        return c.join(QLatin1String(", "));
    };
    auto names = [](int n) {
        QStringList c;
        for (int i = 1; i <= n; ++i)
            c << QStringLiteral("c%1").arg(i);
        return c.join(QLatin1String(", "));
    };
    session->execute(QStringLiteral("create table zelto_fin.larga (%1)").arg(columns(40)), {});
    struct LimitCase {
        QString sql;
        const char* expected;
    };
    const LimitCase cases[] = {
        {QStringLiteral("create table zelto_fin.largissima (%1)").arg(columns(1601)), "ORA-01792"},
        {QStringLiteral("create index zelto_fin.i_larga on zelto_fin.larga (%1)").arg(names(33)),
         "ORA-01793: maximum number of index columns is 32"},
        {QStringLiteral("select chr(0) from dual"), "ORA-00911"},
    };
    for (const LimitCase& c : cases)
        EXPECT_TRUE(errorOf(*session, c.sql).startsWith(QLatin1String(c.expected)))
            << c.sql.left(80).toStdString() << " gave " << errorOf(*session, c.sql).toStdString();
    session->execute(QStringLiteral("drop table zelto_fin.larga"), {});

    // The map itself, for what the dialect keeps from reaching the server
    // (a padding of a gigabyte) and for any state it names no code for.
    struct StateCase {
        const char* state;
        const char* message;
        const char* expected;
    };
    const StateCase states[] = {
        {"54000", "requested length too large", "ORA-06502"},
        {"54000", "null character not permitted", "ORA-00911"},
        {"22021", "invalid byte sequence for encoding \"UTF8\": 0x00", "ORA-00911"},
        {"54011", "tables can have at most 1600 columns", "ORA-01792"},
        {"54011", "cannot use more than 32 columns in an index", "ORA-01793"},
        {"54001", "stack depth limit exceeded", "ORA-00036"},
        {"22023", "invalid parameter value", "ORA-06502"},
        {"53200", "out of memory", "ORA-04030"},
        {"40001", "could not serialize access", "ORA-08177"},
        {"25006", "cannot execute INSERT in a read-only transaction", "ORA-01456"},
        {"0A000", "feature not supported", "ORA-03001"},
        {"XX000", "cache lookup failed", "ORA-00604"},
        {"P0002", "query returned no rows", "ORA-00604"},
        {"F0000", "config file error", "ORA-00604"},
    };
    for (const StateCase& c : states) {
        const QString text = PostgresConnection::oraTextFor(QString::fromLatin1(c.state),
                                                            QString::fromUtf8(c.message));
        EXPECT_TRUE(text.startsWith(QLatin1String(c.expected)))
            << c.state << " " << c.message << " gave " << text.toStdString();
    }
}

// A lookup over many rows reads its first screen from a server-side cursor
// and leaves the rest on the server until navigation reaches them.
TEST(PostgresCursor, ManyRowsStreamFromAServerCursor) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS numeros AS SELECT g AS n, g * 0.01 AS valor "
                       "FROM generate_series(1, 100000) g;"
                       // The server's catalogue is no table of the dialect: a
                       // view of the suite's schema shows the session's cursors.
                       "CREATE OR REPLACE VIEW zelto.teste_cursores AS SELECT count(*) AS n "
                       "FROM pg_catalog.pg_cursors WHERE is_holdable"));
    Database db(QStringLiteral("PgCursorTest"));
    db.attach(session.get());
    Query q(QStringLiteral("PgCursorTest"));
    q.sql() << QStringLiteral("select n, valor from numeros where n > :desde order by n");
    q.setInteger(QStringLiteral("desde"), 0);
    q.open();
    EXPECT_EQ(q.fetchedCount(), 50);
    EXPECT_FALSE(q.allFetched());
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    // The rest waits in a cursor of this session.
    EXPECT_EQ(rows(session->execute(QStringLiteral("select n from zelto.teste_cursores"), {})),
              QStringList{"1"});
    // A write of the same session meanwhile is committed at once, and the
    // reading goes on.
    session->execute(QStringLiteral("update lancamento set historico = 'Saldo de abertura' "
                                    "where id = 1"),
                     {});
    auto other = postgresSession();
    EXPECT_EQ(
        rows(other->execute(QStringLiteral("select historico from lancamento where id = 1"), {})),
        QStringList{"Saldo de abertura"});
    session->execute(
        QStringLiteral("update lancamento set historico = 'Saldo inicial' where id = 1"), {});
    q.moveTo(5000);
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asString(), QStringLiteral("50"));
    EXPECT_EQ(q.recordCount(), 100000);
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 100000);
    EXPECT_EQ(rows(session->execute(QStringLiteral("select n from zelto.teste_cursores"), {})),
              QStringList{"0"});
    q.close();
    db.detach();
}

// A row that fails while it is read ends its own cursor with the server's
// message; another cursor of the session reads on.
TEST(PostgresCursor, AFailingRowEndsOnlyItsOwnCursor) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS numeros AS SELECT g AS n, g * 0.01 AS valor "
                       "FROM generate_series(1, 100000) g"));
    std::unique_ptr<Cursor> reader =
        session->openCursor(QStringLiteral("select n from numeros order by n"), {});
    std::unique_ptr<Cursor> failing =
        // No ORDER BY: the server computes each row as it sends it, so the
        // 150th fails after the first batch was read.
        session->openCursor(QStringLiteral("select 1 / (n - 150) from numeros"), {});
    Row row;
    QString error;
    int good = 0;
    try {
        while (failing->fetch(row))
            ++good;
    } catch (const DatabaseError& e) {
        error = e.text();
    }
    EXPECT_EQ(error, QStringLiteral("ORA-01476: divisor is equal to zero"));
    EXPECT_EQ(good, 100); // the first batch
    int read = 0;
    qint64 last = 0;
    while (reader->fetch(row)) {
        ++read;
        last = row[0].toInt64();
    }
    EXPECT_EQ(read, 100000);
    EXPECT_EQ(last, 100000);
}

// Stops the server under an open session: a write that meets the lost
// connection says so, a statement while the server is down says why it cannot
// reconnect, and once the server is back the session goes on by itself.
TEST(PostgresConnectionLoss, ServerStoppedMidSessionThenBack) {
    ZELTO_REQUIRE_POSTGRES();
    auto& cluster = zelto::test::PostgresCluster::shared();
    auto session = postgresSession();
    const QString count = QStringLiteral("select count(*) from lancamento");
    const QString write = QStringLiteral("update lancamento set valor = valor where id = 1");
    ASSERT_EQ(rows(session->execute(count, {})), QStringList{"4"});
    std::unique_ptr<Cursor> open =
        session->openCursor(QStringLiteral("select n from numeros order by n"), {});

    cluster.stop();
    const QString lost = errorOf(*session, write);
    const QString down = errorOf(*session, count);
    cluster.start();

    EXPECT_TRUE(lost.startsWith(QLatin1String("ORA-03113: end-of-file on communication channel")))
        << lost.toStdString();
    EXPECT_TRUE(down.startsWith(QLatin1String("ORA-03114: not connected to the database server; "
                                              "reconnecting failed: ORA-12541")))
        << down.toStdString();
    EXPECT_EQ(rows(session->execute(count, {})), QStringList{"4"});
    EXPECT_EQ(session->execute(write, {}).rowsAffected, 1);
    // The rows of a cursor of the lost connection cannot come back.
    Row row;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(open->fetch(row)); // the first batch was read before the stop
    try {
        open->fetch(row);
        FAIL() << "the cursor's server is gone";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-03114"))) << e.text().toStdString();
    }
}

// A server restarted between two statements (overnight, say): the next read
// reconnects and answers without a message.
TEST(PostgresConnectionLoss, ReadAfterARestartReconnectsQuietly) {
    ZELTO_REQUIRE_POSTGRES();
    auto& cluster = zelto::test::PostgresCluster::shared();
    auto session = postgresSession();
    const int before = session->serverProcessId();
    cluster.stop();
    cluster.start();
    EXPECT_EQ(rows(session->execute(QStringLiteral("select count(*) from lancamento"), {})),
              QStringList{"4"});
    EXPECT_NE(session->serverProcessId(), before);
}

} // namespace

// The suite's range checks written into a statement fail only the rows that
// meet them: a date check in a join's condition (the day after each day) is
// not raised while the server plans the join and estimates the condition.
TEST(PostgresValues, ARangeCheckInAJoinRaisesOnlyForItsRows) {
    ZELTO_REQUIRE_POSTGRES();
    auto session = postgresSession();
    session->executeNative(QStringLiteral(
        "DROP TABLE IF EXISTS public.dias; CREATE TABLE public.dias (d timestamp(0));"
        "INSERT INTO public.dias SELECT timestamp '2025-01-01' + g * interval '7 hours'"
        " FROM generate_series(1, 200) g; CREATE INDEX ON public.dias (d);"
        "ANALYZE public.dias;"));
    EXPECT_EQ(
        rows(session->execute(QStringLiteral("select count(*) from dias a join dias b"
                                             " on b.d >= trunc(a.d) and b.d < trunc(a.d) + 1"),
                              {})),
        session->executeNativeRow(
            QStringLiteral("SELECT count(*) FROM public.dias a JOIN public.dias"
                           " b ON b.d >= date_trunc('day', a.d) AND b.d <"
                           " date_trunc('day', a.d) + interval '1 day'"),
            {}));
    EXPECT_EQ(rows(session->execute(
                  QStringLiteral("select count(*) from dias a join dias b on b.d < trunc(a.d) +"
                                 " length(lpad('x', 3)) and b.d > to_date('01/01/2025')"),
                  {})),
              session->executeNativeRow(
                  QStringLiteral("SELECT count(*) FROM public.dias a JOIN public.dias b ON b.d <"
                                 " date_trunc('day', a.d) + interval '3 days'"
                                 " AND b.d > timestamp '2025-01-01'"),
                  {}));
}
