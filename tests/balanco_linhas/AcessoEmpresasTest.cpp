// "All companies" (:codigo_empresa 0) covers the companies the session's user
// may see (zelto.permissao_empresa), in every section that reads a company.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Issue date of the titles and date of the return, the settled payable and the bank movements
// below. The opening bank balance and the stock entry are dated kInicio instead.
const double kMeio = dia(2025, 1, 10);

// One row of every section in company 3, which CONTADOR may not see.
class AcessoEmpresasTest : public LinhasBalancoTest {
protected:
    // Seeds the same data for all three tests, so what differs between their results comes from
    // the user who asks. The amounts run from 11 to 20, one number per source, which lets an
    // expected line be traced back to the row that produced it: 14 is the stock entry, 19 the
    // first bank credit.
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        // DIRETOR gets companies 1 and 3, so the hidden company is within reach for that user.
        // ESTAGIARIO is a known user with no row in zelto__usuario_empresa, which makes the set of
        // permitted companies empty.
        nativo(QStringLiteral(
            "INSERT INTO zelto__usuario (usuario, nome) VALUES ('DIRETOR', 'Diretor');"
            "INSERT INTO zelto__usuario_empresa VALUES ('DIRETOR', 1);"
            "INSERT INTO zelto__usuario_empresa VALUES ('DIRETOR', 3);"
            "INSERT INTO zelto__usuario (usuario, nome) VALUES ('ESTAGIARIO', 'Sem empresas');"));
        // Every codigo_empresa column filled below takes this value. A row left in another company
        // could show up for a user who should see nothing, and the expected lists would no longer
        // hold.
        const int e = kEmpresaOculta;
        bancoPadrao();
        // The missing third argument is the account type. An account without one still belongs to
        // the assets, and the expected list has it as the first line, B with 11.
        contaCorrente(1, e, std::nullopt, QStringLiteral("CONTA"), QStringLiteral("1"));
        saldoDia(1, kInicio, 0, 11);
        inserir("zelto_fin.especie_cobranca",
                {{"id_especie_cobranca", 1}, {"descricao", "CARTEIRA"}});
        inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", 1},
                                             {"codigo_empresa", e},
                                             {"codigo_empresa_local", 1},
                                             {"origem", "F"},
                                             {"id_especie_cobranca", 1},
                                             {"data_emissao", kMeio},
                                             {"valor", 12}});
        inserir("zelto_fin.cliente", {{"codigo_cliente", 1}, {"razao_social", "C"}});
        inserir("zelto_ven.produto",
                {{"sequencial_produto", 1}, {"codigo_material", 1}, {"descricao", "P"}});
        // The company, customer and date sit on the return's header, while the amount sits on its
        // item. The 13 is stored as a positive number and comes out as -13 in the DV line, since
        // returns reduce what customers owe.
        inserir("zelto_ven.boletim_ocorrencia_dev", {{"id_boletim_ocorrencia_dev", 1},
                                                     {"codigo_empresa", e},
                                                     {"codigo_cliente", 1},
                                                     {"data", kMeio}});
        inserir("zelto_ven.boletim_ocorrencia_dev_item", {{"id_boletim_ocorrencia_dev_item", 1},
                                                          {"id_boletim_ocorrencia_dev", 1},
                                                          {"sequencial_produto", 1},
                                                          {"quantidade", 1},
                                                          {"valor_unitario", 13},
                                                          {"valor_total", 13}});
        inserir("zelto_mat.almoxarifado",
                {{"codigo_almoxarifado", 1}, {"nome", "A"}, {"codigo_empresa", e}});
        inserir("zelto_mat.familia", {{"codigo_familia", 1}, {"descricao", "F"}});
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 1}, {"codigo_grupo", 1}, {"descricao", "G"}});
        inserir("zelto_mat.material", {{"codigo_material", 1},
                                       {"descricao", "M"},
                                       {"codigo_familia", 1},
                                       {"codigo_grupo", 1},
                                       {"aplicacao_direta", 0}});
        // One unit entered at a unit cost of 14 gives the E line its 14. The warehouse has to be
        // among the chosen ones as well as in the company, hence the choice of warehouse 1 that
        // follows.
        inserir("zelto_mat.movimento_estoque", {{"sequencial_movimento_estoque", 1},
                                                {"codigo_empresa", e},
                                                {"codigo_almoxarifado", 1},
                                                {"codigo_material", 1},
                                                {"data", kInicio},
                                                {"tipo", "E"},
                                                {"quantidade", 1},
                                                {"custo_unitario", 14}});
        escolherAlmoxarifados({1});
        inserir("zelto_mat.fornecedor", {{"codigo_fornecedor", 1}, {"razao_social", "F"}});
        inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 1},
                                           {"codigo_empresa", e},
                                           {"origem", "A"},
                                           {"codigo_fornecedor", 1},
                                           {"data_emissao", kMeio},
                                           {"data_baixa", kMeio},
                                           {"valor", 15},
                                           {"codigo_indice", kReal}});
        // The advance names no company of its own; it hangs on payable title 1, which holds it.
        // Title and advance both carry 15, the amount of the AF line.
        inserir("zelto_fin.adiantamento_fornecedor", {{"id_adiantamento_fornecedor", 1},
                                                      {"sequencial_titulo_pagar", 1},
                                                      {"valor_adiantamento", 15}});
        inserir("zelto_fin.especie_titulo", {{"sequencial_especie_titulo", 1}, {"descricao", "D"}});
        // The titles below carry 16 as codigo_empenho, the same number as this account's conta and
        // not its codigo_conta_contabil, which is 1.
        inserir("zelto_fis.conta_contabil",
                {{"codigo_conta_contabil", 1}, {"conta", 16}, {"descricao", "C"}});
        inserir("zelto_mat.nota_devolucao",
                {{"sequencial_nota_devolucao", 1}, {"sequencial_nota_saida", 1}});
        // Titles 2 and 3 differ in nothing but their number and amount, 16 and 17. What separates
        // them is the link inserted next.
        for (int t = 2; t <= 3; ++t)
            inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", t},
                                                 {"codigo_empresa", e},
                                                 {"codigo_empresa_local", 1},
                                                 {"origem", "D"},
                                                 {"sequencial_especie_titulo", 1},
                                                 {"codigo_empenho", 16},
                                                 {"data_emissao", kMeio},
                                                 {"valor", t == 2 ? 16 : 17}});
        // Title 3 is tied to outgoing invoice 1, the one the return note above also names. That
        // moves its 17 out of the D line, which stays at 16 instead of 33, and into DC as -17.
        inserir("zelto_fin.relacionamento_titulo_receber", {{"id_relacionamento", 1},
                                                            {"sequencial_titulo_receber", 3},
                                                            {"sequencial_nota_saida", 1}});
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 1}, {"descricao", "P"}, {"tipo", "P"}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 57},
                                             {"conta", 57},
                                             {"descricao", "FORNECEDORES"},
                                             {"codigo_grupo_empenho", 1}});
        // The cost row of payable title 2 points to empenho 57, which leads to account 57, and
        // both belong to group 1. Changing one of these codes alone breaks the chain from the
        // title's 18 to its account.
        inserir("zelto_ger.empenho", {{"codigo_empenho", 57},
                                      {"descricao", "E"},
                                      {"codigo_grupo_empenho", 1},
                                      {"codigo_conta_contabil", 57}});
        inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 2},
                                           {"codigo_empresa", e},
                                           {"codigo_empresa_local", 1},
                                           {"origem", "D"},
                                           {"data_emissao", kMeio},
                                           {"valor", 18}});
        inserir("zelto_fin.custo_titulo_pagar", {{"id_custo_titulo_pagar", 1},
                                                 {"sequencial_titulo_pagar", 2},
                                                 {"codigo_empenho", 57},
                                                 {"valor", 18}});
        // The first pass gives a credit of 19 with tipo A, the AC line, and the second one of 20
        // with tipo I, the CI line. Neither row states a company: it is reached through the
        // movement's bank account, which belongs to the hidden one. The B line stays at 11 despite
        // these movements.
        for (int c = 1; c <= 2; ++c) {
            inserir("zelto_fin.movimento_bancario", {{"sequencial_movimento_bancario", c},
                                                     {"sequencial_conta_corrente", 1},
                                                     {"data", kMeio},
                                                     {"tipo", "C"},
                                                     {"valor", 18 + c}});
            inserir("zelto_fin.credito_indefinido", {{"id_credito_indefinido", c},
                                                     {"sequencial_movimento_bancario", c},
                                                     {"tipo", c == 1 ? "A" : "I"},
                                                     {"valor", 18 + c}});
        }
    }

    // Cuts the lines down to origin and balance in the order they came. Comparing the vectors
    // therefore checks the order of the sections too, and an empty balance stays distinct from a
    // zero.
    static std::vector<std::pair<QString, std::optional<double>>>
    valores(const std::vector<Linha>& linhas) {
        std::vector<std::pair<QString, std::optional<double>>> out;
        for (const Linha& l : linhas)
            out.emplace_back(l.origem, l.saldo);
        return out;
    }

    // Zero asks for all companies, which is what brings the user's permissions into play. The
    // other parameters keep their defaults.
    static Parametros todas() {
        Parametros p;
        p.codigoEmpresa = 0;
        return p;
    }
};

