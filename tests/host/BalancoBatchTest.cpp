// zelto-balanco as a night job runs it, on the hand-made demo database: the
// outputs a user reads (PDF text, CSV lines) and every way it refuses to run.
#include "balanco/LinhasBalanco.h"
#include "tests/platform/xlsx/WorkbookReader.h"
#include "tests/support/PdfText.h"
#include "tests/support/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct Result {
    int exitCode;
    QString err;
};

class BalancoBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        db = dir->filePath(QStringLiteral("demo.db"));
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(ZDB_BINARY), {QStringLiteral("demo"), QStringLiteral("--db"), db});
        p.waitForFinished(120000);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static QProcessEnvironment environment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("senha-demo-de-teste"));
        env.insert(QStringLiteral("ZELTO_DEMO_ROLE_PASSWORD"),
                   QStringLiteral("papel-demo-de-teste"));
        env.remove(QStringLiteral("ZELTO_PASSWORD"));
        return env;
    }
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        env = environment();
    }

    // The usual night run of company 1 over 2025, with the given changes.
    QStringList argumentos(const QString& usuario = QStringLiteral("ana"),
                           const QString& empresa = QStringLiteral("1"),
                           const QString& almoxarifado = QStringLiteral("1,2")) {
        return {QStringLiteral("--db"),
                db,
                QStringLiteral("--user"),
                usuario,
                QStringLiteral("--demo"),
                QStringLiteral("--empresa"),
                empresa,
                QStringLiteral("--empresa-local"),
                QStringLiteral("0"),
                QStringLiteral("--periodo"),
                QStringLiteral("01/01/2025"),
                QStringLiteral("31/12/2025"),
                QStringLiteral("--data-base"),
                QStringLiteral("31/12/2025"),
                QStringLiteral("--almoxarifado"),
                almoxarifado};
    }
    // `limitBytes`: the run's files cannot grow past that many bytes; `killed`:
    // the system stops the run when one tries (as a kill would), else the write fails.
    Result run(const QStringList& args, rlim_t limitBytes = 0, bool killed = false) {
        QProcess p;
        p.setProcessEnvironment(env);
        if (limitBytes != 0)
            p.setChildProcessModifier([limitBytes, killed] {
                std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
                rlimit l{};
                ::getrlimit(RLIMIT_FSIZE, &l);
                l.rlim_cur = limitBytes;
                ::setrlimit(RLIMIT_FSIZE, &l);
            });
        p.start(QStringLiteral(BATCH_BINARY), args);
        p.waitForFinished(120000);
        return Result{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const char* name) { return out.filePath(QString::fromLatin1(name)); }
    // The files left in the output folder, hidden temporary files included.
    QStringList leftovers() {
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // CSV rows as lists of fields (the lines have no quoted commas but the
    // texts may be quoted).
    static std::vector<QStringList> csv(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<QStringList> rows;
        for (const QString& line :
             QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields;
            QString cur;
            bool quoted = false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar c = line[i];
                if (quoted) {
                    if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                        cur += c, ++i;
                    else if (c == u'"')
                        quoted = false;
                    else
                        cur += c;
                } else if (c == u'"')
                    quoted = true;
                else if (c == u',')
                    fields << cur, cur.clear();
                else
                    cur += c;
            }
            fields << cur;
            rows.push_back(fields);
        }
        return rows;
    }

    static QTemporaryDir* dir;
    static QString db;
    QTemporaryDir out;
    QProcessEnvironment env;
};

QTemporaryDir* BalancoBatchTest::dir = nullptr;
QString BalancoBatchTest::db;

TEST_F(BalancoBatchTest, WritesTheBalanceSheetAsPdfAndItsLinesAsCsv) {
    const Result r = run(argumentos() + QStringList{QStringLiteral("--pdf"), path("balanco.pdf"),
                                                    QStringLiteral("--csv"), path("linhas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Not a terminal: no progress text.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(leftovers(),
              (QStringList{QStringLiteral("balanco.pdf"), QStringLiteral("linhas.csv")}));

    const auto rows = csv(path("linhas.csv"));
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows[0], zelto::balanco::colunasLinhas());
    double resultado = 0;
    QStringList estoques;
    for (size_t i = 1; i < rows.size(); ++i) {
        resultado += rows[i][10].toDouble();
        if (rows[i][4] == QLatin1String("E"))
            estoques << rows[i][5];
    }
    // The two chosen stock locations of company 1 are valued, nothing else.
    estoques.sort();
    EXPECT_EQ(estoques, (QStringList{"1", "2"}));

    const QStringList lines = zelto::test::pdfLines(path("balanco.pdf"));
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Balanço Patrimonial")));
    EXPECT_TRUE(all.contains(QStringLiteral("Empresa: ( 01) Comércio de Alimentos Boa Safra Ltda")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Empresa Local: <Todas>"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Período: 01/01/2025 a 31/12/2025")));
    EXPECT_TRUE(all.contains(QStringLiteral("Data Base: 31/12/2025")));
    EXPECT_TRUE(all.contains(QStringLiteral("Almoxarifado: 1,2")));
    // The result bar is the sum of the lines' computed balances.
    QString bar;
    for (const QString& l : lines)
        if (l.contains(QStringLiteral("RESULTADO DO BALANÇO")))
            bar = l;
    ASSERT_FALSE(bar.isEmpty()) << all.toStdString();
    QString amount = bar.section(u' ', -1);
    const bool negative = amount.startsWith(u'(');
    amount.remove(u'(').remove(u')').remove(u'.').replace(u',', u'.');
    const double printed = (negative ? -1 : 1) * amount.toDouble();
    // pdftotext reads the workstation's separators as the report prints them
    const double printedC = (negative ? -1 : 1) *
                            bar.section(u' ', -1).remove(u'(').remove(u')').remove(u',').toDouble();
    EXPECT_TRUE(std::abs(printed - resultado) < 0.005 || std::abs(printedC - resultado) < 0.005)
        << bar.toStdString() << " vs " << resultado;
}

