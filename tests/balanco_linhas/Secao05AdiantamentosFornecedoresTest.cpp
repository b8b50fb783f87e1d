// Section 5, supplier advances (origem "AF"): per advance title paid in the
// period, its advance value less what was compensated and reimbursed up to the
// base date, from the six kinds of movements. Always one line.
//
// Every case has one advance title (500) of 1000, issued on 3 January, paid on
// 10 January; the dollar is quoted 4.5 from 31 December and 4.0 from 9 January.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {
namespace {

// Falls between the two dollar quotes, so a dollar title with rate 0 takes 4.5: 1000 becomes 4500
// in TituloEmDolarCambioZero.
const double kEmissao = dia(2025, 1, 3);
// Default date of the payment and of the movements. It lies after the quote of 9 January, so a
// dollar receivable issued on it with rate 0 takes 4.0.
const double kMeio = dia(2025, 1, 10);

// A receivable title through which the supplier pays back part of an advance. What lowers the
// balance is recebido, not valor: {250, 100} takes 100 from 1000 and leaves 900.
struct Ressarcimento {
    double valor;
    // With 0 no receipt row is written: the receivable exists, but nothing has come in.
    double recebido; // received on :data_base
    // Checked against the base date: a receivable issued a day after it is left out, and the
    // advance stays at 1000.
    double emissao = kMeio;
    std::optional<int> indice = kReal;
    // For a dollar receivable with 20 received, rate 5 deducts 100, rate 0 falls back on the quote
    // and deducts 20 x 4 = 80, and a null rate deducts nothing.
    std::optional<double> cambio = 0;
};

// Its value may differ from the 1000 of the title. The two then form separate groups that are
// added up: 800 - 100 from the record and 1000 from the title make 1700.
struct Registro { // an advance record (adiantamento_fornecedor)
    double valorAdiantamento;
    // Adds a travel advance row that points to this record.
    bool viagem = false;
    std::vector<Ressarcimento> ressarcimentos = {};
};

struct Vencimento { // a due date of an invoice paid with the advance
    double valorPago;
    // Entry date of the invoice, not the date the payment is due. The base date itself still
    // counts.
    double dataEntrada = kMeio;
};

// The amount is deducted when it fits into the advance together with the invoices: 800 + 200 fits
// into 1000. 900 + 200 does not, so the payment is passed over, the 900 is deducted and 100
// remains.
struct Pagamento { // another title paid with the advance's balance
    double valorPago;
    double data = kMeio;
};

// The complemento is text that the query reads as a date, day first. A trailing dot is accepted,
// but text that is no date makes the query fail. 15/02/2025 still counts, 16/02/2025 does not.
struct Ocorrencia {
    int idOcorrencia; // 1 is the companies' advance occurrence
    const char* complemento;
};

// The invoice that the title itself refers to. It settles at most the title's amount before
// conversion: for a dollar title at rate 5, an invoice of 1500 takes 1000 from 5000 and leaves
// 4000.
struct NotaDoTitulo {
    double valorTotal;
    // Written as both the issue date and the entry date of the invoice.
    double emissao = kMeio;
};

// Fields that a case leaves out keep these defaults: a title in national currency, paid within the
// period, without movements. Designated initialisers must follow the order of declaration, so
// moving a field here can break the cases that name it.
struct CasoAdiantamento {
    const char* nome;
    // "A" and "P" both count; "R" takes the title out.
    const char* situacao = "A";
    // nullopt is a title not yet paid. The time of day matters at the end of the period: 31
    // January at midnight counts, at 8 o'clock it no longer does.
    std::optional<double> baixa = kMeio;
    std::optional<int> empresa = kEmpresa;
    int fornecedor = 10; // 77 does not exist
    std::optional<int> indice = kReal;
    // 0 and null differ: 0 falls back on the quote valid at the issue date, while null makes the
    // advance value null and the saldo with it.
    std::optional<double> cambio = 0;
    std::vector<Registro> registros = {};
    std::vector<Vencimento> vencimentos = {};
    std::vector<Pagamento> pagamentos = {};
    std::vector<Ocorrencia> ocorrencias = {};
    std::optional<NotaDoTitulo> nota = std::nullopt;
    std::optional<double> empresaEscolhida = kEmpresa;
    // nullopt is a null saldo. An advance settled in full, such as 600 + 400 of 1000, gives this
    // too, not 0.
    std::optional<double> saldo = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const CasoAdiantamento& c) {
    return os << c.nome;
}

// The saldo adds up groups of an advance value less what was settled. CompensadoERessarcido: 1000
// - 100 - 200 = 700. In CompensadoComOcorrencia the occurrence settles the 700 that the invoice of
// 300 left over, so nothing remains. In OcorrenciaDescontaOutrosTitulosENotas the occurrence
// amounts to -100 and the 200 of the other title is not deducted: 1000 - 900 + 100 = 200.
const CasoAdiantamento kCasos[] = {
    // remaining balance (kind 6) needs an advance record: its compensation is null without one
    {.nome = "SemRegistroDeAdiantamento", .saldo = std::nullopt},
    {.nome = "SoORegistro", .registros = {{1000}}, .saldo = 1000},

    // settled by invoices (kind 2), counted when the invoice entered by the base date
    {.nome = "CompensadoPorNota", .registros = {{1000}}, .vencimentos = {{300}}, .saldo = 700},
    {.nome = "NotaNaDataBase", .registros = {{1000}}, .vencimentos = {{300, kBase}}, .saldo = 700},
    {.nome = "NotaDepoisDaDataBase",
     .registros = {{1000}},
     .vencimentos = {{300, kBase + 1}},
     .saldo = 1000},
    {.nome = "CompensadoPorInteiroPorNotas",
     .registros = {{1000}},
     .vencimentos = {{600}, {400}},
     .saldo = std::nullopt},
    {.nome = "CompensadoPorNotaSemRegistro", .vencimentos = {{300}}, .saldo = 700},

    // settled with another title (kind 3)
    {.nome = "CompensadoComOutroTitulo",
     .registros = {{1000}},
     .pagamentos = {{200}},
     .saldo = 800},
    {.nome = "OutroTituloDepoisDaDataBase",
     .registros = {{1000}},
     .pagamentos = {{200, kBase + 1}},
     .saldo = 1000},
    {.nome = "OutroTituloComNotasAcimaDoAdiantamento",
     .registros = {{1000}},
     .vencimentos = {{900}},
     .pagamentos = {{200}},
     .saldo = 100},
    // invoices and the payment exactly use up the advance: the check keeps the group
    {.nome = "OutroTituloNoLimiteDoAdiantamento",
     .registros = {{1000}},
     .vencimentos = {{800}},
     .pagamentos = {{200}},
     .saldo = std::nullopt},
    // without an advance record the reimbursement term is null and the check drops the group
    {.nome = "OutroTituloSemRegistro", .pagamentos = {{200}}, .saldo = std::nullopt},

    // reimbursed titles (kind 1): what the supplier paid back of the receivable
    {.nome = "Ressarcido", .registros = {{1000, false, {{250, 100}}}}, .saldo = 900},
    {.nome = "RessarcimentoEmitidoDepoisDaDataBase",
     .registros = {{1000, false, {{250, 100, kBase + 1}}}},
     .saldo = 1000},
    {.nome = "RessarcimentoEmDolar",
     .registros = {{1000, false, {{50, 20, kMeio, kDolar, 5}}}},
     .saldo = 900},
    {.nome = "RessarcimentoEmDolarCambioZero",
     .registros = {{1000, false, {{50, 20, kMeio, kDolar, 0}}}},
     .saldo = 920},
    {.nome = "RessarcimentoEmDolarCambioNulo",
     .registros = {{1000, false, {{50, 20, kMeio, kDolar, std::nullopt}}}},
     .saldo = 1000},
    // kind 1 takes the record's value, kind 6 the title's: two groups
    {.nome = "RegistroComOutroValorFormaOutroGrupo",
     .registros = {{800, false, {{250, 100}}}},
     .saldo = 1700},
    // compensated and reimbursed: kind 6 stays; kind 3 does not apply to a reimbursed title
    {.nome = "CompensadoERessarcido",
     .registros = {{1000, false, {{250, 100}}}},
     .pagamentos = {{200}},
     .saldo = 700},
    // kind 6 leaves when the registered advance equals what was settled
    {.nome = "RegistradoIgualAoBaixado",
     .registros = {{200, false, {{100, 0}}}},
     .pagamentos = {{200}},
     .saldo = 200},

    // settled by an occurrence (kind 4), dated by its complemento without dots
    {.nome = "CompensadoComOcorrencia",
     .registros = {{1000}},
     .vencimentos = {{300}},
     .ocorrencias = {{1, "05/02/2025."}},
     .saldo = std::nullopt},
    {.nome = "OcorrenciaDepoisDaDataBase",
     .registros = {{1000}},
     .vencimentos = {{300}},
     .ocorrencias = {{1, "16/02/2025"}},
     .saldo = 700},
    // the occurrence settles what neither other titles (200) nor invoices (900) did:
    // 1000 - 200 - 900 = -100; kind 3 fails its check, kind 6 its compensation test
    {.nome = "OcorrenciaDescontaOutrosTitulosENotas",
     .registros = {{1000}},
     .vencimentos = {{900}},
     .pagamentos = {{200}},
     .ocorrencias = {{1, "15/02/2025"}},
     .saldo = 200},
    {.nome = "OcorrenciaDeOutroTipo",
     .registros = {{1000}},
     .vencimentos = {{300}},
     .ocorrencias = {{2, "05/02/2025"}},
     .saldo = 700},

    // settled by the title's own invoice (kind 5)
    {.nome = "CompensadoComUmaNota",
     .registros = {{1000}},
     .nota = NotaDoTitulo{400},
     .saldo = 600},
    {.nome = "UmaNotaMaiorQueOTitulo",
     .registros = {{1000}},
     .nota = NotaDoTitulo{1500},
     .saldo = std::nullopt},
    // the compensation is the title's own value (not in national currency) at most
    {.nome = "UmaNotaMaiorQueOTituloEmDolar",
     .indice = kDolar,
     .cambio = 5,
     .registros = {{1000}},
     .nota = NotaDoTitulo{1500},
     .saldo = 4000},
    {.nome = "UmaNotaDepoisDaDataBase",
     .registros = {{1000}},
     .nota = NotaDoTitulo{400, kBase + 1},
     .saldo = 1000},
    {.nome = "UmaNotaComVencimentosNaoConta",
     .registros = {{1000}},
     .vencimentos = {{300}},
     .nota = NotaDoTitulo{400},
     .saldo = 700},

    // travel advances
    {.nome = "AdiantamentoDeViagem",
     .registros = {{1000, true}},
     .vencimentos = {{300}},
     .nota = NotaDoTitulo{400},
     .saldo = std::nullopt},
    {.nome = "RessarcimentoDeViagem",
     .registros = {{1000, true, {{250, 100}}}},
     .saldo = std::nullopt},
    {.nome = "RessarcimentoAoLadoDeUmaViagem",
     .registros = {{1000, true}, {800, false, {{250, 100}}}},
     .vencimentos = {{300}},
     .saldo = 700},

    // which titles
    {.nome = "Recusado", .situacao = "R", .registros = {{1000}}, .saldo = std::nullopt},
    {.nome = "Pendente", .situacao = "P", .registros = {{1000}}, .saldo = 1000},
    {.nome = "PagoNoPrimeiroDia", .baixa = kInicio, .registros = {{1000}}, .saldo = 1000},
    {.nome = "PagoNoUltimoDia", .baixa = kFim, .registros = {{1000}}, .saldo = 1000},
    {.nome = "PagoNoUltimoDiaDepoisDaMeiaNoite",
     .baixa = dia(2025, 1, 31, 8),
     .registros = {{1000}},
     .saldo = std::nullopt},
    {.nome = "PagoDepoisDoPeriodo",
     .baixa = kFim + 1,
     .registros = {{1000}},
     .saldo = std::nullopt},
    {.nome = "NaoPago", .baixa = std::nullopt, .registros = {{1000}}, .saldo = std::nullopt},
    {.nome = "FornecedorInexistente",
     .fornecedor = 77,
     .registros = {{1000}},
     .saldo = std::nullopt},
    {.nome = "OutraEmpresa",
     .empresa = kOutraEmpresa,
     .registros = {{1000}},
     .saldo = std::nullopt},
    {.nome = "OutraEmpresaComTodas",
     .empresa = kOutraEmpresa,
     .registros = {{1000}},
     .empresaEscolhida = 0,
     .saldo = 1000},
    {.nome = "EmpresaNaoPermitidaComTodas",
     .empresa = kEmpresaOculta,
     .registros = {{1000}},
     .empresaEscolhida = 0,
     .saldo = std::nullopt},
    {.nome = "EmpresaNulaComTodas",
     .empresa = std::nullopt,
     .registros = {{1000}},
     .empresaEscolhida = 0,
     .saldo = std::nullopt},
    {.nome = "EmpresaSemCadastro",
     .empresa = 8,
     .registros = {{1000}},
     .empresaEscolhida = 8,
     .saldo = std::nullopt},

    // the advance value in national currency, at the title's rate
    {.nome = "TituloEmDolar", .indice = kDolar, .cambio = 5, .registros = {{1000}}, .saldo = 5000},
    {.nome = "TituloEmDolarCambioZero",
     .indice = kDolar,
     .cambio = 0,
     .registros = {{1000}},
     .saldo = 4500},
    {.nome = "TituloEmDolarCambioNulo",
     .indice = kDolar,
     .cambio = std::nullopt,
     .registros = {{1000}},
     .saldo = std::nullopt},
    {.nome = "TituloEmDolarCompensadoPorNota",
     .indice = kDolar,
     .cambio = 5,
     .registros = {{1000}},
     .vencimentos = {{1200}},
     .saldo = 3800},
    {.nome = "TituloSemIndice",
     .indice = std::nullopt,
     .cambio = 2,
     .registros = {{1000}},
     .saldo = 2000},
};

class Secao5AdiantamentosFornecedores : public LinhasBalancoTest,
                                        public ::testing::WithParamInterface<CasoAdiantamento> {
protected:
    // Holds the rows that do not depend on the case. montar builds on them: its payments refer to
    // title 600, and its occurrences are matched with the parameters set here.
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        inserir("zelto_mat.fornecedor",
                {{"codigo_fornecedor", 10}, {"razao_social", "FORNECEDOR"}});
        // Occurrence 1 is set for companies 1 and 2, so an occurrence with id 2 settles nothing.
        inserir("zelto_fin.parametros", {{"codigo_empresa", 1}, {"ocorrencia_adiantamento", 1}});
        inserir("zelto_fin.parametros", {{"codigo_empresa", 2}, {"ocorrencia_adiantamento", 1}});
        inserir("zelto_fin.cotacao_indice",
                {{"codigo_indice", kDolar}, {"data", dia(2024, 12, 31)}, {"valor", 4.5}});
        // Two different quotes show which date the rate is looked up by: a title issued on 3
        // January gets 4.5, a receivable issued on 10 January gets 4.
        inserir("zelto_fin.cotacao_indice",
                {{"codigo_indice", kDolar}, {"data", dia(2025, 1, 9)}, {"valor", 4}});
        // the title the advance pays in kind 3
        inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 600},
                                           {"codigo_empresa", 1},
                                           {"origem", "N"},
                                           {"numero_titulo", "NF-600"},
                                           {"data_emissao", kEmissao},
                                           {"valor", 5000}});
    }

    // Turns a case into rows around title 500. That number is fixed, so a test can call this once.
    // The title may refer to invoice 950, which is added last, so the inserts rely on no foreign
    // key check in between.
    void montar(const CasoAdiantamento& c) {
        inserir("zelto_fin.titulo_pagar",
                {{"sequencial_titulo_pagar", 500},
                 {"codigo_empresa", c.empresa ? QVariant(*c.empresa) : QVariant()},
                 {"codigo_empresa_local", 1},
                 {"origem", "A"},
                 {"situacao_aprovacao", c.situacao},
                 {"numero_titulo", "AD-500"},
                 {"codigo_fornecedor", c.fornecedor},
                 {"sequencial_nota_entrada", c.nota ? QVariant(950) : QVariant()},
                 {"data_emissao", kEmissao},
                 {"data_baixa", c.baixa ? QVariant(*c.baixa) : QVariant()},
                 {"valor", 1000},
                 {"codigo_indice", c.indice ? QVariant(*c.indice) : QVariant()},
                 {"valor_fechamento_cambio", c.cambio ? QVariant(*c.cambio) : QVariant()}});
        // One counter numbers the rows of several tables. It has to stay below 50, since 900 + 50
        // would be 950, the number kept for the title's own invoice.
        int id = 1;
        for (const Registro& r : c.registros) {
            // Kept in a variable because the travel row and the reimbursements link back to this
            // record after the counter has moved on.
            const int af = id++;
            inserir("zelto_fin.adiantamento_fornecedor",
                    {{"id_adiantamento_fornecedor", af},
                     {"sequencial_titulo_pagar", 500},
                     {"valor_adiantamento", r.valorAdiantamento}});
            if (r.viagem)
                inserir("zelto_ven.adiantamento_viagem",
                        {{"id_adiantamento_viagem", af}, {"id_adiantamento_fornecedor", af}});
            for (const Ressarcimento& s : r.ressarcimentos) {
                // The same number serves the receivable, its link to the advance record and its
                // receipt.
                const int tr = 800 + id++;
                inserir("zelto_fin.titulo_receber",
                        {{"sequencial_titulo_receber", tr},
                         {"codigo_empresa", 1},
                         {"origem", "R"},
                         {"data_emissao", s.emissao},
                         {"valor", s.valor},
                         {"codigo_indice", s.indice ? QVariant(*s.indice) : QVariant()},
                         {"valor_fechamento_cambio", s.cambio ? QVariant(*s.cambio) : QVariant()}});
                inserir("zelto_fin.adiantamento_resarcimento",
                        {{"id_adiantamento_resarcimento", tr},
                         {"id_adiantamento_fornecedor", af},
                         {"sequencial_titulo_receber", tr}});
                // The receipt is dated on the base date itself, so the cases that deduct it also
                // show that this day is included.
                if (s.recebido != 0)
                    inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", tr},
                                                             {"sequencial_titulo_receber", tr},
                                                             {"data", kBase},
                                                             {"valor", s.recebido},
                                                             {"valor_liquido", s.recebido}});
            }
        }
        for (const Vencimento& v : c.vencimentos) {
            const int nota = 900 + id++;
            inserir("zelto_mat.nota_entrada", {{"sequencial_nota_entrada", nota},
                                               {"codigo_empresa", 1},
                                               {"data_emissao", kMeio},
                                               {"data_entrada", v.dataEntrada},
                                               {"valor_total", v.valorPago}});
            // When the case has a nota, the due date belongs to invoice 950 and the invoice just
            // added stays without one. UmaNotaComVencimentosNaoConta relies on this: the 300 paid
            // through the due date counts, the invoice's 400 does not, and 700 remains.
            inserir("zelto_mat.vencimentos_nota", {{"id_vencimento_nota", nota},
                                                   {"sequencial_nota_entrada", c.nota ? 950 : nota},
                                                   {"sequencial_titulo_pagar", 500},
                                                   {"valor", v.valorPago},
                                                   {"valor_pago", v.valorPago}});
        }
        // A payment takes two rows with the same number: a transaction on title 600, which carries
        // the date, and a link that names 600 as the title paid and 500 as the advance used.
        for (const Pagamento& p : c.pagamentos) {
            const int t = id++;
            inserir("zelto_fin.transacao_titulo_pagar", {{"id_transacao_titulo_pagar", t},
                                                         {"sequencial_titulo_pagar", 600},
                                                         {"data", p.data},
                                                         {"valor", p.valorPago}});
            inserir("zelto_fin.pagamento_tit_com_adiantamento",
                    {{"id_pagamento_tit_com_adiantamento", t},
                     {"sequencial_titulo_pagar", 600},
                     {"sequencial_titulo_adiantamento", 500},
                     {"id_transacao_titulo_pagar", t},
                     {"valor_pago", p.valorPago}});
        }
        // Whether an occurrence settles the title depends on its id matching the company's
        // parameter and on the date in its complemento; the row has no date column filled in.
        for (const Ocorrencia& o : c.ocorrencias)
            inserir("zelto_fin.historico_ocorrencia", {{"id_historico_ocorrencia", id++},
                                                       {"sequencial_titulo_pagar", 500},
                                                       {"id_ocorrencia_pagar", o.idOcorrencia},
                                                       {"complemento", o.complemento}});
        // The number matches the one written into title 500 at the top.
        if (c.nota)
            inserir("zelto_mat.nota_entrada", {{"sequencial_nota_entrada", 950},
                                               {"codigo_empresa", 1},
                                               {"data_emissao", c.nota->emissao},
                                               {"data_entrada", c.nota->emissao},
                                               {"valor_total", c.nota->valorTotal}});
    }
};

