// Section 8, purchase returns (origem "DC"): the open amounts of the titles of
// origin D born of a return note, a reduction of the suppliers printed
// negative; always one line, 0 when no title qualifies.
#include "TitulosDiversosFixture.h"

namespace zelto::balanco::testing {
namespace {

// Stores receivable titles, most of them linked to an outgoing note, and checks the single line
// that takes the returns off the suppliers. Each table case states the positive total S once, and
// the parameterised test derives both signs from it. The last test runs the report once over mixed
// titles and shows that the note link decides between this line and the sundry receivables.
struct CasoDevolucaoCompra {
    const char* nome;
    TituloReceber titulo;
    std::optional<double> empresaEscolhida = kEmpresa;
    double localEscolhida = 0;
    double total = 0; // S: saldo is -S, saldo_computado S
};

std::ostream& operator<<(std::ostream& os, const CasoDevolucaoCompra& c) {
    return os << c.nome;
}

// Note 70 is a return and note 71 is not, so only links to 70 count. Cases without a total expect
// 0. Unlike in section 6, a commitment without an account still gives the full 100, since this
// line is not broken down by account.
const CasoDevolucaoCompra kCasos[] = {
    {"ComNotaDeDevolucao", {.notaSaida = 70}, kEmpresa, 0, 100},
    {"SemRelacionamento", {}},
    {"LigadoANotaQueNaoEDevolucao", {.notaSaida = 71}},
    {"OrigemFNao", {.origem = "F", .notaSaida = 70}},
    {"SemEspecieDeTitulo", {.especie = 99, .notaSaida = 70}},
    // the commitment plays no part here
    {"EmpenhoSemConta", {.empenho = 4000, .notaSaida = 70}, kEmpresa, 0, 100},
    {"EmitidoNoPrimeiroDia", {.emissao = kInicio, .notaSaida = 70}, kEmpresa, 0, 100},
    {"EmitidoNoUltimoDia", {.emissao = kFim, .notaSaida = 70}, kEmpresa, 0, 100},
    {"EmitidoNoUltimoDiaAsDezHoras", {.emissao = dia(2025, 1, 31, 10), .notaSaida = 70}},
    {"EmitidoDepois", {.emissao = kFim + 1, .notaSaida = 70}},
    {"BaixadoNaDataBase", {.baixa = kBase, .notaSaida = 70}},
    {"BaixadoDepoisDaDataBase", {.baixa = kBase + 1, .notaSaida = 70}, kEmpresa, 0, 100},
    {"RecebidoEmParte", {.recebido = 30.4, .notaSaida = 70}, kEmpresa, 0, 69.6},
    {"OutraEmpresa", {.empresa = kOutraEmpresa, .notaSaida = 70}},
    {"OutraEmpresaComTodas", {.empresa = kOutraEmpresa, .notaSaida = 70}, 0, 0, 100},
    {"EmpresaNulaComTodas", {.empresa = std::nullopt, .notaSaida = 70}, 0},
    {"EmpresaNaoPermitidaComTodas", {.empresa = kEmpresaOculta, .notaSaida = 70}, 0},
    {"MesmaEmpresaLocal", {.empresaLocal = 4, .notaSaida = 70}, kEmpresa, 4, 100},
    {"OutraEmpresaLocal", {.empresaLocal = 5, .notaSaida = 70}, kEmpresa, 4},
};

class Secao8DevolucoesCompras : public TitulosDiversosTest,
                                public ::testing::WithParamInterface<CasoDevolucaoCompra> {};

TEST_P(Secao8DevolucoesCompras, FiltrosEValorAberto) {
    const CasoDevolucaoCompra& c = GetParam();
    titulo(500, c.titulo);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    // The line exists even when the title is filtered out, so the labels below are checked in the
    // zero cases too.
    const Linha l = unica(executar(p), QStringLiteral("DC"));
    EXPECT_EQ(l.codigoGrandeGrupo, 2);
    EXPECT_EQ(l.codigoGrupo, 201);
    EXPECT_EQ(l.descricaoGrupo, QStringLiteral("FORNECEDORES"));
    EXPECT_EQ(l.codigoSubgrupo, 9999);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("(-) DEVOLUÇÕES DE COMPRAS"));
    // The signs are the reverse of the supplier lines in the same group 201, where the balance is
    // positive. RecebidoEmParte gives -69.6 here and 69.6 below. For a total of 0 the negation is
    // -0.0, equal to 0.0.
    EXPECT_EQ(l.saldo, -c.total);
    EXPECT_EQ(l.saldoComputado, c.total);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao8DevolucoesCompras, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao8DevolucoesComprasSoma : public TitulosDiversosTest {};

// Title 1 has no note and stays in origin D with 40.35. Titles 2 and 3 are returns and add up to
// 59.65 + 0.05 = 59.70, in one line although title 3 is on another commitment.
TEST_F(Secao8DevolucoesComprasSoma, ANotaDeDevolucaoTiraOTituloDeDiversosAReceber) {
    titulo(1, {.valor = 40.35});
    titulo(2, {.valor = 59.65, .notaSaida = 70});
    titulo(3, {.empenho = 3102, .valor = 0.05, .notaSaida = 70});

    // One execution serves both checks, so the two sections are compared over the same data.
    const std::vector<Linha> linhas = executar();
    const std::vector<Linha> diversos = daOrigem(linhas, QStringLiteral("D"));
    // A single line also proves that commitment 3102, whose only title is a return, prints nothing
    // here. It is fatal because the element is indexed next.
    ASSERT_EQ(diversos.size(), 1u);
    EXPECT_EQ(diversos[0].codigoSubgrupo, 3101);
    EXPECT_EQ(diversos[0].saldo, 40.35);

    const Linha dc = unica(linhas, QStringLiteral("DC"));
    EXPECT_EQ(dc.saldo, -59.7);
    EXPECT_EQ(dc.saldoComputado, 59.7);
}

} // namespace
} // namespace zelto::balanco::testing
