// The customers' lines (origem "F") asked of the open-amount routine for every
// title, as zelto_fin.pkg_titulo_receber.valor_aberto(title, base date), are
// what the statement gives: on a seeded database with three companies, titles
// of many places, receipts and settlements before, on (at midnight and later
// in the day) and after the base date, titles received in full without a
// settlement and titles without receipts.
#include "LinhasFixture.h"

#include <random>

namespace zelto::balanco::testing {
namespace {

// The customers' section asking the routine for every title.
const char* const kSecaoPorRotina = R"(        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   102 codigo_grupo
           ,   'CLIENTES' descricao_grupo
           ,   'F' origem
           ,   ec.id_especie_cobranca codigo_subgrupo
           ,   ec.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   cob.saldo
           ,   cob.saldo saldo_computado
          from (select tr.id_especie_cobranca
                   ,   sum(tr.valor_aberto) saldo
                  from (select t.id_especie_cobranca
                           ,   sum(zelto_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber, :data_base)) valor_aberto
                          from zelto_fin.titulo_receber t
                         where t.origem in ('F', 'O')
                           and (t.data_baixa is null or t.data_baixa > :data_base)
                           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)
                           and t.data_emissao between :data_inicial and :data_final
                           and t.codigo_empresa = decode(:codigo_empresa, 0, t.codigo_empresa, :codigo_empresa)
                           and (:codigo_empresa <> 0
                                or t.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                         group by t.sequencial_titulo_receber
                             ,    t.id_especie_cobranca
                       ) tr
                 where tr.valor_aberto <> 0
                 group by tr.id_especie_cobranca
               ) cob
          join zelto_fin.especie_cobranca ec
            on ec.id_especie_cobranca = cob.id_especie_cobranca)";

// The comment over the customers section in the statement.
const QString kTitulo = QStringLiteral("-- 2. customers, by collection type (origem F)");

struct CasoBase {
    const char* nome;
    double dataBase;
    std::optional<double> empresa;
    double empresaLocal = 0;
};

std::ostream& operator<<(std::ostream& os, const CasoBase& c) {
    return os << c.nome;
}

const double kBaseComHora = dia(2025, 2, 15, 16, 45); // later on the base date

const CasoBase kBases[] = {
    {"NaDataBase", kBase, kEmpresa},
    {"NaDataBaseTodasAsEmpresas", kBase, 0},
    {"NaDataBaseEmpresaNula", kBase, std::nullopt},
    {"DataBaseComHora", kBaseComHora, 0},
    {"VesperaDaDataBase", kBase - 1, 0},
    {"OutraEmpresa", kBase, kOutraEmpresa},
    {"UmaEmpresaLocal", kBase, 0, 2},
    {"AntesDeTodoRecebimento", dia(2025, 1, 2), 0},
    {"DepoisDeTodoRecebimento", dia(2025, 6, 30), 0},
};

class ClientesRotina : public LinhasBalancoTest, public ::testing::WithParamInterface<CasoBase> {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        std::mt19937 sorte(20250215);
        auto ate = [&](int n) { return int(sorte() % unsigned(n)); };

        const std::pair<int, const char*> especies[] = {
            {1, "CARTEIRA"}, {2, "BOLETO"}, {3, "CARTAO"}};
        for (const auto& [id, descricao] : especies)
            inserir("zelto_fin.especie_cobranca",
                    {{"id_especie_cobranca", id}, {"descricao", descricao}});

        // days around the base date: before, on it at midnight and later, after
        const double kDias[] = {dia(2025, 1, 20),        kBase - 1, kBase,
                                dia(2025, 2, 15, 9, 30), kBase + 1, dia(2025, 3, 3)};
        const char* const origens[] = {"F", "O", "D"};
        int recebimento = 0;
        for (int seq = 1; seq <= 90; ++seq) {
            // odd values of many places, so that each term rounds
            const double valor = (1 + ate(9000000)) / 7000.0;
            std::optional<double> baixa;
            if (ate(3) == 0)
                baixa = kDias[ate(6)];
            inserir(
                "zelto_fin.titulo_receber",
                {{"sequencial_titulo_receber", seq},
                 {"codigo_empresa", 1 + ate(3)},
                 {"codigo_empresa_local", 1 + ate(2)},
                 {"origem", origens[ate(3)]},
                 {"id_especie_cobranca", 1 + ate(3)},
                 {"data_emissao", seq % 17 == 0 ? dia(2024, 12, 20) : dia(2025, 1, 1 + ate(31))},
                 {"data_baixa", baixa ? QVariant(*baixa) : QVariant()},
                 {"valor", valor}});
            if (seq % 9 == 0) {
                // received in full before the base date, never settled
                inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", ++recebimento},
                                                         {"sequencial_titulo_receber", seq},
                                                         {"data", kBase - 1},
                                                         {"valor", valor},
                                                         {"valor_liquido", valor}});
                continue;
            }
            const int recebimentos = ate(4);
            for (int k = 0; k < recebimentos; ++k) {
                const double parte = (1 + ate(900000)) / 30000.0;
                inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", ++recebimento},
                                                         {"sequencial_titulo_receber", seq},
                                                         {"data", kDias[ate(6)]},
                                                         {"valor", parte},
                                                         {"valor_liquido", parte}});
            }
        }
    }

    std::vector<Linha> clientes(const QString& texto, const CasoBase& c) {
        Parametros p;
        p.codigoEmpresa = c.empresa;
        p.codigoEmpresaLocal = c.empresaLocal;
        p.dataBase = c.dataBase;
        return daOrigem(executarTexto(texto, p), QStringLiteral("F"));
    }
};

TEST_P(ClientesRotina, AsLinhasSaoAsDaRotinaConsultadaTituloATitulo) {
    const CasoBase& c = GetParam();
    const QString atual = relatorio();
    const QString porRotina = comSecao(atual, kTitulo, QString::fromUtf8(kSecaoPorRotina));
    ASSERT_FALSE(porRotina.isEmpty()) << "the customers' section was not found in the statement";

    const std::vector<Linha> esperado = clientes(porRotina, c);
    const std::vector<Linha> obtido = clientes(atual, c);
    esperaAsMesmasLinhas(obtido, esperado);
}

INSTANTIATE_TEST_SUITE_P(Bases, ClientesRotina, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return std::string(info.param.nome); });

// The seeded data gives the comparison something to compare: a line for each
// collection type, none at zero, and a later base date leaves less open.
class ClientesRotinaDados : public ClientesRotina {};

TEST_F(ClientesRotinaDados, OBancoPreenchidoDaUmaLinhaPorEspecieDeCobranca) {
    const std::vector<Linha> linhas = clientes(relatorio(), {"", kBase, 0});
    ASSERT_EQ(linhas.size(), 3u);
    double total = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].codigoSubgrupo, qint64(i + 1));
        ASSERT_TRUE(linhas[i].saldo.has_value());
        EXPECT_GT(*linhas[i].saldo, 1.0) << linhas[i];
        total += *linhas[i].saldo;
    }
    double depois = 0;
    for (const Linha& l : clientes(relatorio(), {"", dia(2025, 6, 30), 0}))
        depois += l.saldo.value_or(0);
    EXPECT_LT(depois, total);
}

} // namespace
} // namespace zelto::balanco::testing
