/*
 * Computes balances, open amounts, stock, average costs and permissions from SQLite tables, and
 * writes the session's queued inconsistencies. The methods borrow cached statements from Impl
 * through short-lived CachedStatement::Use objects, bind the parameters and step through the rows.
 * Most sums run in integer millionths and become doubles at the end, so that small binary
 * fractions do not pile up. Dates are doubles whose whole part is the day, compared against
 * exclusive upper bounds. Building a Routines object also puts its SQL functions on the
 * connection, and destroying it takes them off.
 */
#include "Routines.h"

#include "Millionths.h"
#include "RoutineFunctions.h"
#include "StatementCache.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace zelto::server {

namespace {

// The first moment of the day after the one holding d: "up to the end of d's day".
double endOfDay(double d) {
    // For 45000.75 this gives 45001.0. Callers compare with "less than", so an entry at 45000.99
    // still counts and one at exactly 45001.0 does not.
    return std::trunc(d) + 1.0;
}
} // namespace

// Holds what lasts between calls: the statements and the average cost cache. Both belong to the
// one connection given to the constructor.
class Routines::Impl {
public:
    // The numbered parameters are a contract with the bind calls in the methods below, and the
    // column order one with their reads. Where a query sorts by data descending with LIMIT 1, it
    // yields the latest entry before the bound date.
    explicit Impl(sqlite3* db)
        : moedaNacional(db, "SELECT moeda_nacional FROM zelto__config_zelto WHERE id_config = 1"),
          saldoHistorico(db, "SELECT saldo_milionesimos FROM zelto_fin__historico_saldo_conta"
                             " WHERE sequencial_conta_corrente = ?1 AND data < ?2"
                             " ORDER BY data DESC LIMIT 1"),
          tituloReceber(db, "SELECT valor, data_baixa FROM zelto_fin__titulo_receber"
                            " WHERE sequencial_titulo_receber = ?1"),
          recebimentos(db, "SELECT valor FROM zelto_fin__recebimento_titulo"
                           " WHERE sequencial_titulo_receber = ?1 AND data < ?2"),
          tituloPagar(db, "SELECT valor, data_baixa FROM zelto_fin__titulo_pagar"
                          " WHERE sequencial_titulo_pagar = ?1"),
          transacoes(db, "SELECT valor FROM zelto_fin__transacao_titulo_pagar"
                         " WHERE sequencial_titulo_pagar = ?1 AND data < ?2"),
          compensacoes(db, "SELECT p.valor_pago"
                           "  FROM zelto_fin__pagamento_tit_com_adiantamento p"
                           "  JOIN zelto_fin__transacao_titulo_pagar t"
                           "    ON t.id_transacao_titulo_pagar = p.id_transacao_titulo_pagar"
                           " WHERE p.sequencial_titulo_adiantamento = ?1 AND t.data < ?2"),
          ressarcimentos(db, "SELECT tr.sequencial_titulo_receber, tr.codigo_indice,"
                             "       tr.valor_fechamento_cambio, tr.data_emissao, tr.valor"
                             "  FROM zelto_fin__adiantamento_resarcimento r"
                             "  JOIN zelto_fin__titulo_receber tr"
                             "    ON tr.sequencial_titulo_receber = r.sequencial_titulo_receber"
                             " WHERE r.id_adiantamento_fornecedor = ?1"),
          cotacao(db, "SELECT valor FROM zelto_fin__cotacao_indice"
                      " WHERE codigo_indice = ?1 AND data < ?2 ORDER BY data DESC LIMIT 1"),
          estoqueHistorico(db, "SELECT quantidade_milionesimos FROM zelto_mat__historico_estoque"
                               " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2"
                               "   AND data < ?3 ORDER BY data DESC LIMIT 1"),
          estoqueAtual(db, "SELECT quantidade, data_ultimo_movimento FROM zelto_mat__estoque"
                           " WHERE codigo_almoxarifado = ?1 AND codigo_material = ?2"),
          custoAtual(db, "SELECT data, quantidade_milionesimos, valor_milionesimos"
                         "  FROM zelto_mat__custo_medio_atual"
                         " WHERE codigo_material = ?1 AND codigo_empresa = ?2"),
          custoHistorico(db, "SELECT quantidade_milionesimos, valor_milionesimos"
                             "  FROM zelto_mat__historico_custo_medio"
                             " WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data < ?3"
                             " ORDER BY data DESC LIMIT 1"),
          boletimItens(db, "SELECT valor_total FROM zelto_ven__boletim_ocorrencia_dev_item"
                           " WHERE id_boletim_ocorrencia_dev = ?1"),
          boletimBaixas(db, "SELECT valor FROM zelto_ven__boletim_ocorrencia_dev_baixa"
                            " WHERE id_boletim_ocorrencia_dev = ?1"),
          permissao(db, "SELECT 1 FROM zelto__usuario_empresa ue"
                        "  JOIN zelto__usuario u ON u.usuario = ue.usuario"
                        " WHERE ue.usuario = ?1 AND ue.codigo_empresa = ?2 AND u.ativo = 1"),
          gravaInconsistencia(db, "INSERT INTO zelto_fis__inconsistencia_contabilizacao"
                                  " (codigo_empresa, data, chave, especie, documento,"
                                  "  descricao_erro, usuario)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)") {}

