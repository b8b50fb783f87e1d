// The suite's schema on PostgreSQL: the same tables as on the embedded engine,
// the histories kept by the same rule, one transaction that leaves nothing
// behind when it fails.
#include "PostgresTestDatabase.h"

#include "platform/core/DateTime.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "server/postgres/PostgresSchema.h"

#include <QTemporaryDir>

using namespace zelto;
using namespace zelto::server;
using namespace zelto::server::postgres;
using namespace zelto::server::postgres::testing;

namespace {

// The tables of the embedded engine's schema, as the suite names them.
QStringList embeddedTables() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    {
        Session s(path, QStringLiteral("ANA"), Session::OpenMode::ReadWriteCreate);
        createSchema(s.connection());
    }
    Session s(path, QStringLiteral("ANA"));
    sqlite3* db = s.connection().handle();
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                   .replace(QStringLiteral("__"), QStringLiteral("."));
    sqlite3_finalize(st);
    out.sort();
    return out;
}

QStringList postgresTables(const QString& uri) {
    QStringList out = nativeRows(
        uri, QStringLiteral("SELECT table_schema || '.' || table_name FROM "
                            "information_schema.tables WHERE table_schema LIKE 'zelto%'"));
    out.sort();
    return out;
}

} // namespace

// Every table of server/sql is a table of the same name and columns on the
// server, but a session's own (the IN-list, the hand-over rows), which the
// session's driver keeps: the server has no table, view or row of them.
TEST(PostgresSchema, HasTheTablesAndColumnsOfTheEmbeddedSchema) {
    ZELTO_REQUIRE_POSTGRES();
    const QString uri = freshDatabase(QStringLiteral("esquema_tabelas"));
    db::PostgresConnection admin(uri);
    createSchema(admin);
    QStringList expected = embeddedTables();
    ASSERT_EQ(sessionTables().size(), 2U);
    for (const db::postgres::ClientTable& t : sessionTables())
        EXPECT_TRUE(expected.removeOne(t.key)) << t.key.toStdString();
    expected << QStringLiteral("zelto.segredo_papel"); // the key of the role's marks
    expected.sort();
    EXPECT_EQ(postgresTables(uri), expected);
    EXPECT_GE(expected.size(), 50);

    // Columns, as the dialect reads them (SELECT * in order), the session's
    // own as a session of the suite keeps them.
    admin.setClientTables(sessionTables());
    const struct {
        const char* table;
        QStringList columns;
    } cases[] = {
        {"zelto.clausula_in", {"CHAVE", "NUMERO", "DATA", "CARACTER"}},
        {"zelto.zelto_session", {"NAME", "C_VALUE", "N_VALUE", "D_VALUE"}},
        {"zelto_fin.saldo_conta",
         {"SEQUENCIAL_CONTA_CORRENTE", "DATA", "VALOR_DEBITO", "VALOR_CREDITO"}},
    };
    for (const auto& c : cases) {
        const db::ResultSet rs = admin.execute(
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(c.table)), {});
        QStringList names;
        for (const db::Column& col : rs.columns)
            names << col.name;
        EXPECT_EQ(names, c.columns) << c.table;
    }
}

// Amounts are exact and dates are the suite's date-time.
TEST(PostgresSchema, KeepsAmountsExactAndDatesToTheSecond) {
    ZELTO_REQUIRE_POSTGRES();
    db::PostgresConnection admin(freshDatabase(QStringLiteral("esquema_tipos")));
    createSchema(admin);
    admin.execute(QStringLiteral("INSERT INTO zelto_fin.movimento_bancario (sequencial_movimento_"
                                 "bancario, sequencial_conta_corrente, data, tipo, valor)"
                                 " VALUES (1, 1, :d, 'C', 12345678901234567890.12)"),
                  {db::Param{QStringLiteral("d"), db::ParamType::DateTime,
                             Variant(DateTime::fromYmdHms(2025, 3, 10, 14, 30, 15))}});
    EXPECT_EQ(rowsOf(admin, QStringLiteral("SELECT to_char(valor), to_char(data, "
                                           "'DD/MM/YYYY HH24:MI:SS') FROM "
                                           "zelto_fin.movimento_bancario")),
              QStringList{"12345678901234567890.12|10/03/2025 14:30:15"});
}

TEST(PostgresSchema, RefusesADatabaseThatAlreadyHoldsTheSuite) {
    ZELTO_REQUIRE_POSTGRES();
    db::PostgresConnection admin(freshDatabase(QStringLiteral("esquema_duas_vezes")));
    EXPECT_FALSE(hasSchema(admin));
    createSchema(admin);
    EXPECT_TRUE(hasSchema(admin));
    EXPECT_TRUE(errorOf([&] { createSchema(admin); }).startsWith(QLatin1String("ORA-00955")));
}

// A schema that fails halfway leaves no table behind.
TEST(PostgresSchema, AFailedCreationLeavesNothing) {
    ZELTO_REQUIRE_POSTGRES();
    const QString uri = freshDatabase(QStringLiteral("esquema_falha"));
    db::PostgresConnection admin(uri);
    // A table of the suite's name made beforehand (not through createSchema)
    // makes one CREATE TABLE fail.
    admin.executeNative(QStringLiteral("CREATE TABLE zelto_ven.produto (x integer)"));
    EXPECT_NE(errorOf([&] { createSchema(admin); }), QStringLiteral("(no error)"));
    EXPECT_EQ(postgresTables(uri), QStringList{"zelto_ven.produto"});
}

