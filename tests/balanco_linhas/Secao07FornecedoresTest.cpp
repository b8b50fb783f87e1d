// Section 7, suppliers (origem "M"): the allocation rows of commitment 57 of
// the payable titles issued in the period and open at the base date, each
// worth round(open amount x its share of the title, 2), printed under every
// accounting row numbered 57 whose commitment group exists.
#include "TitulosPagarFixture.h"

namespace zelto::balanco::testing {
namespace {

// Stores payable titles with their allocation rows, runs the report and checks the supplier lines
// it returns. Each table case holds one title, the chosen companies and the expected total, and
// the parameterised test checks either that no line exists or every column of the single line. The
// remaining tests add a second account numbered 57 and titles of value zero, where the query
// either fails as a whole or ignores the title.
struct CasoFornecedor {
    const char* nome;
    TituloPagar titulo;
    std::optional<double> empresaEscolhida = kEmpresa;
    double localEscolhida = 0;
    // Differs from 0: a title paid in full but not closed still yields a line, with balance 0.
    std::optional<double> total = std::nullopt; // nullopt: no line
};

std::ostream& operator<<(std::ostream& os, const CasoFornecedor& c) {
    return os << c.nome;
}

// A default title is worth 1000, all of it on commitment 57. For AbertoEmParte the open amount is
// 1000 - 250 = 750 and the share 400 / 1000, hence 300. A closing on the base date already
// excludes the title, while one a day later leaves it open.
const CasoFornecedor kCasos[] = {
    {"TituloInteiro", {}, kEmpresa, 0, 1000},
    {"RateadoEmParte", {.rateios = {{57, 400}, {301, 600}}}, kEmpresa, 0, 400},
    {"AbertoEmParte", {.pago = 250, .rateios = {{57, 400}, {301, 600}}}, kEmpresa, 0, 300},
    {"OutroEmpenho", {.rateios = {{301, 1000}}}},
    // every origin counts
    {"OrigemA", {.origem = "A"}, kEmpresa, 0, 1000},
    {"OrigemD", {.origem = "D"}, kEmpresa, 0, 1000},
    {"SequencialNegativo", {.sequencial = -4}},
    {"BaixadoNaDataBase", {.baixa = kBase}},
    {"BaixadoDepoisDaDataBase", {.baixa = kBase + 1}, kEmpresa, 0, 1000},
    {"PagoPorInteiroSemBaixa", {.pago = 1000}, kEmpresa, 0, 0},
    {"EmitidoNoPrimeiroDia", {.emissao = kInicio}, kEmpresa, 0, 1000},
    {"EmitidoNoUltimoDia", {.emissao = kFim}, kEmpresa, 0, 1000},
    {"EmitidoNoUltimoDiaAsDezHoras", {.emissao = dia(2025, 1, 31, 10)}},
    {"EmitidoNaVespera", {.emissao = kInicio - 1}},
    {"OutraEmpresa", {.empresa = kOutraEmpresa}},
    {"OutraEmpresaComTodas", {.empresa = kOutraEmpresa}, 0, 0, 1000},
    {"EmpresaNulaComTodas", {.empresa = std::nullopt}, 0},
    {"EmpresaNaoPermitidaComTodas", {.empresa = kEmpresaOculta}, 0},
    {"MesmaEmpresaLocal", {.empresaLocal = 4}, kEmpresa, 4, 1000},
    {"OutraEmpresaLocal", {.empresaLocal = 5}, kEmpresa, 4},
    {"EmpresaLocalNulaComTodas", {.empresaLocal = std::nullopt}, kEmpresa, 0},
    // three thirds of an open 1.00, each rounded to 0.33 before the sum
    {"ArredondaCadaRateio",
     {.valor = 3, .pago = 2, .rateios = {{57, 1}, {57, 1}, {57, 1}}},
     kEmpresa,
     0,
     0.99},
    // 0.125 and 0.125: rounded per row 0.13 + 0.13 (0.25 if rounded once)
    {"ArredondaMeioCentavoParaCima",
     {.valor = 4, .pago = 3.5, .rateios = {{57, 1}, {57, 1}, {301, 2}}},
     kEmpresa,
     0,
     0.26},
};

class Secao7Fornecedores : public TitulosPagarTest,
                           public ::testing::WithParamInterface<CasoFornecedor> {};

TEST_P(Secao7Fornecedores, FiltrosERateio) {
    const CasoFornecedor& c = GetParam();
    // Stored before executar, so that the title is there when the query runs.
    titulo(c.titulo);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    const std::vector<Linha> linhas = daOrigem(executar(p), QStringLiteral("M"));
    if (!c.total) {
        // The streamed part is evaluated only when the assertion fails, that is when a line
        // exists, so front() is not called on an empty vector.
        EXPECT_TRUE(linhas.empty()) << linhas.front();
        return;
    }
    // Fatal on purpose: the checks below index the first element, which must exist.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].codigoGrandeGrupo, 2);
    EXPECT_EQ(linhas[0].descricaoGrandeGrupo, QStringLiteral("PASSIVO"));
    EXPECT_EQ(linhas[0].codigoGrupo, 201);
    EXPECT_EQ(linhas[0].descricaoGrupo, QStringLiteral("FORNECEDORES"));
    EXPECT_EQ(linhas[0].codigoSubgrupo, 57);
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("FORNECEDORES NACIONAIS"));
    EXPECT_EQ(linhas[0].saldo, *c.total);
    // A liability has its computed balance negated, so 1000 becomes -1000. For a total of 0 this
    // yields -0.0, which compares equal to 0.0.
    EXPECT_EQ(linhas[0].saldoComputado, -*c.total);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao7Fornecedores, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao7FornecedoresOutros : public TitulosPagarTest {};

TEST_F(Secao7FornecedoresOutros, TodaContaDeNumero57ComGrupoRecebeASomaInteira) {
    // A second account with number 57 under its own key. It is given a commitment group because an
    // account without one would get no line.
    inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 159},
                                         {"conta", 57},
                                         {"descricao", "FORNECEDORES ESTRANGEIROS"},
                                         {"codigo_grupo_empenho", 6}});
    titulo({.sequencial = 1, .valor = 100, .rateios = {{57, 100}}});
    // With the title above, the sum is 100 + 50.5 = 150.5.
    titulo({.sequencial = 2, .valor = 50.5, .rateios = {{57, 50.5}}});

    const std::vector<Linha> linhas = daOrigem(executar(), QStringLiteral("M"));
    ASSERT_EQ(linhas.size(), 2u);
    // The account added by this test is expected first, as the descriptions sort alphabetically.
    // Each account repeats the whole 150.5, so the two lines must not be added together.
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("FORNECEDORES ESTRANGEIROS"));
    EXPECT_EQ(linhas[0].saldo, 150.5);
    EXPECT_EQ(linhas[1].descricaoSubgrupo, QStringLiteral("FORNECEDORES NACIONAIS"));
    EXPECT_EQ(linhas[1].saldo, 150.5);
    EXPECT_EQ(linhas[1].saldoComputado, -150.5);
}

