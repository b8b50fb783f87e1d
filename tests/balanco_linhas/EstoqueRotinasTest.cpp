// The stock lines (origem "E") asked of the two stock routines for every stock
// row and product, as zelto_mat.estoque_atual_almoxarifado(material, location,
// date) x zelto_mat.custo_medio(material, date, company), are what the
// statement gives: on a seeded database with three companies, locations of
// one company sharing materials, stock rows without movements, and movements
// before, on (at midnight and later in the day) and after the final date.
#include "LinhasFixture.h"

#include <cmath>
#include <random>

namespace zelto::balanco::testing {
namespace {

// The stock section asking both routines for every row.
const char* const kSecaoPorRotinas = R"(        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   103 codigo_grupo
           ,   'ESTOQUES' descricao_grupo
           ,   'E' origem
           ,   est.codigo_almoxarifado codigo_subgrupo
           ,   est.nome descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   round(sum(est.valor), 2) saldo
           ,   round(sum(est.valor), 2) saldo_computado
          from (select al.codigo_almoxarifado
                   ,   al.nome
                   ,   round(nvl(zelto_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, to_date(:data_final))
                                 * zelto_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa), 0), 6) valor
                  from zelto_mat.almoxarifado al
                  join zelto_mat.estoque es
                    on es.codigo_almoxarifado = al.codigo_almoxarifado
                  join zelto_mat.material m
                    on m.codigo_material = es.codigo_material
                  join zelto_ven.produto pr
                    on pr.codigo_material = m.codigo_material
                 where al.codigo_empresa = decode(nvl(:codigo_empresa, 0), 0, al.codigo_empresa, :codigo_empresa)
                   and (nvl(:codigo_empresa, 0) <> 0
                        or al.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                   and al.codigo_almoxarifado in (select ci.numero from zelto.clausula_in ci where ci.chave = 1)
                   and exists (select 1
                                 from zelto_mat.familia fa
                                where fa.codigo_familia = m.codigo_familia)
                   and exists (select 1
                                 from zelto_mat.grupo gr
                                where gr.codigo_grupo = m.codigo_grupo
                                  and gr.codigo_familia = m.codigo_familia)
                   and m.aplicacao_direta <> 1
               ) est
         group by est.codigo_almoxarifado
             ,    est.nome)";

// The comment over the stock section in the statement.
const QString kTitulo = QStringLiteral("-- 4. stock, by stock location (origem E)");

// The sums before they are rounded to cents, so that a difference in a term's
// sixth place shows.
QString semCentavos(QString texto) {
    return texto.replace(QStringLiteral("round(sum(est.valor), 2)"),
                         QStringLiteral("sum(est.valor)"));
}

struct CasoData {
    const char* nome;
    double dataFinal;
    std::optional<double> empresa;
};

std::ostream& operator<<(std::ostream& os, const CasoData& c) {
    return os << c.nome;
}

const double kDepois = dia(2025, 1, 31, 16, 45); // later on the final date

const CasoData kDatas[] = {
    {"NaDataFinal", kFim, kEmpresa},
    {"NaDataFinalTodasAsEmpresas", kFim, 0},
    {"NaDataFinalEmpresaNula", kFim, std::nullopt},
    {"DataFinalComHora", kDepois, 0},
    {"VesperaDaDataFinal", kFim - 1, 0},
    {"OutraEmpresa", kFim, kOutraEmpresa},
    {"AntesDeTodoMovimento", dia(2024, 10, 1), 0},
    {"DepoisDeTodoMovimento", dia(2025, 3, 31), 0},
};

class EstoqueRotinas : public LinhasBalancoTest, public ::testing::WithParamInterface<CasoData> {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        std::mt19937 sorte(20251231);
        auto ate = [&](int n) { return int(sorte() % unsigned(n)); };

