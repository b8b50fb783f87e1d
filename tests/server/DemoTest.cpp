// The demo databases: what the balance sheet finds in them, who may log in,
// and the synthetic data's determinism.
#include "ServerFixture.h"

#include "balanco/LinhasBalanco.h"
#include "platform/db/sqlite/SqliteStatement.h"
#include "server/DemoData.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <set>

namespace zelto::server::testing {
namespace {

using db::sqlite::exec;
using db::sqlite::Statement;

// Passwords of this test's demo, made up here; the product has none built in.
DemoPasswords testPasswords() {
    // The user password comes first and the role password second, the order in which the tests
    // read them back as .user and .role. The two differ on purpose: the login test expects the
    // role's password to be refused as ana's, which needs unlike values.
    return {QStringLiteral("SenhaDoTeste7"), QStringLiteral("PapelDoTeste7")};
}

// One database is written for the whole suite and shared by its tests, so a test must not change
// what another one counts. The only rows written here are the stock location list in CLAUSULA_IN,
// which balanco() clears and refills on each call.
class HandMadeDemoTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Default options stand for the hand-made data,
    // in contrast to ScaledDemoTest, which sets a scale and a seed.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        path_ = dir_->filePath(QStringLiteral("demo.db"));
        summary_ = writeDemoDatabase(path_, DemoOptions{}, testPasswords());
    }
    // Deleting the QTemporaryDir also removes the directory with demo.db in it, so sessions on the
    // file have to be gone by then; each test keeps its own as locals.
    static void TearDownTestSuite() { delete dir_; }

    // The four columns of a balance sheet row that the tests look at. The group and the balance
    // are optional because a null differs from zero here: a null group marks accounts without a
    // type, and a null balance is not a zero balance.
    struct Line {
        std::optional<double> grupo;
        QString origem;
        QString subgrupo;
        std::optional<double> saldo;
    };

    // The balance sheet of 2025 for all companies, every active stock location.
    static std::vector<Line> balanco(Session& s, int ocultarSaldoZero) {
        // Key 1 is emptied first, since a test may call this twice on one session; without the
        // delete the second call would add each location to the list again.
        s.execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"),
                  {db::Param{QStringLiteral("Chave"), db::ParamType::Integer, Variant(1)}});
        const db::ResultSet locations =
            s.execute(QStringLiteral(
                          "select codigo_almoxarifado from zelto_mat.almoxarifado where ativo = 1"),
                      {});
        // The list is stored one row per location, all under key 1, with the code passed as text.
        for (const db::Row& row : locations.rows)
            s.execute(
                QStringLiteral(
                    "INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"),
                {db::Param{QStringLiteral("CHAVE"), db::ParamType::Integer, Variant(1)},
                 textParam("DADOS", row[0].toString())});
        // Company 0 asks for all companies. The base date equals the end of the period, so the
        // balances are those of 31 December 2025. The last parameter is the hide box: 0 keeps the
        // lines with a zero balance, 1 drops them.
        const db::ResultSet rs =
            s.execute(balanco::qrRelatorioText(),
                      {numberParam("CODIGO_EMPRESA", 0), numberParam("CODIGO_EMPRESA_LOCAL", 0),
                       dateParam("DATA_INICIAL", DateTime::fromYmdHms(2025, 1, 1).days()),
                       dateParam("DATA_FINAL", DateTime::fromYmdHms(2025, 12, 31).days()),
                       dateParam("DATA_BASE", DateTime::fromYmdHms(2025, 12, 31).days()),
                       db::Param{QStringLiteral("ocultar_saldo_zero"), db::ParamType::Integer,
                                 Variant(ocultarSaldoZero)}});
        std::vector<Line> lines;
        for (const db::Row& r : rs.rows) {
            Line l;
            // Columns are read by position (2, 4, 6 and 9, counted from 0), so a change to the
            // select list of the report has to be followed here. A null leaves the optional empty
            // instead of becoming a number.
            if (!r[2].isNull())
                l.grupo = r[2].toDouble();
            l.origem = r[4].toString();
            l.subgrupo = r[6].toString();
            if (!r[9].isNull())
                l.saldo = r[9].toDouble();
            lines.push_back(l);
        }
        return lines;
    }

    static QTemporaryDir* dir_;
    static QString path_;
    static DemoSummary summary_;
};

