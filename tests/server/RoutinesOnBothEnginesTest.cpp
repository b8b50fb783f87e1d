// The server routines on both engines, from one table of cases: each case
// writes its rows through the suite's own SQL (so the same text fills the
// embedded file and the PostgreSQL database, and the histories are kept by
// each engine's triggers), then asks the routines the way the module's
// statements ask them and compares what comes back. A PostgreSQL case is
// skipped, with the cluster's reason, only when the server programs are
// missing.
#include "ServerFixture.h"

#include "platform/db/postgres/PostgresConnection.h"
#include "server/postgres/PostgresSchema.h"
#include "server/postgres/rotinas/Rotinas.h"
#include "tests/support/PostgresCluster.h"

#include <QRegularExpression>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <thread>

namespace zelto::server::testing {
namespace {

enum class Engine { Sqlite, Postgres };

// One engine's database for one case: a session that writes the case's rows
// and asks the routines (user TESTE), and more sessions of other users.
class EngineDatabase {
public:
    virtual ~EngineDatabase() = default;
    virtual db::Connection& session() = 0;
    // The caller owns the session. The tests declare it after the database object, so it closes
    // first, before the folder of an embedded file is removed.
    virtual std::unique_ptr<db::Connection> openSession(const QString& user) = 0;
};

class SqliteDatabase : public EngineDatabase {
public:
    // Makes a new file for each object, so a case starts from a fresh schema and nothing has to be
    // cleaned up afterwards. The schema goes in through a connection of its own, closed at the end
    // of the inner block; the sessions then open the same file by its path.
    SqliteDatabase() {
        path_ = dir_.filePath(QStringLiteral("zelto.db"));
        {
            db::SqliteConnection create(path_, db::SqliteConnection::OpenMode::ReadWriteCreate);
            createSchema(create);
        }
        // The user is given in lower case, while the rows of the cases and the expected answers
        // spell it TESTE.
        session_ = std::make_unique<Session>(path_, QStringLiteral("teste"));
        // The cases write users and grants, as the administrator does.
        session_->setAdministrator(true);
    }
    db::Connection& session() override { return *session_; }
    std::unique_ptr<db::Connection> openSession(const QString& user) override {
        return std::make_unique<Session>(path_, user);
    }

private:
    // Members are destroyed in reverse order, so the folder must stay declared before session_:
    // the session then closes its file before the folder is deleted.
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Session> session_;
};

// One database for the whole run, emptied before each case: making the
// schema anew for every case would cost seconds each.
class PostgresDatabase : public EngineDatabase {
public:
    explicit PostgresDatabase(const QString& uri) : uri_(uri) {
        db::PostgresConnection admin(uri_);
        // One TRUNCATE names the matching tables together, because PostgreSQL refuses to truncate
        // a table that a foreign key of a table outside the list points to. config_zelto is spared
        // and just its moeda_nacional is set back to NULL, since some cases set it to 1. TRUNCATE
        // needs an exclusive lock, so it waits for transactions that still have these tables in
        // use. The schema must exist: with no tables string_agg() gives NULL, which EXECUTE
        // rejects.
        admin.executeNative(QStringLiteral(
            "DO $$ BEGIN"
            "  EXECUTE (SELECT 'TRUNCATE ' || string_agg(format('%I.%I', schemaname, tablename),"
            "                                            ', ')"
            "             FROM pg_tables"
            "            WHERE schemaname LIKE 'zelto%' AND tablename <> 'config_zelto');"
            "END $$;"
            "UPDATE zelto.config_zelto SET moeda_nacional = NULL;"));
        session_ = openSession(QStringLiteral("teste"));
    }
    db::Connection& session() override { return *session_; }
    std::unique_ptr<db::Connection> openSession(const QString& user) override {
        // PostgreSQL folds unquoted names to lower case, so CREATE ROLE makes the role outro, and
        // a user passed as OUTRO finds it because the name is lowered here.
        auto c = std::make_unique<db::PostgresConnection>(uri_, user.toLower());
        c->setClientTables(postgres::sessionTables()); // as a session of the suite keeps them
        return c;
    }

    // The database of the run, made on first use: the suite's schema and
    // routines, and login roles for the users of the cases, who may read
    // and write the tables as the cases need (past the row security that
    // asks for the role password: the routines are what these cases test).
    static QString shared() {
        // The lambda runs on the first call and its result is kept for the later ones, so the
        // schema is made once for the run. The cluster must be available by then, which the
        // callers check first.
        static const QString uri = [] {
            auto& cluster = test::PostgresCluster::shared();
            const QString u = cluster.createDatabase(QStringLiteral("zelto_rotinas"));
            db::PostgresConnection admin(u);
            postgres::createSchema(admin);
            postgres::criaRotinas(admin);
            QString grants;
            // Roles belong to the cluster and not to one database, so a role may be there already;
            // the duplicate is swallowed, and ALTER ROLE then sets the right on it either way.
            for (const char* user : {"teste", "outro", "antigo"})
                grants += QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN;"
                                         " EXCEPTION WHEN duplicate_object THEN NULL; END $$;"
                                         "ALTER ROLE %1 BYPASSRLS;")
                              .arg(QLatin1String(user));
            // GRANT ON ALL TABLES covers just the tables that exist when it runs, so the grants
            // must come after createSchema() and criaRotinas(). USAGE on the schema is needed as
            // well, or the table rights could not be used.
            for (const QString& schema : postgres::schemaNames())
                grants += QStringLiteral("GRANT USAGE ON SCHEMA %1 TO teste, outro, antigo;"
                                         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN "
                                         "SCHEMA %1 TO teste, outro, antigo;")
                              .arg(schema);
            admin.executeNative(grants);
            return u;
        }();
        return uri;
    }

private:
    QString uri_;
    std::unique_ptr<db::Connection> session_;
};

// A fresh database of the engine for one test; none (the test skips) when
// the PostgreSQL server programs are missing.
std::unique_ptr<EngineDatabase> databaseOn(Engine engine) {
    if (engine == Engine::Sqlite)
        return std::make_unique<SqliteDatabase>();
    if (!test::PostgresCluster::shared().available())
        return nullptr;
    return std::make_unique<PostgresDatabase>(PostgresDatabase::shared());
}

// Gives the suites that take only an engine a readable suffix; googletest accepts letters, digits
// and underscores there.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// A question and what it must answer: a number (compared exactly), a text,
// "NULL", or "ORA-nnnnn" for an error that begins so.
struct Question {
    // These pointers are not owned. They must point to literals or to strings in the static
    // containers inside makeCases(), because the questions are asked long after that function has
    // returned.
    const char* sql;
    const char* expected;
    const char* why = "";
};

// Rows to write (statements of the suite's SQL), then questions to ask.
struct Step {
    std::vector<const char*> rows;
    std::vector<Question> questions;
};

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<Step> steps;
};

// "@n" in a statement is the day day(n) at midnight, "@n.f" the same day at
// the fraction f (@2.625 is 15:00): each becomes a date parameter.
std::pair<QString, std::vector<db::Param>> withDates(const char* text) {
    // Takes an optional minus sign, digits and an optional fraction, so @-2 and @2.625 both match.
    // The text is not parsed as SQL: an @ followed by a digit would be replaced inside a quoted
    // string too.
    static const QRegularExpression date(QStringLiteral("@(-?\\d+(?:\\.\\d+)?)"));
    QString sql = QString::fromUtf8(text);
    std::vector<db::Param> params;
    QString out;
    qsizetype last = 0;
    auto it = date.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        // Numbered by the parameters collected so far: dia0, dia1 and so on. A day that appears
        // twice gets two parameters, so no name is bound twice.
        const QString name = QStringLiteral("dia%1").arg(params.size());
        const double offset = m.captured(1).toDouble();
        // floor() splits the offset into a whole day and a fraction from 0 up to 1. For @2.625
        // that is day(2) plus 0.625, or 15:00; for a negative offset such as -0.5 it would be
        // day(-1) plus 0.5, noon of the day before.
        const double days = day(int(std::floor(offset))) + (offset - std::floor(offset));
        params.push_back(dateParam(name.toLatin1().constData(), days));
        // Copies the text since the last match and puts the parameter in the place of the mark:
        // saldo_anterior(7, @1) becomes saldo_anterior(7, :dia0).
        out += sql.mid(last, m.capturedStart() - last) + QLatin1Char(':') + name;
        last = m.capturedEnd();
    }
    out += sql.mid(last);
    return {out, params};
}