using Valores = std::vector<std::pair<QString, std::optional<double>>>;

// This is the control for the two tests below: it proves that the seeded rows do reach all the
// sections, so their absence there is due to access. The 18 appears twice, under M and under D,
// and payable title 2 with its cost is the sole source of that amount.
TEST_F(AcessoEmpresasTest, UsuarioQuePodeVerAEmpresaRecebeTodasAsSecoes) {
    entrarComo(QStringLiteral("DIRETOR"));
    escolherAlmoxarifados({1}); // the IN-list belongs to the session
    // the bank account has no type: it opens the assets
    const Valores esperados = {{"B", 11},  {"F", 12},  {"DV", -13}, {"E", 14},
                               {"AF", 15}, {"D", 16},  {"M", 18},   {"DC", -17},
                               {"AC", 19}, {"CI", 20}, {"D", 18}};
    EXPECT_EQ(valores(executar(todas())), esperados);
}

// No other user is entered, so the query runs in the session that SetUp left, with the warehouse
// already chosen.
TEST_F(AcessoEmpresasTest, TodasAsEmpresasDeixaDeForaAsQueOUsuarioNaoPodeVer) {
    // Five of the eleven lines remain even with no company's data behind them, because those
    // sections give a line regardless. Four have an empty balance and DC has a true zero; the B,
    // F, E, M and both D lines vanish altogether.
    const Valores esperados = {{"DV", std::nullopt},
                               {"AF", std::nullopt},
                               {"DC", 0},
                               {"AC", std::nullopt},
                               {"CI", std::nullopt}};
    EXPECT_EQ(valores(executar(todas())), esperados);
}

// An empty set of permitted companies must mean no data, not a lifted restriction. The result is
// the same as for a user who merely lacks company 3.
TEST_F(AcessoEmpresasTest, UsuarioSemEmpresasNaoVeNadaEmTodas) {
    entrarComo(QStringLiteral("ESTAGIARIO"));
    const Valores esperados = {{"DV", std::nullopt},
                               {"AF", std::nullopt},
                               {"DC", 0},
                               {"AC", std::nullopt},
                               {"CI", std::nullopt}};
    EXPECT_EQ(valores(executar(todas())), esperados);
}

} // namespace
} // namespace zelto::balanco::testing
