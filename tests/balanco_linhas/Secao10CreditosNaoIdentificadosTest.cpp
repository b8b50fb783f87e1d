// Section 10, unidentified credits (origem "CI"): per credit, its value less
// the amounts of its six kinds of identification rows; only credits with a
// positive balance that were not reversed. Always one line.
#include "CreditosFixture.h"

namespace zelto::balanco::testing {
namespace {

const double kMeio = kMeioDoMesCredito;

const CasoCredito kCasos[] = {
    // "Titulo" without receipts and "Pendente" each give a row identifying 0
    {"Pendente", {.tipo = "I"}, kEmpresa, kBase, 1000},
    {"IdentificadoPorTitulo", {.tipo = "I", .titulosIdentificados = {{300}}}, kEmpresa, kBase, 700},
    {"IdentificadoPorDoisTitulos",
     {.tipo = "I", .titulosIdentificados = {{300}, {200.5}}},
     kEmpresa,
     kBase,
     499.5},
    {"TituloNaDataBase",
     {.tipo = "I", .titulosIdentificados = {{300, kBase}}},
     kEmpresa,
     kBase,
     700},
    {"TituloDepoisDaDataBase",
     {.tipo = "I", .titulosIdentificados = {{300, kBase + 1}}},
     kEmpresa,
     kBase,
     1000},
    // a receipt of the movement that is no identification of the credit
    // identifies nothing, but the credit is no longer pending either
    {"RecebimentoDoMovimentoSemIdentificacao",
     {.tipo = "I", .recebimentos = {{300}}},
     kEmpresa,
     kBase,
     1000},
    {"Cheque", {.tipo = "I", .cheques = {{400}}}, kEmpresa, kBase, 600},
    {"ChequeNaDataBase", {.tipo = "I", .cheques = {{400, kBase}}}, kEmpresa, kBase, 600},
    {"ChequeDepoisDaDataBase", {.tipo = "I", .cheques = {{400, kBase + 1}}}, kEmpresa, kBase, 1000},
    {"Devolucao", {.tipo = "I", .devolucoes = {{250}}}, kEmpresa, kBase, 750},
    {"DevolucaoNaDataBase", {.tipo = "I", .devolucoes = {{250, kBase}}}, kEmpresa, kBase, 750},
    {"DevolucaoDepoisDaDataBase",
     {.tipo = "I", .devolucoes = {{250, kBase + 1}}},
     kEmpresa,
     kBase,
     1000},
    {"TresTipos",
     {.tipo = "I", .titulosIdentificados = {{300}}, .cheques = {{200}}, .devolucoes = {{100}}},
     kEmpresa,
     kBase,
     400},
    // a balance of zero or less does not count
    {"IdentificadoPorInteiro", {.tipo = "I", .titulosIdentificados = {{600}}, .cheques = {{400}}}},
    {"IdentificadoAMais", {.tipo = "I", .cheques = {{1200}}}},
    {"Estornado", {.tipo = "I", .usuarioEstorno = "GERENTE"}},
    {"MovimentoForaDoPeriodo", {.tipo = "I", .dataMovimento = kFim + 1}},
    {"MovimentoNoUltimoDiaAsDezHoras", {.tipo = "I", .dataMovimento = dia(2025, 1, 31, 10)}},
    {"MovimentoNoPrimeiroDia", {.tipo = "I", .dataMovimento = kInicio}, kEmpresa, kBase, 1000},
    // credited by mistake: pending while not returned before the base date
    {"IndevidoPendente", {.tipo = "V"}, kEmpresa, kBase, 1000},
    {"IndevidoDevolvidoNaDataBase", {.tipo = "V", .dataDevolucao = kBase}, kEmpresa, kBase, 1000},
    {"IndevidoDevolvidoDepoisDoPeriodoAntesDaDataBase", {.tipo = "V", .dataDevolucao = kBase - 1}},
    {"IndevidoDevolvidoNoPeriodo", {.tipo = "V", .dataDevolucao = kMeio + 1}},
    // returned in the period, after a base date inside it: pending and returned cancel
    {"IndevidoDevolvidoNoPeriodoDepoisDaDataBase",
     {.tipo = "V", .dataDevolucao = kFim},
     kEmpresa,
     kFim - 1},
    {"IndevidoMovimentoForaDoPeriodo", {.tipo = "V", .dataMovimento = kInicio - 5}},
    {"IndevidoEstornado", {.tipo = "V", .usuarioEstorno = "GERENTE"}},
    {"AdiantamentoNao", {.tipo = "A"}},
    // the account's company
    {"OutraEmpresa", {.tipo = "I", .conta = 8}},
    {"OutraEmpresaComTodas", {.tipo = "I", .conta = 8}, 0, kBase, 1000},
    {"ContaSemEmpresaComTodas", {.tipo = "I", .conta = 6}, 0},
    {"EmpresaNaoPermitidaComTodas", {.tipo = "I", .conta = 9}, 0},
    {"ContaSemAgencia", {.tipo = "I", .conta = 5}},
};

class Secao10CreditosNaoIdentificados : public CreditosTest,
                                        public ::testing::WithParamInterface<CasoCredito> {};

TEST_P(Secao10CreditosNaoIdentificados, CreditosEIdentificacoes) {
    const CasoCredito& c = GetParam();
    credito(c.credito);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.dataBase = c.dataBase;
    const Linha l = unica(executar(p), QStringLiteral("CI"));
    EXPECT_EQ(l.codigoGrandeGrupo, 2);
    EXPECT_EQ(l.codigoGrupo, 202);
    EXPECT_EQ(l.descricaoGrupo, QStringLiteral("ADIANTAMENTOS"));
    EXPECT_EQ(l.codigoSubgrupo, 2);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("CREDITOS NÃO IDENTIFICADOS"));
    EXPECT_EQ(l.saldo, c.saldo);
    EXPECT_EQ(l.saldoComputado, c.saldo ? std::optional<double>(-*c.saldo) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao10CreditosNaoIdentificados, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao10CreditosNaoIdentificadosSoma : public CreditosTest {};

TEST_F(Secao10CreditosNaoIdentificadosSoma, SomaDosSaldosPositivos) {
    credito({.id = 1, .tipo = "I"});
    credito({.id = 2, .tipo = "I", .valor = 500, .cheques = {{199.99}}});
    credito({.id = 3, .tipo = "I", .valor = 100, .cheques = {{150}}}); // -50: left out
    credito({.id = 4, .tipo = "V", .valor = 20.01});
    const Linha l = unica(executar(), QStringLiteral("CI"));
    EXPECT_EQ(l.saldo, 1320.02); // 1000 + 300.01 + 20.01
    EXPECT_EQ(l.saldoComputado, -1320.02);
}

} // namespace
} // namespace zelto::balanco::testing
