// The frame of the statement: its thirteen columns in order, and the five
// sections that always yield their one row.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Adds nothing to the base, so the database holds only what the base SetUp inserts: a user,
// companies and currencies, but no accounts, titles, stock or credits.
class EstruturaTest : public LinhasBalancoTest {};

// Opens the query by hand because executar() looks fields up by name and would not notice columns
// that changed places. The text is taken straight from qrRelatorioSql(), so ZELTO_LINHAS_SQL has
// no effect on this test.
TEST_F(EstruturaTest, ColunasDoResultadoEmOrdemComNomesEmMaiusculas) {
    db::Query q;
    q.setSql(qrRelatorioSql());
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), 1);
    q.setDateTime(QStringLiteral("DATA_INICIAL"), DateTime(kInicio));
    q.setDateTime(QStringLiteral("DATA_FINAL"), DateTime(kFim));
    q.setDateTime(QStringLiteral("DATA_BASE"), DateTime(kBase));
    q.setFloat(QStringLiteral("CODIGO_EMPRESA_LOCAL"), 0);
    q.setInteger(QStringLiteral("ocultar_saldo_zero"), 0);
    q.open();
    QStringList nomes;
    // Only the field list is read, so the check does not depend on which rows come back.
    for (int i = 0; i < q.fieldCount(); ++i)
        nomes << q.field(i).fieldName();
    EXPECT_EQ(nomes, colunasLinhas());
    EXPECT_EQ(nomes.size(), 13);
}

TEST_F(EstruturaTest, BancoVazioDaAsCincoSecoesDeUmaLinhaSo) {
    const std::vector<Linha> linhas = executar();
    // Stops the test on a wrong count, because the lines below are read by fixed index.
    ASSERT_EQ(linhas.size(), 5u);

    // 102 CLIENTES: the sales returns, null when no report qualifies
    EXPECT_EQ(linhas[0].codigoGrupo, 102);
    EXPECT_EQ(linhas[0].descricaoGrupo, QStringLiteral("CLIENTES"));
    EXPECT_EQ(linhas[0].origem, QStringLiteral("DV"));
    EXPECT_EQ(linhas[0].codigoSubgrupo, 9999);
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("(-) DEVOLUCOES DE VENDAS"));
    // Tests for NULL, not for zero: a saldo of 0 is an optional with a value and would fail here.
    EXPECT_FALSE(linhas[0].saldo);
    EXPECT_FALSE(linhas[0].saldoComputado);

    // 104 ADIANTAMENTOS: supplier advances, null
    EXPECT_EQ(linhas[1].codigoGrupo, 104);
    EXPECT_EQ(linhas[1].descricaoGrupo, QStringLiteral("ADIANTAMENTOS"));
    EXPECT_EQ(linhas[1].origem, QStringLiteral("AF"));
    EXPECT_EQ(linhas[1].codigoSubgrupo, 1);
    // The label is compared letter by letter with what the statement yields, so a change of
    // spelling there has to be made here too.
    EXPECT_EQ(linhas[1].descricaoSubgrupo, QStringLiteral("ANDIANTAMENTO FORNECEDORES"));
    EXPECT_FALSE(linhas[1].saldo);

    // 201 FORNECEDORES: the purchase returns show 0 in both amounts
    EXPECT_EQ(linhas[2].codigoGrandeGrupo, 2);
    EXPECT_EQ(linhas[2].descricaoGrandeGrupo, QStringLiteral("PASSIVO"));
    EXPECT_EQ(linhas[2].codigoGrupo, 201);
    EXPECT_EQ(linhas[2].descricaoGrupo, QStringLiteral("FORNECEDORES"));
    EXPECT_EQ(linhas[2].origem, QStringLiteral("DC"));
    EXPECT_EQ(linhas[2].codigoSubgrupo, 9999);
    EXPECT_EQ(linhas[2].descricaoSubgrupo, QStringLiteral("(-) DEVOLUÇÕES DE COMPRAS"));
    // The opposite of the NULL sections: an empty optional is not equal to 0.0, so a NULL would
    // fail.
    EXPECT_EQ(linhas[2].saldo, 0.0);
    EXPECT_EQ(linhas[2].saldoComputado, 0.0);

    // 202 ADIANTAMENTOS: customer advances then unidentified credits, null
    EXPECT_EQ(linhas[3].codigoGrupo, 202);
    EXPECT_EQ(linhas[3].origem, QStringLiteral("AC"));
    EXPECT_EQ(linhas[3].codigoSubgrupo, 1);
    EXPECT_EQ(linhas[3].descricaoSubgrupo, QStringLiteral("ADIANTAMENTO CLIENTES"));
    EXPECT_FALSE(linhas[3].saldo);
    EXPECT_EQ(linhas[4].codigoGrupo, 202);
    EXPECT_EQ(linhas[4].origem, QStringLiteral("CI"));
    EXPECT_EQ(linhas[4].codigoSubgrupo, 2);
    EXPECT_EQ(linhas[4].descricaoSubgrupo, QStringLiteral("CREDITOS NÃO IDENTIFICADOS"));
    EXPECT_FALSE(linhas[4].saldo);

    for (const Linha& l : linhas) {
        EXPECT_FALSE(l.detalhes1) << l;
        EXPECT_FALSE(l.detalhes2) << l;
    }
    // numbering inside the groups: 102, 104, 201 alone; 202 holds two rows
    EXPECT_EQ(linhas[0].rowcontrolNum, 1);
    EXPECT_EQ(linhas[0].rowcontrolCount, 1);
    EXPECT_EQ(linhas[3].rowcontrolNum, 1);
    // Numbering follows the group and not the origem: AC and CI differ in origem but share 202, so
    // they are 1 of 2 and 2 of 2.
    EXPECT_EQ(linhas[3].rowcontrolCount, 2);
    EXPECT_EQ(linhas[4].rowcontrolNum, 2);
    EXPECT_EQ(linhas[4].rowcontrolCount, 2);
}

} // namespace
} // namespace zelto::balanco::testing
