// Section 11, sundry payables (group 299): the allocation rows, in payable
// commitment groups, of the titles of origin D or T issued in the period and
// open at the base date, per origin and accounting account.
#include "TitulosPagarFixture.h"

namespace zelto::balanco::testing {
namespace {

// Stores payable titles of several origins, runs the report and compares the lines of group 299
// with the expected ones. All comparisons go through diversos, which picks the lines by group,
// checks their fixed columns and the opposite signs of the two balances, and keeps four fields.
// The table covers one title per case. The later tests cover grouping by origin and account, an
// allocation that appears in two sections at once, and the failure caused by a title of value
// zero.
struct LinhaDiversa {
    QString origem;
    // Number and description are both NULL when the commitment has no accounting account; the
    // amount is still reported.
    std::optional<qint64> conta;
    std::optional<QString> descricao;
    std::optional<double> saldo;
};

// Exact on every field, including the balance, which has no tolerance. Two NULL accounts compare
// equal, which the cases without an account rely on.
bool operator==(const LinhaDiversa& a, const LinhaDiversa& b) {
    return a.origem == b.origem && a.conta == b.conta && a.descricao == b.descricao &&
           a.saldo == b.saldo;
}

std::ostream& operator<<(std::ostream& os, const LinhaDiversa& l) {
    return os << l.origem.toStdString() << ' ' << (l.conta ? std::to_string(*l.conta) : "NULL")
              << ' ' << (l.descricao ? l.descricao->toStdString() : "NULL") << ' '
              << (l.saldo ? std::to_string(*l.saldo) : "NULL");
}

// Keeps the incoming order, so the callers' vector comparisons also check how the report sorts its
// lines.
std::vector<LinhaDiversa> diversos(const std::vector<Linha>& linhas) {
    std::vector<LinhaDiversa> out;
    for (const Linha& l : linhas) {
        // Selects by group and not by origin: these lines carry D or T, and D is also the origin
        // of the sundry receivables in group 199.
        if (l.codigoGrupo != 299)
            continue;
        EXPECT_EQ(l.codigoGrandeGrupo, 2) << l;
        EXPECT_EQ(l.descricaoGrupo, QStringLiteral("DIVERSOS")) << l;
        // Presence is tested before the values are read, so a NULL balance is reported as a
        // failure and never dereferenced.
        EXPECT_TRUE(l.saldo && l.saldoComputado && *l.saldoComputado == -*l.saldo) << l;
        out.push_back({l.origem, l.codigoSubgrupo, l.descricaoSubgrupo, l.saldo});
    }
    return out;
}

// A case that ends after the title expects no line of group 299 for kEmpresa with local company 0.
struct CasoDiversoPagar {
    const char* nome;
    TituloPagar titulo;
    std::optional<double> empresaEscolhida = kEmpresa;
    double localEscolhida = 0;
    std::vector<LinhaDiversa> linhas = {};
};

std::ostream& operator<<(std::ostream& os, const CasoDiversoPagar& c) {
    return os << c.nome;
}

const QString kImpostos = QStringLiteral("IMPOSTOS A PAGAR");
// Allocates the whole default value of 1000 to commitment 301, whose account has number 2101; that
// is why the lines show 2101 and not 301. Like kImpostos, it must be defined before the table that
// copies it.
const std::vector<Rateio> kImposto = {{301, 1000}};

// For AbertoEmParte the open amount is 1000 - 600 = 400 and the share of commitment 301 is 250 /
// 1000, hence 100; the part on 302 is left out because its group is not payable. Sequence numbers
// of zero and below exclude a title. Designated initialisers must follow the field order of
// TituloPagar, or the table does not compile.
const CasoDiversoPagar kCasos[] = {
    {"OrigemD", {.origem = "D", .rateios = kImposto}, kEmpresa, 0, {{"D", 2101, kImpostos, 1000}}},
    {"OrigemT", {.origem = "T", .rateios = kImposto}, kEmpresa, 0, {{"T", 2101, kImpostos, 1000}}},
    {"OrigemNNao", {.origem = "N", .rateios = kImposto}},
    {"OrigemANao", {.origem = "A", .rateios = kImposto}},
    // the commitment's group must be a payable one
    {"GrupoNaoPassivo", {.origem = "D", .rateios = {{302, 1000}}}},
    {"GrupoSemTipo", {.origem = "D", .rateios = {{304, 1000}}}},
    {"GrupoInexistente", {.origem = "D", .rateios = {{305, 1000}}}},
    {"EmpenhoInexistente", {.origem = "D", .rateios = {{399, 1000}}}},
    // the account is optional
    {"EmpenhoSemConta",
     {.origem = "D", .rateios = {{303, 1000}}},
     kEmpresa,
     0,
     {{"D", std::nullopt, std::nullopt, 1000}}},
    {"RateadoEmParte",
     {.origem = "D", .rateios = {{301, 250}, {302, 750}}},
     kEmpresa,
     0,
     {{"D", 2101, kImpostos, 250}}},
    {"AbertoEmParte",
     {.origem = "T", .pago = 600, .rateios = {{301, 250}, {302, 750}}},
     kEmpresa,
     0,
     {{"T", 2101, kImpostos, 100}}},
    {"SequencialNegativo", {.sequencial = -4, .origem = "D", .rateios = kImposto}},
    {"SequencialZero", {.sequencial = 0, .origem = "D", .rateios = kImposto}},
    {"BaixadoAntesDaDataBase", {.origem = "D", .baixa = kBase - 10, .rateios = kImposto}},
    {"EmitidoNoUltimoDia",
     {.origem = "D", .emissao = kFim, .rateios = kImposto},
     kEmpresa,
     0,
     {{"D", 2101, kImpostos, 1000}}},
    {"EmitidoNoUltimoDiaAsDezHoras",
     {.origem = "D", .emissao = dia(2025, 1, 31, 10), .rateios = kImposto}},
    {"EmitidoDepois", {.origem = "D", .emissao = kFim + 1, .rateios = kImposto}},
    {"OutraEmpresa", {.origem = "D", .empresa = kOutraEmpresa, .rateios = kImposto}},
    {"OutraEmpresaComTodas",
     {.origem = "D", .empresa = kOutraEmpresa, .rateios = kImposto},
     0,
     0,
     {{"D", 2101, kImpostos, 1000}}},
    {"EmpresaNulaComTodas", {.origem = "D", .empresa = std::nullopt, .rateios = kImposto}, 0},
    {"EmpresaNaoPermitidaComTodas",
     {.origem = "D", .empresa = kEmpresaOculta, .rateios = kImposto},
     0},
    {"MesmaEmpresaLocal",
     {.origem = "D", .empresaLocal = 4, .rateios = kImposto},
     kEmpresa,
     4,
     {{"D", 2101, kImpostos, 1000}}},
    {"OutraEmpresaLocal", {.origem = "D", .empresaLocal = 5, .rateios = kImposto}, kEmpresa, 4},
    // three thirds of an open 1.00, each rounded to 0.33 before the sum
    {"ArredondaCadaRateio",
     {.origem = "D", .valor = 3, .pago = 2, .rateios = {{301, 1}, {301, 1}, {301, 1}}},
     kEmpresa,
     0,
     {{"D", 2101, kImpostos, 0.99}}},
};

class Secao11DiversosPagar : public TitulosPagarTest,
                             public ::testing::WithParamInterface<CasoDiversoPagar> {};

TEST_P(Secao11DiversosPagar, FiltrosERateio) {
    const CasoDiversoPagar& c = GetParam();
    titulo(c.titulo);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    // Compares the complete list, so an unexpected extra line fails the case as much as a missing
    // one.
    EXPECT_EQ(diversos(executar(p)), c.linhas);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao11DiversosPagar, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao11DiversosPagarOutros : public TitulosPagarTest {};

// Titles of one origin merge per account, while D and T stay apart even on the same account. D on
// 2101 gets 20.2 + 2 = 22.2 from titles 2 and 3, and T gets 10 from title 1.
TEST_F(Secao11DiversosPagarOutros, UmaLinhaPorOrigemEConta) {
    titulo({.sequencial = 1, .origem = "T", .valor = 10, .rateios = {{301, 10}}});
    titulo({.sequencial = 2, .origem = "D", .valor = 20.2, .rateios = {{301, 20.2}}});
    // Split over two commitments: 2 goes to account 2101, and 3 to the line without an account,
    // since commitment 303 has none.
    titulo({.sequencial = 3, .origem = "D", .valor = 5, .rateios = {{301, 2}, {303, 3}}});
    titulo({.sequencial = 4, .origem = "T", .valor = 1, .rateios = {{303, 1}}});

    // Lines sort by account with the NULL account last, then by origin. D therefore precedes T
    // although the T title was stored first.
    const std::vector<LinhaDiversa> esperadas = {{"D", 2101, kImpostos, 22.2},
                                                 {"T", 2101, kImpostos, 10},
                                                 {"D", std::nullopt, std::nullopt, 3},
                                                 {"T", std::nullopt, std::nullopt, 1}};
    EXPECT_EQ(diversos(executar()), esperadas);
}

// Section 7 accepts every origin, and this section accepts every payable group. An allocation to
// 57 in a title of origin D therefore meets both conditions and its 80 is reported twice, once
// under M and once in group 299.
TEST_F(Secao11DiversosPagarOutros, Empenho57EmGrupoAPagarContaEmFornecedoresEDiversos) {
    titulo({.origem = "D", .valor = 80, .rateios = {{57, 80}}});
    const std::vector<Linha> linhas = executar();
    const std::vector<Linha> fornecedores = daOrigem(linhas, QStringLiteral("M"));
    // Fatal because the next check reads the first element.
    ASSERT_EQ(fornecedores.size(), 1u);
    EXPECT_EQ(fornecedores[0].saldo, 80.0);
    const std::vector<LinhaDiversa> esperadas = {
        {"D", 57, QStringLiteral("FORNECEDORES NACIONAIS"), 80}};
    EXPECT_EQ(diversos(linhas), esperadas);
}

// As in section 7, the share is divided by the title's value, so 0 / 0 raises ORA-01476 and the
// report returns an error instead of lines.
TEST_F(Secao11DiversosPagarOutros, TituloDeValorZeroComRateioFalhaAConsulta) {
    titulo({.sequencial = 1, .origem = "D", .valor = 0, .rateios = {{301, 0}}});
    const QString erro = erroAoExecutar();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("ORA-01476"))) << erro.toStdString();
}

} // namespace
} // namespace zelto::balanco::testing