// What the question's statement answers, in the form the expectations use.
QString answer(db::Connection& s, const char* question) {
    const auto [sql, params] = withDates(question);
    try {
        const db::ResultSet rs = s.execute(sql, params);
        // Only a single row can be an answer. Other counts come back as a text such as "0 rows",
        // which equals no expected value and so shows up in the failure message. Of the row, just
        // the first column is looked at.
        if (rs.rows.size() != 1 || rs.rows[0].empty())
            return QStringLiteral("%1 rows").arg(rs.rows.size());
        const Variant& v = rs.rows[0][0];
        if (v.isNull())
            return QStringLiteral("NULL");
        // Seventeen significant digits carry a double through text and back without loss, so
        // matches() can compare with == although the answer travels as a string.
        if (v.isNumeric())
            return QString::number(v.toDouble(), 'g', 17);
        return v.toString();
    } catch (const db::DatabaseError& e) {
        // An error is an answer too: a question can expect a refusal by its ORA code. Exceptions
        // of other types pass through and fail the test.
        return e.text();
    }
}

bool matches(const QString& got, const char* expected) {
    const QString want = QString::fromUtf8(expected);
    // Nine characters are just a code, such as ORA-01722, and then the start of the error is
    // enough. Longer expectations that begin with ORA-, like those of mensagem_erro, are compared
    // whole.
    if (want.startsWith(QLatin1String("ORA-")) && want.size() == 9)
        return got.startsWith(want);
    bool wantNumber = false;
    bool gotNumber = false;
    const double w = want.toDouble(&wantNumber);
    const double g = got.toDouble(&gotNumber);
    // When both texts read as numbers their values count and not their spelling, so 1000.10
    // matches 1000.1. There is no tolerance: a rest left by binary sums makes the case fail.
    if (wantNumber && gotNumber)
        return w == g;
    return got == want;
}

void write(db::Connection& s, const char* statement) {
    const auto [sql, params] = withDates(statement);
    s.execute(sql, params);
}

// ---------------------------------------------------------------------------
// The cases
// ---------------------------------------------------------------------------

// Receivable title 1: 1000.30 issued on day 0, 300.10 paid on day 1 and
// 200.10 at 15:00 of day 2. Payable title 1 the same.
const char* const kTituloReceber =
    "insert into zelto_fin.titulo_receber (sequencial_titulo_receber, origem, data_emissao,"
    " valor) values (1, 'F', @0, 1000.30)";
const char* const kRecebimento1 =
    "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo, sequencial_titulo_receber,"
    " data, valor, valor_liquido) values (1, 1, @1, 300.10, 300.10)";
const char* const kRecebimento2 =
    "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo, sequencial_titulo_receber,"
    " data, valor, valor_liquido) values (2, 1, @2.625, 200.10, 210)";
const char* const kTituloPagar =
    "insert into zelto_fin.titulo_pagar (sequencial_titulo_pagar, origem, data_emissao, valor)"
    " values (1, 'N', @0, 1000.30)";
const char* const kTransacao1 =
    "insert into zelto_fin.transacao_titulo_pagar (id_transacao_titulo_pagar,"
    " sequencial_titulo_pagar, data, valor) values (1, 1, @1, 300.10)";
const char* const kTransacao2 =
    "insert into zelto_fin.transacao_titulo_pagar (id_transacao_titulo_pagar,"
    " sequencial_titulo_pagar, data, valor) values (2, 1, @2.625, 200.10)";

// Material 7: in location 3 of company 1, 10 at 2.50 at 09:36 of day 1, 4 out
// on day 2, 30 at 3.50 on day 3; in location 4 of company 2, 1 at 100 on day 1.
std::vector<const char*> stockRows() {
    // In location 3 the stock runs 10, 6 and 36. The average cost weighs the entries alone: (10 x
    // 2.50 + 30 x 3.50) / 40 = 3.25 on day 3. An average recomputed over the 6 left in stock would
    // give 120 / 36, about 3.33, so the expected value tells the two methods apart.
    return {
        "insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque, codigo_empresa,"
        " codigo_almoxarifado, codigo_material, data, tipo, quantidade, custo_unitario, documento)"
        " values (1, 1, 3, 7, @1.4, 'E', 10, 2.5, 'NF 1')",
        "insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque, codigo_empresa,"
        " codigo_almoxarifado, codigo_material, data, tipo, quantidade, custo_unitario, documento)"
        " values (2, 1, 3, 7, @2, 'S', 4, null, 'REQ 1')",
        "insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque, codigo_empresa,"
        " codigo_almoxarifado, codigo_material, data, tipo, quantidade, custo_unitario, documento)"
        " values (3, 1, 3, 7, @3, 'E', 30, 3.5, 'NF 2')",
        "insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque, codigo_empresa,"
        " codigo_almoxarifado, codigo_material, data, tipo, quantidade, custo_unitario, documento)"
        " values (4, 2, 4, 7, @1, 'E', 1, 100, 'NF 9')",
    };
}

