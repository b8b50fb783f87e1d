// The balance sheet's spreadsheet, read back by openpyxl: the header, the
// captions, the amounts as numbers in the report's format, the subtotals and
// totals as SUBTOTAL formulas with the values they give, the result, the
// frozen header, the outline levels and the column widths.
#include "BalancoFixture.h"

#include "balanco/PlanilhaBalanco.h"
#include "platform/xlsx/WorkbookWriter.h"
#include "tests/platform/xlsx/WorkbookReader.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace zelto;
using namespace zelto::balanco;
using namespace zelto::balanco::testing;
using zelto::xlsx::test::readWorkbook;

namespace {

const QString kValor = QStringLiteral("#,##0.00;(#,##0.00)");

BalancoCabecalho cabecalho() {
    BalancoCabecalho c;
    c.empresaLocal = QStringLiteral(" <Todas>");
    c.empresa = QStringLiteral("( 01) ZELTO DISTRIBUIDORA S/A");
    c.dataInicial = QStringLiteral("01/01/2024");
    c.dataFinal = QStringLiteral("31/01/2024");
    c.dataBase = QStringLiteral("15/02/2024");
    c.almoxarifados = QStringLiteral("1,3,7");
    return c;
}

class PlanilhaBalancoTest : public ::testing::Test {
protected:
    QString grava(report::DataPipeline& linhas) {
        const QString path = dir.filePath(QStringLiteral("balanco.xlsx"));
        gravaPlanilhaBalanco(linhas, cabecalho(), path);
        return path;
    }
    QTemporaryDir dir;
};

// A row as the user reads it: 1-based, the caption column B and the amount column D.
struct Linha {
    int row;
    const char* descricao;
    std::optional<double> codigo;
    const char* conta;
    const char* formula;         // "=SUBTOTAL(...)"; null for a plain amount
    std::optional<double> valor; // the amount, or the formula's stored value
    int nivel;                   // outline level
    bool negrito;
};

TEST_F(PlanilhaBalancoTest, TheReportAsAnAccountantReadsIt) {
    auto linhas = balancoFixture();
    const auto wb = readWorkbook(grava(*linhas));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheetNames(), QStringList{"Relatório"});
    const auto& sheet = wb.sheets[0];
    const auto& rows = sheet.rows;
    ASSERT_EQ(rows.size(), 53u);
    auto texto = [&](int row, int col) {
        return rows[std::size_t(row - 1)][std::size_t(col)].value.toString();
    };

    // The header: the title, the filters, the column captions.
    EXPECT_EQ(texto(1, 0), QStringLiteral("Balanço Patrimonial"));
    const std::pair<const char*, const char*> filtros[] = {
        {"Empresa Local:", " <Todas>"},
        {"Empresa:", "( 01) ZELTO DISTRIBUIDORA S/A"},
        {"Período:", "01/01/2024 a 31/01/2024"},
        {"Data Base:", "15/02/2024"},
        {"Almoxarifado:", "1,3,7"}};
    int r = 2;
    for (const auto& [rotulo, valor] : filtros) {
        EXPECT_EQ(texto(r, 0), QString::fromUtf8(rotulo));
        EXPECT_EQ(texto(r, 1), QString::fromUtf8(valor));
        ++r;
    }
    EXPECT_EQ((QStringList{texto(8, 0), texto(8, 1), texto(8, 2), texto(8, 3)}),
              (QStringList{"Código", "Descrição", "Conta", "Saldo"}));
    EXPECT_EQ(sheet.freeze, QStringLiteral("A9"));

