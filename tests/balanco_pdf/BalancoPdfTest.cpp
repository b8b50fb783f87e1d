// From the suite's database to the printed page: the lines statement opened
// through the module's query, read by the report's pipeline and rendered by
// the balance sheet layout into a PDF, read back with pdftotext.
#include "../balanco_linhas/LinhasFixture.h"

#include "balanco/RelatorioBalanco.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QProcess>

namespace zelto::balanco::testing {
namespace {

using zelto::test::pdfLines;

class BalancoPdf : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        bancoPadrao();
        inserir("zelto_fin.tipo_conta_corrente",
                {{"id_tipo_conta", 1}, {"descricao", "CONTA MOVIMENTO"}});
        // 2,000.00 carried in, 765.44 paid out on the last day: 1,234.56
        contaCorrente(7, kEmpresa, 1, QStringLiteral("ITAU MOVIMENTO"), QStringLiteral("4512"),
                      QStringLiteral("3"));
        saldoDia(7, dia(2025, 1, 10), 0, 2000);
        saldoDia(7, kFim, 765.44, 0);
        // An account without a type, overdrawn: it prints in a second ATIVO block.
        contaCorrente(8, kEmpresa, std::nullopt, QStringLiteral("ITAU GARANTIDA"),
                      QStringLiteral("9001"));
        saldoDia(8, dia(2025, 1, 12), 250.10, 0);
        // The chosen stock location: an active one of the company, without stock.
        inserir("zelto_mat.almoxarifado", {{"codigo_almoxarifado", 1},
                                           {"nome", "DEPOSITO ALFA"},
                                           {"codigo_empresa", kEmpresa},
                                           {"ativo", 1}});
    }
};

TEST_F(BalancoPdf, TheStatementsLinesPrintAsTheBalanceSheet) {
    FiltrosBalanco f;
    f.codigoEmpresa = kEmpresa;
    f.dataInicial = DateTime(kInicio);
    f.dataFinal = DateTime(kFim);
    f.dataBase = DateTime(kBase);
    f.codigoEmpresaLocal = 0;
    f.almoxarifados = {QStringLiteral("1")};
    RelatorioBalanco relatorio;
    relatorio.setAntesDeImprimir([&](BalancoCabecalho& cabecalho) {
        cabecalho.empresaLocal = QStringLiteral(" <Todas>");
        cabecalho.empresa = QStringLiteral("( 01) ALFA COMERCIO");
        cabecalho.dataInicial = QStringLiteral("01/01/2025");
        cabecalho.dataFinal = QStringLiteral("31/01/2025");
        cabecalho.dataBase = QStringLiteral("15/02/2025");
        cabecalho.almoxarifados = relatorio.almoxarifado();
        cabecalho.nomeUsuario = QStringLiteral("CONTADOR");
    });
    relatorio.ppReport().setLocale(QLocale::c());
    relatorio.prepara(f);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("balanco.pdf"));
    const auto result = relatorio.imprimePdf(pdf, QDateTime(QDate(2025, 2, 16), QTime(9, 30)));
    ASSERT_TRUE(result.ok);

    const QStringList lines = pdfLines(pdf);
    const QString all = lines.join(QLatin1Char('\n'));
    auto lineWith = [&](const QString& text) {
        for (const QString& l : lines)
            if (l.contains(text))
                return l;
        return QString();
    };
    // Bank account with its type, number and digit (the bank's name is not
    // printed), and its balance as the group's subtotal.
    EXPECT_EQ(lineWith(QStringLiteral("ITAU MOVIMENTO")),
              QStringLiteral("CONTA MOVIMENTO 341 ITAU MOVIMENTO 4512-3 1,234.56 1,234.56"));
    // Sections that always yield their line: a NULL amount prints empty and
    // adds 0 to the group's subtotal; 0 prints 0.00.
    EXPECT_EQ(lineWith(QStringLiteral("DEVOLUCOES DE VENDAS")),
              QStringLiteral("CLIENTES 9999 (-) DEVOLUCOES DE VENDAS 0.00"));
    EXPECT_EQ(lineWith(QStringLiteral("DEVOLUÇÕES DE COMPRAS")),
              QStringLiteral("FORNECEDORES 9999 (-) DEVOLUÇÕES DE COMPRAS 0.00 0.00"));
    // The untyped account among the assets under a caption of its own,
    // negative in parentheses: one ATIVO, before the liabilities.
    EXPECT_EQ(lineWith(QStringLiteral("ITAU GARANTIDA")),
              QStringLiteral("CONTAS SEM TIPO 341 ITAU GARANTIDA 9001 (250.10) (250.10)"));
    EXPECT_LT(all.indexOf(QStringLiteral("ITAU GARANTIDA")),
              all.indexOf(QStringLiteral("PASSIVO")));
    EXPECT_EQ(lines.count(QStringLiteral("ATIVO")), 1);
    // Assets minus liabilities: 1,234.56 - 250.10.
    EXPECT_EQ(lineWith(QStringLiteral("RESULTADO DO BALANÇO")),
              QStringLiteral("RESULTADO DO BALANÇO 984.46"));
    EXPECT_TRUE(all.contains(QStringLiteral("Emissão: 16/02/2025 09:30"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Almoxarifado: 1"))) << all.toStdString();
}

} // namespace
} // namespace zelto::balanco::testing
