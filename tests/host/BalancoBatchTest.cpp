// zelto-balanco as a night job runs it, on the hand-made demo database: the
// outputs a user reads (PDF text, CSV lines) and every way it refuses to run.
#include "balanco/LinhasBalanco.h"
#include "tests/platform/xlsx/WorkbookReader.h"
#include "tests/support/PdfText.h"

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
    Result run(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BATCH_BINARY), args);
        p.waitForFinished(120000);
        return Result{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const char* name) { return out.filePath(QString::fromLatin1(name)); }
    // The files left in the output folder.
    QStringList leftovers() { return QDir(out.path()).entryList(QDir::Files); }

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
    };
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
