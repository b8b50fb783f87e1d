// Section 6, sundry receivables (group 199): the open amounts of the titles of
// origin D without a return-note link, summed per commitment and printed under
// every accounting account whose number is that commitment.
#include "TitulosDiversosFixture.h"

namespace zelto::balanco::testing {
namespace {

// Inserts receivable titles through the fixture, runs the report and compares the lines of origin
// D with the expected ones. The parameterised test stores one title per case and varies a single
// filter or amount. The other test stores several titles together to cover sums, line order and a
// total that cancels. Both pass their lines through resumo, which checks the columns that are
// equal on every line and keeps the three that vary. Titles have to be stored before executar
// runs, since the lines are computed from them.
const double kMeio = kMeioDoMes;

struct LinhaEsperada {
    // Optional, so that a NULL column stays distinct from a zero or an empty text.
    std::optional<qint64> subgrupo;
    std::optional<QString> descricao;
    std::optional<double> saldo;
};

// Balances are compared exactly, without a tolerance: 69.6 has to arrive as the same double as the
// literal. Two NULLs count as equal.
bool operator==(const LinhaEsperada& a, const LinhaEsperada& b) {
    return a.subgrupo == b.subgrupo && a.descricao == b.descricao && a.saldo == b.saldo;
}

// Lets GoogleTest print readable values on a mismatch. std::to_string gives six decimals, so two
// balances that differ by less look the same in the message.
std::ostream& operator<<(std::ostream& os, const LinhaEsperada& l) {
    return os << (l.subgrupo ? std::to_string(*l.subgrupo) : "NULL") << ' '
              << (l.descricao ? l.descricao->toStdString() : "NULL") << ' '
              << (l.saldo ? std::to_string(*l.saldo) : "NULL");
}

// Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function returning
// void. A bad line is therefore reported and still copied, and an empty input gives an empty
// result without any check.
std::vector<LinhaEsperada> resumo(const std::vector<Linha>& linhas) {
    std::vector<LinhaEsperada> out;
    for (const Linha& l : linhas) {
        // Receivables carry the same sign in both balance columns, while the payable sections
        // expect the computed one negated.
        EXPECT_EQ(l.saldo, l.saldoComputado) << l;
        EXPECT_EQ(l.codigoGrupo, 199) << l;
        EXPECT_EQ(l.descricaoGrupo, QStringLiteral("DIVERSOS")) << l;
        out.push_back({l.codigoSubgrupo, l.descricaoSubgrupo, l.saldo});
    }
    return out;
}

// The defaults let a case that expects no line stop after the title: it then runs for kEmpresa,
// with local company 0 and an empty list of lines.
struct CasoDiverso {
    const char* nome;
    TituloReceber titulo;
    std::optional<double> empresaEscolhida = kEmpresa;
    double localEscolhida = 0;
    std::vector<LinhaEsperada> linhas = {};
};

std::ostream& operator<<(std::ostream& os, const CasoDiverso& c) {
    return os << c.nome;
}

// Must stay above kCasos: objects of one source file are initialised in order of definition, and
// the table copies this text.
const QString kAlugueis = QStringLiteral("ALUGUEIS A RECEBER");

// Limits pinned here: a title issued on kFim counts but one issued at ten o'clock that day does
// not, so the time of day matters. Company 0 takes in kOutraEmpresa but neither a null company nor
// kEmpresaOculta. For RecebidoEmParte the open amount is 100 - 30.4 = 69.6.
const CasoDiverso kCasos[] = {
    {"Diverso", {}, kEmpresa, 0, {{3101, kAlugueis, 100}}},
    {"OrigemFNao", {.origem = "F"}},
    {"SemEspecieDeTitulo", {.especie = 99}},
    // the return-note link moves the title to section 8
    {"ComNotaDeDevolucao", {.notaSaida = 70}},
    {"LigadoANotaQueNaoEDevolucao", {.notaSaida = 71}, kEmpresa, 0, {{3101, kAlugueis, 100}}},
    {"EmitidoNoPrimeiroDia", {.emissao = kInicio}, kEmpresa, 0, {{3101, kAlugueis, 100}}},
    {"EmitidoNoUltimoDia", {.emissao = kFim}, kEmpresa, 0, {{3101, kAlugueis, 100}}},
    {"EmitidoNoUltimoDiaAsDezHoras", {.emissao = dia(2025, 1, 31, 10)}},
    {"BaixadoAntesDaDataBase", {.baixa = kBase - 1}},
    {"BaixadoDepoisDaDataBase", {.baixa = kBase + 1}, kEmpresa, 0, {{3101, kAlugueis, 100}}},
    {"RecebidoEmParte", {.recebido = 30.4}, kEmpresa, 0, {{3101, kAlugueis, 69.6}}},
    {"RecebidoPorInteiroSomaZero", {.recebido = 100}},
    {"EmpenhoSemConta", {.empenho = 4000}},
    {"DuasContasComOMesmoNumero",
     {.empenho = 3102},
     kEmpresa,
     0,
     {{3102, QStringLiteral("EMPRESTIMOS A RECEBER"), 100},
      {3102, QStringLiteral("MUTUOS A RECEBER"), 100}}},
    {"OutraEmpresa", {.empresa = kOutraEmpresa}},
    {"OutraEmpresaComTodas", {.empresa = kOutraEmpresa}, 0, 0, {{3101, kAlugueis, 100}}},
    {"EmpresaNulaComTodas", {.empresa = std::nullopt}, 0},
    {"EmpresaNaoPermitidaComTodas", {.empresa = kEmpresaOculta}, 0},
    {"MesmaEmpresaLocal", {.empresaLocal = 4}, kEmpresa, 4, {{3101, kAlugueis, 100}}},
    {"OutraEmpresaLocal", {.empresaLocal = 5}, kEmpresa, 4},
    {"EmpresaLocalNulaComTodas", {.empresaLocal = std::nullopt}, kEmpresa, 0},
};

class Secao6DiversosReceber : public TitulosDiversosTest,
                              public ::testing::WithParamInterface<CasoDiverso> {};

TEST_P(Secao6DiversosReceber, FiltrosEValorAberto) {
    const CasoDiverso& c = GetParam();
    titulo(500, c.titulo);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    // The payables of group 299 can also carry origin D, so the group check in resumo is what
    // would expose one among these lines.
    const std::vector<LinhaEsperada> linhas = resumo(daOrigem(executar(p), QStringLiteral("D")));
    EXPECT_EQ(linhas, c.linhas);
}

// The case name becomes part of the test name, so each has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, Secao6DiversosReceber, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao6DiversosReceberSoma : public TitulosDiversosTest {};

TEST_F(Secao6DiversosReceberSoma, UmaSomaPorEmpenhoNaOrdemDosEmpenhos) {
    titulo(1, {.empenho = 3102, .valor = 10.1});
    // With the next title this gives 0.9. Adding 0.7 and 0.2 as binary doubles gives
    // 0.8999999999999999, so the exact comparison only passes if the sum is made in decimal.
    titulo(2, {.empenho = 3101, .valor = 0.7});
    titulo(3, {.empenho = 3101, .valor = 0.2});
    titulo(4, {.empenho = 3101, .valor = 55, .notaSaida = 70}); // section 8's
    // two titles that cancel: the sum is zero and the commitment gives no line
    titulo(5, {.empenho = 4000, .valor = 30});
    // Commitment 4000 has no account in the fixture, which alone would suppress its line. With
    // this account present, only the zero sum 30 - 30 can explain the missing line.
    inserir("zelto_fis.conta_contabil",
            {{"codigo_conta_contabil", 4}, {"conta", 4000}, {"descricao", "ZERADA"}});
    titulo(6, {.empenho = 4000, .valor = -30});

    const std::vector<LinhaEsperada> linhas = resumo(daOrigem(executar(), QStringLiteral("D")));
    // Order is part of the check: 3101 comes first although a title of 3102 was stored before it.
    // Both accounts numbered 3102 show the full 10.1, not a share of it.
    const std::vector<LinhaEsperada> esperadas = {
        {3101, kAlugueis, 0.9},
        {3102, QStringLiteral("EMPRESTIMOS A RECEBER"), 10.1},
        {3102, QStringLiteral("MUTUOS A RECEBER"), 10.1}};
    EXPECT_EQ(linhas, esperadas);
}

} // namespace
} // namespace zelto::balanco::testing