// Builds the table in the order the test indexes follow. It must run just once, as cases() sees
// to: texts put together at run time are kept in static deques that grow with a call, and
// roundingQuestions is paired with its questions by position from the start.
std::vector<Case> makeCases() {
    std::vector<Case> all;

    // The answer for a day sums the credits less the debits of the days before it, and the day's
    // own movement stays out. Account 7 holds 1000.10 after day 0, 1000.10 - 250.05 = 750.05 after
    // day 1 and 0 after day 3; the 99 of account 8 must not count. The second step changes the
    // past: 100 + 2000.10 - 250.05 = 1850.05, and with the debit of day 3 deleted that balance
    // lasts to day 5.
    all.push_back(
        {"SaldoAnteriorIsTheBalanceCarriedIntoTheDay",
         {{{"insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            " valor_credito) values (7, @0, 0, 1000.10)",
            "insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            " valor_credito) values (7, @1, 250.05, 0)",
            "insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            " valor_credito) values (7, @3, 750.05, 0)",
            "insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            " valor_credito) values (8, @1, 0, 99)"},
           {{"select zelto_fin.saldo_anterior(7, @0) from dual", "0", "the first day"},
            {"select zelto_fin.saldo_anterior(7, @1) from dual", "1000.10", "the day after"},
            {"select zelto_fin.saldo_anterior(7, @2) from dual", "750.05", "a quiet day"},
            {"select zelto_fin.saldo_anterior(7, @3) from dual", "750.05", "own movement later"},
            {"select zelto_fin.saldo_anterior(7, @4) from dual", "0", "the account emptied"},
            {"select zelto_fin.saldo_anterior(7, @3.75) from dual", "750.05", "a time of day"},
            {"select zelto_fin.saldo_anterior(999, @1) from dual", "0", "an unknown account"},
            {"select zelto_fin.saldo_anterior(7.5, @1) from dual", "0", "a key with a fraction"},
            {"select zelto_fin.saldo_anterior(null, @1) from dual", "NULL"}}},
          // Corrections of earlier days move every later balance.
          {{"insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            " valor_credito) values (7, @-2, 0, 100)",
            "update zelto_fin.saldo_conta set valor_credito = 2000.10"
            " where sequencial_conta_corrente = 7 and data = @0",
            "delete from zelto_fin.saldo_conta where sequencial_conta_corrente = 7 and data = @3"},
           {{"select zelto_fin.saldo_anterior(7, @0) from dual", "100"},
            {"select zelto_fin.saldo_anterior(7, @2) from dual", "1850.05"},
            {"select zelto_fin.saldo_anterior(7, @5) from dual", "1850.05"}}}}});

    for (const bool receber : {true, false}) {
        const char* routine = receber ? "zelto_fin.pkg_titulo_receber.valor_aberto"
                                      : "zelto_fin.pkg_titulo_pagar.valor_aberto";
        auto q = [routine](const char* args) {
            // A deque, because push_back() does not move the strings already in it. In a vector a
            // growing buffer would move short strings and leave the c_str() pointers handed out
            // earlier dangling.
            static std::deque<std::string> keep; // the texts live as long as the run
            keep.push_back(std::string("select ") + routine + "(" + args + ") from dual");
            return keep.back().c_str();
        };
        // A payment counts from the day it falls on: 1000.30 - 300.10 = 700.20 on day 1, and on
        // day 2 the payment of 15:00 is already taken off when midnight is asked, leaving 500.10.
        // Day 0.99 is still day 0. The settlement at noon of day 5 likewise closes the title for
        // the whole of that day, although the payments cover only part of its value.
        all.push_back(
            {receber ? "ValorAbertoReceberIsTheValueLessWhatWasPaidByTheEndOfTheDay"
                     : "ValorAbertoPagarIsTheValueLessWhatWasPaidByTheEndOfTheDay",
             {{{receber ? kTituloReceber : kTituloPagar, receber ? kRecebimento1 : kTransacao1,
                receber ? kRecebimento2 : kTransacao2},
               {{q("1, @0"), "1000.30", "before any payment"},
                {q("1, @0.99"), "1000.30", "late on the day before"},
                {q("1, @1"), "700.20", "the day of the first payment"},
                {q("1, @2"), "500.10", "a payment later in the day counts on its day"},
                {q("1, @3"), "500.10"},
                {q("42, @3"), "0", "an unknown title"},
                {q("1.5, @3"), "0", "a key with a fraction"},
                {q("1, null"), "NULL"}}},
              // Settled in full on day 5: closed from that day on.
              {{receber ? "update zelto_fin.titulo_receber set data_baixa = @5.5"
                        : "update zelto_fin.titulo_pagar set data_baixa = @5.5"},
               {{q("1, @4"), "500.10"}, {q("1, @5"), "0"}, {q("1, @6"), "0"}}}}});
    }

    // 300.10 + 200.10 + 3 x 166.70 = 1000.30. Binary fractions hold these amounts only nearly, so
    // a plain sum of doubles could leave a tiny rest, and matches() would tell it from 0.
    all.push_back(
        {"PaymentsThatAddUpToTheValueLeaveExactlyZero",
         {{{kTituloReceber, kRecebimento1, kRecebimento2,
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (11, 1, @2, 166.70,"
            " 166.70)",
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (12, 1, @2, 166.70,"
            " 166.70)",
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (13, 1, @2, 166.70,"
            " 166.70)"},
           {{"select zelto_fin.pkg_titulo_receber.valor_aberto(1, @3) from dual", "0"}}}}});

    // The link row is written without a date, so the day comes from the payment transaction it
    // names. Advance 10 paid 400 on day 1 and 150.50 at 21:36 of day 3, which makes 550.50 for day
    // 3 as a whole; the 99 belongs to advance 11 and stays apart.
    all.push_back(
        {"ValorCompensacaoAdiantamentoSumsThePaymentsMadeWithTheAdvance",
         {{{"insert into zelto_fin.transacao_titulo_pagar (id_transacao_titulo_pagar,"
            " sequencial_titulo_pagar, data, valor) values (1, 20, @1, 400)",
            "insert into zelto_fin.transacao_titulo_pagar (id_transacao_titulo_pagar,"
            " sequencial_titulo_pagar, data, valor) values (2, 21, @3.9, 150.50)",
            "insert into zelto_fin.transacao_titulo_pagar (id_transacao_titulo_pagar,"
            " sequencial_titulo_pagar, data, valor) values (3, 22, @1, 99)",
            "insert into zelto_fin.pagamento_tit_com_adiantamento"
            " (id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar,"
            " sequencial_titulo_adiantamento, id_transacao_titulo_pagar, valor_pago)"
            " values (1, 20, 10, 1, 400)",
            "insert into zelto_fin.pagamento_tit_com_adiantamento"
            " (id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar,"
            " sequencial_titulo_adiantamento, id_transacao_titulo_pagar, valor_pago)"
            " values (2, 21, 10, 2, 150.50)",
            "insert into zelto_fin.pagamento_tit_com_adiantamento"
            " (id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar,"
            " sequencial_titulo_adiantamento, id_transacao_titulo_pagar, valor_pago)"
            " values (3, 22, 11, 3, 99)"},
           {{"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(10, @0) from dual",
             "0"},
            {"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(10, @1) from dual",
             "400"},
            {"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(10, @2) from dual",
             "400"},
            {"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(10, @3) from dual",
             "550.50"},
            {"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(11, @1) from dual",
             "99"},
            {"select zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(12, @1) from dual",
             "0", "an advance that paid nothing"}}}}});

    // National currency is index 1; index 2 is quoted 5.00 from day 0. Advance
    // record 5 was reimbursed by titles 100 (national), 101 (index 2, closing
    // rate 4.50) and 102 (index 2, no closing rate: the quote at issue).
    const char* const titulo =
        "insert into zelto_fin.titulo_receber (sequencial_titulo_receber, origem, data_emissao,"
        " valor, codigo_indice, valor_fechamento_cambio) values ";
    // Static, because the case keeps only the c_str() pointers of these texts.
    static const std::string t100 = std::string(titulo) + "(100, 'O', @0, 300, 1, 0)";
    static const std::string t101 = std::string(titulo) + "(101, 'O', @0, 20, 2, 4.5)";
    static const std::string t102 = std::string(titulo) + "(102, 'O', @0, 10, 2, 0)";
    // What was received counts, not the value of the titles: 120.25 of title 100, then 20 x 4.50 =
    // 90 for 210.25, then 2 x 5.00 = 10 for 220.25.
    all.push_back(
        {"ValorRessarcimentoIsWhatTheSupplierPaidBackInNationalCurrency",
         {{{"update zelto.config_zelto set moeda_nacional = 1",
            "insert into zelto_fin.cotacao_indice (codigo_indice, data, valor) values (2, @0, 5)",
            "insert into zelto_fin.adiantamento_resarcimento (id_adiantamento_resarcimento,"
            " id_adiantamento_fornecedor, sequencial_titulo_receber, data) values (1, 5, 100, @0)",
            "insert into zelto_fin.adiantamento_resarcimento (id_adiantamento_resarcimento,"
            " id_adiantamento_fornecedor, sequencial_titulo_receber, data) values (2, 5, 101, @0)",
            "insert into zelto_fin.adiantamento_resarcimento (id_adiantamento_resarcimento,"
            " id_adiantamento_fornecedor, sequencial_titulo_receber, data) values (3, 5, 102, @0)",
            t100.c_str(), t101.c_str(), t102.c_str(),
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (1, 100, @1, 120.25,"
            " 120.25)",
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (2, 101, @2, 20, 20)",
            "insert into zelto_fin.recebimento_titulo (id_recebimento_titulo,"
            " sequencial_titulo_receber, data, valor, valor_liquido) values (3, 102, @3, 2, 2)"},
           {{"select zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(5, @0) from dual",
             "0", "nothing received yet"},
            {"select zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(5, @1) from dual",
             "120.25", "the national title's receipt"},
            {"select zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(5, @2) from dual",
             "210.25", "plus 20 at the closing rate 4.50"},
            {"select zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(5, @3) from dual",
             "220.25", "plus 2 at the quote 5.00"},
            {"select zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(6, @3) from dual",
             "0", "an advance never reimbursed"}}}}});

    // The quote of day 1 lasts until the next one on day 3. Before the first quote the answer is
    // NULL and not 0, so a missing rate cannot pass for a rate. The national currency answers 1
    // without a quote of its own, which needs moeda_nacional set first, since the PostgreSQL
    // database is emptied with it at NULL.
    all.push_back(
        {"ValorIndiceIsTheLastQuoteUpToTheDay",
         {{{"update zelto.config_zelto set moeda_nacional = 1",
            "insert into zelto_fin.cotacao_indice (codigo_indice, data, valor)"
            " values (2, @1, 5.1234)",
            "insert into zelto_fin.cotacao_indice (codigo_indice, data, valor)"
            " values (2, @3, 5.5)"},
           {{"select zelto_fin.valor_indice(2, @0) from dual", "NULL", "before the first quote"},
            {"select zelto_fin.valor_indice(2, @1) from dual", "5.1234"},
            {"select zelto_fin.valor_indice(2, @2) from dual", "5.1234", "a day without quote"},
            {"select zelto_fin.valor_indice(2, @3) from dual", "5.5"},
            {"select zelto_fin.valor_indice(2, @3.5) from dual", "5.5"},
            {"select zelto_fin.valor_indice(1, @0) from dual", "1", "the national currency"},
            {"select zelto_fin.valor_indice(3, @3) from dual", "NULL", "never quoted"}}}}});

    // The second step corrects the past and follows the figures through: 0.125 + 10 - 5 = 5.125 in
    // stock, both by day and in the row of zelto_mat.estoque, and (0.125 x 2 + 10 x 2.50) / 10.125
    // = 25.25 / 10.125 as the cost. The third adds 40 x 4.50 = 180: 205.25 / 50.125 =
    // 4.094763092269. Both costs are rounded to 12 decimals because the quotients do not end.
    all.push_back(
        {"StockQuantityAndAverageCostAtTheEndOfTheDay",
         {{stockRows(),
           {{"select zelto_mat.estoque_atual_almoxarifado(7, 3, @0) from dual", "0"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @1) from dual", "10",
             "the day of the entry made at 09:36"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @2) from dual", "6"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @3) from dual", "36"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @10) from dual", "36"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 4, @1) from dual", "1"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 5, @1) from dual", "0"},
            {"select zelto_mat.custo_medio(7, @0, 1) from dual", "0", "before any entry"},
            {"select zelto_mat.custo_medio(7, @1, 1) from dual", "2.5"},
            {"select zelto_mat.custo_medio(7, @2, 1) from dual", "2.5", "an exit changes nothing"},
            {"select zelto_mat.custo_medio(7, @3, 1) from dual", "3.25"},
            {"select zelto_mat.custo_medio(7, @9, 1) from dual", "3.25"},
            {"select zelto_mat.custo_medio(7, @3, 2) from dual", "100", "each company its own"},
            {"select zelto_mat.custo_medio(7, @3, 3) from dual", "0"}}},
          // Corrected movements: the stock row, the history and the cost follow.
          {{"insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque,"
            " codigo_empresa, codigo_almoxarifado, codigo_material, data, tipo, quantidade,"
            " custo_unitario) values (5, 1, 3, 7, @0, 'E', 0.125, 2)",
            "update zelto_mat.movimento_estoque set quantidade = 5"
            " where sequencial_movimento_estoque = 2",
            "delete from zelto_mat.movimento_estoque where sequencial_movimento_estoque = 3"},
           {{"select zelto_mat.estoque_atual_almoxarifado(7, 3, @0) from dual", "0.125"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @2) from dual", "5.125"},
            {"select zelto_mat.estoque_atual_almoxarifado(7, 3, @3) from dual", "5.125"},
            {"select quantidade from zelto_mat.estoque where codigo_almoxarifado = 3"
             " and codigo_material = 7",
             "5.125"},
            {"select round(zelto_mat.custo_medio(7, @9, 1), 12) from dual", "2.493827160494",
             "25.25 / 10.125"},
            {"select zelto_mat.custo_medio(7, @0, 1) from dual", "2"},
            {"select zelto_mat.custo_medio(7, @-1, 1) from dual", "0"}}},
          // A new entry is seen at once by the next question.
          {{"insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque,"
            " codigo_empresa, codigo_almoxarifado, codigo_material, data, tipo, quantidade,"
            " custo_unitario) values (6, 1, 3, 7, @4, 'E', 40, 4.5)"},
           {{"select round(zelto_mat.custo_medio(7, @9, 1), 12) from dual", "4.094763092269",
             "10 at 2.50, 0.125 at 2 and 40 at 4.50"}}}}});

    // The items come to 30.30 + 9.70 = 40. 'D' takes off what was given back, 40 - 12.30 = 27.70,
    // and reaches 0 after the second write-off of 27.70; 'T' gives the full 40. A report that does
    // not exist answers 0, while the kind 'X' answers NULL.
    all.push_back(
        {"ValorSaldoOfAReturnReportIsTheReturnedValueNotYetGivenBack",
         {{{"insert into zelto_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data)"
            " values (1, @0)",
            "insert into zelto_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item,"
            " id_boletim_ocorrencia_dev, sequencial_produto, quantidade, valor_unitario,"
            " valor_total) values (1, 1, 50, 3, 10.10, 30.30)",
            "insert into zelto_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item,"
            " id_boletim_ocorrencia_dev, sequencial_produto, quantidade, valor_unitario,"
            " valor_total) values (2, 1, 51, 1, 9.70, 9.70)",
            "insert into zelto_ven.boletim_ocorrencia_dev_baixa (id_boletim_ocorrencia_dev_baixa,"
            " id_boletim_ocorrencia_dev, data, valor) values (1, 1, @1, 12.30)"},
           {{"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1, 'D') from dual", "27.70"},
            {"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1, 'T') from dual", "40"},
            {"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1, 'X') from dual", "NULL"},
            {"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(2, 'D') from dual", "0"},
            {"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1.5, 'D') from dual", "0"}}},
          {{"insert into zelto_ven.boletim_ocorrencia_dev_baixa (id_boletim_ocorrencia_dev_baixa,"
            " id_boletim_ocorrencia_dev, data, valor) values (2, 1, @2, 27.70)"},
           {{"select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1, 'D') from dual", "0"}}}}});

    // ORA-01476 and ORA-00001 get a fixed sentence. A suite error, such as ORA-20001 or ORA-20500,
    // gives its own text, found also behind a trigger's ORA-04088 and cut where the next ORA- code
    // begins, even without a line break. The texts at the end that fit neither kind come back
    // unchanged. No rows are needed, so the step has none.
    all.push_back(
        {"MensagemErroTurnsRawErrorsIntoReadableMessages",
         {{{},
           {{"select zelto.pkg_erro.mensagem_erro('ORA-01476: divisor is equal to zero')"
             " from dual",
             "Divisão por zero."},
            {"select zelto.pkg_erro.mensagem_erro('ORA-20001: Título já baixado.' || chr(10) ||"
             " 'ORA-06512: at \"ZELTO_FIN.PKG_TITULO_PAGAR\", line 12') from dual",
             "Título já baixado."},
            {"select zelto.pkg_erro.mensagem_erro('ORA-00001: unique constraint violated') "
             "from dual",
             "Registro já cadastrado."},
            {"select zelto.pkg_erro.mensagem_erro('ORA-04088: error during execution of trigger'"
             " || chr(10) || 'ORA-20500: Período contábil fechado.') from dual",
             "Período contábil fechado."},
            {"select zelto.pkg_erro.mensagem_erro('ORA-20002:   ') from dual",
             "ORA-20002:   ", "a suite error without text comes back whole"},
            {"select zelto.pkg_erro.mensagem_erro('ORA-20003: Falta o CFOP.ORA-01403: x')"
             " from dual",
             "Falta o CFOP."},
            {"select zelto.pkg_erro.mensagem_erro('ORA-1476 ORA-99999: nobody knows') from dual",
             "ORA-1476 ORA-99999: nobody knows"},
            {"select zelto.pkg_erro.mensagem_erro('''abc'' is not a valid integer value')"
             " from dual",
             "'abc' is not a valid integer value"},
            {"select zelto.pkg_erro.mensagem_erro(null) from dual", "NULL"}}}}});

    // Each stored amount is rounded half away from zero at the sixth decimal
    // of its decimal form, by the triggers that keep the histories and by the
    // sums of the routines alike.
    static std::deque<std::string> roundingRows;
    static std::deque<std::string> roundingQuestions;
    // Left the amount stored, right the answer. The tie at the seventh decimal moves away from
    // zero: 0.5000005 gives 0.500001 and -0.5000005 gives -0.500001, while 0.0000004 falls to 0.
    // In 9999999.9999995 the carry runs through to 10000000. These ties have no exact binary form,
    // so rounding the double itself could go the other way.
    const std::pair<const char*, const char*> rounding[] = {
        {"0.5000005", "0.500001"},
        {"-0.5000005", "-0.500001"},
        {"0.0000005", "0.000001"},
        {"-0.0000005", "-0.000001"},
        {"0.0000004", "0"},
        {"1.0000015", "1.000002"},
        {"0.1234565", "0.123457"},
        {"-0.1234565", "-0.123457"},
        {"2.4999995", "2.5"},
        {"1234567.1234565", "1234567.123457"},
        {"9999999.9999995", "10000000"},
        {"1000000000.25", "1000000000.25"},
    };
    Step roundingStep;
    // Raised before use, so the twelve amounts take the keys 101 to 112. The same key serves as
    // account, material, movement and title.
    int key = 100;
    for (const auto& [value, expected] : rounding) {
        ++key;
        // A movement takes its sign from tipo, so the quantity is written without the minus and a
        // negative amount becomes an exit, 'S'.
        const bool negative = value[0] == '-';
        const QString magnitude = QString::fromLatin1(negative ? value + 1 : value);
        roundingRows.push_back(
            QStringLiteral("insert into zelto_fin.saldo_conta (sequencial_conta_corrente, data,"
                           " valor_debito, valor_credito) values (%1, @0, 0, %2)")
                .arg(key)
                .arg(QLatin1String(value))
                .toStdString());
        roundingRows.push_back(
            QStringLiteral("insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque,"
                           " codigo_empresa, codigo_almoxarifado, codigo_material, data, tipo,"
                           " quantidade) values (%1, 1, 3, %1, @0, '%2', %3)")
                .arg(key)
                .arg(QLatin1Char(negative ? 'S' : 'E'))
                .arg(magnitude)
                .toStdString());
        // A further entry of 1 on day 2, after the day that is asked. The current stock is then 1
        // higher than that of day 1, so an answer taken from the stock row would be wrong. The
        // numbers 1101 to 1112 keep clear of the first movements.
        roundingRows.push_back(
            QStringLiteral("insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque,"
                           " codigo_empresa, codigo_almoxarifado, codigo_material, data, tipo,"
                           " quantidade) values (%1, 1, 3, %2, @2, 'E', 1)")
                .arg(key + 1000)
                .arg(key)
                .toStdString());
        roundingRows.push_back(
            QStringLiteral("insert into zelto_fin.titulo_receber (sequencial_titulo_receber,"
                           " origem, data_emissao, valor) values (%1, 'F', @0, %2)")
                .arg(key)
                .arg(QLatin1String(value))
                .toStdString());
        for (const char* routine :
             {"zelto_fin.saldo_anterior(%1, @1)", "zelto_mat.estoque_atual_almoxarifado(%1, 3, @1)",
              "zelto_fin.pkg_titulo_receber.valor_aberto(%1, @1)"})
            roundingQuestions.push_back((QStringLiteral("select ") +
                                         QString::fromLatin1(routine).arg(key) +
                                         QStringLiteral(" from dual"))
                                            .toStdString());
        // Three places for the three questions just added; their sql is filled in after the loop
        // by position. The amount as stored goes into why, so that a failure names it.
        for (int i = 0; i < 3; ++i)
            roundingStep.questions.push_back({nullptr, expected, value});
    }
    for (const std::string& r : roundingRows)
        roundingStep.rows.push_back(r.c_str());
    // Pairs text i with question i, which holds because the loop above added to both lists in
    // step, three at a time.
    for (std::size_t i = 0; i < roundingQuestions.size(); ++i)
        roundingStep.questions[i].sql = roundingQuestions[i].c_str();
    // 0.001 x 1.2345 = 0.0012345, or 1234.5 millionths, a tie that goes up to 1235. The average
    // cost comes from that stored value, 0.001235 / 0.001 = 1.235, and not from the unit cost of
    // the row, 1.2345.
    roundingStep.rows.push_back(
        "insert into zelto_mat.movimento_estoque (sequencial_movimento_estoque, codigo_empresa,"
        " codigo_almoxarifado, codigo_material, data, tipo, quantidade, custo_unitario)"
        " values (1, 1, 3, 7, @0, 'E', 0.001, 1.2345)");
    roundingStep.questions.push_back({"select valor_milionesimos from"
                                      " zelto_mat.historico_custo_medio where codigo_material = 7",
                                      "1235", "0.001 at 1.2345: the exact product, rounded"});
    roundingStep.questions.push_back({"select zelto_mat.custo_medio(7, @1, 1) from dual", "1.235"});
    all.push_back({"TriggersAndRoutinesRoundToMillionthsAlike", {roundingStep}});

    // Every routine with a NULL in each argument answers NULL (permissao_empresa:
    // 0), and a key that is no number is refused as the server refuses it.
    static std::deque<std::string> badQuestions;
    const std::tuple<const char*, int, const char*> bad[] = {
        {"zelto_fin.saldo_anterior", 2, "NULL"},
        {"zelto_fin.pkg_titulo_receber.valor_aberto", 2, "NULL"},
        {"zelto_fin.pkg_titulo_pagar.valor_aberto", 2, "NULL"},
        {"zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento", 2, "NULL"},
        {"zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento", 2, "NULL"},
        {"zelto_fin.valor_indice", 2, "NULL"},
        {"zelto_mat.estoque_atual_almoxarifado", 3, "NULL"},
        {"zelto_mat.custo_medio", 3, "NULL"},
        {"zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo", 2, "NULL"},
        {"zelto.permissao_empresa", 1, "0"},
    };
    Step badStep;
    std::vector<const char*> badExpected;
    for (const auto& [routine, arguments, onNull] : bad) {
        const bool saldo = QLatin1String(routine).endsWith(QLatin1String("valor_saldo"));
        // Gives a valid value for position i, so that just the argument under test is wrong: 1 for
        // the key, 'D' for valor_saldo, location 3 for the stock, company 1 as the third argument
        // of custo_medio, and sysdate in the other places.
        auto argument = [&](int i) {
            if (i == 0)
                return QStringLiteral("1");
            if (saldo)
                return QStringLiteral("'D'");
            return QString::fromLatin1(
                QLatin1String(routine).contains(QLatin1String("almox")) && i == 1   ? "3"
                : QLatin1String(routine).endsWith(QLatin1String("medio")) && i == 2 ? "1"
                                                                                    : "sysdate");
        };
        // Puts the NULL in one place at a time. For custo_medio that makes (null,sysdate,1),
        // (1,null,1) and (1,sysdate,null).
        for (int nullAt = 0; nullAt < arguments; ++nullAt) {
            QStringList args;
            for (int i = 0; i < arguments; ++i)
                args << (i == nullAt ? QStringLiteral("null") : argument(i));
            badQuestions.push_back(QStringLiteral("select %1(%2) from dual")
                                       .arg(QLatin1String(routine), args.join(QLatin1Char(',')))
                                       .toStdString());
            badExpected.push_back(onNull);
        }
        // One more question per routine has a text that is no number as its key, with the other
        // arguments valid; the refusal expected is ORA-01722.
        QStringList args{QStringLiteral("'abc'")};
        for (int i = 1; i < arguments; ++i)
            args << argument(i);
        badQuestions.push_back(QStringLiteral("select %1(%2) from dual")
                                   .arg(QLatin1String(routine), args.join(QLatin1Char(',')))
                                   .toStdString());
        badExpected.push_back("ORA-01722");
    }
    for (std::size_t i = 0; i < badQuestions.size(); ++i)
        badStep.questions.push_back({badQuestions[i].c_str(), badExpected[i]});
    all.push_back({"BadArgumentsAnswerAsTheServerWould", {badStep}});

    // The chosen company and the list of pending inconsistencies live in the session, so the steps
    // work because they run on one and the same session. The two entries, one of them without a
    // date, are found in the table after grava_inconsistencia, under the user TESTE. After
    // zera_inconsistencia the list is empty, so a second grava_inconsistencia leaves the count at
    // 2.
    all.push_back(
        {"TheSessionKeepsItsCompanyAndItsPendingInconsistencies",
         {{{},
           {{"select zelto.pkg_zelto.get_empresa empresa from dual", "NULL",
             "no company chosen yet"}}},
          {{"begin zelto.pkg_zelto.set_empresa(3); zelto.set_nls_parameters; end;"},
           {{"select zelto.pkg_zelto.get_empresa empresa from dual", "3"}}},
          {{"begin zelto_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia(1, @0, 10,"
            " 'NF', '12', 'Conta contábil não informada.'); end;",
            "begin zelto_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia(2, null, 11,"
            " 'NF', '13', 'Centro de custo inativo.'); end;",
            "begin zelto_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;"},
           {{"select count(*) from zelto_fis.inconsistencia_contabilizacao", "2"},
            {"select max(usuario) from zelto_fis.inconsistencia_contabilizacao", "TESTE"},
            {"select descricao_erro from zelto_fis.inconsistencia_contabilizacao"
             " where chave = 10 and data = @0 and especie = 'NF' and documento = '12'",
             "Conta contábil não informada."}}},
          // Forgotten: recording again writes nothing more.
          {{"begin zelto_fis.pkg_inconsistencia_contabil.zera_inconsistencia;"
            " zelto_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;"},
           {{"select count(*) from zelto_fis.inconsistencia_contabilizacao", "2"}}}}});

    return all;
}

