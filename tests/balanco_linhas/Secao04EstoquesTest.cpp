// Section 4, stock (origem "E"): per chosen stock location, the sum over its
// stock rows and their products of round(quantity x average cost, 6), rounded
// to cents. Quantities and costs come from the stock movements.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// An entry ("E") carries its unit cost and feeds the average. An exit ("S") has a null cost: it
// lowers the quantity and leaves the average as it was.
struct Movimento {
    double data;
    const char* tipo;
    double quantidade;
    std::optional<double> custo;
};

// A case is one material in location 5 with its products and movements. kCasos fills the fields by
// position, and several neighbours are plain integers, so swapped values would compile unnoticed.
struct CasoEstoque {
    const char* nome;
    std::optional<int> empresaDoAlmoxarifado;
    bool escolhido;
    int familia; // 1 exists, 9 does not
    int grupo;   // (1, 1) exists; (2, 2) belongs to family 2
    // 0 lets the material count; 1 and null both keep it out.
    std::optional<int> aplicacaoDireta;
    // Number of sales products tied to the material. The stock value is taken once per product: 10
    // x 2.5 gives 25 with one product, 50 with two and no line with none.
    int produtos;
    std::vector<Movimento> movimentos;
    // 0 and nullopt both choose all companies here.
    std::optional<double> empresaEscolhida;
    std::optional<double> esperado; // nullopt: no line for the location
};

std::ostream& operator<<(std::ostream& os, const CasoEstoque& c) {
    return os << c.nome;
}

// Lies before the period. Such movements still count, because quantities and costs build up to the
// final date without a lower bound.
const double kAntes = dia(2024, 12, 20);
// Ten units at 2.5, worth 25: the stock of the cases that test a filter and not a quantity or
// cost.
const std::vector<Movimento> kDezA2e50 = {{kAntes, "E", 10, 2.5}};

// CustoMedioDeDuasEntradas has (10 x 2 + 30 x 3) / 40 = 2.75, and 40 x 2.75 = 110.
// SaidaNoUltimoDia leaves 6 x 2.5 = 15. A movement on kFim + 1 changes neither quantity nor cost,
// so those cases stay at 25. An expected 0 is a line worth zero, which is not the same as nullopt.
const CasoEstoque kCasos[] = {
    {"Valorizado", 1, true, 1, 1, 0, 1, kDezA2e50, 1, 25},
    {"NaoEscolhido", 1, false, 1, 1, 0, 1, kDezA2e50, 1, std::nullopt},
    // company of the location, with the null-tolerant "all companies"
    {"OutraEmpresa", 2, true, 1, 1, 0, 1, kDezA2e50, 1, std::nullopt},
    {"OutraEmpresaComTodas", 2, true, 1, 1, 0, 1, kDezA2e50, 0, 25},
    {"OutraEmpresaComEmpresaNula", 2, true, 1, 1, 0, 1, kDezA2e50, std::nullopt, 25},
    {"AlmoxarifadoSemEmpresaComTodas", std::nullopt, true, 1, 1, 0, 1, kDezA2e50, 0, std::nullopt},
    {"AlmoxarifadoSemEmpresaComEmpresaNula", std::nullopt, true, 1, 1, 0, 1, kDezA2e50,
     std::nullopt, std::nullopt},
    {"EmpresaNaoPermitidaComTodas", kEmpresaOculta, true, 1, 1, 0, 1, kDezA2e50, 0, std::nullopt},
    {"EmpresaNaoPermitidaComEmpresaNula", kEmpresaOculta, true, 1, 1, 0, 1, kDezA2e50, std::nullopt,
     std::nullopt},
    // family and group of the material
    {"SemFamilia", 1, true, 9, 1, 0, 1, kDezA2e50, 1, std::nullopt},
    {"GrupoDeOutraFamilia", 1, true, 1, 2, 0, 1, kDezA2e50, 1, std::nullopt},
    {"AplicacaoDireta", 1, true, 1, 1, 1, 1, kDezA2e50, 1, std::nullopt},
    {"AplicacaoDiretaNula", 1, true, 1, 1, std::nullopt, 1, kDezA2e50, 1, std::nullopt},
    // the sales product is required, and each one counts
    {"SemProduto", 1, true, 1, 1, 0, 0, kDezA2e50, 1, std::nullopt},
    {"DoisProdutos", 1, true, 1, 1, 0, 2, kDezA2e50, 1, 50},
    // quantity and average cost at :data_final
    {"SaidaNoUltimoDia", 1, true, 1, 1, 0, 1, {{kAntes, "E", 10, 2.5}, {kFim, "S", 4, {}}}, 1, 15},
    {"SaidaDepoisDoPeriodo",
     1,
     true,
     1,
     1,
     0,
     1,
     {{kAntes, "E", 10, 2.5}, {kFim + 1, "S", 4, {}}},
     1,
     25},
    {"EntradaDepoisNaoMudaOCusto",
     1,
     true,
     1,
     1,
     0,
     1,
     {{kAntes, "E", 10, 2.5}, {kFim + 1, "E", 10, 9}},
     1,
     25},
    {"CustoMedioDeDuasEntradas",
     1,
     true,
     1,
     1,
     0,
     1,
     {{kAntes, "E", 10, 2}, {kAntes + 1, "E", 30, 3}},
     1,
     110},
    // a chosen location with stock rows gives its line even at zero
    {"EstoqueZerado",
     1,
     true,
     1,
     1,
     0,
     1,
     {{kAntes, "E", 10, 2.5}, {kAntes + 1, "S", 10, {}}},
     1,
     0},
    // one unit at 0.00166664: each of three product terms rounds to 0.001667,
    // 0.005001 in all, 0.01 in cents (unrounded, or rounded to seven places,
    // the terms would give 0.00)
    {"ArredondaCadaTermoASeisCasas",
     1,
     true,
     1,
     1,
     0,
     3,
     {{kAntes, "E", 1000, 0.00166664}, {kAntes + 1, "S", 999, {}}},
     1,
     0.01},
};