        inserir("zelto_mat.familia", {{"codigo_familia", 1}, {"descricao", "ACABADOS"}});
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 1}, {"codigo_grupo", 1}, {"descricao", "G"}});
        const int kMateriais = 24;
        for (int m = 1; m <= kMateriais; ++m) {
            // a few without family or applied directly, which the section leaves out
            inserir("zelto_mat.material", {{"codigo_material", m},
                                           {"descricao", "M"},
                                           {"codigo_familia", m % 11 == 0 ? 9 : 1},
                                           {"codigo_grupo", 1},
                                           {"aplicacao_direta", m % 7 == 0 ? 1 : 0}});
            for (int p = 0; p < m % 4; ++p) // none to three products
                inserir("zelto_ven.produto", {{"sequencial_produto", m * 10 + p},
                                              {"codigo_material", m},
                                              {"descricao", "P"}});
        }
        // two locations of company 1 and two of company 2 share materials;
        // company 3 the user may not see
        const std::pair<int, int> almoxarifados[] = {{10, 1}, {11, 1}, {20, 2}, {21, 2}, {30, 3}};
        for (const auto& [a, empresa] : almoxarifados)
            inserir("zelto_mat.almoxarifado", {{"codigo_almoxarifado", a},
                                               {"nome", QStringLiteral("ALMOXARIFADO %1").arg(a)},
                                               {"codigo_empresa", empresa}});
        const double kDias[] = {dia(2024, 12, 2),        kInicio,  dia(2025, 1, 20), kFim - 1, kFim,
                                dia(2025, 1, 31, 9, 30), kFim + 1, dia(2025, 2, 10)};
        int movimento = 0;
        for (const auto& [a, empresa] : almoxarifados) {
            for (int m = 1; m <= kMateriais; ++m) {
                if (ate(3) == 0)
                    continue;
                const int movimentos = 1 + ate(5);
                for (int k = 0; k < movimentos; ++k) {
                    const bool entrada = k == 0 || ate(2) == 0;
                    // odd quantities and costs of many places, so the terms round
                    inserir("zelto_mat.movimento_estoque",
                            {{"sequencial_movimento_estoque", ++movimento},
                             {"codigo_empresa", empresa},
                             {"codigo_almoxarifado", a},
                             {"codigo_material", m},
                             {"data", kDias[ate(8)]},
                             {"tipo", entrada ? "E" : "S"},
                             {"quantidade", (1 + ate(4000)) / 8.0},
                             {"custo_unitario",
                              entrada ? QVariant((1 + ate(900000)) / 300000.0) : QVariant()}});
                }
            }
            // a stock row no movement ever touched
            inserir("zelto_mat.estoque",
                    {{"codigo_almoxarifado", a}, {"codigo_material", 25}, {"quantidade", 7}});
        }
        inserir("zelto_mat.material", {{"codigo_material", 25},
                                       {"descricao", "M"},
                                       {"codigo_familia", 1},
                                       {"codigo_grupo", 1},
                                       {"aplicacao_direta", 0}});
        inserir("zelto_ven.produto",
                {{"sequencial_produto", 999}, {"codigo_material", 25}, {"descricao", "P"}});
        escolherAlmoxarifados({10, 11, 20, 21, 30});
    }

    std::vector<Linha> estoque(const QString& texto, const CasoData& c) {
        Parametros p;
        p.codigoEmpresa = c.empresa;
        p.dataFinal = c.dataFinal;
        return daOrigem(executarTexto(texto, p), QStringLiteral("E"));
    }
};

TEST_P(EstoqueRotinas, AsLinhasSaoAsDasRotinasConsultadasLinhaALinha) {
    const CasoData& c = GetParam();
    const QString atual = relatorio();
    const QString porRotinas = comSecao(atual, kTitulo, QString::fromUtf8(kSecaoPorRotinas));
    ASSERT_FALSE(porRotinas.isEmpty()) << "the stock section was not found in the statement";

    // the whole statement, lines and numbering
    const std::vector<Linha> esperado = estoque(porRotinas, c);
    const std::vector<Linha> obtido = estoque(atual, c);
    esperaAsMesmasLinhas(obtido, esperado);

    // the sums of the terms before the cents, to the sixth place
    const std::vector<Linha> termos = estoque(semCentavos(atual), c);
    const std::vector<Linha> termosPorRotinas = estoque(semCentavos(porRotinas), c);
    ASSERT_EQ(termos.size(), termosPorRotinas.size());
    for (std::size_t i = 0; i < termos.size(); ++i)
        EXPECT_EQ(termos[i].saldo, termosPorRotinas[i].saldo) << termos[i];
}

INSTANTIATE_TEST_SUITE_P(Datas, EstoqueRotinas, ::testing::ValuesIn(kDatas),
                         [](const auto& info) { return std::string(info.param.nome); });

// The seeded data gives the comparison something to compare: a line for each
// location of the two companies the user may see, none at zero.
class EstoqueRotinasDados : public EstoqueRotinas {};

TEST_F(EstoqueRotinasDados, OBancoPreenchidoDaLinhasDeEstoqueDasDuasEmpresas) {
    const std::vector<Linha> linhas = estoque(relatorio(), {"", kFim, 0});
    ASSERT_EQ(linhas.size(), 4u);
    const qint64 codigos[] = {10, 11, 20, 21};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].codigoSubgrupo, codigos[i]);
        ASSERT_TRUE(linhas[i].saldo.has_value());
        EXPECT_GT(std::abs(*linhas[i].saldo), 1.0) << linhas[i];
    }
}

} // namespace
} // namespace zelto::balanco::testing
