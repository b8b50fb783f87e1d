// The same balance sheet from both engines: zdb makes the same demo (the
// hand-made one and a scale-0.01 one) in an embedded file and in a database
// of the throw-away PostgreSQL cluster, then zelto-balanco runs the same
// night job on each and writes the lines statement's rows as CSV. The two
// files must be the same, row by row and byte for byte. Skipped, with the
// cluster's reason, only where the server programs are missing.
#include "tests/support/PostgresCluster.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <ostream>
#include <thread>

namespace {

// exitCode starts at -1 and run() also stores -1 for a process that crashed, so a plain comparison
// with 0 catches a crash as well as an error exit.
struct Saida {
    int exitCode = -1;
    QString out;
    QString err;
};

// Every child process gets this same environment, so the demo passwords in force when zdb fills a
// database are also there when the batch logs in. The two removed variables may be set in the
// shell that starts the tests; left in place, they would reach the children and could change how
// they log in.
QProcessEnvironment environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("senha-demo-de-teste"));
    env.insert(QStringLiteral("ZELTO_DEMO_ROLE_PASSWORD"), QStringLiteral("papel-demo-de-teste"));
    env.remove(QStringLiteral("ZELTO_PASSWORD"));
    env.remove(QStringLiteral("ZELTO_ROLE_PASSWORD"));
    return env;
}

// Blocks until the child ends, for at most ten minutes (600000 ms). QProcess collects both output
// channels while it waits, so a talkative child does not stall on a full pipe, and reading them
// afterwards gives the whole text.
Saida run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A file that cannot be opened gives the same empty array as an empty file. Callers tell a missing
// result by its size: the engine comparison asks for more than five lines, and splitting an empty
// array gives just one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a CSV file the batch wrote (quoted fields may hold commas,
// quotes and line breaks), the first being the header.
QList<QStringList> csvRows(const QString& path) {
    const QString text = QString::fromUtf8(contents(path));
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // One pass with a single flag: inside quotes, commas and line breaks are plain text; outside,
    // they end the cell or the row. For example "a,""b""",1 followed by a line break gives one row
    // of two cells, a,"b" and 1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, or its first half would
            // close the field. The index then skips the second half, and the bound check keeps a
            // quote at the very end of the text from reading past it.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            // A carriage return outside quotes is dropped, so CRLF and LF files give the same
            // rows; inside quotes it stays part of the cell.
            cell += c;
        }
    }
    // Closes a last row that has no line break after it. When the text ends with a line break,
    // cell and row are both empty here and no extra blank row is added.
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

