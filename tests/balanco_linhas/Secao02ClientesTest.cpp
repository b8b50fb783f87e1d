// Section 2, customers by collection type (origem "F"): the open amounts at the
// base date of the titles of origin F or O issued in the period.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Checks which titles enter the customer lines and how much of each is still open. Secao2Clientes
// writes one title with its receipts for each case and expects either a single line or none.
// Secao2ClientesSoma writes several titles under two collection types and checks the sums. Types,
// titles and receipts must be written before executar runs, and daOrigem keeps the other sections'
// lines out of the comparison.
struct Recebimento {
    double data;
    double valor;
};

struct CasoCliente {
    const char* nome;
    const char* origem;
    // nullopt is written as NULL, which does not pass even when 0 asks for all companies.
    std::optional<int> empresa;
    std::optional<int> empresaLocal;
    // May hold a time of day. The period ends at midnight at the start of 31 January, so a title
    // issued that day at 10:30 is already outside.
    double emissao;
    // A title settled on the base date is no longer open; one settled the day after still counts
    // in full.
    std::optional<double> baixa;
    int especie; // 1 exists, 99 does not
    // Receipts up to and including the base date reduce the amount: 30.25 on 15 February leaves
    // 69.75, while 30 on the 16th leaves 100.
    std::vector<Recebimento> recebimentos;
    // 0 takes the companies the user may see, which leaves out company 3. A company chosen by
    // number is matched as it is, so choosing 3 gives its line.
    std::optional<double> empresaEscolhida;
    // 0 sets no particular local company but still drops a NULL one; 5 keeps a title of local
    // company 5 and drops one of 6.
    double localEscolhida;
    std::optional<double> esperado; // the line's amount; nullopt: no line
};

std::ostream& operator<<(std::ostream& os, const CasoCliente& c) {
    return os << c.nome;
}

const double kMeio = dia(2025, 1, 10);
// An empty settlement date, written as NULL: the title has not been settled.
const std::optional<double> kNenhuma;

// Every title is worth 100.
const CasoCliente kCasos[] = {
    {"OrigemF", "F", 1, 1, kMeio, kNenhuma, 1, {}, 1, 0, 100},
    {"OrigemOTambem", "O", 1, 1, kMeio, kNenhuma, 1, {}, 1, 0, 100},
    {"OrigemDNao", "D", 1, 1, kMeio, kNenhuma, 1, {}, 1, 0, std::nullopt},
    {"OrigemNNao", "N", 1, 1, kMeio, kNenhuma, 1, {}, 1, 0, std::nullopt},
    // issue period, inclusive at both ends, no time of day
    {"EmitidoNoPrimeiroDia", "F", 1, 1, kInicio, kNenhuma, 1, {}, 1, 0, 100},
    {"EmitidoNoUltimoDia", "F", 1, 1, kFim, kNenhuma, 1, {}, 1, 0, 100},
    {"EmitidoNoUltimoDiaDepoisDaMeiaNoite",
     "F",
     1,
     1,
     dia(2025, 1, 31, 10, 30),
     kNenhuma,
     1,
     {},
     1,
     0,
     std::nullopt},
    {"EmitidoNaVespera", "F", 1, 1, kInicio - 1, kNenhuma, 1, {}, 1, 0, std::nullopt},
    {"EmitidoDepois", "F", 1, 1, kFim + 1, kNenhuma, 1, {}, 1, 0, std::nullopt},
    // open at the base date
    {"BaixadoAntesDaDataBase", "F", 1, 1, kMeio, kBase - 1, 1, {}, 1, 0, std::nullopt},
    {"BaixadoNaDataBase", "F", 1, 1, kMeio, kBase, 1, {}, 1, 0, std::nullopt},
    {"BaixadoDepoisDaDataBase", "F", 1, 1, kMeio, kBase + 1, 1, {{kBase + 1, 100}}, 1, 0, 100},
    {"RecebidoEmParteAteADataBase", "F", 1, 1, kMeio, kNenhuma, 1, {{kBase, 30.25}}, 1, 0, 69.75},
    {"RecebidoDepoisDaDataBase", "F", 1, 1, kMeio, kNenhuma, 1, {{kBase + 1, 30}}, 1, 0, 100},
    // an open amount of 0 drops the title: no line at all
    {"RecebidoPorInteiroSemBaixa",
     "F",
     1,
     1,
     kMeio,
     kNenhuma,
     1,
     {{kBase - 3, 60}, {kBase, 40}},
     1,
     0,
     std::nullopt},
    // company filter
    {"OutraEmpresa", "F", 2, 1, kMeio, kNenhuma, 1, {}, 1, 0, std::nullopt},
    {"OutraEmpresaComTodas", "F", 2, 1, kMeio, kNenhuma, 1, {}, 0, 0, 100},
    {"EmpresaNulaComTodas", "F", std::nullopt, 1, kMeio, kNenhuma, 1, {}, 0, 0, std::nullopt},
    {"EmpresaNaoPermitidaComTodas",
     "F",
     kEmpresaOculta,
     1,
     kMeio,
     kNenhuma,
     1,
     {},
     0,
     0,
     std::nullopt},
    {"EmpresaNaoPermitidaEscolhida",
     "F",
     kEmpresaOculta,
     1,
     kMeio,
     kNenhuma,
     1,
     {},
     kEmpresaOculta,
     0,
     100},
    // local-company filter
    {"MesmaEmpresaLocal", "F", 1, 5, kMeio, kNenhuma, 1, {}, 1, 5, 100},
    {"OutraEmpresaLocal", "F", 1, 6, kMeio, kNenhuma, 1, {}, 1, 5, std::nullopt},
    {"EmpresaLocalNulaComTodas", "F", 1, std::nullopt, kMeio, kNenhuma, 1, {}, 1, 0, std::nullopt},
    // the collection type is required
    {"SemEspecieDeCobranca", "F", 1, 1, kMeio, kNenhuma, 99, {}, 1, 0, std::nullopt},
};

