// Section 9, customer advances (origem "AC"): the advance credits moved in the
// period and not identified by the base date, each worth its value less what
// receipts, cheques and returns identified up to then. Always one line.
#include "CreditosFixture.h"

namespace zelto::balanco::testing {
namespace {

// Stores bank credits together with their receipts, cheques and returns, and checks the one line
// of customer advances. Each table case gives a credit, the chosen company, the base date and the
// expected balance. The parameterised test stores that credit, sets both parameters and compares
// the line. Two more tests cover the sum over several accounts and a local company that leaves the
// result unchanged. As an example, TresPartes gives 1000 - (300 + 50) - 200 - 150 = 300.
const CasoCredito kCasos[] = {
    {"Adiantamento", {}, kEmpresa, kBase, 1000},
    {"RecebimentoNaDataBase", {.recebimentos = {{300, kBase}}}, kEmpresa, kBase, 700},
    {"RecebimentoDepoisDaDataBase", {.recebimentos = {{300, kBase + 1}}}, kEmpresa, kBase, 1000},
    {"ChequePre", {.cheques = {{200.5}}}, kEmpresa, kBase, 799.5},
    {"ChequePreDepoisDaDataBase", {.cheques = {{200, kBase + 1}}}, kEmpresa, kBase, 1000},
    {"Devolucao", {.devolucoes = {{150}}}, kEmpresa, kBase, 850},
    {"DevolucaoDepoisDaDataBase", {.devolucoes = {{150, kBase + 1}}}, kEmpresa, kBase, 1000},
    {"TresPartes",
     {.recebimentos = {{300}, {50}}, .cheques = {{200}}, .devolucoes = {{150}}},
     kEmpresa,
     kBase,
     300},
    // identified beyond its value: a negative amount that lowers the total
    {"IdentificadoAMais", {.recebimentos = {{1200}}}, kEmpresa, kBase, -200},
    {"TipoINao", {.tipo = "I"}},
    {"TipoVNao", {.tipo = "V"}},
    // movement in the period and on or before the base date
    {"MovimentoNoPrimeiroDia", {.dataMovimento = kInicio}, kEmpresa, kBase, 1000},
    {"MovimentoNoUltimoDiaAsDezHoras", {.dataMovimento = dia(2025, 1, 31, 10)}},
    {"MovimentoDepoisDoPeriodo", {.dataMovimento = kFim + 1}},
    {"MovimentoDepoisDaDataBase", {}, kEmpresa, dia(2025, 1, 9)},
    {"MovimentoNaDataBase", {}, kEmpresa, kMeioDoMesCredito, 1000},
    // identification and reversal
    {"IdentificadoAntesDaDataBase", {.dataIdentificacao = kBase - 1}},
    {"IdentificadoNaDataBase", {.dataIdentificacao = kBase}},
    {"IdentificadoDepoisDaDataBase", {.dataIdentificacao = kBase + 1}, kEmpresa, kBase, 1000},
    {"Estornado", {.usuarioEstorno = "GERENTE"}},
    {"EstornadoIdentificadoDepoisDaDataBase",
     {.dataIdentificacao = kBase + 1, .usuarioEstorno = "GERENTE"},
     kEmpresa,
     kBase,
     1000},
    // the customer is optional
    {"ClienteInexistente", {.cliente = 77}, kEmpresa, kBase, 1000},
    // the account's company
    {"OutraEmpresa", {.conta = 8}},
    {"OutraEmpresaComTodas", {.conta = 8}, 0, kBase, 1000},
    {"ContaSemEmpresaComTodas", {.conta = 6}, 0},
    {"EmpresaNaoPermitidaComTodas", {.conta = 9}, 0},
    {"ContaSemAgencia", {.conta = 5}},
};

class Secao9AdiantamentosClientes : public CreditosTest,
                                    public ::testing::WithParamInterface<CasoCredito> {};

// The base date comes from the case because two limits depend on it: the movement must not be
// later than it, and identifications count up to and including it. A receipt of 300 on kBase
// leaves 700, one on the next day leaves 1000.
TEST_P(Secao9AdiantamentosClientes, CreditosEIdentificacoes) {
    const CasoCredito& c = GetParam();
    credito(c.credito);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.dataBase = c.dataBase;
    const Linha l = unica(executar(p), QStringLiteral("AC"));
    EXPECT_EQ(l.codigoGrandeGrupo, 2);
    EXPECT_EQ(l.codigoGrupo, 202);
    EXPECT_EQ(l.descricaoGrupo, QStringLiteral("ADIANTAMENTOS"));
    EXPECT_EQ(l.codigoSubgrupo, 1);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("ADIANTAMENTO CLIENTES"));
    EXPECT_EQ(l.saldo, c.saldo);
    // Negates only a present balance, so a NULL has to stay NULL in both columns. A credit
    // identified beyond its value, with balance -200, gives a computed 200.
    EXPECT_EQ(l.saldoComputado, c.saldo ? std::optional<double>(-*c.saldo) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao9AdiantamentosClientes, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao9AdiantamentosClientesSoma : public CreditosTest {};

// Credits of different companies fall into one line, and a credit with a negative remainder is
// added as it is, whereas section 10 leaves such a credit out.
TEST_F(Secao9AdiantamentosClientesSoma, SomaOsCreditosDeTodasAsContas) {
    credito({.id = 1, .recebimentos = {{300}}});
    credito({.id = 2, .valor = 500.25, .conta = 8});
    // Identified by 30 more than its value, so it contributes 50 - 80 = -30.
    credito({.id = 3, .valor = 50, .recebimentos = {{80}}});
    Parametros p;
    // Company 0 is required here: account 8 belongs to another company, and under kEmpresa the
    // credit of 500.25 would drop out.
    p.codigoEmpresa = 0;
    const Linha l = unica(executar(p), QStringLiteral("AC"));
    EXPECT_EQ(l.saldo, 1170.25); // 700 + 500.25 - 30
    EXPECT_EQ(l.saldoComputado, -1170.25);
}

// The title sections drop rows whose local company differs from the chosen one. Here choosing
// local company 9 must leave the default credit's 1000 in place.
TEST_F(Secao9AdiantamentosClientesSoma, EmpresaLocalNaoFiltraAqui) {
    credito({});
    Parametros p;
    p.codigoEmpresaLocal = 9;
    EXPECT_EQ(unica(executar(p), QStringLiteral("AC")).saldo, 1000.0);
}

} // namespace
} // namespace zelto::balanco::testing
