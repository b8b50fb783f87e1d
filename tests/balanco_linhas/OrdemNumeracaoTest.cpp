// The whole statement: every section at once, the rows in the order the report
// prints them (group, subgroup, account number; nulls last) and each row's
// number inside its group, so the last printed row of a group is the one whose
// rowcontrol_num equals rowcontrol_count.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Seeds one small database that feeds several sections together, then checks the sequence,
// numbering and totals of the lines that come back. GoogleTest builds the fixture anew for each
// test, so SetUp runs every time and each test calls executar itself. The first test cuts every
// Linha down to a Posicao through posicoes, and the operators on Posicao let whole vectors be
// compared and printed. The seeded rows, the expected table, the fixed indexes into the result and
// the totals depend on one another, so a changed row can mean changing all of them.
struct Posicao {
    std::optional<qint64> grupo;
    QString origem;
    std::optional<qint64> subgrupo;
    std::optional<QString> detalhes1;
    qint64 num;
    qint64 count;
};

// Two empty optionals compare equal and an empty one differs from every value, so a NULL group or
// subgroup is told apart from a code 0. The vector comparison in the first test relies on this
// operator.
bool operator==(const Posicao& a, const Posicao& b) {
    return a.grupo == b.grupo && a.origem == b.origem && a.subgrupo == b.subgrupo &&
           a.detalhes1 == b.detalhes1 && a.num == b.num && a.count == b.count;
}

// GoogleTest finds this through the namespace of Posicao and uses it when vectors differ. The
// first line of group 299 reads 299 D 2101 NULL 1/3, with the number before the count.
std::ostream& operator<<(std::ostream& os, const Posicao& p) {
    return os << (p.grupo ? std::to_string(*p.grupo) : "NULL") << ' ' << p.origem.toStdString()
              << ' ' << (p.subgrupo ? std::to_string(*p.subgrupo) : "NULL") << ' '
              << (p.detalhes1 ? p.detalhes1->toStdString() : "NULL") << ' ' << p.num << '/'
              << p.count;
}

const double kMeio = dia(2025, 1, 10);

class OrdemNumeracaoTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        // section 1: type 1 with two banks, a type whose id is 201, an account without type
        bancoPadrao();
        inserir("zelto_fin.banco", {{"codigo_banco", 1}, {"nome", "BANCO DO BRASIL"}});
        inserir("zelto_fin.agencia",
                {{"sequencial_agencia", 20}, {"codigo_banco", 1}, {"numero_agencia", "1"}});
        inserir("zelto_fin.tipo_conta_corrente", {{"id_tipo_conta", 1}, {"descricao", "BANCOS"}});
        inserir("zelto_fin.tipo_conta_corrente",
                {{"id_tipo_conta", 201}, {"descricao", "CONTAS VINCULADAS"}});
        contaCorrente(1, kEmpresa, 1, QStringLiteral("ITAU"), QStringLiteral("100"));
        contaCorrente(2, kEmpresa, 1, QStringLiteral("BB"), QStringLiteral("200"));
        // contaCorrente takes no agency, so the account is moved afterwards to agency 20 and with
        // it to bank 1. Its line then has subgroup 1 and precedes the account of bank 341,
        // although it was written later.
        nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET sequencial_agencia = 20 WHERE "
                              "sequencial_conta_corrente = 2"));
        // The type's id becomes the group code of the line, so id 201 lands among the suppliers,
        // whose group has the same code, while the line still counts as an asset.
        contaCorrente(3, kEmpresa, 201, QStringLiteral("GARANTIA"), QStringLiteral("300"));
        contaCorrente(4, kEmpresa, std::nullopt, QStringLiteral("CAIXA"), QStringLiteral("1"));
        // section 2: two collection types
        inserir("zelto_fin.especie_cobranca",
                {{"id_especie_cobranca", 3}, {"descricao", "BOLETO"}});
        inserir("zelto_fin.especie_cobranca",
                {{"id_especie_cobranca", 1}, {"descricao", "CARTEIRA"}});
        // Title 1 is worth 10 under type 3 and title 2 is worth 20 under type 1, together 30 of
        // receivables. Type 1 must print first, the reverse of the order of writing.
        for (int t = 1; t <= 2; ++t)
            inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", t},
                                                 {"codigo_empresa", 1},
                                                 {"codigo_empresa_local", 1},
                                                 {"origem", "F"},
                                                 {"id_especie_cobranca", t == 1 ? 3 : 1},
                                                 {"data_emissao", kMeio},
                                                 {"valor", 10 * t}});
        // section 4: one stock location
        inserir("zelto_mat.almoxarifado",
                {{"codigo_almoxarifado", 5}, {"nome", "DEPOSITO"}, {"codigo_empresa", 1}});
        inserir("zelto_mat.familia", {{"codigo_familia", 1}, {"descricao", "F"}});
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 1}, {"codigo_grupo", 1}, {"descricao", "G"}});
        inserir("zelto_mat.material", {{"codigo_material", 1},
                                       {"descricao", "M"},
                                       {"codigo_familia", 1},
                                       {"codigo_grupo", 1},
                                       {"aplicacao_direta", 0}});
        inserir("zelto_ven.produto",
                {{"sequencial_produto", 1}, {"codigo_material", 1}, {"descricao", "P"}});
        // The entry is dated 27 December 2024, before the period, and still counts in the stock
        // balance: 2 units at 3 give the 6 in the totals.
        inserir("zelto_mat.movimento_estoque", {{"sequencial_movimento_estoque", 1},
                                                {"codigo_empresa", 1},
                                                {"codigo_almoxarifado", 5},
                                                {"codigo_material", 1},
                                                {"data", kInicio - 5},
                                                {"tipo", "E"},
                                                {"quantidade", 2},
                                                {"custo_unitario", 3}});
        escolherAlmoxarifados({5});
        // section 6: one sundry receivable
        inserir("zelto_fin.especie_titulo",
                {{"sequencial_especie_titulo", 1}, {"descricao", "DIVERSOS"}});
        inserir("zelto_fis.conta_contabil",
                {{"codigo_conta_contabil", 1}, {"conta", 3101}, {"descricao", "ALUGUEIS"}});
        // Sequence 3 follows the two titles of the loop above. The codigo_empenho 3101 meets the
        // account by its conta, not by its codigo_conta_contabil, which is 1.
        inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", 3},
                                             {"codigo_empresa", 1},
                                             {"codigo_empresa_local", 1},
                                             {"origem", "D"},
                                             {"sequencial_especie_titulo", 1},
                                             {"codigo_empenho", 3101},
                                             {"data_emissao", kMeio},
                                             {"valor", 7}});
        // sections 7 and 11: commitment 57, and an account reached from origins D and T
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 5}, {"descricao", "P"}, {"tipo", "P"}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 57},
                                             {"conta", 57},
                                             {"descricao", "FORNECEDORES"},
                                             {"codigo_grupo_empenho", 5}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 31},
                                             {"conta", 2101},
                                             {"descricao", "IMPOSTOS"},
                                             {"codigo_grupo_empenho", 5}});
        // Commitment 301 leads to account 31, whose conta 2101 is the subgroup printed. Commitment
        // 303 below names no account and so gives a line with a NULL subgroup.
        inserir("zelto_ger.empenho", {{"codigo_empenho", 301},
                                      {"descricao", "E"},
                                      {"codigo_grupo_empenho", 5},
                                      {"codigo_conta_contabil", 31}});
        inserir("zelto_ger.empenho",
                {{"codigo_empenho", 303}, {"descricao", "E"}, {"codigo_grupo_empenho", 5}});
        pagar(11, "N", 57, 40);
        pagar(12, "T", 301, 30);
        pagar(13, "D", 301, 20);
        pagar(14, "D", 303, 10);
    }

    // Writes a title and one cost row that puts its full value on a commitment. The same seq
    // serves as both ids, so it must be new for each call. The number in empenho needs no row in
    // zelto_ger.empenho: 57 exists here only as an account.
    void pagar(int seq, const char* origem, int empenho, double valor) {
        inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", seq},
                                           {"codigo_empresa", 1},
                                           {"codigo_empresa_local", 1},
                                           {"origem", origem},
                                           {"data_emissao", kMeio},
                                           {"valor", valor}});
        inserir("zelto_fin.custo_titulo_pagar", {{"id_custo_titulo_pagar", seq},
                                                 {"sequencial_titulo_pagar", seq},
                                                 {"codigo_empenho", empenho},
                                                 {"valor", valor}});
    }

    // The braces fill Posicao by position. The number and the count have the same type, as do the
    // group and the subgroup, so swapping such a pair here or in the struct would still compile
    // and compare the wrong values.
    static std::vector<Posicao> posicoes(const std::vector<Linha>& linhas) {
        std::vector<Posicao> out;
        for (const Linha& l : linhas)
            out.push_back({l.codigoGrupo, l.origem, l.codigoSubgrupo, l.detalhes1, l.rowcontrolNum,
                           l.rowcontrolCount});
        return out;
    }
};