// The share of an allocation is its amount divided by the title's value, so a value of 0 raises
// Oracle's divide-by-zero error, ORA-01476. The valid first title does not help: one such row
// makes the whole report fail.
TEST_F(Secao7FornecedoresOutros, TituloDeValorZeroComRateioFalhaAConsulta) {
    titulo({.sequencial = 1, .valor = 100, .rateios = {{57, 100}}});
    titulo({.sequencial = 2, .valor = 0, .rateios = {{57, 0}}});
    const QString erro = erroAoExecutar();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("ORA-01476"))) << erro.toStdString();
}

TEST_F(Secao7FornecedoresOutros, TituloDeValorZeroSemRateioNaoEErro) {
    titulo({.sequencial = 1, .valor = 100, .rateios = {{57, 100}}});
    // The explicit empty list is needed, because a title that leaves rateios out gets the default
    // allocation. With no allocation row there is nothing to divide, and the first title's 100 is
    // reported as usual.
    titulo({.sequencial = 2, .valor = 0, .rateios = {}});
    // at(0) throws if the line is missing, where operator[] would be undefined behaviour.
    EXPECT_EQ(daOrigem(executar(), QStringLiteral("M")).at(0).saldo, 100.0);
}

} // namespace
} // namespace zelto::balanco::testing