class Secao2Clientes : public LinhasBalancoTest, public ::testing::WithParamInterface<CasoCliente> {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        // Only type 1 is written, so a title of type 99 finds no match and drops out.
        inserir("zelto_fin.especie_cobranca",
                {{"id_especie_cobranca", 1}, {"descricao", "CARTEIRA"}});
    }
};

TEST_P(Secao2Clientes, FiltrosEValorAberto) {
    const CasoCliente& c = GetParam();
    inserir("zelto_fin.titulo_receber",
            {{"sequencial_titulo_receber", 500},
             {"codigo_empresa", c.empresa ? QVariant(*c.empresa) : QVariant()},
             {"codigo_empresa_local", c.empresaLocal ? QVariant(*c.empresaLocal) : QVariant()},
             {"origem", c.origem},
             {"id_especie_cobranca", c.especie},
             {"data_emissao", c.emissao},
             {"data_baixa", c.baixa ? QVariant(*c.baixa) : QVariant()},
             {"valor", 100}});
    // Gives each receipt its own id, needed where a case has two, such as the 60 and 40 that pay
    // the title in full.
    int id = 1;
    for (const Recebimento& r : c.recebimentos)
        inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", id++},
                                                 {"sequencial_titulo_receber", 500},
                                                 {"data", r.data},
                                                 {"valor", r.valor},
                                                 {"valor_liquido", r.valor}});
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    p.codigoEmpresaLocal = c.localEscolhida;
    const std::vector<Linha> linhas = daOrigem(executar(p), QStringLiteral("F"));
    // An empty esperado means no line at all, not a null amount, so the test ends here before
    // linhas[0] is read.
    if (!c.esperado) {
        EXPECT_TRUE(linhas.empty()) << linhas.front();
        return;
    }
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].saldo, c.esperado);
    EXPECT_EQ(linhas[0].saldoComputado, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Secao2Clientes, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

class Secao2ClientesSoma : public LinhasBalancoTest {};

TEST_F(Secao2ClientesSoma, UmaLinhaPorEspecieDeCobrancaComASomaDosValoresEmAberto) {
    // Type 3 is written before type 1, the reverse of the order expected from the statement.
    inserir("zelto_fin.especie_cobranca", {{"id_especie_cobranca", 3}, {"descricao", "BOLETO"}});
    inserir("zelto_fin.especie_cobranca", {{"id_especie_cobranca", 1}, {"descricao", "CARTEIRA"}});
    // Company, local company and issue date are fixed at values that pass the filters, so the
    // titles differ only in origin, type and value.
    auto titulo = [&](int seq, const char* origem, int especie, double valor) {
        inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", seq},
                                             {"codigo_empresa", 1},
                                             {"codigo_empresa_local", 1},
                                             {"origem", origem},
                                             {"id_especie_cobranca", especie},
                                             {"data_emissao", kMeio},
                                             {"valor", valor}});
    };
    titulo(1, "F", 3, 150.10);
    titulo(2, "O", 3, 49.95);
    titulo(3, "F", 1, 0.1);
    titulo(4, "F", 1, 0.2);
    titulo(5, "F", 1, 80); // received in full before the base date: dropped
    // Leaves title 5 an open amount of 0. Were it counted at its face value, the first line would
    // show 80.3.
    inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", 1},
                                             {"sequencial_titulo_receber", 5},
                                             {"data", kMeio},
                                             {"valor", 80},
                                             {"valor_liquido", 80}});

    const std::vector<Linha> linhas = daOrigem(executar(), QStringLiteral("F"));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].codigoGrupo, 102);
    EXPECT_EQ(linhas[0].descricaoGrupo, QStringLiteral("CLIENTES"));
    EXPECT_EQ(linhas[0].codigoSubgrupo, 1);
    EXPECT_EQ(linhas[0].descricaoSubgrupo, QStringLiteral("CARTEIRA"));
    // The comparison is exact: 0.1 + 0.2 added as binary doubles gives 0.30000000000000004 and
    // would fail, so the sum has to be decimal.
    EXPECT_EQ(linhas[0].saldo, 0.3);
    EXPECT_EQ(linhas[1].codigoSubgrupo, 3);
    EXPECT_EQ(linhas[1].descricaoSubgrupo, QStringLiteral("BOLETO"));
    // Origins F and O share the line of their type: 150.10 + 49.95 = 200.05.
    EXPECT_EQ(linhas[1].saldo, 200.05);
    EXPECT_EQ(linhas[1].saldoComputado, 200.05);
}

} // namespace
} // namespace zelto::balanco::testing