    CachedStatement moedaNacional;
    CachedStatement saldoHistorico;
    // valorAberto serves receivables and payables alike because the two title queries return the
    // same columns, value then settlement date, and recebimentos and transacoes take the same
    // parameters, title then date bound. A change to one side has to be made to the other.
    CachedStatement tituloReceber;
    CachedStatement recebimentos;
    CachedStatement tituloPagar;
    CachedStatement transacoes;
    CachedStatement compensacoes;
    CachedStatement ressarcimentos;
    CachedStatement cotacao;
    CachedStatement estoqueHistorico;
    // Takes the stock location first and the material second, the reverse of estoqueHistorico; the
    // bind calls in estoqueAtualAlmoxarifado follow this difference.
    CachedStatement estoqueAtual;
    // Returns the date ahead of quantity and value, so those two sit one column further right than
    // in custoHistorico.
    CachedStatement custoAtual;
    CachedStatement custoHistorico;
    CachedStatement boletimItens;
    CachedStatement boletimBaixas;
    CachedStatement permissao;
    CachedStatement gravaInconsistencia;

    // Average costs already read while the database stood still. The stock
    // section asks the same material and company once per stock location and
    // product; like the server's scalar-subquery cache, a repeated question is
    // answered from here. Any change to the database, by this connection or
    // another, empties it.
    struct CustoKey {
        sqlite3_int64 material, empresa;
        // Holds the exclusive bound from endOfDay, not the date asked for, so questions about
        // 45000.25 and 45000.75 share the entry for 45001.0.
        double dia;
        bool operator==(const CustoKey&) const = default;
    };
    struct CustoKeyHash {
        std::size_t operator()(const CustoKey& k) const {
            return std::hash<sqlite3_int64>()(k.material * 1000003 + k.empresa) ^
                   std::hash<double>()(k.dia);
        }
    };
    std::unordered_map<CustoKey, double, CustoKeyHash> custos;
    unsigned custosVersao = 0;
    // A change count is not negative, so -1 makes the first check differ and record the real
    // counters.
    sqlite3_int64 custosMudancas = -1;

