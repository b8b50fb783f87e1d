// Section 1, bank accounts (origem "B"): one line per active account in the
// cash flow, balance = balance carried into :data_final - the day's debits
// + the day's credits.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Checks the account lines in two ways. The table kCasos runs one account at a time through
// Secao1Contas, where a CasoConta sets the filters, the day movements and the expected result.
// Secao1ContasColunas then covers captions, missing related rows and sorting, with accounts
// written by each test. Both fixtures write the bank, agency and account type beforehand, because
// an account without its bank or agency gives no line. Accounts and movements have to be in place
// before executar reads the lines.
struct MovimentoDia {
    double data;
    // nullopt is written as NULL and makes the whole balance null, while 0 is an ordinary amount.
    std::optional<double> debito;
    std::optional<double> credito;
};

struct CasoConta {
    // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters,
    // digits and underscores.
    const char* nome;
    std::optional<int> empresaDaConta;
    const char* ativa;
    int incideFluxo;
    // 0 stands for every company the user may see: company 2 then appears, while company 3 and a
    // NULL company stay out.
    std::optional<double> empresaEscolhida;
    int ocultarSaldoZero;
    std::vector<MovimentoDia> movimentos;
    // Kept apart from saldo because a line can appear with a null balance, as in
    // DebitoNuloNoDiaSaldoNulo. When this is false, saldo is not looked at.
    bool aparece;
    std::optional<double> saldo;
};

// Lets GoogleTest show the case by its name instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const CasoConta& c) {
    return os << c.nome;
}

// Eleven days before kFim, so movements dated here reach the balance as carried amounts and not as
// the day's.
const double kAntes = dia(2025, 1, 20);

// The values follow the field order of CasoConta, and a movement reads date, debit, credit. An
// account with no movement at all has the balance 0, not null. CentavosQueSeAnulam needs decimal
// sums: 0.1 - 0.3 + 0.2 in binary floating point leaves a tiny remainder, which would not count as
// zero and would keep the line.
const CasoConta kCasos[] = {
    // carried 1000 - 200 = 800; on the day - 50 + 30
    {"ComMovimentoNoDia", 1, "S", 1, 1, 0, {{kAntes, 200, 1000}, {kFim, 50, 30}}, true, 780},
    {"SemMovimentoNoDiaSoSaldoAnterior", 1, "S", 1, 1, 0, {{kAntes, 200, 1000}}, true, 800},
    {"DiaSeguinteNaoConta", 1, "S", 1, 1, 0, {{kAntes, 200, 1000}, {kFim + 1, 500, 0}}, true, 800},
    {"SaldoNegativo", 1, "S", 1, 1, 0, {{kAntes, 400, 100}, {kFim, 0, 150}}, true, -150},
    {"SemNenhumMovimento", 1, "S", 1, 1, 0, {}, true, 0},
    {"Inativa", 1, "N", 1, 1, 0, {{kAntes, 0, 100}}, false, std::nullopt},
    {"ForaDoFluxo", 1, "S", 0, 1, 0, {{kAntes, 0, 100}}, false, std::nullopt},
    {"OutraEmpresa", 2, "S", 1, 1, 0, {{kAntes, 0, 100}}, false, std::nullopt},
    {"OutraEmpresaComTodas", 2, "S", 1, 0, 0, {{kAntes, 0, 100}}, true, 100},
    {"EmpresaNulaComTodas", std::nullopt, "S", 1, 0, 0, {{kAntes, 0, 100}}, false, std::nullopt},
    {"EmpresaNaoPermitidaComTodas",
     kEmpresaOculta,
     "S",
     1,
     0,
     0,
     {{kAntes, 0, 100}},
     false,
     std::nullopt},
    {"OcultarSaldoZero", 1, "S", 1, 1, 1, {{kAntes, 100, 100}}, false, std::nullopt},
    {"OcultarMantemSaldoNaoZero", 1, "S", 1, 1, 1, {{kAntes, 200, 1000}}, true, 800},
    {"SaldoZeroVisivelSemOcultar", 1, "S", 1, 1, 0, {{kAntes, 100, 100}, {kFim, 30, 30}}, true, 0},
    // a day row with a null debit makes the debit total, and so the balance, null
    {"DebitoNuloNoDiaSaldoNulo",
     1,
     "S",
     1,
     1,
     0,
     {{kAntes, 0, 100}, {kFim, std::nullopt, 10}},
     true,
     std::nullopt},
    {"OcultarSaldoNulo",
     1,
     "S",
     1,
     1,
     1,
     {{kAntes, 0, 100}, {kFim, std::nullopt, 10}},
     false,
     std::nullopt},
    // amounts that cancel in decimal give exactly zero, and are hidden
    {"CentavosQueSeAnulam",
     1,
     "S",
     1,
     1,
     1,
     {{kAntes, 0.3, 0.1}, {kFim, 0, 0.2}},
     false,
     std::nullopt},
};