TEST_F(BalancoBatchTest, AStockLocationOfAnotherCompanyTypedByHandIsRefusedByName) {
    // CARLOS may see companies 1 and 2; location 3 belongs to company 2 and
    // location 4 to company 3.
    struct Case {
        const char* empresa;
        const char* almoxarifado;
        int exitCode;
        const char* message;
        QStringList estoques;
    } const cases[] = {
        {"1",
         "3,4",
         1,
         "Atenção! Almoxarifados 3 e 4 não encontrados para a empresa selecionada.",
         {}},
        {"1", "1,99", 1, "Atenção! Almoxarifado 99 não encontrado para a empresa selecionada.", {}},
        {"0", "3,4", 1, "Atenção! Almoxarifado 4 não encontrado para a empresa selecionada.", {}},
        {"0", "1,3", 0, "", {QStringLiteral("1"), QStringLiteral("3")}},
    };
    for (const Case& c : cases) {
        const QString file = path("linhas.csv");
        const Result r = run(argumentos(QStringLiteral("carlos"), QString::fromLatin1(c.empresa),
                                        QString::fromLatin1(c.almoxarifado)) +
                             QStringList{QStringLiteral("--csv"), file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.almoxarifado << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed(), QString::fromUtf8(c.message)) << c.almoxarifado;
        QStringList estoques;
        if (c.exitCode == 0) {
            for (const QStringList& row : csv(file))
                if (row[4] == QLatin1String("E"))
                    estoques << row[5];
            estoques.sort();
        } else {
            EXPECT_TRUE(leftovers().isEmpty()) << c.almoxarifado;
        }
        EXPECT_EQ(estoques, c.estoques) << c.almoxarifado;
        QFile::remove(file);
    }
}

TEST_F(BalancoBatchTest, EachRefusalHasItsMessageAndExitStatusAndLeavesNoFile) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* message;
    };
    const QString pdf = path("balanco.pdf");
    const QStringList saida{QStringLiteral("--pdf"), pdf};
    auto com = [&](QStringList a, const char* op, const char* valor) {
        a[a.indexOf(QString::fromLatin1(op)) + 1] = QString::fromUtf8(valor);
        return a + saida;
    };
    const QStringList base = argumentos();
    QStringList invertido = base;
    invertido[invertido.indexOf(QStringLiteral("--periodo")) + 1] = QStringLiteral("31/12/2025");
    invertido[invertido.indexOf(QStringLiteral("--periodo")) + 2] = QStringLiteral("01/01/2025");
    const Case cases[] = {
        {"end before start", invertido + saida, 1,
         "ATENÇÃO: A data final deve ser maior ou igual a data inicial."},
        {"no stock location", com(base, "--almoxarifado", ""), 1,
         "Atenção! O Almoxarifado deve ser informado!."},
        {"a line that is no number", com(base, "--almoxarifado", "1,abc"), 1,
         "'abc' não é um valor inteiro válido."},
        {"a company the user may not see", argumentos(QStringLiteral("beatriz")) + saida, 1,
         "A empresa 1 não existe ou o usuário BEATRIZ não tem acesso a ela."},
        {"a day outside the calendar", com(base, "--data-base", "31/02/2025"), 2,
         "data inválida em --data-base: 31/02/2025"},
        {"no output", base, 2, "informe ao menos uma saída"},
        {"an unknown option", base + QStringList{QStringLiteral("--senha"), QStringLiteral("x")}, 2,
         "opção desconhecida: --senha"},
        {"a folder that does not exist",
         argumentos() + QStringList{QStringLiteral("--pdf"), path("nao/existe.pdf")}, 1,
         "Não foi possível gravar \"%1/nao/existe.pdf\": a pasta \"%1/nao\" não existe.\n"},
        {"a spreadsheet's folder that does not exist",
         argumentos() + QStringList{QStringLiteral("--xlsx"), path("nao/existe.xlsx")}, 1,
         "Não foi possível gravar \"%1/nao/existe.xlsx\": a pasta \"%1/nao\" não existe.\n"},
        {"a CSV's folder that does not exist, after a good output",
         argumentos() + QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"),
                                    path("nao/existe.csv")},
         1, "Não foi possível gravar \"%1/nao/existe.csv\": a pasta \"%1/nao\" não existe.\n"},
        {"a stock location that does not exist", com(base, "--almoxarifado", "1,99"), 1,
         "Atenção! Almoxarifado 99 não encontrado para a empresa selecionada."},
        {"a link to a file that does not exist",
         argumentos() + QStringList{QStringLiteral("--pdf"), path("atalhos/atalho.pdf")}, 1,
         "O caminho \"%1/atalhos/atalho.pdf\" é um atalho (link simbólico) para "
         "\"%1/atalhos/alvo.pdf\", "
         "que não "
         "existe; nada foi gravado.\n"},
    };
    // Left by someone else, pointing where a file of the run would be made.
    ASSERT_TRUE(QDir().mkdir(path("atalhos")));
    ASSERT_TRUE(QFile::link(path("atalhos/alvo.pdf"), path("atalhos/atalho.pdf")));
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        const QString message = QString::fromUtf8(c.message);
        // A folder's message is the whole output, naming the folder.
        if (message.contains(QLatin1String("%1")))
            EXPECT_EQ(r.err, message.arg(out.path())) << c.name;
        else
            EXPECT_TRUE(r.err.contains(message)) << c.name << ": " << r.err.toStdString();
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("\nuso: zelto-balanco --db ARQUIVO")))
                << c.name;
        }
        EXPECT_TRUE(leftovers().isEmpty())
            << c.name << ": " << leftovers().join(u' ').toStdString();
    }
    EXPECT_EQ(QDir(path("atalhos")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("atalho.pdf")});
}