// Static members need a definition outside the class; the pointer stays null until SetUpTestSuite
// makes the directory.
QTemporaryDir* HandMadeDemoTest::dir_ = nullptr;
QString HandMadeDemoTest::path_;
DemoSummary HandMadeDemoTest::summary_;

// The summary zdb prints tells what the tables hold: each group by the rows
// of its main table (the titles, not the titles and their receipts).
TEST_F(HandMadeDemoTest, TheSummaryCountsWhatTheTablesHold) {
    sqlite3* db = openDatabase(path_.toStdString(), false);
    // A table name cannot be a bound parameter, so it is joined into the text. The result is -1
    // when no row comes back, which no real count can equal. The statement is finalized when the
    // lambda returns, before the database is closed below.
    auto count = [db](const char* table) {
        Statement s(db, std::string("SELECT count(*) FROM ") + table);
        return s.step() ? s.int64(0) : -1;
    };
    // The left name is the group as the summary spells it, the right one the table in the file,
    // where schema and table are joined by two underscores.
    const std::pair<const char*, const char*> groups[] = {
        {"titulos a receber", "zelto_fin__titulo_receber"},
        {"titulos a pagar", "zelto_fin__titulo_pagar"},
        {"usuarios", "zelto__usuario"},
    };
    for (const auto& [group, table] : groups) {
        const auto it = std::find_if(summary_.groups.begin(), summary_.groups.end(),
                                     [&](const auto& g) { return g.first == group; });
        // The assertion leaves the test when the group is missing, so the end iterator is never
        // dereferenced on the next line.
        ASSERT_NE(it, summary_.groups.end()) << group;
        EXPECT_EQ(it->second, count(table)) << group << ": " << summary_.line();
    }
    sqlite3_close_v2(db);
}

TEST_F(HandMadeDemoTest, EverySectionOfTheBalanceSheetFindsRows) {
    Session ana(path_, QStringLiteral("ana"));
    const std::vector<Line> lines = balanco(ana, 0);
    // A section needs both keys: group 102 holds customers (F) and sales returns (DV), while
    // origin D occurs in group 199 and again in 299.
    struct Section {
        const char* name;
        std::optional<double> grupo; // nullopt: the accounts without a type
        const char* origem;
    } const sections[] = {
        {"bank accounts", 1, "B"},
        {"bank accounts without a type", std::nullopt, "B"},
        {"customers", 102, "F"},
        {"sales returns", 102, "DV"},
        {"stock", 103, "E"},
        {"supplier advances", 104, "AF"},
        {"sundry receivables", 199, "D"},
        {"suppliers", 201, "M"},
        {"purchase returns", 201, "DC"},
        {"customer advances", 202, "AC"},
        {"unidentified credits", 202, "CI"},
        {"sundry payables", 299, "D"},
        {"taxes", 299, "T"},
    };
    for (const Section& s : sections) {
        // Comparing optionals makes an empty group match only an empty group, so the accounts
        // without a type are not confused with group 1. The balance is tested for presence before
        // it is read, and a section whose lines are all zero or null counts as not found.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
            return l.grupo == s.grupo && l.origem == QLatin1String(s.origem) && l.saldo &&
                   *l.saldo != 0.0;
        });
        EXPECT_TRUE(found) << s.name;
    }
}

TEST_F(HandMadeDemoTest, SomeBankAccountsEndAtZeroAndTheHideBoxDropsThem) {
    Session ana(path_, QStringLiteral("ana"));
    // An empty optional does not equal 0.0, so a bank line with a null balance is not counted.
    auto zeroBankLines = [](const std::vector<Line>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const Line& l) {
            return l.origem == QLatin1String("B") && l.saldo == 0.0;
        });
    };
    const std::vector<Line> all = balanco(ana, 0);
    const std::vector<Line> hidden = balanco(ana, 1);
    EXPECT_GE(zeroBankLines(all), 2);
    EXPECT_EQ(zeroBankLines(hidden), 0);
    // The size difference shows that the box drops nothing but those bank lines: with 40 lines, 2
    // of them bank accounts at zero, the hidden list must have exactly 38.
    EXPECT_EQ(all.size() - hidden.size(), static_cast<size_t>(zeroBankLines(all)));
}