class Secao1Contas : public LinhasBalancoTest, public ::testing::WithParamInterface<CasoConta> {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        bancoPadrao();
        inserir("zelto_fin.tipo_conta_corrente",
                {{"id_tipo_conta", 1}, {"descricao", "BANCOS CONTA MOVIMENTO"}});
    }
};

TEST_P(Secao1Contas, FiltrosESaldo) {
    const CasoConta& c = GetParam();
    // Written directly because contaCorrente has no arguments for ativa and incide_fluxo, which
    // the cases vary.
    inserir("zelto_fin.conta_corrente",
            {{"sequencial_conta_corrente", 7},
             {"codigo_empresa", c.empresaDaConta ? QVariant(*c.empresaDaConta) : QVariant()},
             {"sequencial_agencia", 10},
             {"id_tipo_conta", 1},
             {"nome", "CONTA PRINCIPAL"},
             {"numero_conta", "4512"},
             {"ativa", c.ativa},
             {"incide_fluxo", c.incideFluxo}});
    for (const MovimentoDia& m : c.movimentos)
        saldoDia(7, m.data, m.debito, m.credito);

    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.ocultarSaldoZero = c.ocultarSaldoZero;
    const std::vector<Linha> contas = daOrigem(executar(p), QStringLiteral("B"));
    if (!c.aparece) {
        // The streamed front() is evaluated only when the check fails, that is when there is a
        // line, so an empty vector is never read.
        EXPECT_TRUE(contas.empty()) << contas.front();
        return;
    }
    ASSERT_EQ(contas.size(), 1u);
    // Optionals are compared whole, so an expected null balance must come back as null and not as
    // 0.
    EXPECT_EQ(contas[0].saldo, c.saldo);
    EXPECT_EQ(contas[0].saldoComputado, c.saldo);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao1Contas, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao1ContasColunas : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        bancoPadrao();
        inserir("zelto_fin.tipo_conta_corrente",
                {{"id_tipo_conta", 1}, {"descricao", "BANCOS CONTA MOVIMENTO"}});
    }
};

TEST_F(Secao1ContasColunas, TipoBancoContaEDigito) {
    contaCorrente(7, 1, 1, QStringLiteral("CONTA PRINCIPAL"), QStringLiteral("4512"),
                  QStringLiteral("9"));
    saldoDia(7, kAntes, 0, 1234.56);

    const Linha l = unica(executar(), QStringLiteral("B"));
    EXPECT_EQ(l.codigoGrandeGrupo, 1);
    EXPECT_EQ(l.descricaoGrandeGrupo, QStringLiteral("ATIVO"));
    EXPECT_EQ(l.codigoGrupo, 1);
    EXPECT_EQ(l.descricaoGrupo, QStringLiteral("BANCOS CONTA MOVIMENTO"));
    // The subgroup takes its code from the bank but its caption from the account; the bank's name
    // goes to detalhes2.
    EXPECT_EQ(l.codigoSubgrupo, 341);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("CONTA PRINCIPAL"));
    EXPECT_EQ(l.detalhes1, QStringLiteral("4512-9"));
    EXPECT_EQ(l.detalhes2, QStringLiteral("ITAU"));
    EXPECT_EQ(l.saldo, 1234.56);
}

TEST_F(Secao1ContasColunas, SemDigitoSoONumeroDaConta) {
    contaCorrente(7, 1, 1, QStringLiteral("CONTA PRINCIPAL"), QStringLiteral("4512"));
    // A missing digit must leave neither a trailing hyphen nor a null text.
    EXPECT_EQ(unica(executar(), QStringLiteral("B")).detalhes1, QStringLiteral("4512"));
}

