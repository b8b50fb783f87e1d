#pragma once
// Receivable titles of origin D for the sections that split them by their
// return-note link: sundry receivables (6) and purchase returns (8).
#include "LinhasFixture.h"

namespace zelto::balanco::testing {

inline const double kMeioDoMes = dia(2025, 1, 10);

struct TituloReceber {
    const char* origem = "D";
    std::optional<int> empresa = kEmpresa;
    std::optional<int> empresaLocal = 1;
    double emissao = kMeioDoMes;
    std::optional<double> baixa = std::nullopt;
    int especie = 1; // 99 does not exist
    int empenho = 3101;
    double valor = 100;
    double recebido = 0; // received on the base date
    int notaSaida = 0;   // 0: no link; 70 a return note; 71 an outgoing invoice only
};

// Rows a test of sections 6 and 8 needs: the kind of title, the accounts, a
// return note (70) and a plain outgoing invoice (71).
class TitulosDiversosTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        inserir("zelto_fin.especie_titulo",
                {{"sequencial_especie_titulo", 1}, {"descricao", "DIVERSOS"}});
        inserir(
            "zelto_fis.conta_contabil",
            {{"codigo_conta_contabil", 1}, {"conta", 3101}, {"descricao", "ALUGUEIS A RECEBER"}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 2},
                                             {"conta", 3102},
                                             {"descricao", "EMPRESTIMOS A RECEBER"}});
        inserir("zelto_fis.conta_contabil",
                {{"codigo_conta_contabil", 3}, {"conta", 3102}, {"descricao", "MUTUOS A RECEBER"}});
        inserir("zelto_mat.nota_devolucao",
                {{"sequencial_nota_devolucao", 1}, {"sequencial_nota_saida", 70}});
    }

    void titulo(int seq, const TituloReceber& t) {
        inserir("zelto_fin.titulo_receber",
                {{"sequencial_titulo_receber", seq},
                 {"codigo_empresa", t.empresa ? QVariant(*t.empresa) : QVariant()},
                 {"codigo_empresa_local", t.empresaLocal ? QVariant(*t.empresaLocal) : QVariant()},
                 {"origem", t.origem},
                 {"sequencial_especie_titulo", t.especie},
                 {"codigo_empenho", t.empenho},
                 {"data_emissao", t.emissao},
                 {"data_baixa", t.baixa ? QVariant(*t.baixa) : QVariant()},
                 {"valor", t.valor}});
        if (t.recebido != 0)
            inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", seq},
                                                     {"sequencial_titulo_receber", seq},
                                                     {"data", kBase},
                                                     {"valor", t.recebido},
                                                     {"valor_liquido", t.recebido}});
        if (t.notaSaida != 0)
            inserir("zelto_fin.relacionamento_titulo_receber",
                    {{"id_relacionamento", seq},
                     {"sequencial_titulo_receber", seq},
                     {"sequencial_nota_saida", t.notaSaida}});
    }
};

} // namespace zelto::balanco::testing