// The cases, made once: their texts live as long as the run.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = makeCases();
    return all;
}

// ---------------------------------------------------------------------------

struct Param {
    Engine engine;
    std::size_t index;
};

class RoutinesOnBothEngines : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (GetParam().engine == Engine::Sqlite) {
            db_ = std::make_unique<SqliteDatabase>();
            return;
        }
        auto& cluster = test::PostgresCluster::shared();
        // A skip in SetUp() keeps the test body from running, so the body can use db_ without
        // checking it for null.
        if (!cluster.available())
            GTEST_SKIP() << cluster.skipReason().toStdString();
        db_ = std::make_unique<PostgresDatabase>(PostgresDatabase::shared());
    }
    std::unique_ptr<EngineDatabase> db_;
};

TEST_P(RoutinesOnBothEngines, AnswersAsTheTableSays) {
    const Case& c = cases().at(GetParam().index);
    int stepNumber = 0;
    for (const Step& step : c.steps) {
        ++stepNumber;
        for (const char* row : step.rows) {
            // A row that cannot be written ends the case with FAIL, since the answers after it
            // would mean nothing. A wrong answer is only recorded, so one run shows the other
            // questions too.
            try {
                write(db_->session(), row);
            } catch (const db::DatabaseError& e) {
                FAIL() << "step " << stepNumber << ": " << row << "\n-> " << e.text().toStdString();
            }
        }
        for (const Question& q : step.questions) {
            const QString got = answer(db_->session(), q.sql);
            EXPECT_TRUE(matches(got, q.expected))
                << "step " << stepNumber << ": " << q.sql << " (" << q.why << ")\n  expected "
                << q.expected << "\n  got      " << got.toStdString();
        }
    }
}