// A setting the driver cannot read, or whose server is not there, is told
// (by the batch and by zdb alike) without ever showing the password it holds.
TEST_F(BalancoBatchTest, AMalformedSettingNeverShowsItsPassword) {
    const char* const settings[] = {
        "postgresql://ANA:S3cr3tPW@[::1:5432/zdemo",
        "postgresql://ANA:S3cr3tPW@[::1]:54x2/zdemo",
        "postgresql://ANA:S3cr3tPW[::1]:5432/zdemo",
        "postgresql://ANA:S3cr3tPW@maquina:5432/zdemo?nada=1",
        "postgresql://ANA:S3cr3tPW@/zdemo?host=/nao/existe",
        "postgresql://ANA:p@S3cr3tPW@/zdemo?host=/nao/existe",
        "postgresql://ANA:S3cr3t%zzPW@/zdemo",
        "postgresql:///zdemo?host=/nao/existe&password=S3cr3tPW",
        "postgresql:///zdemo?password=S3cr3tPW&sslmode=nenhum",
        "host=/nao/existe dbname=zdemo password=S3cr3tPW",
        "sqlite:/nao/existe/password=S3cr3tPW",
    };
    env.insert(QStringLiteral("ZELTO_PASSWORD"), QStringLiteral("senha-demo-de-teste"));
    env.insert(QStringLiteral("ZELTO_ROLE_PASSWORD"), QStringLiteral("papel-demo-de-teste"));
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        QStringList args = argumentos();
        args[1] = QString::fromLatin1(setting);
        args.removeAll(QStringLiteral("--demo"));
        args << QStringLiteral("--csv") << path("linhas.csv");
        const Result batch = run(args);
        EXPECT_EQ(batch.exitCode, 1) << batch.err.toStdString();
        EXPECT_FALSE(batch.err.trimmed().isEmpty());
        EXPECT_FALSE(batch.err.contains(QLatin1String("cr3t"))) << batch.err.toStdString();

        QProcess zdb;
        zdb.setProcessEnvironment(env);
        zdb.start(QStringLiteral(ZDB_BINARY),
                  {QStringLiteral("sql"), QStringLiteral("--db"), QString::fromLatin1(setting),
                   QStringLiteral("--user"), QStringLiteral("ana"),
                   QStringLiteral("select 1 from dual")});
        zdb.waitForFinished(60000);
        const QString err = QString::fromUtf8(zdb.readAllStandardError());
        EXPECT_EQ(zdb.exitCode(), 1) << err.toStdString();
        EXPECT_FALSE(err.trimmed().isEmpty());
        EXPECT_FALSE(err.contains(QLatin1String("cr3t"))) << err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(zdb.readAllStandardOutput()).isEmpty());
    }
}