TEST_F(HandMadeDemoTest, TheDemoUsersLogInWithThePasswordsOfTheSetting) {
    auto ana = Session::login(path_, QStringLiteral("ana"), testPasswords().user);
    // The role password goes into the statement as a bare word, which works because it is made of
    // letters and digits and starts with a letter.
    ana->execute(QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY ") + testPasswords().role, {});
    EXPECT_EQ(ana->enabledRole(), QStringLiteral("ZELTO_USER"));
    EXPECT_THROW(Session::login(path_, QStringLiteral("ana"), testPasswords().role),
                 db::DatabaseError);
}

TEST_F(HandMadeDemoTest, NoPasswordIsStoredInTheClear) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes of the file are searched, not a column, so a password would be found in
    // whatever table it was written to.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(testPasswords().user.toUtf8()));
    EXPECT_FALSE(bytes.contains(testPasswords().role.toUtf8()));
    // Finding the hash prefix shows that hashes really are in the bytes read; without it the two
    // checks above would also pass on an empty file.
    EXPECT_TRUE(bytes.contains("$argon2id$"));
}

TEST_F(HandMadeDemoTest, EachUserListsTheCompaniesOfHisPermission) {
    // The permission function is evaluated for each company row and answers for the user of the
    // session that runs the query. The sort gives a fixed order, so the result can be compared
    // with the expected vector element by element.
    const QString empresas = QStringLiteral(
        "select tmp.codigo_empresa from (select codigo_empresa from zelto_fis.empresa"
        " where zelto.permissao_empresa(empresa.codigo_empresa) = 1) tmp order by "
        "tmp.codigo_empresa");
    struct Case {
        const char* user;
        std::vector<double> companies;
    } const cases[] = {
        {"ana", {1, 2, 3, 4}}, {"carlos", {1, 2}}, {"beatriz", {3}}, {"visitante", {}}};
    // These sessions are opened by name without a password, as only the permission matters here.
    // For visitante the query must run and give no rows, not fail.
    for (const Case& c : cases) {
        Session s(path_, QString::fromLatin1(c.user));
        std::vector<double> got;
        for (const db::Row& r : s.execute(empresas, {}).rows)
            got.push_back(r[0].toDouble());
        EXPECT_EQ(got, c.companies) << c.user;
    }
}

// ---------------------------------------------------------------------------
// Synthetic data
// ---------------------------------------------------------------------------

class ScaledDemoTest : public ::testing::Test {
protected:
    // Writes a synthetic database into this test's own directory and returns its path. Each call
    // overwrites summary_, which therefore describes the latest database, and calls within one
    // test need different names to keep their files apart.
    QString make(double scale, std::uint64_t seed, const char* name) {
        EXPECT_TRUE(dir_.isValid());
        const QString path = dir_.filePath(QString::fromLatin1(name));
        DemoOptions options;
        options.scale = scale;
        options.seed = seed;
        summary_ = writeDemoDatabase(path, options, {QStringLiteral("x"), QStringLiteral("y")});
        return path;
    }
    // Condenses a database into one string of counts, sums and customer names, so two databases
    // can be compared without attaching them. Multiplying the quantity by the material code ties
    // the sum to which material moved: 2 of material 1 and 3 of material 2 give 8, the other way
    // round 7. total() gives 0.0 for an empty table where sum() would give null, and a null would
    // wipe out the whole concatenation.
    static std::string fingerprint(const QString& path) {
        sqlite3* db = openDatabase(path.toStdString(), false);
        Statement s(db, "SELECT (SELECT count(*) || ':' || total(valor) FROM "
                        "zelto_fin__titulo_receber) || '|' ||"
                        " (SELECT total(valor) FROM zelto_fin__movimento_bancario) || '|' ||"
                        " (SELECT total(quantidade * codigo_material) FROM "
                        "zelto_mat__movimento_estoque) || '|' ||"
                        " (SELECT group_concat(razao_social) FROM zelto_fin__cliente)");
        const std::string f = s.step() ? s.text(0) : std::string();
        sqlite3_close_v2(db); // closes once the statement above is finalized
        return f;
    }
    static long long count(sqlite3* db, const std::string& table) {
        Statement s(db, "SELECT count(*) FROM " + table);
        return s.step() ? s.int64(0) : -1;
    }
    QTemporaryDir dir_;
    DemoSummary summary_;
};