namespace {

db::Param dayParam(const char* name, int day, int hour = 0) {
    return db::Param{
        QString::fromLatin1(name), db::ParamType::DateTime,
        Variant(DateTime(DateTime::fromYmdHms(2025, 3, 10).days() + day + hour / 24.0))};
}

// The same changes, in the suite's SQL, on either engine; then the histories.
QStringList historiesAfterChanges(db::Connection& c) {
    const auto run = [&c](const char* sql, std::vector<db::Param> params = {}) {
        c.execute(QString::fromLatin1(sql), params);
    };
    run("INSERT INTO zelto_fin.saldo_conta VALUES (7, :d, 10.5, 100.25)", {dayParam("d", 0, 9)});
    run("INSERT INTO zelto_fin.saldo_conta VALUES (7, :d, 0.0000005, 0)", {dayParam("d", 5)});
    run("INSERT INTO zelto_fin.saldo_conta VALUES (7, :d, 0, 33.333333)", {dayParam("d", 2)});
    run("UPDATE zelto_fin.saldo_conta SET valor_credito = 40, data = :n WHERE data = :d",
        {dayParam("d", 2), dayParam("n", 3)});
    run("INSERT INTO zelto_fin.saldo_conta VALUES (8, :d, 1, 0)", {dayParam("d", 1)});
    run("DELETE FROM zelto_fin.saldo_conta WHERE sequencial_conta_corrente = 8");
    const char* mov = "INSERT INTO zelto_mat.movimento_estoque (sequencial_movimento_estoque,"
                      " codigo_empresa, codigo_almoxarifado, codigo_material, data, tipo,"
                      " quantidade, custo_unitario) VALUES (:id, 1, 3, 50, :d, :t, :q, :c)";
    const auto movement = [&](int id, int day, const char* tipo, double q,
                              std::optional<double> cost) {
        run(mov, {db::Param{QStringLiteral("id"), db::ParamType::Integer, Variant::fromInt64(id)},
                  dayParam("d", day),
                  db::Param{QStringLiteral("t"), db::ParamType::Text,
                            Variant(QString::fromLatin1(tipo))},
                  db::Param{QStringLiteral("q"), db::ParamType::Float, Variant(q)},
                  db::Param{QStringLiteral("c"), db::ParamType::Float,
                            cost ? Variant(*cost) : Variant::null()}});
    };
    movement(1, 0, "E", 10, 2.5);
    movement(2, 4, "S", 3.25, std::nullopt);
    movement(3, 2, "E", 1.5, 3.1);
    run("UPDATE zelto_mat.movimento_estoque SET quantidade = 2 WHERE sequencial_movimento_estoque "
        "= 3");
    movement(4, 6, "E", 4, 1.0 / 3.0);
    run("DELETE FROM zelto_mat.movimento_estoque WHERE sequencial_movimento_estoque = 4");

    QStringList out;
    const auto add = [&](const char* label, const char* sql) {
        for (const QString& row : rowsOf(c, QString::fromLatin1(sql)))
            out << QLatin1String(label) + QLatin1Char(' ') + row;
    };
    add("saldo", "SELECT sequencial_conta_corrente, to_char(data, 'DD/MM HH24:MI'),"
                 " saldo_milionesimos FROM zelto_fin.historico_saldo_conta"
                 " ORDER BY 1, data");
    add("estoque", "SELECT to_char(data, 'DD/MM HH24:MI'), quantidade_milionesimos"
                   " FROM zelto_mat.historico_estoque ORDER BY data");
    add("atual", "SELECT to_char(quantidade), to_char(data_ultimo_movimento, 'DD/MM')"
                 " FROM zelto_mat.estoque");
    add("custo", "SELECT to_char(data, 'DD/MM'), quantidade_milionesimos, valor_milionesimos"
                 " FROM zelto_mat.historico_custo_medio ORDER BY data");
    add("custo_atual", "SELECT to_char(data, 'DD/MM'), quantidade_milionesimos,"
                       " valor_milionesimos FROM zelto_mat.custo_medio_atual");
    return out;
}

} // namespace

// The history triggers keep the same day totals on both engines, through
// inserts out of date order, updates that move a row to another day and deletes.
TEST(PostgresSchema, HistoriesMatchTheEmbeddedEngine) {
    ZELTO_REQUIRE_POSTGRES();
    db::PostgresConnection admin(freshDatabase(QStringLiteral("esquema_historicos")));
    createSchema(admin);
    const QStringList onPostgres = historiesAfterChanges(admin);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.db"));
    {
        Session s(path, QStringLiteral("ANA"), Session::OpenMode::ReadWriteCreate);
        createSchema(s.connection());
    }
    Session embedded(path, QStringLiteral("ANA"));
    const QStringList onSqlite = historiesAfterChanges(embedded);
    EXPECT_EQ(onPostgres, onSqlite);
    // What the rule gives, written out: the day a row left keeps its running
    // total, and the 0.0000005 debit rounds away from zero.
    EXPECT_EQ(onPostgres.mid(0, 4),
              (QStringList{"saldo 7|10/03 00:00|89750000", "saldo 7|12/03 00:00|89750000",
                           "saldo 7|13/03 00:00|129750000", "saldo 7|15/03 00:00|129749999"}));
}