TEST_F(BalancoBatchTest, NoPasswordOnTheCommandLineAndAWrongOneIsRefused) {
    QStringList args = argumentos();
    args.removeAll(QStringLiteral("--demo"));
    Result r = run(args + QStringList{QStringLiteral("--csv"), path("l.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Informe a senha (ZELTO_PASSWORD ou --demo)")))
        << r.err.toStdString();
    env.insert(QStringLiteral("ZELTO_PASSWORD"), QStringLiteral("nao-e-esta-9876"));
    r = run(args + QStringList{QStringLiteral("--csv"), path("l.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-01017"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("nao-e-esta-9876")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BalancoBatchTest, ARolePasswordThatCannotBeUsedIsRefusedAsTheHostRefusesIt) {
    struct Case {
        const char* rolePassword;
        const char* expected;
    } const cases[] = {
        // The password stands quoted in SET ROLE, where a double quote cannot.
        {"papel\"secreto-77", "A senha do perfil de acesso ZELTO_USER contém aspas duplas"},
        {"papel-errado-77", "ORA-01979"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rolePassword);
        env.insert(QStringLiteral("ZELTO_ROLE_PASSWORD"), QString::fromUtf8(c.rolePassword));
        const Result r = run(argumentos() + QStringList{QStringLiteral("--csv"), path("l.csv")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.expected))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("-77"))) << r.err.toStdString();
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(BalancoBatchTest, ADatabaseErrorGivesTheServersReadableMessage) {
    // A copy of the demo that lost a table the statement reads.
    const QString broken = out.filePath(QStringLiteral("quebrado.db"));
    ASSERT_TRUE(QFile::copy(db, broken));
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                             "c.execute('DROP TABLE zelto_fin__tipo_conta_corrente'); c.commit()"),
              broken});
    py.waitForFinished(30000);
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QStringList args = argumentos();
    args[args.indexOf(QStringLiteral("--db")) + 1] = broken;
    const QString pdf = path("balanco.pdf");
    const Result r = run(args + QStringList{QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
}

} // namespace

TEST_F(BalancoBatchTest, WritesTheBalanceSheetAsASpreadsheetReadBackByAnIndependentReader) {
    const Result r = run(argumentos() + QStringList{QStringLiteral("--xlsx"), path("balanco.xlsx"),
                                                    QStringLiteral("--csv"), path("linhas.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(leftovers(),
              (QStringList{QStringLiteral("balanco.xlsx"), QStringLiteral("linhas.csv")}));

    const auto wb = zelto::xlsx::test::readWorkbook(path("balanco.xlsx"));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheetNames(), QStringList{QStringLiteral("Relatório")});
    const auto& sheet = wb.sheets[0];
    const auto& rows = sheet.rows;
    ASSERT_GT(rows.size(), 9u);
    auto texto = [&](std::size_t row, std::size_t col) { return rows[row][col].value.toString(); };
    // The header: the report's title and the filters, as the PDF prints them.
    EXPECT_EQ(texto(0, 0), QStringLiteral("Balanço Patrimonial"));
    EXPECT_EQ(texto(1, 1), QStringLiteral(" <Todas>"));
    EXPECT_EQ(texto(2, 1), QStringLiteral("( 01) Comércio de Alimentos Boa Safra Ltda"));
    EXPECT_EQ(texto(3, 1), QStringLiteral("01/01/2025 a 31/12/2025"));
    EXPECT_EQ(texto(4, 1), QStringLiteral("31/12/2025"));
    EXPECT_EQ(texto(5, 1), QStringLiteral("1,2"));
    EXPECT_EQ(sheet.freeze, QStringLiteral("A9"));

    // Every line of the statement is a line of the sheet, with its amount as
    // a number in the report's format; the subtotals and totals are formulas.
    const auto linhas = csv(path("linhas.csv"));
    QStringList esperadas, lidas;
    double resultado = 0;
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        const QString saldo = linhas[i][9].isEmpty()
                                  ? QStringLiteral("-")
                                  : QString::number(linhas[i][9].toDouble(), 'f', 2);
        esperadas << linhas[i][6] + QLatin1Char('=') + saldo;
        resultado += linhas[i][10].toDouble();
    }
    int formulas = 0;
    for (std::size_t row = 8; row < rows.size(); ++row) {
        const auto& saldo = rows[row][3];
        const auto nivel = sheet.levels.find(int(row) + 1);
        if (saldo.type == QLatin1String("f")) {
            ++formulas;
            EXPECT_EQ(saldo.format, QStringLiteral("#,##0.00;(#,##0.00)"));
            continue;
        }
        // a line of the statement: level 2 and not a group's bold caption
        if (nivel == sheet.levels.end() || nivel->second != 2 || rows[row][1].bold)
            continue;
        lidas << texto(row, 1) + QLatin1Char('=') +
                     (saldo.value.isNull() ? QStringLiteral("-")
                                           : QString::number(saldo.value.toDouble(), 'f', 2));
        if (!saldo.value.isNull()) {
            EXPECT_EQ(saldo.format, QStringLiteral("#,##0.00;(#,##0.00)"));
        }
    }
    EXPECT_EQ(lidas.join(u'|').toStdString(), esperadas.join(u'|').toStdString());
    EXPECT_GT(formulas, 4);
    // The result line: the same figure as the statement's computed balances.
    const auto& ultima = rows.back();
    EXPECT_EQ(ultima[1].value.toString(), QStringLiteral("RESULTADO DO BALANÇO"));
    EXPECT_EQ(ultima[3].type, QStringLiteral("f"));
    EXPECT_NEAR(ultima[3].stored.toDouble(), resultado, 0.005);
}

TEST_F(BalancoBatchTest, WritesEveryLinesDocumentsAsCsvAndAsOneSheetPerSection) {
    const Result r =
        run(argumentos() + QStringList{QStringLiteral("--csv"), path("linhas.csv"),
                                       QStringLiteral("--detalhes"), path("docs.csv"),
                                       QStringLiteral("--detalhes-xlsx"), path("docs.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("docs.csv"), QStringLiteral("docs.xlsx"),
                                        QStringLiteral("linhas.csv")}));

    // Every line's documents add up to its SALDO; the key is the line's as
    // the lines CSV prints it (group, origem, subgroup, account).
    const auto docs = csv(path("docs.csv"));
    ASSERT_GT(docs.size(), 50u);
    EXPECT_EQ(docs[0],
              (QStringList{"CODIGO_GRANDE_GRUPO", "CODIGO_GRUPO", "ORIGEM", "CODIGO_SUBGRUPO",
                           "DETALHES_1", "DOCUMENTO", "PARCEIRO", "DATA", "VALOR"}));
    std::map<QString, double> soma;
    std::map<QString, int> quantos;
    for (std::size_t i = 1; i < docs.size(); ++i) {
        ASSERT_EQ(docs[i].size(), 9) << docs[i].join(u',').toStdString();
        const QString chave =
            QStringList{docs[i][1], docs[i][2], docs[i][3], docs[i][4]}.join(u'|');
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d 00:00:00$"))
                        .match(docs[i][7])
                        .hasMatch())
            << docs[i][7].toStdString();
        bool ok = false;
        soma[chave] += docs[i][8].toDouble(&ok); // a dot as decimal separator
        EXPECT_TRUE(ok) << docs[i][8].toStdString();
        ++quantos[chave];
    }
    int comDocumentos = 0;
    const auto linhas = csv(path("linhas.csv"));
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        const QString chave =
            QStringList{linhas[i][2], linhas[i][4], linhas[i][5], linhas[i][7]}.join(u'|');
        EXPECT_NEAR(std::round(soma[chave] * 100) / 100, linhas[i][9].toDouble(), 0.005)
            << chave.toStdString();
        comDocumentos += quantos[chave] > 0;
        quantos.erase(chave);
    }
    EXPECT_GE(comDocumentos, 15);
    EXPECT_TRUE(quantos.empty()) << "documents of no line: "
                                 << quantos.begin()->first.toStdString();
    // A bank account's documents carry its number; the customers' lines none.
    EXPECT_TRUE(soma.count(QStringLiteral("1|B|1|45021-7")));
    EXPECT_TRUE(soma.count(QStringLiteral("102|F|2|")));

    // The workbook: one sheet per section, the same rows, codes, amounts and
    // dates as numbers and dates (openpyxl prints each cell's Python type).
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, openpyxl\n"
                             "wb = openpyxl.load_workbook(sys.argv[1])\n"
                             "print('|'.join(wb.sheetnames))\n"
                             "for ws in wb:\n"
                             "    for row in ws.iter_rows(min_row=2, values_only=True):\n"
                             "        print('\\t'.join('%s:%s' % (type(v).__name__, v) for v in "
                             "row))\n"),
              path("docs.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList out =
        QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out[0], QStringLiteral("Contas|Clientes|Devoluções de Vendas|Estoques|"
                                     "Adiantamentos Fornecedores|Diversos a Receber|Fornecedores|"
                                     "Devoluções de Compras|Adiantamentos Clientes|"
                                     "Créditos Não Identificados|Diversos a Pagar"));
    ASSERT_EQ(std::size_t(out.size()), docs.size()); // the sheet names, then every document
    double total = 0, totalCsv = 0;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QStringList cells = out[i].split(u'\t');
        ASSERT_EQ(cells.size(), 9) << out[i].toStdString();
        EXPECT_TRUE(cells[0].startsWith(QStringLiteral("int:")) ||
                    cells[0].startsWith(QStringLiteral("float:")))
            << cells[0].toStdString();
        EXPECT_TRUE(cells[7].startsWith(QStringLiteral("datetime:"))) << cells[7].toStdString();
        ASSERT_TRUE(cells[8].startsWith(QStringLiteral("int:")) ||
                    cells[8].startsWith(QStringLiteral("float:")))
            << cells[8].toStdString();
        total += cells[8].section(u':', 1).toDouble();
        totalCsv += docs[std::size_t(i)][8].toDouble();
    }
    EXPECT_NEAR(total, totalCsv, 0.005);

    // A folder that does not exist: the message, exit 1, nothing left behind.
    const Result falha =
        run(argumentos() + QStringList{QStringLiteral("--detalhes"), path("nao/existe.csv")});
    EXPECT_EQ(falha.exitCode, 1);
    EXPECT_TRUE(falha.err.contains(QStringLiteral("Não foi possível gravar")))
        << falha.err.toStdString();
}

