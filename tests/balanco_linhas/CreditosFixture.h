/*
 * Seeds the test database with one bank credit at a time, together with the rows that explain it.
 * A test describes the credit in a Credito value, and credito() turns it into a bank movement, the
 * credit row, and the receipts, cheques and paybacks hanging on that movement. SetUp must have run
 * first, since it provides the accounts and the client the credits point to. Row ids are derived
 * from the credit's id, so credits seeded in the same test need different ids.
 */
#pragma once
// Bank credits of unknown origin with what identified them, for the customer
// advances (9) and unidentified credits (10) sections.
#include "LinhasFixture.h"

namespace zelto::balanco::testing {

// A day inside January 2025, used wherever a case gives no date, so a case only spells out the
// dates that matter to it.
inline const double kMeioDoMesCredito = dia(2025, 1, 10);

struct Lancamento {
    double valor;
    double data = kMeioDoMesCredito;
};

// The defaults form a complete credit of 1000 on account 7 that is neither identified nor
// returned, so a case sets only the fields in which it differs.
struct Credito {
    int id = 1;
    const char* tipo = "A";
    double valor = 1000;
    int conta = 7; // accounts 7 of company 1, 8 of 2, 9 of 3, 6 without company, 5 without agency
    double dataMovimento = kMeioDoMesCredito;
    // Left at nullopt, this and the next date are stored as NULL, which is distinct from any date.
    std::optional<double> dataIdentificacao = std::nullopt;
    std::optional<double> dataDevolucao = std::nullopt;
    // A null pointer is stored as NULL; any other text, even an empty one, is stored as text.
    const char* usuarioEstorno = nullptr;
    int cliente = 10; // 77 does not exist
    // receipts of titles paid with the credit's bank movement
    std::vector<Lancamento> recebimentos = {};
    // the same, and also linked to the credit as its identification
    std::vector<Lancamento> titulosIdentificados = {};
    // post-dated cheques deposited against the movement
    std::vector<Lancamento> cheques = {};
    // bank movements that paid the credit back
    std::vector<Lancamento> devolucoes = {};
};

class CreditosTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        // The base opens the database and the session, and every insert below goes through them,
        // so it has to come first.
        LinhasBalancoTest::SetUp();
        bancoPadrao();
        contaCorrente(7, kEmpresa, std::nullopt, QStringLiteral("C7"), QStringLiteral("7"));
        contaCorrente(8, kOutraEmpresa, std::nullopt, QStringLiteral("C8"), QStringLiteral("8"));
        contaCorrente(9, kEmpresaOculta, std::nullopt, QStringLiteral("C9"), QStringLiteral("9"));
        contaCorrente(6, std::nullopt, std::nullopt, QStringLiteral("C6"), QStringLiteral("6"));
        contaCorrente(5, kEmpresa, std::nullopt, QStringLiteral("C5"), QStringLiteral("5"));
        // contaCorrente always writes agency 10, so account 5 is moved afterwards to 99, an agency
        // bancoPadrao does not create.
        nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET sequencial_agencia = 99 WHERE "
                              "sequencial_conta_corrente = 5"));
        // the accounts are not active: they give no line of section 1
        nativo(QStringLiteral("UPDATE zelto_fin__conta_corrente SET ativa = 'N'"));
        // Only client 10 gets a row here; a credit for client 77 therefore points to nobody.
        inserir("zelto_fin.cliente", {{"codigo_cliente", 10}, {"razao_social", "CLIENTE"}});
    }

    void credito(const Credito& c) {
        // Each credit owns a block of a thousand ids: credit 2 has movement 2000 and its dependent
        // rows start at 2001. More than 999 dependents would run into the block of credit 3.
        const int movimento = 1000 * c.id;
        inserir("zelto_fin.movimento_bancario", {{"sequencial_movimento_bancario", movimento},
                                                 {"sequencial_conta_corrente", c.conta},
                                                 {"data", c.dataMovimento},
                                                 {"tipo", "C"},
                                                 {"valor", c.valor},
                                                 {"documento", "DEP"}});
        inserir("zelto_fin.credito_indefinido",
                {{"id_credito_indefinido", c.id},
                 {"sequencial_movimento_bancario", movimento},
                 {"codigo_cliente", c.cliente},
                 {"tipo", c.tipo},
                 {"valor", c.valor},
                 {"data_identificacao",
                  c.dataIdentificacao ? QVariant(*c.dataIdentificacao) : QVariant()},
                 {"data_devolucao", c.dataDevolucao ? QVariant(*c.dataDevolucao) : QVariant()},
                 {"usuario_estorno", c.usuarioEstorno ? QVariant(c.usuarioEstorno) : QVariant()}});
        // One counter runs through all four lists. Credit 1 with one entry in each gets receipt
        // 1001, identified receipt 1002, cheque 1003 and payback movement 1004, so a payback never
        // takes the id of the credit's own movement.
        int n = movimento;
        for (const Lancamento& r : c.recebimentos)
            recebimento(++n, movimento, r);
        for (const Lancamento& r : c.titulosIdentificados) {
            recebimento(++n, movimento, r);
            // The link reuses the receipt's number as its own id, and joins that receipt to the
            // credit.
            inserir("zelto_fin.credito_identificado", {{"id_credito_identificado", n},
                                                       {"id_credito_indefinido", c.id},
                                                       {"id_recebimento_titulo", n}});
        }
        for (const Lancamento& ch : c.cheques)
            inserir("zelto_fin.movimento_cheque_pre", {{"id_movimento_cheque_pre", ++n},
                                                       {"sequencial_movimento_bancario", movimento},
                                                       {"data", ch.data},
                                                       {"valor", ch.valor},
                                                       {"valor_liquido", ch.valor}});
        for (const Lancamento& d : c.devolucoes) {
            // The payback is a debit on the same account as the credit; the row after it ties that
            // debit to the credit, again with the same number as id.
            inserir("zelto_fin.movimento_bancario", {{"sequencial_movimento_bancario", ++n},
                                                     {"sequencial_conta_corrente", c.conta},
                                                     {"data", d.data},
                                                     {"tipo", "D"},
                                                     {"valor", d.valor}});
            inserir("zelto_fin.credito_identificado_devolucao",
                    {{"id_credito_identificado_devolucao", n},
                     {"id_credito_indefinido", c.id},
                     {"sequencial_movimento_bancario", n}});
        }
    }

private:
    // Splits the amount into one unit of interest and the rest: for 1000 it stores valor 999,
    // valor_juros 1 and valor_liquido 1000. A statement that summed valor instead of the net
    // amount would come out 1 short per receipt.
    void recebimento(int id, int movimento, const Lancamento& r) {
        // net of interest: the identified amount is the net one
        inserir("zelto_fin.recebimento_titulo", {{"id_recebimento_titulo", id},
                                                 {"sequencial_titulo_receber", 1},
                                                 {"sequencial_movimento_bancario", movimento},
                                                 {"data", r.data},
                                                 {"valor", r.valor - 1},
                                                 {"valor_juros", 1},
                                                 {"valor_liquido", r.valor}});
    }
};

// One row of a parameterized test: the credit to seed, plus the company and base date that go with
// it.
struct CasoCredito {
    const char* nome;
    Credito credito;
    std::optional<double> empresaEscolhida = kEmpresa;
    double dataBase = kBase;
    std::optional<double> saldo = std::nullopt;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct. It must
// stay in the namespace of CasoCredito to be found.
inline std::ostream& operator<<(std::ostream& os, const CasoCredito& c) {
    return os << c.nome;
}

} // namespace zelto::balanco::testing