// Called while the tests are registered, before one of them runs. This works without a database
// because the cases are plain texts, and their dates are resolved in withDates() when a statement
// is used.
std::vector<Param> allParams() {
    std::vector<Param> out;
    const std::size_t n = cases().size();
    for (Engine e : {Engine::Sqlite, Engine::Postgres})
        for (std::size_t i = 0; i < n; ++i)
            out.push_back({e, i});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutinesOnBothEngines, ::testing::ValuesIn(allParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(info.param.engine == Engine::Sqlite ? "Sqlite_"
                                                                                    : "Postgres_") +
                                    cases().at(info.param.index).name;
                         });

// zelto.permissao_empresa answers for the session's own user: each session
// of another user sees that user's companies; an inactive user none.
class PermissionOnBothEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(PermissionOnBothEngines, PermissaoEmpresaAnswersForTheSessionsOwnUser) {
    const std::unique_ptr<EngineDatabase> db = databaseOn(GetParam());
    if (!db)
        GTEST_SKIP() << test::PostgresCluster::shared().skipReason().toStdString();
    // ANTIGO is granted company 1 like TESTE and differs by ativo = 0, so the grant alone must not
    // be enough to answer 1.
    for (const char* row :
         {"insert into zelto.usuario (usuario, nome) values ('TESTE', 'Teste')",
          "insert into zelto.usuario (usuario, nome, ativo) values ('ANTIGO', 'Antigo', 0)",
          "insert into zelto.usuario (usuario, nome) values ('OUTRO', 'Outro')",
          "insert into zelto.usuario_empresa (usuario, codigo_empresa) values ('TESTE', 1)",
          "insert into zelto.usuario_empresa (usuario, codigo_empresa) values ('ANTIGO', 1)",
          "insert into zelto.usuario_empresa (usuario, codigo_empresa) values ('OUTRO', 2)"})
        write(db->session(), row);
    auto outro = db->openSession(QStringLiteral("OUTRO"));
    auto antigo = db->openSession(QStringLiteral("ANTIGO"));
    struct Case {
        db::Connection* session;
        // Pasted into the statement as text, so null and 1.5 can be asked as well as a whole
        // number.
        const char* company;
        const char* expected;
        const char* why;
    } const table[] = {
        {&db->session(), "1", "1", "TESTE may see company 1"},
        {&db->session(), "2", "0", "but not company 2"},
        {&db->session(), "1.5", "0", "a company code with a fraction"},
        {&db->session(), "null", "0", "no company"},
        {outro.get(), "1", "0", "OUTRO may not see company 1"},
        {outro.get(), "2", "1", "but company 2"},
        {antigo.get(), "1", "0", "an inactive user sees nothing"},
    };
    for (const Case& c : table) {
        const std::string sql =
            std::string("select zelto.permissao_empresa(") + c.company + ") p from dual";
        const QString got = answer(*c.session, sql.c_str());
        EXPECT_TRUE(matches(got, c.expected)) << c.why << ": got " << got.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PermissionOnBothEngines,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

} // namespace
} // namespace zelto::server::testing