// The run's five outputs, named in `folder`.
static QStringList todasAsSaidas(const QString& folder) {
    return {QStringLiteral("--pdf"),           folder + QStringLiteral("/balanco.pdf"),
            QStringLiteral("--xlsx"),          folder + QStringLiteral("/balanco.xlsx"),
            QStringLiteral("--csv"),           folder + QStringLiteral("/linhas.csv"),
            QStringLiteral("--detalhes"),      folder + QStringLiteral("/documentos.csv"),
            QStringLiteral("--detalhes-xlsx"), folder + QStringLiteral("/documentos.xlsx")};
}

// Customers whose names a spreadsheet program would run as formulas: the
// documents' CSV writes them behind an apostrophe, the workbook as text cells.
TEST_F(BalancoBatchTest, NamesThatLookLikeFormulasStayTextInTheCsvAndTheWorkbook) {
    const QString copia = path("formulas.db");
    ASSERT_TRUE(QFile::copy(db, copia));
    QProcess zdb;
    zdb.setProcessEnvironment(env);
    zdb.start(
        QStringLiteral(ZDB_BINARY),
        {QStringLiteral("sql"), QStringLiteral("--db"), copia,
         QStringLiteral("update zelto_fin.cliente set razao_social = case mod(codigo_cliente, "
                        "3) when 0 then '=1+1' when 1 then '@SUM(1,2)' else '-2+3' end")});
    ASSERT_TRUE(zdb.waitForFinished(60000));
    ASSERT_EQ(zdb.exitCode(), 0) << zdb.readAllStandardError().toStdString();
    QStringList args = argumentos();
    args[1] = copia;
    const Result r = run(args + QStringList{QStringLiteral("--detalhes"), path("docs.csv"),
                                            QStringLiteral("--detalhes-xlsx"), path("docs.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    QFile arquivo(path("docs.csv"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    const QStringList nomes{QStringLiteral("=1+1"), QStringLiteral("@SUM(1,2)"),
                            QStringLiteral("-2+3")};
    int clientes = 0;
    for (const QStringList& linha : csv(path("docs.csv")))
        if (linha.value(1) == QLatin1String("102") && linha.value(2) == QLatin1String("F")) {
            ++clientes;
            EXPECT_TRUE(linha.value(6).startsWith(u'\'') && nomes.contains(linha.value(6).mid(1)))
                << linha.join(u',').toStdString();
        }
    EXPECT_GT(clientes, 10);
    // As the file holds them: quoted, the apostrophe inside the quotes.
    EXPECT_TRUE(texto.contains(QStringLiteral(",\"'=1+1\",")));
    EXPECT_FALSE(texto.contains(QStringLiteral(",=1+1,")));

    // The workbook: the same names as text cells, no formula anywhere.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, openpyxl\n"
                             "wb = openpyxl.load_workbook(sys.argv[1])\n"
                             "ws = wb['Clientes']\n"
                             "for row in ws.iter_rows(min_row=2):\n"
                             "    c = row[6]\n"
                             "    print('%s|%s' % (c.data_type, c.value))\n"),
              path("docs.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList celulas =
        QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(celulas.size(), clientes);
    for (const QString& c : celulas)
        EXPECT_TRUE(c.startsWith(QStringLiteral("s|")) && nomes.contains(c.mid(2)))
            << c.toStdString();
}

TEST_F(BalancoBatchTest, EveryOutputGetsTheUmasksPermissionsOrKeepsThoseOfTheFileItReplaces) {
    const QStringList nomes{"balanco.pdf", "balanco.xlsx", "linhas.csv", "documentos.csv",
                            "documentos.xlsx"};
    struct Case {
        const char* what;
        mode_t umask;
        int before; // the permissions of the file there before; -1: none
        int expected;
    } const cases[] = {
        {"new files, umask 022", 022, -1, 0644},
        {"new files, umask 077", 077, -1, 0600},
        {"replacing 0640 files, umask 022", 022, 0640, 0640},
        {"replacing 0664 files, umask 077", 077, 0664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& n : nomes) {
            QFile::remove(out.filePath(n));
            if (c.before >= 0)
                zelto::test::putFile(out.filePath(n), "o de ontem", c.before);
        }
        Result r;
        {
            zelto::test::UmaskScope mask(c.umask); // the run inherits it
            r = run(argumentos() + todasAsSaidas(out.path()));
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString& n : nomes) {
            EXPECT_EQ(zelto::test::modeOf(out.filePath(n)), c.expected)
                << n.toStdString() << ": " << std::oct << zelto::test::modeOf(out.filePath(n));
            EXPECT_NE(zelto::test::contentOf(out.filePath(n)), QByteArray("o de ontem"))
                << n.toStdString();
        }
        QStringList esperados = nomes;
        esperados.sort();
        EXPECT_EQ(leftovers(), esperados);
    }
}

TEST_F(BalancoBatchTest, APathThatIsNoFileIsRefusedBeforeTheRunAndLeftAsItWas) {
    ASSERT_TRUE(QDir().mkdir(path("pasta")));
    zelto::test::makeFifo(path("fila"));
    zelto::test::makeSocket(path("sock"));
    ASSERT_TRUE(QFile::link(path("fila"), path("atalho")));
    struct Case {
        const char* option;
        const char* name;
        const char* kind; // what stays there
        const char* message;
    } const cases[] = {
        {"--csv", "fila", "fifo",
         "O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi gravado nele.\n"},
        {"--pdf", "pasta", "folder", "O caminho \"%1\" é uma pasta, não um arquivo.\n"},
        {"--xlsx", "sock", "socket",
         "O caminho \"%1\" é um socket, não um arquivo; nada foi gravado nele.\n"},
        {"--detalhes", "atalho", "link",
         "O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi gravado nele.\n"},
        {"--detalhes-xlsx", "fila", "fifo",
         "O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi gravado nele.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const QString target = path(c.name);
        // a good output first: the refusal comes before it is written
        const Result r = run(argumentos() + QStringList{QStringLiteral("--pdf"), path("bom.pdf"),
                                                        QString::fromLatin1(c.option), target});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, QString::fromUtf8(c.message).arg(target));
        EXPECT_EQ(zelto::test::kindOf(target), QString::fromLatin1(c.kind));
        EXPECT_EQ(zelto::test::allEntries(out.path()),
                  (QStringList{"atalho", "fila", "pasta", "sock"}));
    }
    EXPECT_EQ(zelto::test::allEntries(path("pasta")), QStringList{});
}

TEST_F(BalancoBatchTest, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    ASSERT_TRUE(QDir().mkdir(path("relatorios")));
    zelto::test::putFile(path("relatorios/dezembro.pdf"), "o de ontem", 0640);
    ASSERT_TRUE(QFile::link(QStringLiteral("relatorios/dezembro.pdf"), path("ultimo.pdf")));
    const Result r = run(argumentos() + QStringList{QStringLiteral("--pdf"), path("ultimo.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(zelto::test::kindOf(path("ultimo.pdf")), QStringLiteral("link"));
    EXPECT_TRUE(zelto::test::contentOf(path("relatorios/dezembro.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(zelto::test::modeOf(path("relatorios/dezembro.pdf")), 0640);
    EXPECT_TRUE(zelto::test::pdfLines(path("ultimo.pdf"))
                    .join(u'\n')
                    .contains(QStringLiteral("Balanço Patrimonial")));
    EXPECT_EQ(zelto::test::allEntries(path("relatorios")), QStringList{"dezembro.pdf"});
}

TEST_F(BalancoBatchTest, OneFileGivenForTwoOutputsIsRefused) {
    ASSERT_TRUE(QDir().mkdir(path("sub")));
    ASSERT_TRUE(QFile::link(path("linhas.csv"), path("atalho.csv")));
    struct Case {
        QStringList saidas;
        QString message;
    } const cases[] = {
        {{"--pdf", path("a.pdf"), "--csv", path("a.pdf")},
         QStringLiteral("o arquivo %1 foi informado para duas saídas (--pdf e --csv)")
             .arg(path("a.pdf"))},
        {{"--csv", path("x.csv"), "--xlsx", path("sub/../x.csv")},
         QStringLiteral("o arquivo %1 foi informado para duas saídas (--csv e --xlsx)")
             .arg(path("sub/../x.csv"))},
        {{"--csv", path("linhas.csv"), "--pdf", path("b.pdf"), "--detalhes", path("atalho.csv")},
         QStringLiteral("o arquivo %1 foi informado para duas saídas (--csv e --detalhes)")
             .arg(path("atalho.csv"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const Result r = run(argumentos() + c.saidas);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zelto-balanco: ") + c.message))
            << r.err.toStdString();
        EXPECT_EQ(leftovers(), QStringList{"atalho.csv"}) << "only the link made here";
    }
}

TEST_F(BalancoBatchTest, AnOutputThatFailsRemovesTheOnesFinishedBeforeAndSaysWhy) {
    struct Case {
        QStringList saidas;
        const char* failing;
    } const cases[] = {
        // the outputs before the last fit under the limit, the last does not
        {{"--csv", path("linhas.csv"), "--xlsx", path("balanco.xlsx"), "--pdf",
          path("balanco.pdf")},
         "balanco.pdf"},
        {{"--csv", path("linhas.csv"), "--xlsx", path("balanco.xlsx"), "--detalhes",
          path("documentos.csv")},
         "documentos.csv"},
        {{"--csv", path("linhas.csv"), "--detalhes-xlsx", path("documentos.xlsx")},
         "documentos.xlsx"},
    };
    const rlim_t limits[] = {20 * 1024, 12 * 1024, 8 * 1024};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        const Result r = run(argumentos() + c.saidas, limits[k++], false);
        EXPECT_EQ(r.exitCode, 1);
        // the last line: the spreadsheet library says its own words before it
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("Não foi possível gravar \"%1\": o arquivo "
                                                  "excede o tamanho permitido.\n")
                                       .arg(path(c.failing))))
            << r.err.toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }
}

// Yesterday's report under the names of today's: a run that fails on its
// last output puts back the files its finished outputs had replaced, as they
// were (content and permissions), and removes only what it made.
TEST_F(BalancoBatchTest, AFailedRunPutsBackTheFilesItsFinishedOutputsReplaced) {
    const QByteArray ontem = "relatório de ontem\n";
    for (const char* nome : {"linhas.csv", "balanco.xlsx"}) {
        QFile f(path(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ontem);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup));
    }
    const Result r =
        run(argumentos() + QStringList{"--csv", path("linhas.csv"), "--xlsx", path("balanco.xlsx"),
                                       "--detalhes", path("documentos.csv")},
            12 * 1024, false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("Não foi possível gravar \"%1\": o arquivo "
                                              "excede o tamanho permitido.\n")
                                   .arg(path("documentos.csv"))))
        << r.err.toStdString();
    EXPECT_EQ(leftovers(),
              (QStringList{QStringLiteral("balanco.xlsx"), QStringLiteral("linhas.csv")}));
    for (const char* nome : {"linhas.csv", "balanco.xlsx"}) {
        QFile f(path(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        EXPECT_EQ(f.readAll(), ontem) << nome;
        EXPECT_EQ(QFileInfo(f).permissions() & 0x7077, // owner, group, others
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup)
            << nome;
    }

    // The same run without the limit replaces them and leaves no kept copy.
    const Result ok = run(argumentos() +
                          QStringList{"--csv", path("linhas.csv"), "--xlsx", path("balanco.xlsx")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(leftovers(),
              (QStringList{QStringLiteral("balanco.xlsx"), QStringLiteral("linhas.csv")}));
    QFile f(path("linhas.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("CODIGO_GRANDE_GRUPO"));
}

TEST_F(BalancoBatchTest, TheNextRunRemovesWhatAKilledRunLeftAndNothingElse) {
    const QStringList pdf{QStringLiteral("--pdf"), path("balanco.pdf")};
    // Stopped by the system while the PDF grows past the limit.
    const Result morto = run(argumentos() + pdf, 8 * 1024, true);
    ASSERT_NE(morto.exitCode, 0);
    const QStringList restos = leftovers();
    ASSERT_EQ(restos.size(), 1) << restos.join(u' ').toStdString();
    const QString resto = out.filePath(restos[0]);
    EXPECT_TRUE(restos[0].startsWith(QStringLiteral(".balanco.pdf.zelto-"))) << resto.toStdString();

    // Files that are not that run's: a writer still running (this test), another
    // output's, another program's.
    const QString vivo = QStringLiteral(".balanco.pdf.zelto-%1-aB3xYz.part").arg(::getpid());
    const QString outraSaida =
        QStringLiteral(".outro.pdf.zelto-%1-aB3xYz.part").arg(zelto::test::endedProcess());
    const QString outroPrograma = QStringLiteral(".balanco.pdf.swp");
    for (const QString& f : {vivo, outraSaida, outroPrograma})
        zelto::test::putFile(out.filePath(f), "não é deste");

    const Result r = run(argumentos() + pdf);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        r.err,
        QStringLiteral("Removido \"%1\", deixado por uma execução interrompida.\n").arg(resto));
    QStringList esperados{QStringLiteral("balanco.pdf"), vivo, outraSaida, outroPrograma};
    esperados.sort();
    EXPECT_EQ(leftovers(), esperados);
}