TEST_F(OrdemNumeracaoTest, LinhasNaOrdemDeImpressaoNumeradasDentroDoGrupo) {
    const std::vector<Posicao> esperadas = {
        // accounts without a type open the assets
        {std::nullopt, "B", 341, QStringLiteral("1"), 1, 1},
        {1, "B", 1, QStringLiteral("200"), 1, 2},
        {1, "B", 341, QStringLiteral("100"), 2, 2},
        {102, "F", 1, std::nullopt, 1, 3},
        {102, "F", 3, std::nullopt, 2, 3},
        {102, "DV", 9999, std::nullopt, 3, 3},
        {103, "E", 5, std::nullopt, 1, 1},
        {104, "AF", 1, std::nullopt, 1, 1},
        {199, "D", 3101, std::nullopt, 1, 1},
        // the bank-account type 201 falls into the suppliers' group
        {201, "M", 57, std::nullopt, 1, 3},
        {201, "B", 341, QStringLiteral("300"), 2, 3},
        {201, "DC", 9999, std::nullopt, 3, 3},
        {202, "AC", 1, std::nullopt, 1, 2},
        {202, "CI", 2, std::nullopt, 2, 2},
        // the same account from origins D and T: D first; commitments without account last
        {299, "D", 2101, std::nullopt, 1, 3},
        {299, "T", 2101, std::nullopt, 2, 3},
        {299, "D", std::nullopt, std::nullopt, 3, 3},
    };
    const std::vector<Linha> linhas = executar();
    // Rows are compared in the order received, with no sorting here, so a misplaced line fails
    // just like a wrong number.
    EXPECT_EQ(posicoes(linhas), esperadas);

    // the grand group follows the section, not the group
    ASSERT_EQ(linhas.size(), esperadas.size());
    // Index 10 is the account of type 201, printed between two liability lines of the same group.
    EXPECT_EQ(linhas[10].codigoGrandeGrupo, 1);
    EXPECT_EQ(linhas[10].descricaoGrandeGrupo, QStringLiteral("ATIVO"));
    EXPECT_EQ(linhas[10].descricaoGrupo, QStringLiteral("CONTAS VINCULADAS"));
    EXPECT_EQ(linhas[9].descricaoGrupo, QStringLiteral("FORNECEDORES"));
    EXPECT_EQ(linhas[0].codigoGrandeGrupo, 1);
    EXPECT_EQ(linhas[0].descricaoGrupo, QStringLiteral("CONTAS SEM TIPO"));
    // amounts of the tied rows of group 299
    EXPECT_EQ(linhas[14].saldo, 20.0);
    EXPECT_EQ(linhas[15].saldo, 30.0);
}

// Checks the numbering against the sequence itself instead of a fixed table. In group 102 the
// lines are numbered 1, 2, 3 with a count of 3, so just the third has number and count equal.
TEST_F(OrdemNumeracaoTest, AUltimaLinhaDeCadaGrupoLevaAContagem) {
    const std::vector<Linha> linhas = executar();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        // The size test comes first, so the last row never looks past the end. Comparing optionals
        // makes the NULL group a group of its own.
        const bool ultimaDoGrupo =
            i + 1 == linhas.size() || linhas[i + 1].codigoGrupo != linhas[i].codigoGrupo;
        EXPECT_EQ(linhas[i].rowcontrolNum == linhas[i].rowcontrolCount, ultimaDoGrupo) << linhas[i];
        const bool primeiraDoGrupo = i == 0 || linhas[i - 1].codigoGrupo != linhas[i].codigoGrupo;
        // The number restarts at 1 with a new group and otherwise grows by one, so tied rows that
        // shared a number would fail here.
        EXPECT_EQ(linhas[i].rowcontrolNum, primeiraDoGrupo ? 1 : linhas[i - 1].rowcontrolNum + 1)
            << linhas[i];
    }
}

// Title 3 names conta 3101, which now belongs to accounts 1 and 2, so it gives two lines with
// equal sort keys. They must still get 1 and 2 in the order they are delivered.
TEST_F(OrdemNumeracaoTest, LinhasEmpatadasEmTodasAsChavesNumeradasNaOrdemDeImpressao) {
    // two identical sundry lines: the same account row twice under one number
    inserir("zelto_fis.conta_contabil",
            {{"codigo_conta_contabil", 2}, {"conta", 3101}, {"descricao", "ALUGUEIS"}});
    const std::vector<Linha> diversos = daOrigem(executar(), QStringLiteral("D"));
    // Origem D also marks payables in group 299, so the origem alone does not single out the
    // sundry receivables.
    std::vector<Linha> grupo199;
    for (const Linha& l : diversos)
        if (l.codigoGrupo == 199)
            grupo199.push_back(l);
    ASSERT_EQ(grupo199.size(), 2u);
    EXPECT_EQ(grupo199[0].rowcontrolNum, 1);
    EXPECT_EQ(grupo199[1].rowcontrolNum, 2);
    EXPECT_EQ(grupo199[1].rowcontrolCount, 2);
}

TEST_F(OrdemNumeracaoTest, ResultadoEAtivoMenosPassivo) {
    const std::vector<Linha> linhas = executar();
    double ativo = 0, passivo = 0, resultado = 0;
    // The side is chosen by the grand group and not by the group code, since group 201 holds an
    // asset line too. Lines with a null amount add 0.
    for (const Linha& l : linhas) {
        (l.codigoGrandeGrupo == 1 ? ativo : passivo) += l.saldo.value_or(0);
        // saldoComputado carries the sign, so its plain sum must come to 43 - 100 = -57.
        resultado += l.saldoComputado.value_or(0);
    }
    // assets: 30 receivables + 6 stock + 7 sundry; liabilities: 40 suppliers + 60 sundry
    EXPECT_EQ(ativo, 43.0);
    EXPECT_EQ(passivo, 100.0);
    EXPECT_EQ(resultado, -57.0);
}

} // namespace
} // namespace zelto::balanco::testing