    // Empties the cache when the database changed since it was filled.
    void conferirCustos(sqlite3* db) {
        unsigned versao = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &versao);
        const sqlite3_int64 mudancas = sqlite3_total_changes64(db);
        // The two counters complement each other: the change count sees this connection's own row
        // changes, even before a commit, and the data version sees commits made by other
        // connections. The size limit bounds memory when nothing changes; passing it empties the
        // whole map, and later questions fill it again.
        if (versao != custosVersao || mudancas != custosMudancas || custos.size() > 500000) {
            custos.clear();
            custosVersao = versao;
            custosMudancas = mudancas;
        }
    }

    // valor - what settled it up to the end of the day; 0 once the title was
    // settled in full (data_baixa) on or before that day.
    double valorAberto(CachedStatement& titulo, CachedStatement& baixas, sqlite3_int64 id,
                       double data) {
        sqlite3_int64 aberto = 0;
        {
            // The inner block ends this use of the title statement before the settlements are
            // read. An unknown title gives 0.
            CachedStatement::Use t(titulo);
            t.bind(1, id);
            if (!t.step())
                return 0.0;
            // Compares whole days, so a title settled at 10.9 already counts as closed when asked
            // about 10.2.
            if (!t.isNull(1) && std::trunc(t.real(1)) <= std::trunc(data))
                return 0.0;
            aberto = toMillionths(t.real(0));
        }
        CachedStatement::Use b(baixas);
        // With a value of 100, a payment of 30 at 10.6 and one of 20 at 11.0, asking for 10.2
        // binds 11.0: the first payment counts, the second does not, and 70 stays open.
        b.bind(1, id).bind(2, endOfDay(data));
        while (b.step())
            aberto -= toMillionths(b.real(0));
        return fromMillionths(aberto);
    }

    // The national currency's index code, or nullopt when the configuration row is absent or its
    // column is NULL. It is read afresh on each call.
    std::optional<sqlite3_int64> moeda() {
        CachedStatement::Use m(moedaNacional);
        if (!m.step() || m.isNull(0))
            return std::nullopt;
        return m.int64(0);
    }
};

double Routines::saldoAnterior(sqlite3_int64 conta, double dia) {
    CachedStatement::Use h(impl_->saldoHistorico);
    // Binds the start of the day, unlike the routines that use endOfDay: for 100.5 the bound is
    // 100.0, so entries of day 100 itself are left out and the balance is the one before it. An
    // account without earlier entries gives 0.
    h.bind(1, conta).bind(2, std::trunc(dia));
    return h.step() ? fromMillionths(h.int64(0)) : 0.0;
}

double Routines::valorAbertoReceber(sqlite3_int64 titulo, double data) {
    return impl_->valorAberto(impl_->tituloReceber, impl_->recebimentos, titulo, data);
}

double Routines::valorAbertoPagar(sqlite3_int64 titulo, double data) {
    return impl_->valorAberto(impl_->tituloPagar, impl_->transacoes, titulo, data);
}

double Routines::valorCompensacaoAdiantamento(sqlite3_int64 tituloAdiantamento, double data) {
    CachedStatement::Use c(impl_->compensacoes);
    c.bind(1, tituloAdiantamento).bind(2, endOfDay(data));
    sqlite3_int64 total = 0;
    // NULL payments are skipped, as SQL's SUM would do; with no rows at all the total is 0.
    while (c.step())
        if (!c.isNull(0))
            total += toMillionths(c.real(0));
    return fromMillionths(total);
}

