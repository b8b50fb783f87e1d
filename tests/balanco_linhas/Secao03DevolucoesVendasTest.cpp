// Section 3, sales returns (origem "DV"): minus the balances still to be given
// back of the return reports dated in the period; always one line.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// The test stores an item with quantity 1, so valor is both its unit price and its total, and the
// items together make up the value of the report.
struct Item {
    int produto; // 100 exists, 999 does not
    double valor;
};

// A case is one return report with its rows, the companies chosen for the run and the expected
// balance. The rows of kCasos fill it by position, so a field added or moved here shifts the
// meaning of the values after it.
struct CasoDevolucao {
    const char* nome;
    double data;
    int cliente; // 10 exists, 77 does not
    // nullopt stores a null company, which a chosen company does not match but a run over all
    // companies still counts.
    std::optional<int> empresa;
    std::vector<Item> itens;
    // Amounts already given back, taken off the report's value: 250 with {100} leaves 150. {200,
    // 50} leaves nothing and {300} would leave -50; both give a null saldo, not zero or a positive
    // amount.
    std::vector<double> baixas;
    // 0 stands for all companies the user may see; 1 and 2 choose a single one.
    std::optional<double> empresaEscolhida;
    double localEscolhida;
    // Negative because returns are subtracted. nullopt means that the DV line is there with a null
    // saldo, not that the line is missing.
    std::optional<double> saldo; // the line's saldo (= saldo_computado)
};

// GoogleTest prints a parameter with this operator, so a failure shows the case name and not the
// raw bytes of the struct. It has to stay in the struct's namespace to be found.
std::ostream& operator<<(std::ostream& os, const CasoDevolucao& c) {
    return os << c.nome;
}

const double kMeio = dia(2025, 1, 10);

// NoPeriodo is the plain case that the others vary. Dates are day numbers with the time as a
// fraction, so kInicio - 1 is the day before, and one minute past midnight on 31 January already
// lies beyond kFim.
const CasoDevolucao kCasos[] = {
    {"NoPeriodo", kMeio, 10, 1, {{100, 250}}, {}, 1, 0, -250},
    {"DoisItensContamUmaVez", kMeio, 10, 1, {{100, 100}, {100, 150}}, {}, 1, 0, -250},
    // one item with a product is enough; the balance covers every item
    {"UmItemSemProduto", kMeio, 10, 1, {{999, 100}, {100, 150}}, {}, 1, 0, -250},
    {"SoItensSemProduto", kMeio, 10, 1, {{999, 100}}, {}, 1, 0, std::nullopt},
    {"SemItens", kMeio, 10, 1, {}, {}, 1, 0, std::nullopt},
    {"ClienteInexistente", kMeio, 77, 1, {{100, 250}}, {}, 1, 0, std::nullopt},
    {"PrimeiroDia", kInicio, 10, 1, {{100, 250}}, {}, 1, 0, -250},
    {"UltimoDia", kFim, 10, 1, {{100, 250}}, {}, 1, 0, -250},
    {"UltimoDiaDepoisDaMeiaNoite",
     dia(2025, 1, 31, 0, 1),
     10,
     1,
     {{100, 250}},
     {},
     1,
     0,
     std::nullopt},
    {"AntesDoPeriodo", kInicio - 1, 10, 1, {{100, 250}}, {}, 1, 0, std::nullopt},
    {"DevolvidoEmParte", kMeio, 10, 1, {{100, 250}}, {100}, 1, 0, -150},
    {"DevolvidoPorInteiro", kMeio, 10, 1, {{100, 250}}, {200, 50}, 1, 0, std::nullopt},
    {"DevolvidoAMais", kMeio, 10, 1, {{100, 250}}, {300}, 1, 0, std::nullopt},
    // a chosen company takes only its own reports; all companies take every
    // report, also one without a company; the local company never filters
    {"OutraEmpresa", kMeio, 10, kOutraEmpresa, {{100, 250}}, {}, 1, 0, std::nullopt},
    {"OutraEmpresaEscolhida", kMeio, 10, kOutraEmpresa, {{100, 250}}, {}, 2, 0, -250},
    {"OutraEmpresaEmTodas", kMeio, 10, kOutraEmpresa, {{100, 250}}, {}, 0, 0, -250},
    {"EmpresaNula", kMeio, 10, std::nullopt, {{100, 250}}, {}, 1, 0, std::nullopt},
    {"EmpresaNulaEmTodas", kMeio, 10, std::nullopt, {{100, 250}}, {}, 0, 0, -250},
    {"OutraEmpresaLocalEscolhida", kMeio, 10, 1, {{100, 250}}, {}, 1, 5, -250},
    {"OutraEmpresaLocalEmTodas", kMeio, 10, 1, {{100, 250}}, {}, 0, 5, -250},
    // but never a company the user may not see
    {"EmpresaNaoPermitida", kMeio, 10, kEmpresaOculta, {{100, 250}}, {}, 0, 0, std::nullopt},
    {"EmpresaNaoPermitidaComOutraEscolhida",
     kMeio,
     10,
     kEmpresaOculta,
     {{100, 250}},
     {},
     1,
     0,
     std::nullopt},
};

class Secao3DevolucoesVendas : public LinhasBalancoTest,
                               public ::testing::WithParamInterface<CasoDevolucao> {
protected:
    // This override replaces the base SetUp, which therefore has to be called by hand. Client 77
    // and product 999 are not inserted, so the cases that use them find no partner row.
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        inserir("zelto_fin.cliente", {{"codigo_cliente", 10}, {"razao_social", "CLIENTE"}});
        inserir("zelto_ven.produto", {{"sequencial_produto", 100}, {"descricao", "PRODUTO"}});
    }
};