namespace zelto::server::testing {
namespace {

// One statement sees one picture of the database: another session that
// commits while the statement runs changes nothing of what the routines
// answer later in the same statement. The statement waits in the middle (on
// a lock the test holds) until the other session has committed a payment.
TEST(RoutinesOnPostgres, OneStatementSeesOnePictureWhileAnotherSessionCommits) {
    auto& cluster = test::PostgresCluster::shared();
    if (!cluster.available())
        GTEST_SKIP() << cluster.skipReason().toStdString();
    PostgresDatabase db(PostgresDatabase::shared());
    db::PostgresConnection admin(PostgresDatabase::shared());
    // teste__espera is what the statement below calls as zelto.teste.espera. It takes the lock and
    // frees it at once, so it returns as soon as the holder lets go. VOLATILE keeps the server
    // from folding the call into a constant beforehand. CREATE OR REPLACE allows the test to run
    // again in the database that the run shares.
    admin.executeNative(QStringLiteral(
        // Test objects in the throw-away database: a call that waits for the
        // lock, and the count of sessions waiting for it.
        "CREATE OR REPLACE FUNCTION zelto.teste__espera() RETURNS int LANGUAGE sql VOLATILE AS"
        " $$ SELECT pg_advisory_lock(4242); SELECT pg_advisory_unlock(4242); SELECT 1 $$;"
        "CREATE OR REPLACE VIEW zelto.teste_esperando AS SELECT count(*) AS n"
        "  FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND NOT granted;"));
    write(db.session(), kTituloReceber);
    write(db.session(), kRecebimento1);

    // An advisory lock of this kind belongs to the connection that took it, so it needs one that
    // stays open. It must be taken before the reader starts, or the reader would run straight
    // through.
    db::PostgresConnection holder(PostgresDatabase::shared());
    holder.executeNative(QStringLiteral("SELECT pg_advisory_lock(4242)"));

    // Written by the reader thread and read here only after join(), so no mutex is needed.
    QString before, after, failure;
    std::thread reader([&] {
        // An exception that left the thread function would end the whole process, so its text is
        // kept and checked after join().
        try {
            const auto [sql, params] =
                withDates("select zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) antes,"
                          " zelto.teste.espera() espera,"
                          " zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) depois from dual");
            const db::ResultSet rs = db.session().execute(sql, params);
            // Column 0 is asked before the wait and column 2 after it; column 1 is the wait
            // itself. Day 9 lies after both payments, so the second payment would show in column 2
            // if it were seen.
            before = rs.rows.at(0).at(0).toString();
            after = rs.rows.at(0).at(2).toString();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    // Until the reader waits on the lock, between its two questions.
    bool waiting = false;
    // Polls up to 600 times with 50 ms between, about 30 seconds. It uses the admin connection,
    // because the session under test is busy in the other thread.
    for (int i = 0; i < 600 && !waiting; ++i) {
        const db::ResultSet rs =
            admin.execute(QStringLiteral("select n from zelto.teste_esperando"), {});
        waiting = rs.rows.at(0).at(0).toDouble() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Not an ASSERT: leaving now would destroy a thread that has not been joined, which ends the
    // process. The lock must be freed and the reader joined first.
    EXPECT_TRUE(waiting) << "the reader never reached the lock";
    auto writer = db.openSession(QStringLiteral("outro"));
    write(*writer, kRecebimento2);
    holder.executeNative(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
    reader.join();
    ASSERT_EQ(failure, QString());
    EXPECT_EQ(before.toDouble(), 700.20);
    EXPECT_EQ(after.toDouble(), 700.20) << "the payment committed meanwhile must not be seen";
    // The next statement sees it.
    const QString next =
        answer(db.session(), "select zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) from dual");
    EXPECT_TRUE(matches(next, "500.10")) << next.toStdString();
}

// A statement read row by row sees one picture of the database on both
// engines: a payment another session writes while the rows are being fetched
// is in none of them, not in the later rows either. On PostgreSQL the
// writer commits at once (the cursor's read-only transaction keeps its
// picture); on the embedded engine it waits until the reader is done (the
// statement's read lock). The next statement sees the payment.
class ReadWhileAnotherSessionWrites : public ::testing::TestWithParam<Engine> {};

TEST_P(ReadWhileAnotherSessionWrites, TheRowsReadLaterKeepThePictureOfTheFirst) {
    const std::unique_ptr<EngineDatabase> db = databaseOn(GetParam());
    if (!db)
        GTEST_SKIP() << test::PostgresCluster::shared().skipReason().toStdString();
    write(db->session(), kTituloReceber);
    write(db->session(), kRecebimento1);
    constexpr int kRows = 1500; // many fetches on the server's cursor
    for (int i = 1; i <= kRows; ++i)
        db->session().execute(
            QStringLiteral("insert into zelto.clausula_in (chave, numero) values (7, :n)"),
            {db::Param{QStringLiteral("n"), db::ParamType::Integer, Variant::fromInteger(i)}});
    // Each row carries its own call of valor_aberto, so a row fetched late would show 500.10 if
    // the statement's picture moved on.
    const auto [sql, params] =
        withDates("select c.numero, zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) aberto"
                  "  from zelto.clausula_in c where c.chave = 7");
    auto writer = db->openSession(QStringLiteral("outro"));

    QStringList seen;
    {
        std::unique_ptr<db::Cursor> cursor = db->session().openCursor(sql, params);
        db::Row row;
        // The first fetch makes sure the statement has begun, and with it its picture, before the
        // writer starts. A failed ASSERT may still return here, as no thread is running yet.
        ASSERT_TRUE(cursor->fetch(row));
        seen << row.at(1).toString();
        QString failure;
        // The writer gets a thread of its own because on the embedded engine it has to wait for
        // the cursor; on this thread the test would wait for itself.
        std::thread other([&] {
            try {
                write(*writer, kRecebimento2);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        // On the embedded engine a join here would wait for a writer that itself waits for this
        // open cursor, and the remaining rows are fetched only further down.
        if (GetParam() == Engine::Postgres)
            other.join(); // committed before the rest is fetched
        while (cursor->fetch(row))
            seen << row.at(1).toString();
        // Closing the cursor ends the statement and gives up its read lock, so it must come before
        // the join that waits for the embedded engine's writer.
        cursor.reset();
        if (other.joinable())
            other.join();
        ASSERT_EQ(failure, QString());
    }
    ASSERT_EQ(seen.size(), kRows);
    EXPECT_EQ(seen.count(seen.first()), kRows) << "a row read later saw the payment";
    EXPECT_EQ(seen.first().toDouble(), 700.20);
    const QString next =
        answer(db->session(), "select zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) from dual");
    EXPECT_TRUE(matches(next, "500.10")) << next.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadWhileAnotherSessionWrites,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// One picture for several statements (the balance sheet's lines, then its
// documents): within a snapshot the second read sees what the first saw,
// though another session posts a payment in between. On PostgreSQL the
// writer commits at once and the snapshot does not see it; on the embedded
// file the writer waits for the reader and is refused after its wait. Once
// the snapshot ends, the next read sees the payment (PostgreSQL) or the
// writer gets through (embedded).
class SnapshotOnBothEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(SnapshotOnBothEngines, TheSecondReadKeepsThePictureOfTheFirst) {
    const std::unique_ptr<EngineDatabase> db = databaseOn(GetParam());
    if (!db)
        GTEST_SKIP() << test::PostgresCluster::shared().skipReason().toStdString();
    write(db->session(), kTituloReceber);
    write(db->session(), kRecebimento1);
    auto writer = db->openSession(QStringLiteral("outro"));
    // The cast holds because the embedded database's openSession() makes a Session. The writer
    // runs on the same thread as the snapshot and cannot get through while it is open, so a short
    // wait just lets the refusal come sooner.
    if (GetParam() == Engine::Sqlite)
        static_cast<Session&>(*writer).connection().setLockWait(200);
    const char* open = "select zelto_fin.pkg_titulo_receber.valor_aberto(1, @9) from dual";
    QString failure;
    {
        const db::Snapshot picture(db->session());
        EXPECT_TRUE(matches(answer(db->session(), open), "700.20"));
        // The error is kept and judged after the block, because it is expected on one engine and
        // wrong on the other.
        try {
            write(*writer, kRecebimento2);
        } catch (const db::DatabaseError& e) {
            failure = e.text();
        }
        EXPECT_TRUE(matches(answer(db->session(), open), "700.20"));
    }
    if (GetParam() == Engine::Sqlite) {
        EXPECT_TRUE(failure.startsWith(QLatin1String("ORA-00054"))) << failure.toStdString();
        // The refused write left nothing behind, so the same row, with the same key 2, can now be
        // written.
        write(*writer, kRecebimento2);
    } else {
        EXPECT_EQ(failure, QString());
    }
    EXPECT_TRUE(matches(answer(db->session(), open), "500.10"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SnapshotOnBothEngines,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// The IN-list takes any text, number or date a caller puts in it and gives
// it back as it was, through every statement the dialect has for it, on
// both engines: on PostgreSQL its rows travel as array parameters built by
// the driver, so quotes, backslashes, braces, commas and the word NULL must
// reach the server as values, never as the array's syntax.
class InListOnBothEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(InListOnBothEngines, KeepsHostileValuesAndEveryStatementOnIt) {
    const std::unique_ptr<EngineDatabase> db = databaseOn(GetParam());
    if (!db)
        GTEST_SKIP() << test::PostgresCluster::shared().skipReason().toStdString();
    db::Connection& s = db->session();
    s.execute(QStringLiteral("delete from zelto.clausula_in"), {});
    // These hold the characters that mean something in an array literal or a statement: quotes,
    // backslashes, braces, commas, outer spaces, the bare word NULL and the end of a string
    // followed by SQL. The last one has 4000 characters, the longest the column takes; 4001 are
    // refused further down.
    const QStringList texts{
        QStringLiteral("a\"b"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("{1,2}"),
        QStringLiteral("NULL"),
        QStringLiteral(" espaço, vírgula "),
        QStringLiteral("'); delete from zelto_fin.cliente; --"),
        QStringLiteral("\"},{\"\\"),
        QStringLiteral("ção € 😀"),
        QString(4000, QLatin1Char('x')),
    };
    // Row i gets numero i + 0.5 and second i of the same minute. numero gives the order for
    // reading back, and both feed the totals below.
    for (qsizetype i = 0; i < texts.size(); ++i)
        s.execute(QStringLiteral("insert into zelto.clausula_in (chave, numero, data, caracter)"
                                 " values (1, :n, :d, :c)"),
                  {db::Param{QStringLiteral("n"), db::ParamType::Float, Variant(0.5 + double(i))},
                   db::Param{QStringLiteral("d"), db::ParamType::DateTime,
                             Variant(DateTime::fromYmdHms(2025, 3, 10, 8, 30, int(i)))},
                   db::Param{QStringLiteral("c"), db::ParamType::Text, Variant(texts[i])}});
    // A tenth row with the key alone; its text must come back as a true null, distinct from the
    // fourth text, which is the word NULL. Ordered by numero, which is null as well, it comes
    // last.
    s.execute(QStringLiteral("insert into zelto.clausula_in (chave) values (1)"), {});
    // Joins the cells of a row with a bar and returns one text per row. A null gets a mark of its
    // own, because the word NULL is also one of the texts.
    const auto read = [&](const char* sql) {
        QStringList out;
        for (const db::Row& row : s.execute(QString::fromUtf8(sql), {}).rows) {
            QStringList cells;
            for (const Variant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList back =
        read("select caracter from zelto.clausula_in where chave = 1 order by numero");
    QStringList expected = texts;
    expected << QStringLiteral("<null>");
    EXPECT_EQ(back, expected);
    // Ten rows; the nine numbers 0.5 to 8.5 add up to 40.5, as the null is left out; the latest
    // date is that of i = 8, at 08:30:08.
    EXPECT_EQ(read("select count(*), sum(numero), to_char(max(data), 'DD/MM/YYYY HH24:MI:SS')"
                   " from zelto.clausula_in where chave = 1"),
              QStringList{"10|40.5|10/03/2025 08:30:08"});
    // Copied by INSERT ... SELECT, changed by UPDATE, taken by DELETE.
    EXPECT_EQ(s.execute(QStringLiteral("insert into zelto.clausula_in (chave, numero, caracter)"
                                       " select 2, length(c.caracter), c.caracter"
                                       " from zelto.clausula_in c where c.chave = 1"
                                       " and c.caracter like '%\"%'"),
                        {})
                  .rowsAffected,
              2);
    // Two texts hold a double quote, with 3 and 6 characters, so the copies under key 2 have
    // numero 3 and 6. The update makes these 30 and 60 and appends the exclamation mark.
    EXPECT_EQ(s.execute(QStringLiteral("update zelto.clausula_in set caracter = caracter || '!',"
                                       " numero = numero * 10 where chave = 2"),
                        {})
                  .rowsAffected,
              2);
    EXPECT_EQ(read("select numero, caracter from zelto.clausula_in where chave = 2"
                   " order by numero"),
              (QStringList{"30|a\"b!", "60|\"},{\"\\!"}));
    // The pattern has no ESCAPE, so the backslash must stand for itself, although PostgreSQL's own
    // LIKE takes it for the escape character. Two texts contain one, and with the null row that
    // makes 3; 7 of the 10 stay.
    EXPECT_EQ(s.execute(QStringLiteral("delete from zelto.clausula_in where chave = 1 and"
                                       " (caracter like '%\\%' or caracter is null)"),
                        {})
                  .rowsAffected,
              3);
    EXPECT_EQ(read("select count(*) from zelto.clausula_in where chave = 1"), QStringList{"7"});
    // Refused as on a table: a missing key, a text past its column, a block
    // that fails halfway (nothing of it stays).
    const auto error = [&](const char* sql) {
        try {
            s.execute(QString::fromUtf8(sql), {});
        } catch (const db::DatabaseError& e) {
            // Keeps the nine characters of the code, as in ORA-01400, so the wording of the
            // message may differ between the engines.
            return e.text().left(9);
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(error("insert into zelto.clausula_in (numero) values (1)"),
              QStringLiteral("ORA-01400"));
    EXPECT_EQ(error("update zelto.clausula_in set chave = null where chave = 2"),
              QStringLiteral("ORA-01400"));
    EXPECT_EQ(error("insert into zelto.clausula_in (chave, caracter) select 3, rpad('y', 4001,"
                    " 'y') from dual"),
              QStringLiteral("ORA-12899"));
    EXPECT_EQ(error("insert into zelto.clausula_in (chave, nada) values (3, 1)"),
              QStringLiteral("ORA-00904"));
    // The insert and the delete at the start of the block succeed, and then the division by zero
    // fails; both must be undone.
    EXPECT_EQ(error("begin insert into zelto.clausula_in (chave, numero) values (3, 1);"
                    " delete from zelto.clausula_in where chave = 2;"
                    " insert into zelto.clausula_in (chave, numero) values (3, 1 / 0); end;"),
              QStringLiteral("ORA-01476"));
    // Key 2 still has its two rows, so the block's delete was undone, and key 3 is absent, so
    // neither its first insert nor the refused statements left a row.
    EXPECT_EQ(read("select chave, count(*) from zelto.clausula_in group by chave order by chave"),
              (QStringList{"1|7", "2|2"}));
    // The hand-over rows alike; and every row goes with DELETE.
    s.execute(QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) values"
                             " ('*BDE*X', :v, 1)"),
              {db::Param{QStringLiteral("v"), db::ParamType::Text, Variant(texts[6])}});
    // The asterisks are plain characters in LIKE; just the percent sign stands for more text.
    EXPECT_EQ(read("select c_value from zelto.zelto_session where name like '*BDE*%'"),
              QStringList{texts[6]});
    // DELETE without FROM is Oracle's short form, which the dialect has to take on both engines.
    s.execute(QStringLiteral("delete zelto.zelto_session"), {});
    s.execute(QStringLiteral("delete zelto.clausula_in"), {});
    EXPECT_EQ(read("select (select count(*) from zelto.clausula_in) + (select count(*) from"
                   " zelto.zelto_session) from dual"),
              QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Engines, InListOnBothEngines,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

} // namespace
} // namespace zelto::server::testing