double Routines::valorRessarcimento(sqlite3_int64 adiantamento, double data) {
    struct Titulo {
        sqlite3_int64 id;
        std::optional<sqlite3_int64> indice;
        std::optional<double> cambio;
        double emissao;
        sqlite3_int64 valor;
    };
    // The titles are collected first, so the ressarcimentos statement is released before
    // valorAbertoReceber and valorIndice run their own queries for each title.
    std::vector<Titulo> titulos;
    {
        CachedStatement::Use r(impl_->ressarcimentos);
        r.bind(1, adiantamento);
        while (r.step()) {
            Titulo t{r.int64(0), std::nullopt, std::nullopt, r.real(3), toMillionths(r.real(4))};
            if (!r.isNull(1))
                t.indice = r.int64(1);
            if (!r.isNull(2))
                t.cambio = r.real(2);
            titulos.push_back(t);
        }
    }
    if (titulos.empty())
        return 0.0;
    const auto moeda = impl_->moeda();
    double total = 0.0;
    sqlite3_int64 nacional = 0;
    for (const Titulo& t : titulos) {
        // What the supplier has paid back on this title: its value less what is still open.
        const sqlite3_int64 recebido = t.valor - toMillionths(valorAbertoReceber(t.id, data));
        // Amounts in the national currency need no rate and stay in exact millionths; converted
        // ones gather in the double total and join them at the return.
        if (t.indice == moeda) {
            nacional += recebido;
            continue;
        }
        if (!t.cambio)
            continue; // no rate: the term is null and the sum skips it
        std::optional<double> taxa = *t.cambio;
        // A stored rate of 0 stands for no fixed rate, so the quotation on the issue date is used,
        // not the one on the date asked for. If that is missing too, the title adds nothing. With
        // a stored rate of 5.2, 50 paid back adds 260.
        if (*t.cambio == 0.0)
            taxa = t.indice ? valorIndice(*t.indice, t.emissao) : std::nullopt;
        if (taxa)
            total += fromMillionths(recebido) * *taxa;
    }
    return fromMillionths(nacional + toMillionths(total));
}

std::optional<double> Routines::valorIndice(sqlite3_int64 indice, double data) {
    // The national currency is worth 1 of itself and needs no quotation row. An unconfigured
    // currency is an empty optional, which equals no index, so the lookup below then decides.
    if (impl_->moeda() == indice)
        return 1.0;
    CachedStatement::Use c(impl_->cotacao);
    // The latest quotation up to the end of the day applies, so a day without one of its own uses
    // the most recent earlier rate. No row or a NULL value gives nullopt, not 0.
    c.bind(1, indice).bind(2, endOfDay(data));
    if (!c.step() || c.isNull(0))
        return std::nullopt;
    return c.real(0);
}

double Routines::estoqueAtualAlmoxarifado(sqlite3_int64 material, sqlite3_int64 almoxarifado,
                                          double data) {
    {
        // On or after the day of the last movement the quantity is the stock
        // row's own, read without going through the history.
        CachedStatement::Use a(impl_->estoqueAtual);
        a.bind(1, almoxarifado).bind(2, material);
        // The current row holds plain units, while the history holds millionths and needs
        // fromMillionths. If the last movement is later than the day asked for, or has no date,
        // the history answers instead.
        if (a.step() && !a.isNull(1) && a.real(1) < endOfDay(data))
            return a.real(0);
    }
    CachedStatement::Use h(impl_->estoqueHistorico);
    h.bind(1, material).bind(2, almoxarifado).bind(3, endOfDay(data));
    return h.step() ? fromMillionths(h.int64(0)) : 0.0;
}

double Routines::custoMedio(sqlite3_int64 material, double data, sqlite3_int64 empresa) {
    // Must run before the lookup, or a cost computed from older data could be returned.
    impl_->conferirCustos(db_);
    const Impl::CustoKey key{material, empresa, endOfDay(data)};
    if (const auto it = impl_->custos.find(key); it != impl_->custos.end())
        return it->second;
    auto custoDe = [](sqlite3_int64 quantidade, sqlite3_int64 valor) {
        // Both figures are in millionths, so the scale cancels out: 3000000 over 2000000 gives
        // 1.5. A zero or negative quantity gives 0, which also avoids dividing by zero.
        return quantidade > 0 ? static_cast<double>(valor) / static_cast<double>(quantidade) : 0.0;
    };
    double custo = 0.0;
    // Separates a settled answer from one that still needs the history; custo cannot tell, since 0
    // is also a valid result.
    bool lido = false;
    {
        // After the last entry the cost is the latest row's, kept apart.
        CachedStatement::Use a(impl_->custoAtual);
        a.bind(1, material).bind(2, empresa);
        if (!a.step()) {
            // Without a current row the history is not consulted and the cost is 0.
            lido = true; // no entry at all
        } else if (a.real(0) < key.dia) {
            // The current row's entry falls before the end of the requested day, so it is the
            // latest one that applies. An entry after that day would be too new, and the history
            // is searched instead.
            custo = custoDe(a.int64(1), a.int64(2));
            lido = true;
        }
    }
    if (!lido) {
        CachedStatement::Use h(impl_->custoHistorico);
        h.bind(1, material).bind(2, empresa).bind(3, key.dia);
        if (h.step())
            custo = custoDe(h.int64(0), h.int64(1));
    }
    // Zero costs are stored too, so repeated questions about a material without entries also skip
    // the queries.
    impl_->custos.emplace(key, custo);
    return custo;
}