// Per line key (group, origin, subgroup, DETALHES_1), the sum of the
// `valor` column of a batch CSV, in cents.
std::map<QString, qint64> centsByKey(const QString& path, const char* valor) {
    const QList<QStringList> rows = csvRows(path);
    // Sums stay unrounded until all rows are read. Three documents of 0.333333, 0.333333 and
    // 0.333334 add up to 1.000000 and give 100 cents, while rounding each first would give 33 + 33
    // + 33 = 99.
    std::map<QString, double> sums;
    std::map<QString, qint64> out;
    if (rows.isEmpty())
        return out;
    const QStringList& header = rows.first();
    const QList<qsizetype> key{header.indexOf(QStringLiteral("CODIGO_GRUPO")),
                               header.indexOf(QStringLiteral("ORIGEM")),
                               header.indexOf(QStringLiteral("CODIGO_SUBGRUPO")),
                               header.indexOf(QStringLiteral("DETALHES_1"))};
    const qsizetype amount = header.indexOf(QLatin1String(valor));
    // indexOf gives -1 for a missing column. An ASSERT cannot stand in a function that returns a
    // value, so this only records the failure, and the loop condition tests the index again to
    // keep the bad one from being used.
    EXPECT_GE(amount, 0) << valor;
    for (qsizetype r = 1; r < rows.size() && amount >= 0; ++r) {
        const QStringList& row = rows[r];
        QStringList k;
        // value() gives an empty string for an index out of range, so a short row or a missing key
        // column makes an empty part of the key instead of a bad access.
        for (const qsizetype i : key)
            k << row.value(i);
        sums[k.join(QLatin1Char('|'))] +=
            row.value(amount).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    // Stock documents carry six places: the line rounds their sum, not each one.
    for (const auto& [k, sum] : sums)
        out[k] = std::llround(sum * 100);
    return out;
}

// One demo on both engines.
struct Demo {
    const char* name;  // the PostgreSQL database's name
    const char* scale; // empty: the hand-made demo
    const char* user;  // a user who sees every company
};

// One night job on a demo.
struct Case {
    // Used both as the test's name suffix and in the CSV file names, so it must be unique among
    // the cases and hold only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    Demo demo;
    // The company code as text, where "0" stands for all companies; the test compares it with "0"
    // to decide whether to narrow the stock locations.
    const char* empresa;
    const char* empresaLocal;
    bool ocultarSaldoZero;
    // Day, month, year, as the batch's options take them. The defaults cover the whole of 2025, so
    // only a case with another period needs to spell the dates out.
    const char* inicio = "01/01/2025";
    const char* fim = "31/12/2025";
    const char* dataBase = "31/12/2025";
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as raw bytes, mostly pointers that differ from run to run.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The cases below copy these values, so both demos must be defined before kCases.
const Demo kDemo{"motores_demo", "", "ana"};
const Demo kEscala{"motores_escala", "0.01", "bench"};

const Case kCases[] = {
    {"demo_todas_as_empresas", kDemo, "0", "0", false},
    {"demo_empresa_1_sem_saldo_zero", kDemo, "1", "0", true},
    {"demo_empresa_3_local_3", kDemo, "3", "3", false},
    {"escala_todas_as_empresas", kEscala, "0", "0", false},
    {"escala_empresa_1_sem_saldo_zero", kEscala, "1", "0", true},
    {"escala_meio_do_ano", kEscala, "0", "0", false, "01/01/2025", "30/06/2025", "15/06/2025"},
};

class BalancoMotores : public ::testing::TestWithParam<Case> {
protected:
    // The folder belongs to the whole suite, not to one test, because the embedded databases in it
    // are made once and used again by later cases. Deleting it removes the databases and CSV files
    // from disk.
    static void SetUpTestSuite() { folder = new QTemporaryDir(); }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // The demo's two databases, made once: the embedded file and the server's URI.
    static std::pair<QString, QString> databases(const Demo& demo) {
        const QString file = folder->filePath(QLatin1String(demo.name) + QStringLiteral(".db"));
        // Lives on between tests. The embedded file's path stands for the pair, since both
        // databases are made together: the first case of a demo waits for zdb twice, and the other
        // cases of that demo return at once.
        static QStringList made;
        auto& cluster = zelto::test::PostgresCluster::shared();
        const QString uri = cluster.uri(QLatin1String(demo.name));
        if (made.contains(file))
            return {file, uri};
        // The server's database must exist before zdb can connect to it and fill it; the embedded
        // file needs no such step.
        cluster.createDatabase(QLatin1String(demo.name));
        for (const QString& db : {file, uri}) {
            QStringList args{QStringLiteral("demo"), QStringLiteral("--db"), db};
            if (*demo.scale)
                args << QStringLiteral("--scale") << QLatin1String(demo.scale);
            const Saida r = run(QStringLiteral(ZDB_BINARY), args);
            EXPECT_EQ(r.exitCode, 0) << db.toStdString() << ": " << r.err.toStdString();
        }
        made << file;
        return {file, uri};
    }

    // The active stock locations of the demo, as the form's lookup lists them
    // for a user who sees every company.
    static QString almoxarifados(const QString& file) {
        // The list is read from the embedded file alone and then handed to both engines, so a
        // difference in the CSV cannot come from different parameters. Output such as
        // codigo_almoxarifado, 1, 2 on three lines becomes "1,2".
        const Saida r = run(QStringLiteral(ZDB_BINARY),
                            {QStringLiteral("sql"), QStringLiteral("--db"), file,
                             QStringLiteral("select codigo_almoxarifado from zelto_mat.almoxarifado"
                                            " where ativo = 1 order by 1")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList codes = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!codes.isEmpty())
            codes.removeFirst(); // the column's name
        return codes.join(QLatin1Char(','));
    }

    // The batch's CSV of one engine.
    static QByteArray balanco(const QString& db, const Case& c, const QString& locations,
                              const QString& csv) {
        // The two engines' runs of a case differ only in the database and the CSV path. --periodo
        // takes the two values that follow it, so the start and the end must stay next to each
        // other in this order.
        QStringList args{QStringLiteral("--db"),           db,
                         QStringLiteral("--user"),         QLatin1String(c.demo.user),
                         QStringLiteral("--demo"),         QStringLiteral("--empresa"),
                         QLatin1String(c.empresa),         QStringLiteral("--empresa-local"),
                         QLatin1String(c.empresaLocal),    QStringLiteral("--periodo"),
                         QLatin1String(c.inicio),          QLatin1String(c.fim),
                         QStringLiteral("--data-base"),    QLatin1String(c.dataBase),
                         QStringLiteral("--almoxarifado"), locations,
                         QStringLiteral("--csv"),          csv};
        if (c.ocultarSaldoZero)
            args << QStringLiteral("--ocultar-saldo-zero");
        const Saida r = run(QStringLiteral(BATCH_BINARY), args);
        EXPECT_EQ(r.exitCode, 0) << db.toStdString() << ": " << r.err.toStdString();
        return contents(csv);
    }

    static QTemporaryDir* folder;
};

QTemporaryDir* BalancoMotores::folder = nullptr;

TEST_P(BalancoMotores, TheBatchWritesTheSameLinesFromBothEngines) {
    auto& cluster = zelto::test::PostgresCluster::shared();
    // Must come before databases(), which already asks the cluster for a URI and creates databases
    // on it.
    if (!cluster.available())
        GTEST_SKIP() << cluster.skipReason().toStdString();
    const Case& c = GetParam();
    const auto [file, uri] = databases(c.demo);
    // A company's own locations: those of its company among the active ones.
    QString locations = almoxarifados(file);
    // For a single company the full list is replaced by a narrower one. The code goes into the SQL
    // without quotes, so it must be a number.
    if (QLatin1String(c.empresa) != QLatin1String("0")) {
        const Saida r = run(QStringLiteral(ZDB_BINARY),
                            {QStringLiteral("sql"), QStringLiteral("--db"), file,
                             QStringLiteral("select codigo_almoxarifado from zelto_mat.almoxarifado"
                                            " where ativo = 1 and codigo_empresa = %1 order by 1")
                                 .arg(QLatin1String(c.empresa))});
        QStringList codes = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The column's name is the first line of the output, so a single line means that no row
        // was found.
        ASSERT_GT(codes.size(), 1) << "company " << c.empresa << " has no active location";
        codes.removeFirst();
        locations = codes.join(QLatin1Char(','));
    }
    ASSERT_FALSE(locations.isEmpty());

    const QByteArray embedded =
        balanco(file, c, locations, folder->filePath(QLatin1String(c.name) + ".sqlite.csv"));
    const QByteArray server =
        balanco(uri, c, locations, folder->filePath(QLatin1String(c.name) + ".postgres.csv"));

    // Splitting at raw line breaks is enough here: a quoted field holding a break is cut at the
    // same place on both sides if the files are equal.
    const QList<QByteArray> a = embedded.split('\n');
    const QList<QByteArray> b = server.split('\n');
    // A real balance sheet: the header and lines with amounts.
    ASSERT_GT(a.size(), 5) << embedded.toStdString();
    // Comparing line by line first makes the failure name the first row that differs. The loop
    // stops at the shorter list; the size and whole-file checks after it catch what is left over.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(b[i].toStdString(), a[i].toStdString()) << "row " << i;
    EXPECT_EQ(b.size(), a.size());
    EXPECT_EQ(server, embedded);
}

// One picture per run: while another session posts inside the period (bank
// balances and customers' titles change, committed one after another), every
// run of the batch writes documents that add up to its own lines.
TEST(BalancoUmaFoto, TheDocumentsAddUpToTheLinesWhileAWriterPosts) {
    auto& cluster = zelto::test::PostgresCluster::shared();
    if (!cluster.available())
        GTEST_SKIP() << cluster.skipReason().toStdString();
    QTemporaryDir folder;
    const QString uri = cluster.createDatabase(QStringLiteral("uma_foto"));
    const Saida made =
        run(QStringLiteral(ZDB_BINARY), {QStringLiteral("demo"), QStringLiteral("--db"), uri,
                                         QStringLiteral("--scale"), QStringLiteral("0.01")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    QString writerFailure;
    std::thread writer([&] {
        // The writer opens its own connection inside its thread, because a libpq connection must
        // not be used by two threads at once. PQfinish is due even when connecting failed, as
        // PQconnectdb still hands back an object to free.
        PGconn* c = PQconnectdb(uri.toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            writerFailure = QString::fromUtf8(PQerrorMessage(c));
            PQfinish(c);
            return;
        }
        // PQexec runs both updates of one string in a single transaction, so each posting commits
        // as a whole. Every row touched grows by 1000, or 100000 cents: if lines and documents saw
        // different moments, the gap would stand far above the one cent allowed below.
        const char* posting =
            "UPDATE zelto_fin.saldo_conta SET valor_credito = valor_credito + 1000"
            " WHERE (sequencial_conta_corrente, data) IN (SELECT sequencial_conta_corrente, data"
            " FROM zelto_fin.saldo_conta WHERE data BETWEEN '2025-01-01' AND '2025-12-31'"
            " ORDER BY random() LIMIT 3);"
            "UPDATE zelto_fin.titulo_receber SET valor = valor + 1000"
            " WHERE sequencial_titulo_receber IN (SELECT sequencial_titulo_receber"
            " FROM zelto_fin.titulo_receber WHERE data_emissao BETWEEN '2025-01-01' AND"
            " '2025-12-31' AND data_baixa IS NULL ORDER BY random() LIMIT 3)";
        while (!stop) {
            PGresult* r = PQexec(c, posting);
            if (PQresultStatus(r) != PGRES_COMMAND_OK && writerFailure.isEmpty())
                writerFailure = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            ++posted;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        PQfinish(c);
    });
    // A failed ASSERT returns from the test at once, and destroying a thread that is still
    // joinable ends the program. This guard sets the flag and then joins on every way out; joining
    // first would wait forever. It is declared after the flag and the thread, so it is destroyed
    // before them.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Join() {
            stop = true;
            t.join();
        }
    } join{stop, writer};

    const QString user = cluster.uri(QStringLiteral("uma_foto"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString lines = folder.filePath(QStringLiteral("linhas%1.csv").arg(i));
        const QString docs = folder.filePath(QStringLiteral("documentos%1.csv").arg(i));
        // The counter before the run, so that the difference afterwards shows that at least three
        // rounds of the writer fell within it. Without that overlap, matching sums would prove
        // nothing about a consistent picture.
        const int before = posted;
        const Saida r = run(QStringLiteral(BATCH_BINARY), {QStringLiteral("--db"),
                                                           user,
                                                           QStringLiteral("--user"),
                                                           QStringLiteral("bench"),
                                                           QStringLiteral("--demo"),
                                                           QStringLiteral("--empresa"),
                                                           QStringLiteral("0"),
                                                           QStringLiteral("--empresa-local"),
                                                           QStringLiteral("0"),
                                                           QStringLiteral("--periodo"),
                                                           QStringLiteral("01/01/2025"),
                                                           QStringLiteral("31/12/2025"),
                                                           QStringLiteral("--data-base"),
                                                           QStringLiteral("31/12/2025"),
                                                           QStringLiteral("--almoxarifado"),
                                                           QStringLiteral("1"),
                                                           QStringLiteral("--csv"),
                                                           lines,
                                                           QStringLiteral("--detalhes"),
                                                           docs});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(writerFailure, QString());
        EXPECT_GT(posted - before, 2) << "the writer did not post during the run";
        const auto saldo = centsByKey(lines, "SALDO");
        const auto valor = centsByKey(docs, "VALOR");
        ASSERT_GT(saldo.size(), 5U);
        int off = 0;
        for (const auto& [key, cents] : saldo) {
            const auto d = valor.find(key);
            // A line with no documents counts as a document sum of zero, so it passes only when
            // its own balance is within a cent of zero.
            const qint64 documents = d == valor.end() ? 0 : d->second;
            // Stock lines add up to six places before rounding: a cent of slack.
            if (std::llabs(documents - cents) > 1) {
                ++off;
                // Does not stop the test, so one run reports every key that is off, with both
                // amounts in cents.
                ADD_FAILURE() << key.toStdString() << ": line " << cents << ", documents "
                              << documents;
            }
        }
        EXPECT_EQ(off, 0);
    }
}

// The generator replaces GoogleTest's numeric suffixes with the case names, so a single case can
// be picked by name in a filter.
INSTANTIATE_TEST_SUITE_P(Casos, BalancoMotores, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