// Group and subgroup are checked in cases with a null saldo as well, because the line exists even
// when no advance is left.
TEST_P(Secao5AdiantamentosFornecedores, SaldoDoAdiantamento) {
    const CasoAdiantamento& c = GetParam();
    montar(c);
    Parametros p;
    p.codigoEmpresa = c.empresaEscolhida;
    const Linha l = unica(executar(p), QStringLiteral("AF"));
    EXPECT_EQ(l.codigoGrandeGrupo, 1);
    EXPECT_EQ(l.codigoGrupo, 104);
    EXPECT_EQ(l.descricaoGrupo, QStringLiteral("ADIANTAMENTOS"));
    EXPECT_EQ(l.codigoSubgrupo, 1);
    EXPECT_EQ(l.descricaoSubgrupo, QStringLiteral("ANDIANTAMENTO FORNECEDORES"));
    // An exact comparison of optionals: a settled advance has to come back as null, and 0 would
    // fail.
    EXPECT_EQ(l.saldo, c.saldo);
    EXPECT_EQ(l.saldoComputado, c.saldo);
}

// nome ends up in the test name and so must be unique and not empty in kCasos. The tests further
// down pass an empty one, as they hand their case straight to montar.
INSTANTIATE_TEST_SUITE_P(Casos, Secao5AdiantamentosFornecedores, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// Adds tests that need other parameters, settings or a second title. They share SetUp and montar
// but have no parameter, so GetParam is not available to them.
class Secao5AdiantamentosFornecedoresOutros : public Secao5AdiantamentosFornecedores {};

// montar gives the title local company 1 while the run asks for 7. The 1000 still counts.
TEST_F(Secao5AdiantamentosFornecedoresOutros, EmpresaLocalNaoFiltraAqui) {
    montar({.nome = "", .registros = {{1000}}});
    Parametros p;
    p.codigoEmpresaLocal = 7;
    EXPECT_EQ(unica(executar(p), QStringLiteral("AF")).saldo, 1000.0);
}

// With a null national currency, a title without a currency counts as national and its rate of 3
// is not applied: 1000, not 3000. TituloSemIndice is the counterpart: there the national currency
// is set, the title counts as foreign, and rate 2 gives 2000.
TEST_F(Secao5AdiantamentosFornecedoresOutros, DuasMoedasNulasContamComoNacional) {
    nativo(QStringLiteral("UPDATE zelto__config_zelto SET moeda_nacional = NULL"));
    montar({.nome = "", .indice = std::nullopt, .cambio = 3, .registros = {{1000}}});
    EXPECT_EQ(unica(executar(), QStringLiteral("AF")).saldo, 1000.0);
}

// One advance is settled by an invoice and the other through another title, so the sum runs across
// kinds of settlement as well as across suppliers.
TEST_F(Secao5AdiantamentosFornecedoresOutros, SomaOsAdiantamentosRestantesDeTodosOsTitulos) {
    montar({.nome = "", .registros = {{1000}}, .vencimentos = {{250.5}}});
    // a second advance, of another supplier, compensated in part by another title
    inserir("zelto_mat.fornecedor", {{"codigo_fornecedor", 11}, {"razao_social", "OUTRO"}});
    // Written out here because montar is tied to title 500. The title is in national currency and
    // needs no rate.
    inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 501},
                                       {"codigo_empresa", 1},
                                       {"origem", "A"},
                                       {"codigo_fornecedor", 11},
                                       {"data_emissao", kEmissao},
                                       {"data_baixa", kMeio},
                                       {"valor", 300.25},
                                       {"codigo_indice", kReal}});
    // Number 50 is clear of the ones montar hands out for this case, which uses 1 for its record
    // and 2 for its invoice.
    inserir("zelto_fin.adiantamento_fornecedor", {{"id_adiantamento_fornecedor", 50},
                                                  {"sequencial_titulo_pagar", 501},
                                                  {"valor_adiantamento", 300.25}});
    inserir("zelto_fin.transacao_titulo_pagar", {{"id_transacao_titulo_pagar", 50},
                                                 {"sequencial_titulo_pagar", 600},
                                                 {"data", kMeio},
                                                 {"valor", 100}});
    // Title 600 comes from SetUp. The link to 501 sets the 100 against the second advance and
    // leaves the first untouched.
    inserir("zelto_fin.pagamento_tit_com_adiantamento", {{"id_pagamento_tit_com_adiantamento", 50},
                                                         {"sequencial_titulo_pagar", 600},
                                                         {"sequencial_titulo_adiantamento", 501},
                                                         {"id_transacao_titulo_pagar", 50},
                                                         {"valor_pago", 100}});
    // (1000 - 250.5) + (300.25 - 100)
    EXPECT_EQ(unica(executar(), QStringLiteral("AF")).saldo, 949.75);
}

// One complemento that is no date makes the whole query fail; the row is not skipped. The test
// expects the database's own message to reach the caller, ORA- being the prefix of Oracle error
// codes.
TEST_F(Secao5AdiantamentosFornecedoresOutros, OcorrenciaCujoComplementoNaoEDataFalhaAConsulta) {
    montar({.nome = "", .registros = {{1000}}, .ocorrencias = {{1, "ver contrato"}}});
    const QString erro = erroAoExecutar();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("ORA-"))) << erro.toStdString();
}

} // namespace
} // namespace zelto::balanco::testing