std::optional<double> Routines::valorSaldoBoletim(sqlite3_int64 boletim, const std::string& tipo) {
    // 'T': the value returned; 'D': what of it is still to be given back.
    if (tipo != "D" && tipo != "T")
        return std::nullopt;
    sqlite3_int64 saldo = 0;
    {
        CachedStatement::Use i(impl_->boletimItens);
        i.bind(1, boletim);
        while (i.step())
            if (!i.isNull(0))
                saldo += toMillionths(i.real(0));
    }
    // With items of 80 and 20 and a settlement of 30, 'T' gives 100 and 'D' gives 70.
    if (tipo == "D") {
        CachedStatement::Use b(impl_->boletimBaixas);
        b.bind(1, boletim);
        while (b.step())
            saldo -= toMillionths(b.real(0));
    }
    return fromMillionths(saldo);
}

bool Routines::permissaoEmpresa(sqlite3_int64 empresa) {
    const std::string user = state_.user();
    // A session without a user has no permission, whatever the company.
    if (user.empty())
        return false;
    CachedStatement::Use p(impl_->permissao);
    p.bind(1, std::string_view(user)).bind(2, empresa);
    // A row's existence is the answer: the user must be linked to the company and be marked
    // active.
    return p.step();
}

void Routines::gravaInconsistencia() {
    const std::string user = state_.user();
    // Writes the queue in the order it was filled and leaves it in place; emptying it is a
    // separate call, zeraInconsistencia, so a second call here goes through the same entries
    // again.
    for (const PendingInconsistency& i : state_.pendingInconsistencies) {
        CachedStatement::Use g(impl_->gravaInconsistencia);
        // SQLite reads an unbound parameter as NULL, which is how absent and empty fields are
        // stored. This relies on a new Use starting without bindings from the previous entry.
        if (i.codigoEmpresa)
            g.bind(1, *i.codigoEmpresa);
        if (i.data)
            g.bind(2, *i.data);
        if (i.chave)
            g.bind(3, *i.chave);
        if (!i.especie.empty())
            g.bind(4, std::string_view(i.especie));
        if (!i.documento.empty())
            g.bind(5, std::string_view(i.documento));
        if (!i.descricaoErro.empty())
            g.bind(6, std::string_view(i.descricaoErro));
        if (!user.empty())
            g.bind(7, std::string_view(user));
        g.step();
    }
}

Routines::Routines(sqlite3* db, SessionState& state)
    : db_(db), state_(state), impl_(std::make_unique<Impl>(db)) {
    // The triggers this session's writes fire round as the routines do.
    registerMillionths(db);
    // SQLite keeps this object's address as the functions' user data, so the object must stay at
    // that address while they are registered.
    registerRoutineFunctions(db, this);
}

Routines::~Routines() {
    // Unregister first: a later call fails cleanly instead of reaching freed memory.
    impl_.reset();
    unregisterRoutineFunctions(db_);
}

} // namespace zelto::server