    const Linha esperadas[] = {
        {9, "ATIVO", {}, "", nullptr, {}, 1, true},
        {10, "CONTA CORRENTE", {}, "", nullptr, {}, 2, true},
        {11, "CAIXA ECONOMICA", 1, "1234-5", nullptr, 1500.25, 2, false},
        {12, "ITAU MATRIZ", 341, "99887-1", nullptr, -250.10, 2, false},
        {13, "Total CONTA CORRENTE", {}, "", "=SUBTOTAL(9,D10:D12)", 1250.15, 1, true},
        {17, "CLIENTES", {}, "", nullptr, {}, 2, true},
        {20, "(-) DEVOLUCOES DE VENDAS", 9999, "", nullptr, -2345.67, 2, false},
        {21, "Total CLIENTES", {}, "", "=SUBTOTAL(9,D17:D20)", 122111.11, 1, true},
        // a null amount: an empty cell that adds nothing
        {26, "ANDIANTAMENTO FORNECEDORES", 1, "", nullptr, {}, 2, false},
        {27, "Total ADIANTAMENTOS", {}, "", "=SUBTOTAL(9,D25:D26)", 0, 1, true},
        {31, "Total ATIVO", {}, "", "=SUBTOTAL(9,D9:D30)", 183661.76, 0, true},
        {33, "PASSIVO", {}, "", nullptr, {}, 1, true},
        {36, "(-) DEVOLUÇÕES DE COMPRAS", 9999, "", nullptr, -1500, 2, false},
        {37, "Total FORNECEDORES", {}, "", "=SUBTOTAL(9,D34:D36)", 78500, 1, true},
        {45, "Total PASSIVO", {}, "", "=SUBTOTAL(9,D33:D44)", 84821.09, 0, true},
        // the accounts without a type come after the liabilities, in an
        // "ATIVO" of their own and a group without a caption
        {47, "ATIVO", {}, "", nullptr, {}, 1, true},
        {48, "BRADESCO FILIAL", 237, "4455-6", nullptr, 750, 2, false},
        {50, "Total", {}, "", "=SUBTOTAL(9,D48:D49)", 700, 1, true},
        {51, "Total ATIVO", {}, "", "=SUBTOTAL(9,D47:D50)", 700, 0, true},
        // the result: the assets' totals less the liabilities'
        {53, "RESULTADO DO BALANÇO", {}, "", "=D31-D45+D51", 99540.67, 0, true},
    };
    for (const Linha& e : esperadas) {
        SCOPED_TRACE(e.row);
        const auto& row = rows[std::size_t(e.row - 1)];
        EXPECT_EQ(row[1].value.toString(), QString::fromUtf8(e.descricao));
        EXPECT_EQ(row[1].bold, e.negrito);
        if (e.codigo) {
            EXPECT_EQ(row[0].type, QStringLiteral("n"));
            EXPECT_EQ(row[0].value.toDouble(), *e.codigo);
        } else if (e.row != 53) {
            EXPECT_TRUE(row[0].value.isNull());
        }
        EXPECT_EQ(row[2].value.toString(), QString::fromUtf8(e.conta));
        const xlsx::test::Cell& saldo = row[3];
        if (e.formula) {
            EXPECT_EQ(saldo.type, QStringLiteral("f"));
            EXPECT_EQ(saldo.value.toString(), QString::fromUtf8(e.formula));
            EXPECT_NEAR(saldo.stored.toDouble(), *e.valor, 0.005);
            EXPECT_EQ(saldo.format, kValor);
            EXPECT_TRUE(saldo.bold);
        } else if (e.valor) {
            EXPECT_EQ(saldo.type, QStringLiteral("n"));
            EXPECT_DOUBLE_EQ(saldo.value.toDouble(), *e.valor);
            EXPECT_EQ(saldo.format, kValor);
        } else {
            EXPECT_TRUE(saldo.value.isNull());
        }
        const auto nivel = sheet.levels.find(e.row);
        EXPECT_EQ(nivel == sheet.levels.end() ? 0 : nivel->second, e.nivel);
    }
    // The group captions stand indented under the grand group's, the lines further.
    EXPECT_EQ(rows[9][1].indent, 1);
    EXPECT_EQ(rows[10][1].indent, 2);

    // Each column as wide as its longest text or amount, no wider than is useful.
    for (const char* col : {"A", "B", "C", "D"})
        ASSERT_TRUE(sheet.widths.count(QString::fromLatin1(col))) << col;
    EXPECT_GE(sheet.widths.at("B"), double(QStringLiteral("CREDITOS NÃO IDENTIFICADOS").size()));
    EXPECT_LE(sheet.widths.at("B"), 40.0);
    EXPECT_GE(sheet.widths.at("D"), double(QStringLiteral("(123,456.78)").size()));
    EXPECT_GE(sheet.widths.at("A"), double(QStringLiteral("Empresa Local:").size()));
}

TEST_F(PlanilhaBalancoTest, NoLinesGiveTheHeaderAndAResultOfZero) {
    report::MemoryPipeline vazio(lineColumns());
    const auto wb = readWorkbook(grava(vazio));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const auto& rows = wb.sheets[0].rows;
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[8][1].value.toString(), QStringLiteral("RESULTADO DO BALANÇO"));
    EXPECT_EQ(rows[8][3].type, QStringLiteral("n"));
    EXPECT_EQ(rows[8][3].value.toDouble(), 0.0);
}

TEST_F(PlanilhaBalancoTest, AFolderThatDoesNotExistLeavesNothing) {
    auto linhas = balancoFixture();
    EXPECT_THROW(
        gravaPlanilhaBalanco(*linhas, cabecalho(), dir.filePath(QStringLiteral("nao/existe.xlsx"))),
        xlsx::XlsxError);
    EXPECT_TRUE(xlsx::test::folderEntries(dir.path()).isEmpty());
}

} // namespace