TEST_P(Secao3DevolucoesVendas, FiltrosESaldo) {
    const CasoDevolucao& c = GetParam();
    // The report is number 1, and the item and settlement rows refer to it by that number. An
    // empty QVariant is written as SQL NULL.
    inserir("zelto_ven.boletim_ocorrencia_dev",
            {{"id_boletim_ocorrencia_dev", 1},
             {"codigo_empresa", c.empresa ? QVariant(*c.empresa) : QVariant()},
             {"codigo_cliente", c.cliente},
             {"data", c.data}});
    // The count runs on through both loops: DevolvidoPorInteiro gets item 1 and settlements 2 and
    // 3. The numbers must be unique within a table but need not start at 1.
    int id = 1;
    for (const Item& i : c.itens)
        inserir("zelto_ven.boletim_ocorrencia_dev_item", {{"id_boletim_ocorrencia_dev_item", id++},
                                                          {"id_boletim_ocorrencia_dev", 1},
                                                          {"sequencial_produto", i.produto},
                                                          {"quantidade", 1},
                                                          {"valor_unitario", i.valor},
                                                          {"valor_total", i.valor}});
    // Settlements are dated kMeio whatever the date of the report; the cases vary their amount and
    // number.
    for (double b : c.baixas)
        inserir("zelto_ven.boletim_ocorrencia_dev_baixa",
                {{"id_boletim_ocorrencia_dev_baixa", id++},
                 {"id_boletim_ocorrencia_dev", 1},
                 {"data", kMeio},
                 {"valor", b}});
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    // The line is fetched before the comparisons, so a case with a null saldo still needs the line
    // to exist.
    const Linha l = unica(executar(p), QStringLiteral("DV"));
    EXPECT_EQ(l.codigoGrupo, 102);
    EXPECT_EQ(l.codigoSubgrupo, 9999);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("(-) DEVOLUCOES DE VENDAS"));
    // Both sides are optional, so nullopt matches a null saldo but not 0. Numbers are compared
    // exactly, without a tolerance.
    EXPECT_EQ(l.saldo, c.saldo);
    EXPECT_EQ(l.saldoComputado, c.saldo);
}

// nome becomes the end of the test name, so it has to be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, Secao3DevolucoesVendas, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// Reuses SetUp for tests that build their own rows. As TEST_F tests they have no parameter and
// must not call GetParam.
class Secao3DevolucoesVendasSoma : public Secao3DevolucoesVendas {};

// The reports are worth 100.25, 200.50 and 300.75. The first two add up to 300.75; the third, with
// 400 given back, stands at -99.25 and is left out. Counting it would give -201.50, so the cut at
// zero applies per report, not to the total.
TEST_F(Secao3DevolucoesVendasSoma, MenosASomaDosSaldosDosBoletins) {
    for (int b = 1; b <= 3; ++b) {
        inserir("zelto_ven.boletim_ocorrencia_dev", {{"id_boletim_ocorrencia_dev", b},
                                                     {"codigo_empresa", 1},
                                                     {"codigo_cliente", 10},
                                                     {"data", kMeio}});
        inserir("zelto_ven.boletim_ocorrencia_dev_item", {{"id_boletim_ocorrencia_dev_item", b},
                                                          {"id_boletim_ocorrencia_dev", b},
                                                          {"sequencial_produto", 100},
                                                          {"quantidade", 1},
                                                          {"valor_unitario", 100.25 * b},
                                                          {"valor_total", 100.25 * b}});
    }
    // the third is settled beyond its value and does not lower the sum
    inserir("zelto_ven.boletim_ocorrencia_dev_baixa", {{"id_boletim_ocorrencia_dev_baixa", 1},
                                                       {"id_boletim_ocorrencia_dev", 3},
                                                       {"data", kMeio},
                                                       {"valor", 400}});
    const Linha l = unica(executar(), QStringLiteral("DV"));
    EXPECT_EQ(l.saldo, -300.75);
    EXPECT_EQ(l.saldoComputado, -300.75);
}

// Each company's balance sheet subtracts its own returns; all companies, the sum.
TEST_F(Secao3DevolucoesVendasSoma, CadaEmpresaComSeusBoletins) {
    const std::pair<int, double> boletins[] = {{kEmpresa, 100}, {kOutraEmpresa, 250}};
    int b = 0;
    for (const auto& [empresa, valor] : boletins) {
        ++b;
        inserir("zelto_ven.boletim_ocorrencia_dev", {{"id_boletim_ocorrencia_dev", b},
                                                     {"codigo_empresa", empresa},
                                                     {"codigo_cliente", 10},
                                                     {"data", kMeio}});
        inserir("zelto_ven.boletim_ocorrencia_dev_item", {{"id_boletim_ocorrencia_dev_item", b},
                                                          {"id_boletim_ocorrencia_dev", b},
                                                          {"sequencial_produto", 100},
                                                          {"quantidade", 1},
                                                          {"valor_unitario", valor},
                                                          {"valor_total", valor}});
    }
    // 0 takes both companies: -(100 + 250). Both reports are stored before the first run, so the
    // runs for a single company also show that the other one's report is kept out.
    const std::pair<double, double> escolhas[] = {
        {kEmpresa, -100}, {kOutraEmpresa, -250}, {0, -350}};
    for (const auto& [empresa, saldo] : escolhas) {
        Parametros p;
        p.codigoEmpresa = empresa;
        EXPECT_EQ(unica(executar(p), QStringLiteral("DV")).saldo, saldo) << "empresa " << empresa;
    }
}

} // namespace
} // namespace zelto::balanco::testing