// An account without a type keeps no group code, but opens the assets under a
// caption of its own instead of a second ATIVO after the liabilities.
TEST_F(Secao1ContasColunas, SemTipoAbreOAtivoComLegendaPropria) {
    contaCorrente(7, 1, std::nullopt, QStringLiteral("CAIXA"), QStringLiteral("1"));
    saldoDia(7, kAntes, 0, 50);

    const std::vector<Linha> linhas = executar();
    // With more than one line, front and back are different rows, so the checks on the first and
    // the last line are independent.
    ASSERT_GT(linhas.size(), 1u);
    const Linha& primeira = linhas.front();
    EXPECT_EQ(primeira.origem, QStringLiteral("B"));
    EXPECT_FALSE(primeira.codigoGrupo);
    EXPECT_EQ(primeira.descricaoGrupo, QStringLiteral("CONTAS SEM TIPO"));
    EXPECT_EQ(primeira.codigoGrandeGrupo, 1);
    EXPECT_EQ(primeira.saldo, 50.0);
    EXPECT_EQ(primeira.rowcontrolCount, 1);
    EXPECT_EQ(primeira.rowcontrolNum, 1);
    // the last line is the last liability (unidentified credits)
    EXPECT_EQ(linhas.back().origem, QStringLiteral("CI"));
    EXPECT_EQ(linhas.back().codigoGrandeGrupo, 2);
}

TEST_F(Secao1ContasColunas, AgenciaEBancoSaoObrigatorios) {
    // Bank 999 is not written, so agency 11 leads to no bank; agency 12, used further down, has no
    // row at all.
    inserir("zelto_fin.agencia",
            {{"sequencial_agencia", 11}, {"codigo_banco", 999}, {"numero_agencia", "1"}});
    contaCorrente(7, 1, 1, QStringLiteral("SEM BANCO"), QStringLiteral("1"));
    // With no WHERE this reaches every account present, which is only number 7 at this point. Run
    // after accounts 8 and 9 are written, it would change their agency as well.
    nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET sequencial_agencia = 11"));
    contaCorrente(8, 1, 1, QStringLiteral("SEM AGENCIA"), QStringLiteral("2"));
    nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET sequencial_agencia = 12 WHERE "
                          "sequencial_conta_corrente = 8"));
    contaCorrente(9, 1, 1, QStringLiteral("COMPLETA"), QStringLiteral("3"));

    const std::vector<Linha> contas = daOrigem(executar(), QStringLiteral("B"));
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0].descricaoSubgrupo, QStringLiteral("COMPLETA"));
}

TEST_F(Secao1ContasColunas, ContasDeUmTipoPorBancoEDepoisPeloNumeroComoTexto) {
    inserir("zelto_fin.banco", {{"codigo_banco", 1}, {"nome", "BANCO DO BRASIL"}});
    inserir("zelto_fin.agencia",
            {{"sequencial_agencia", 20}, {"codigo_banco", 1}, {"numero_agencia", "1"}});
    contaCorrente(7, 1, 1, QStringLiteral("ITAU NOVE"), QStringLiteral("9"));
    contaCorrente(8, 1, 1, QStringLiteral("ITAU DEZ"), QStringLiteral("10"));
    contaCorrente(9, 1, 1, QStringLiteral("BB"), QStringLiteral("77"));
    nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET sequencial_agencia = 20 WHERE "
                          "sequencial_conta_corrente = 9"));

    const std::vector<Linha> contas = daOrigem(executar(), QStringLiteral("B"));
    ASSERT_EQ(contas.size(), 3u);
    // bank 1 first; in bank 341 "10" sorts before "9" as text
    EXPECT_EQ(contas[0].descricaoSubgrupo, QStringLiteral("BB"));
    EXPECT_EQ(contas[1].detalhes1, QStringLiteral("10"));
    EXPECT_EQ(contas[2].detalhes1, QStringLiteral("9"));
    for (int i = 0; i < 3; ++i) {
        // Numbering runs on across the banks, because the group is the account type and all three
        // accounts share it.
        EXPECT_EQ(contas[i].rowcontrolNum, i + 1);
        EXPECT_EQ(contas[i].rowcontrolCount, 3);
    }
}

} // namespace
} // namespace zelto::balanco::testing