class Secao4Estoques : public LinhasBalancoTest, public ::testing::WithParamInterface<CasoEstoque> {
protected:
    // Sets up the families and groups the cases pick from. Location, material and products depend
    // on the case and are added in the test body.
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        inserir("zelto_mat.familia", {{"codigo_familia", 1}, {"descricao", "ACABADOS"}});
        inserir("zelto_mat.familia", {{"codigo_familia", 2}, {"descricao", "INSUMOS"}});
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 1}, {"codigo_grupo", 1}, {"descricao", "G"}});
        // This group exists although family 9 does not, so SemFamilia turns on the missing family
        // and not on a missing group.
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 9}, {"codigo_grupo", 1}, {"descricao", "G"}});
        // Group code 2 exists under family 2 alone. GrupoDeOutraFamilia gives it to a material of
        // family 1, which a lookup by group code without the family would accept.
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 2}, {"codigo_grupo", 2}, {"descricao", "G"}});
    }
};

TEST_P(Secao4Estoques, FiltrosEValor) {
    const CasoEstoque& c = GetParam();
    // The location under test; its code and name come back as the subgroup of the line.
    inserir("zelto_mat.almoxarifado",
            {{"codigo_almoxarifado", 5},
             {"nome", "DEPOSITO CENTRAL"},
             {"codigo_empresa",
              c.empresaDoAlmoxarifado ? QVariant(*c.empresaDoAlmoxarifado) : QVariant()}});
    // A second location without movements. It gives no line, so choosing it does not change a
    // result.
    inserir("zelto_mat.almoxarifado",
            {{"codigo_almoxarifado", 6}, {"nome", "OUTRO"}, {"codigo_empresa", 1}});
    inserir("zelto_mat.material",
            {{"codigo_material", 1000},
             {"descricao", "PECA"},
             {"codigo_familia", c.familia},
             {"codigo_grupo", c.grupo},
             {"aplicacao_direta", c.aplicacaoDireta ? QVariant(*c.aplicacaoDireta) : QVariant()}});
    // The products share material 1000. With produtos at 0 the loop adds none and the material has
    // no sales product.
    for (int p = 0; p < c.produtos; ++p)
        inserir("zelto_ven.produto",
                {{"sequencial_produto", 100 + p}, {"codigo_material", 1000}, {"descricao", "P"}});
    int id = 1;
    // For a location without a company the movement is booked under company 1, so those cases turn
    // on the null in the location and not on one in the movement.
    for (const Movimento& m : c.movimentos)
        inserir("zelto_mat.movimento_estoque",
                {{"sequencial_movimento_estoque", id++},
                 {"codigo_empresa", c.empresaDoAlmoxarifado.value_or(1)},
                 {"codigo_almoxarifado", 5},
                 {"codigo_material", 1000},
                 {"data", m.data},
                 {"tipo", m.tipo},
                 {"quantidade", m.quantidade},
                 {"custo_unitario", m.custo ? QVariant(*m.custo) : QVariant()}});
    // Location 6 is chosen either way, so in NaoEscolhido there is a choice, but one that leaves 5
    // out.
    if (c.escolhido)
        escolherAlmoxarifados({5, 6});
    else
        escolherAlmoxarifados({6});

    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    const std::vector<Linha> linhas = daOrigem(executar(p), QStringLiteral("E"));
    // The text after << is evaluated only when the check fails, and then the list has a first
    // element. The return keeps the code below from indexing an empty list.
    if (!c.esperado) {
        EXPECT_TRUE(linhas.empty()) << linhas.front();
        return;
    }
    // ASSERT ends the test on a wrong count, before linhas[0] is read.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].codigoGrupo, 103);
    EXPECT_EQ(linhas[0].descricaoGrupo, QStringLiteral("ESTOQUES"));
    EXPECT_EQ(linhas[0].codigoSubgrupo, 5);
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("DEPOSITO CENTRAL"));
    // Optional against optional: a null saldo would not pass for the 0 that EstoqueZerado expects.
    EXPECT_EQ(linhas[0].saldo, c.esperado);
    EXPECT_EQ(linhas[0].saldoComputado, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao4Estoques, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao4EstoquesSoma : public Secao4Estoques {};

// Locations are added as 7, 3 and chosen as 7, 3, 7. Lines in the order 3, 7 therefore come from
// sorting by code, and the repeated 7 must give neither a second line nor a doubled value.
TEST_F(Secao4EstoquesSoma, UmaLinhaPorAlmoxarifadoNaOrdemDoCodigoCadaCodigoUmaVez) {
    inserir("zelto_mat.almoxarifado",
            {{"codigo_almoxarifado", 7}, {"nome", "LOJA"}, {"codigo_empresa", 1}});
    inserir("zelto_mat.almoxarifado",
            {{"codigo_almoxarifado", 3}, {"nome", "FABRICA"}, {"codigo_empresa", 1}});
    for (int m = 1; m <= 2; ++m) {
        inserir("zelto_mat.material", {{"codigo_material", m},
                                       {"descricao", "M"},
                                       {"codigo_familia", 1},
                                       {"codigo_grupo", 1},
                                       {"aplicacao_direta", 0}});
        inserir("zelto_ven.produto",
                {{"sequencial_produto", m}, {"codigo_material", m}, {"descricao", "P"}});
    }
    // The first three arguments are integers and easily swapped: movement, location, material.
    // Each call needs an id of its own.
    auto entrada = [&](int id, int almox, int material, double qtd, double custo) {
        inserir("zelto_mat.movimento_estoque", {{"sequencial_movimento_estoque", id},
                                                {"codigo_empresa", 1},
                                                {"codigo_almoxarifado", almox},
                                                {"codigo_material", material},
                                                {"data", kAntes},
                                                {"tipo", "E"},
                                                {"quantidade", qtd},
                                                {"custo_unitario", custo}});
    };
    // company average cost of material 1: (4 x 1.5 + 6 x 2) / 10 = 1.8
    entrada(1, 7, 1, 4, 1.5);
    // Valued at its own entry cost this stock would be 6 x 2 = 12. The average over both locations
    // makes it 10.8 and raises the 4 units in location 7 from 6 to 7.2.
    entrada(2, 3, 1, 6, 2);
    // Material 2 has this single entry, so its average is its own cost. It makes location 7 sum
    // two materials in one line.
    entrada(3, 7, 2, 3, 0.35);
    escolherAlmoxarifados({7, 3, 7});

    const std::vector<Linha> linhas = daOrigem(executar(), QStringLiteral("E"));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].codigoSubgrupo, 3);
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("FABRICA"));
    EXPECT_EQ(linhas[0].saldo, 10.8); // 6 x 1.8
    EXPECT_EQ(linhas[1].codigoSubgrupo, 7);
    EXPECT_EQ(linhas[1].saldo, 8.25); // 4 x 1.8 + 3 x 0.35 = 7.2 + 1.05
}

// In EstoqueZerado the movements cancel out and a line with 0 remains. Here nothing was moved at
// the location, so there is no stock row, and being chosen is not enough for a line.
TEST_F(Secao4EstoquesSoma, AlmoxarifadoEscolhidoSemEstoqueNaoDaLinha) {
    inserir("zelto_mat.almoxarifado",
            {{"codigo_almoxarifado", 7}, {"nome", "VAZIO"}, {"codigo_empresa", 1}});
    escolherAlmoxarifados({7});
    EXPECT_TRUE(daOrigem(executar(), QStringLiteral("E")).empty());
}

} // namespace
} // namespace zelto::balanco::testing
