/*
 * Fills the test database with payable titles and the commitments that their allocation rows refer
 * to. SetUp runs the base fixture first, then writes groups, accounting rows and commitments. A
 * test then describes one title in a TituloPagar and passes it to titulo, which writes the title,
 * its settlement if there is one, and a row for each Rateio. Allocation rows reach a commitment by
 * its number alone, so a test picks its case through Rateio::empenho.
 */
#pragma once
// Payable titles spread over cost-allocation rows, for the sections that value
// each allocation row at the title's open amount: suppliers (7) and sundry
// payables (11).
#include "LinhasFixture.h"

namespace zelto::balanco::testing {

inline const double kMeioDoMesPagar = dia(2025, 1, 10);

struct Rateio {
    int empenho;
    double valor;
};

struct TituloPagar {
    // Also used as the key of the settlement row, so a second title in the same test needs a
    // number of its own.
    int sequencial = 700;
    const char* origem = "N";
    std::optional<int> empresa = kEmpresa;
    std::optional<int> empresaLocal = 1;
    double emissao = kMeioDoMesPagar;
    std::optional<double> baixa = std::nullopt;
    double valor = 1000;
    double pago = 0; // settled on the base date
    // The defaults allocate the whole title to commitment 57. A test that changes valor and leaves
    // this list alone gets a title whose allocations no longer add up to it.
    std::vector<Rateio> rateios = {{57, 1000}};
};

// Commitment groups: 5 payable ("P"), 6 "R", 7 without a kind.
// Commitments: 57 suppliers (group 5, account row 57), 301 taxes (group 5,
// account 2101), 302 (group 6), 303 (group 5, no account), 304 (group 7),
// 305 (a group that does not exist).
// Accounting rows numbered 57: "FORNECEDORES NACIONAIS" in group 5 and one in
// group 99, which does not exist.
class TitulosPagarTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 5}, {"descricao", "PASSIVO"}, {"tipo", "P"}});
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 6}, {"descricao", "RECEITA"}, {"tipo", "R"}});
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 7}, {"descricao", "SEM TIPO"}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 157},
                                             {"conta", 57},
                                             {"descricao", "FORNECEDORES NACIONAIS"},
                                             {"codigo_grupo_empenho", 5}});
        // Shares account number 57 with the row above but has its own key, 158. Commitment 57
        // points to key 157, so a lookup by account number would meet both rows and one by key
        // just the first.
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 158},
                                             {"conta", 57},
                                             {"descricao", "FORNECEDORES SEM GRUPO"},
                                             {"codigo_grupo_empenho", 99}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 31},
                                             {"conta", 2101},
                                             {"descricao", "IMPOSTOS A PAGAR"},
                                             {"codigo_grupo_empenho", 5}});
        empenho(57, 5, 157);
        empenho(301, 5, 31);
        empenho(302, 6, 31);
        empenho(303, 5, std::nullopt);
        empenho(304, 7, 31);
        empenho(305, 99, 31);
    }

    // An empty conta goes in as a null QVariant, which is how 303 ends up without an account.
    void empenho(int codigo, int grupo, std::optional<int> conta) {
        inserir("zelto_ger.empenho",
                {{"codigo_empenho", codigo},
                 {"descricao", "EMPENHO"},
                 {"codigo_grupo_empenho", grupo},
                 {"codigo_conta_contabil", conta ? QVariant(*conta) : QVariant()}});
    }

    void titulo(const TituloPagar& t) {
        inserir("zelto_fin.titulo_pagar",
                {{"sequencial_titulo_pagar", t.sequencial},
                 {"codigo_empresa", t.empresa ? QVariant(*t.empresa) : QVariant()},
                 {"codigo_empresa_local", t.empresaLocal ? QVariant(*t.empresaLocal) : QVariant()},
                 {"origem", t.origem},
                 {"data_emissao", t.emissao},
                 {"data_baixa", t.baixa ? QVariant(*t.baixa) : QVariant()},
                 {"valor", t.valor}});
        // Without a payment no settlement row exists at all, which is a different case from a row
        // of 0.
        if (t.pago != 0)
            inserir("zelto_fin.transacao_titulo_pagar",
                    {{"id_transacao_titulo_pagar", t.sequencial},
                     {"sequencial_titulo_pagar", t.sequencial},
                     {"data", kBase},
                     {"valor", t.pago}});
        for (const Rateio& r : t.rateios)
            inserir("zelto_fin.custo_titulo_pagar", {{"id_custo_titulo_pagar", ++rateios_},
                                                     {"sequencial_titulo_pagar", t.sequencial},
                                                     {"codigo_empenho", r.empenho},
                                                     {"valor", r.valor}});
    }

private:
    // Runs on across titles, so allocation ids stay unique within a test: two titles of two rows
    // each get 1 to 4. GoogleTest builds a new fixture object for each test, so it starts from 0
    // again.
    int rateios_ = 0;
};

} // namespace zelto::balanco::testing