TEST_F(ScaledDemoTest, TheSameSeedGivesTheSameDataAndAnotherSeedOtherData) {
    // Two separate files are made with seed 11, so equality must come from the seed and not from
    // the file; only the seed changes for the third.
    const std::string a = fingerprint(make(0.005, 11, "a.db"));
    const std::string b = fingerprint(make(0.005, 11, "b.db"));
    const std::string c = fingerprint(make(0.005, 12, "c.db"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ScaledDemoTest, RowCountsFollowTheScale) {
    sqlite3* db = openDatabase(make(0.01, 1, "s.db").toStdString(), false);
    // Exact counts at scale 0.01. The 40 locations and 200 materials make 8000 pairs, which leaves
    // room for 4000 stock rows.
    struct Case {
        const char* table;
        long long expected;
    } const cases[] = {
        {"zelto_fis__empresa", 1},
        {"zelto_fin__conta_corrente", 2},
        {"zelto_fin__saldo_conta", 2 * 1826},
        {"zelto_fin__cliente", 500},
        {"zelto_fin__movimento_bancario", 6000},
        {"zelto_fin__credito_indefinido", 300},
        {"zelto_ven__boletim_ocorrencia_dev", 200},
        {"zelto_mat__fornecedor", 50},
        {"zelto_mat__material", 200},
        {"zelto_ven__produto", 250},
        {"zelto_mat__almoxarifado", 40}, // keeps its rows, so the stock rows can scale
        {"zelto_mat__estoque", 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count(db, c.table), c.expected) << c.table;
    // Five movements belong to each stock row, so 4000 stock rows mean 20000 movements.
    EXPECT_EQ(count(db, "zelto_mat__movimento_estoque"), 5 * count(db, "zelto_mat__estoque"));
    // the receivables of the scale, plus the few that reimburse advances
    EXPECT_GE(count(db, "zelto_fin__titulo_receber"), 10000);
    // The reimbursing titles are held to at most 80, so the total must lie between 10000 and
    // 10080.
    EXPECT_LE(count(db, "zelto_fin__titulo_receber"), 10000 + 80);
    EXPECT_GE(count(db, "zelto_fin__titulo_pagar"), 4000 + 80);
    // The filter lets through three origins at most, so a distinct count of 3 means each of them
    // occurs.
    Statement kinds(db, "SELECT count(DISTINCT origem) FROM zelto_fin__titulo_receber WHERE origem "
                        "IN ('F','O','D')");
    ASSERT_TRUE(kinds.step());
    EXPECT_EQ(kinds.int64(0), 3);
    sqlite3_close_v2(db); // closes once `kinds` is finalized
    // The summary groups thousands with a comma, so the 6000 bank movements counted above read
    // 6,000.
    EXPECT_NE(summary_.line().find("movimentos bancarios 6,000"), std::string::npos)
        << summary_.line();
}

TEST_F(ScaledDemoTest, HistoriesOfABulkLoadAreThoseTheTriggersKeep) {
    const QString bulk = make(0.003, 5, "bulk.db");
    // Replay the day totals and stock movements, out of order, through the triggers.
    const QString replay = dir_.filePath(QStringLiteral("replay.db"));
    sqlite3* db = openDatabase(replay.toStdString(), true);
    // The new database has the schema but none of the bulk rows, so the histories compared below
    // can only come from what the inserts set off.
    createSchema(db);
    exec(db, "ATTACH '" + bulk.toStdString() + "' AS bulk");
    // Newest dates go in first, so rows keep arriving before ones already stored and the triggers
    // have to correct later history entries, not just append.
    exec(db, "BEGIN;"
             "INSERT INTO main.zelto_fin__saldo_conta SELECT * FROM bulk.zelto_fin__saldo_conta "
             "ORDER BY data DESC;"
             "INSERT INTO main.zelto_mat__movimento_estoque SELECT * FROM "
             "bulk.zelto_mat__movimento_estoque"
             " ORDER BY data DESC;"
             "COMMIT;");
    // The stock table is compared on the named columns only; the others are compared whole.
    const char* const tables[][2] = {
        {"zelto_fin__historico_saldo_conta", "*"},
        {"zelto_mat__historico_estoque", "*"},
        {"zelto_mat__historico_custo_medio", "*"},
        {"zelto_mat__estoque",
         "codigo_almoxarifado, codigo_material, quantidade, data_ultimo_movimento"},
        {"zelto_mat__custo_medio_atual", "*"},
    };
    for (const auto& [table, columns] : tables) {
        // EXCEPT finds only what the first side has and the second lacks, so each pair runs both
        // ways. If main held rows 1 and 2 and bulk 1, 2 and 3, main less bulk would be empty and
        // only bulk less main would show row 3.
        for (const auto& [a, b] : {std::pair{"main", "bulk"}, std::pair{"bulk", "main"}}) {
            const std::string sql = std::string("SELECT count(*) FROM (SELECT ") + columns +
                                    " FROM " + a + "." + table + " EXCEPT SELECT " + columns +
                                    " FROM " + b + "." + table + ")";
            Statement s(db, sql);
            ASSERT_TRUE(s.step());
            EXPECT_EQ(s.int64(0), 0) << sql;
        }
    }
    // Two empty tables would also compare as equal; these minimums make sure there was something
    // to compare.
    EXPECT_GT(count(db, "main.zelto_mat__historico_estoque"), 100);
    EXPECT_GT(count(db, "main.zelto_mat__historico_custo_medio"), 100);
    EXPECT_GT(count(db, "main.zelto_mat__custo_medio_atual"), 10);
    // Plain sqlite3_close refuses while a statement is open; the ones above end with their loop
    // pass or with count().
    sqlite3_close(db);
}

// ---------------------------------------------------------------------------
// zdb demo
// ---------------------------------------------------------------------------

TEST(ZdbDemoTest, AnExistingFileIsReplacedOnlyWhenAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    // Runs the real program as a child process and returns its exit code. The configuration
    // directory points into the temporary one, so settings of the account running the tests play
    // no part, and the demo password comes from the environment.
    auto zdb = [&](const QStringList& args, QString* output) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("SenhaDoZdb9"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZDB_BINARY),
                QStringList{QStringLiteral("demo"), QStringLiteral("--db"), path} + args);
        // Waits up to two minutes. The output is standard output followed by standard error, so
        // the order between the two streams is lost.
        p.waitForFinished(120000);
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    // Everything below needs the file of this first run, hence the assertion.
    ASSERT_EQ(zdb({}, &out), 0) << out.toStdString();
    // The four companies; without a terminal each step once, no percentages.
    EXPECT_TRUE(out.contains(QStringLiteral("empresas 4,"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("%] "))) << out.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // A set drops repeats, so equal sizes mean no line was printed twice. Empty lines are skipped
    // before, as they would count as repeats.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << out.toStdString();
    const qint64 size = QFileInfo(path).size();

    // Exit code 1 is the refusal to overwrite; the unreadable scale at the end gives 2.
    EXPECT_EQ(zdb({QStringLiteral("--scale"), QStringLiteral("0.001")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("already exists"))) << out.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), size) << "the refused run left the file alone";

    EXPECT_EQ(zdb({QStringLiteral("--scale"), QStringLiteral("0.001"), QStringLiteral("--replace")},
                  &out),
              0)
        << out.toStdString();
    // The size serves as the sign of replacement: data at scale 0.001 takes a different amount of
    // space than the hand-made set.
    EXPECT_NE(QFileInfo(path).size(), size);
    EXPECT_FALSE(out.contains(QStringLiteral("SenhaDoZdb9")));
    EXPECT_EQ(zdb({QStringLiteral("--scale"), QStringLiteral("zero")}, &out), 2);
}

} // namespace
} // namespace zelto::server::testing
