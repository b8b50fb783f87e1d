#include "Routines.h"

#include "Millionths.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteStatement.h"

#include <unordered_map>

#include <cmath>
#include <cstring>
#include <string_view>

namespace zelto::server {

namespace {

// The first moment of the day after the one holding d: "up to the end of d's day".
double endOfDay(double d) {
    return std::trunc(d) + 1.0;
}

// A statement prepared once per connection. When it is already running (a
// routine reached again from inside its own statement), a fresh copy serves.
// A failure underneath a routine (a lock, an interrupt, a damaged page) comes
// out as db::DatabaseError in the server's words, with the engine's code.
class CachedStatement {
public:
    CachedStatement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {}
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    class Use {
    public:
        Use(CachedStatement& owner) {
            if (owner.kept_.get() && !sqlite3_stmt_busy(owner.kept_.get())) {
                stmt_ = &owner.kept_;
                return;
            }
            if (!owner.kept_.get()) {
                owner.kept_ =
                    db::sqlite::Statement(owner.db_, owner.sql_, SQLITE_PREPARE_PERSISTENT);
                stmt_ = &owner.kept_;
                return;
            }
            fresh_ = db::sqlite::Statement(owner.db_, owner.sql_);
            stmt_ = &fresh_;
        }
        ~Use() {
            if (stmt_ == &fresh_)
                return; // finalized with fresh_
            stmt_->reset();
            sqlite3_clear_bindings(stmt_->get());
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        Use& bind(int i, sqlite3_int64 v) {
            stmt_->bind(i, v);
            return *this;
        }
        Use& bind(int i, double v) {
            stmt_->bind(i, v);
            return *this;
        }
        Use& bind(int i, std::string_view v) {
            stmt_->bind(i, v);
            return *this;
        }
        bool step() { return stmt_->step(); }
        bool isNull(int c) const { return stmt_->isNull(c); }
        double real(int c) const { return stmt_->real(c); }
        sqlite3_int64 int64(int c) const { return stmt_->int64(c); }

    private:
        db::sqlite::Statement* stmt_ = nullptr;
        db::sqlite::Statement fresh_;
    };

private:
    sqlite3* db_;
    const char* sql_;
    db::sqlite::Statement kept_;
};

} // namespace

class Routines::Impl {
public:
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
    CachedStatement tituloReceber;
    CachedStatement recebimentos;
    CachedStatement tituloPagar;
    CachedStatement transacoes;
    CachedStatement compensacoes;
    CachedStatement ressarcimentos;
    CachedStatement cotacao;
    CachedStatement estoqueHistorico;
    CachedStatement estoqueAtual;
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
    sqlite3_int64 custosMudancas = -1;

    // Empties the cache when the database changed since it was filled.
    void conferirCustos(sqlite3* db) {
        unsigned versao = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &versao);
        const sqlite3_int64 mudancas = sqlite3_total_changes64(db);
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
            CachedStatement::Use t(titulo);
            t.bind(1, id);
            if (!t.step())
                return 0.0;
            if (!t.isNull(1) && std::trunc(t.real(1)) <= std::trunc(data))
                return 0.0;
            aberto = toMillionths(t.real(0));
        }
        CachedStatement::Use b(baixas);
        b.bind(1, id).bind(2, endOfDay(data));
        while (b.step())
            aberto -= toMillionths(b.real(0));
        return fromMillionths(aberto);
    }

    std::optional<sqlite3_int64> moeda() {
        CachedStatement::Use m(moedaNacional);
        if (!m.step() || m.isNull(0))
            return std::nullopt;
        return m.int64(0);
    }
};

double Routines::saldoAnterior(sqlite3_int64 conta, double dia) {
    CachedStatement::Use h(impl_->saldoHistorico);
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
        if (t.indice == moeda) {
            nacional += recebido;
            continue;
        }
        if (!t.cambio)
            continue; // no rate: the term is null and the sum skips it
        std::optional<double> taxa = *t.cambio;
        if (*t.cambio == 0.0)
            taxa = t.indice ? valorIndice(*t.indice, t.emissao) : std::nullopt;
        if (taxa)
            total += fromMillionths(recebido) * *taxa;
    }
    return fromMillionths(nacional + toMillionths(total));
}

std::optional<double> Routines::valorIndice(sqlite3_int64 indice, double data) {
    if (impl_->moeda() == indice)
        return 1.0;
    CachedStatement::Use c(impl_->cotacao);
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
        if (a.step() && !a.isNull(1) && a.real(1) < endOfDay(data))
            return a.real(0);
    }
    CachedStatement::Use h(impl_->estoqueHistorico);
    h.bind(1, material).bind(2, almoxarifado).bind(3, endOfDay(data));
    return h.step() ? fromMillionths(h.int64(0)) : 0.0;
}

double Routines::custoMedio(sqlite3_int64 material, double data, sqlite3_int64 empresa) {
    impl_->conferirCustos(db_);
    const Impl::CustoKey key{material, empresa, endOfDay(data)};
    if (const auto it = impl_->custos.find(key); it != impl_->custos.end())
        return it->second;
    auto custoDe = [](sqlite3_int64 quantidade, sqlite3_int64 valor) {
        return quantidade > 0 ? static_cast<double>(valor) / static_cast<double>(quantidade) : 0.0;
    };
    double custo = 0.0;
    bool lido = false;
    {
        // After the last entry the cost is the latest row's, kept apart.
        CachedStatement::Use a(impl_->custoAtual);
        a.bind(1, material).bind(2, empresa);
        if (!a.step()) {
            lido = true; // no entry at all
        } else if (a.real(0) < key.dia) {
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
    if (user.empty())
        return false;
    CachedStatement::Use p(impl_->permissao);
    p.bind(1, std::string_view(user)).bind(2, empresa);
    return p.step();
}

void Routines::gravaInconsistencia() {
    const std::string user = state_.user();
    for (const PendingInconsistency& i : state_.pendingInconsistencies) {
        CachedStatement::Use g(impl_->gravaInconsistencia);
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

// ---------------------------------------------------------------------------
// The SQL face of the routines
// ---------------------------------------------------------------------------

namespace {

// A numeric argument: nullopt for NULL; ORA-01722 for text that is no number.
std::optional<double> number(sqlite3_value* v) {
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        throw RoutineError("ORA-01722: invalid number");
    }
}

// A key argument: a whole number; a key with a fraction matches nothing.
std::optional<sqlite3_int64> key(sqlite3_value* v, bool& matchesNothing) {
    const auto n = number(v);
    if (!n)
        return std::nullopt;
    if (std::trunc(*n) != *n || std::fabs(*n) > 9.0e18)
        matchesNothing = true;
    return static_cast<sqlite3_int64>(*n);
}

std::optional<std::string> text(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (std::trunc(v) == v && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

Routines& self(sqlite3_context* ctx) {
    return *static_cast<Routines*>(sqlite3_user_data(ctx));
}

using Body = void (*)(sqlite3_context*, sqlite3_value**);

template <Body body> void guarded(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        body(ctx, argv);
    } catch (const db::DatabaseError& e) {
        // The engine's code goes with the text, so that the statement that
        // called the routine fails as it would have failed itself: a lock
        // reads as the session's lock message, an interrupt as a cancel.
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
        if (e.nativeCode() != 0)
            sqlite3_result_error_code(ctx, e.nativeCode());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Routines of (key, date) returning an amount: NULL in, NULL out; a key with a
// fraction names nothing and gives 0.
template <double (Routines::*method)(sqlite3_int64, double)>
void keyDateAmount(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto k = key(argv[0], nothing);
    const auto d = number(argv[1]);
    if (!k || !d)
        return sqlite3_result_null(ctx);
    if (nothing)
        return resultNumber(ctx, 0.0);
    resultNumber(ctx, (self(ctx).*method)(*k, *d));
}

void permissaoEmpresa(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto empresa = key(argv[0], nothing);
    sqlite3_result_int(ctx, empresa && !nothing && self(ctx).permissaoEmpresa(*empresa) ? 1 : 0);
}

void getEmpresa(sqlite3_context* ctx, sqlite3_value**) {
    const auto& empresa = self(ctx).state().currentCompany;
    if (!empresa)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, *empresa);
}

void setEmpresa(sqlite3_context* ctx, sqlite3_value** argv) {
    self(ctx).state().currentCompany = number(argv[0]);
    sqlite3_result_null(ctx);
}

void setNlsParameters(sqlite3_context* ctx, sqlite3_value**) {
    self(ctx).state().nls = NlsSettings{"BRAZILIAN PORTUGUESE", "BRAZIL", "DD/MM/YYYY", ",."};
    sqlite3_result_null(ctx);
}

void mensagemErroSql(sqlite3_context* ctx, sqlite3_value** argv) {
    const auto raw = text(argv[0]);
    if (!raw || raw->empty())
        return sqlite3_result_null(ctx);
    const std::string message = mensagemErro(*raw);
    if (message.empty())
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, message.c_str(), static_cast<int>(message.size()), SQLITE_TRANSIENT);
}

void gravaInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    self(ctx).gravaInconsistencia();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    self(ctx).state().pendingInconsistencies.clear();
    sqlite3_result_null(ctx);
}

// adiciona_inconsistencia(codigo_empresa, data, chave, especie, documento,
// descricao_erro): what the online accounting calls when it finds one.
void adicionaInconsistencia(sqlite3_context* ctx, sqlite3_value** argv) {
    PendingInconsistency i;
    bool ignored = false;
    i.codigoEmpresa = key(argv[0], ignored);
    i.data = number(argv[1]);
    i.chave = key(argv[2], ignored);
    i.especie = text(argv[3]).value_or("");
    i.documento = text(argv[4]).value_or("");
    i.descricaoErro = text(argv[5]).value_or("");
    self(ctx).state().pendingInconsistencies.push_back(std::move(i));
    sqlite3_result_null(ctx);
}

void valorIndice(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto indice = key(argv[0], nothing);
    const auto data = number(argv[1]);
    if (!indice || !data || nothing)
        return sqlite3_result_null(ctx);
    const auto valor = self(ctx).valorIndice(*indice, *data);
    if (!valor)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, *valor);
}

void estoqueAtualAlmoxarifado(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto material = key(argv[0], nothing);
    const auto almoxarifado = key(argv[1], nothing);
    const auto data = number(argv[2]);
    if (!material || !almoxarifado || !data)
        return sqlite3_result_null(ctx);
    if (nothing)
        return resultNumber(ctx, 0.0);
    resultNumber(ctx, self(ctx).estoqueAtualAlmoxarifado(*material, *almoxarifado, *data));
}

void custoMedio(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto material = key(argv[0], nothing);
    const auto data = number(argv[1]);
    const auto empresa = key(argv[2], nothing);
    if (!material || !data || !empresa)
        return sqlite3_result_null(ctx);
    if (nothing)
        return resultNumber(ctx, 0.0);
    resultNumber(ctx, self(ctx).custoMedio(*material, *data, *empresa));
}

void valorSaldo(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto boletim = key(argv[0], nothing);
    const auto tipo = text(argv[1]);
    if (!boletim || !tipo)
        return sqlite3_result_null(ctx);
    const auto saldo = self(ctx).valorSaldoBoletim(nothing ? 0 : *boletim, *tipo);
    if (!saldo)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, nothing ? 0.0 : *saldo);
}

struct Registration {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

const Registration kRoutines[] = {
    {"zelto__permissao_empresa", 1, guarded<permissaoEmpresa>},
    {"zelto__pkg_zelto__get_empresa", 0, guarded<getEmpresa>},
    {"zelto__pkg_zelto__set_empresa", 1, guarded<setEmpresa>},
    {"zelto__set_nls_parameters", 0, guarded<setNlsParameters>},
    {"zelto__pkg_erro__mensagem_erro", 1, guarded<mensagemErroSql>},
    {"zelto_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0,
     guarded<gravaInconsistencia>},
    {"zelto_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, guarded<zeraInconsistencia>},
    {"zelto_fis__pkg_inconsistencia_contabil__adiciona_inconsistencia", 6,
     guarded<adicionaInconsistencia>},
    {"zelto_fin__saldo_anterior", 2, guarded<keyDateAmount<&Routines::saldoAnterior>>},
    {"zelto_fin__pkg_titulo_receber__valor_aberto", 2,
     guarded<keyDateAmount<&Routines::valorAbertoReceber>>},
    {"zelto_fin__pkg_titulo_pagar__valor_aberto", 2,
     guarded<keyDateAmount<&Routines::valorAbertoPagar>>},
    {"zelto_fin__pkg_titulo_pagar__valorcompensacaoadiantamento", 2,
     guarded<keyDateAmount<&Routines::valorCompensacaoAdiantamento>>},
    {"zelto_fin__pkg_adiantamento_fornecedor__valor_ressarcimento", 2,
     guarded<keyDateAmount<&Routines::valorRessarcimento>>},
    {"zelto_fin__valor_indice", 2, guarded<valorIndice>},
    {"zelto_mat__estoque_atual_almoxarifado", 3, guarded<estoqueAtualAlmoxarifado>},
    {"zelto_mat__custo_medio", 3, guarded<custoMedio>},
    {"zelto_ven__pkg_boletim_ocorrencia_dev__valor_saldo", 2, guarded<valorSaldo>},
};

} // namespace

Routines::Routines(sqlite3* db, SessionState& state)
    : db_(db), state_(state), impl_(std::make_unique<Impl>(db)) {
    // The triggers this session's writes fire round as the routines below.
    registerMillionths(db);
    for (const Registration& r : kRoutines) {
        if (sqlite3_create_function_v2(db, r.name, r.arguments, SQLITE_UTF8, this, r.function,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            throw RoutineError(std::string("cannot register ") + r.name + ": " +
                               sqlite3_errmsg(db));
    }
}

Routines::~Routines() {
    // Unregister first: a later call fails cleanly instead of reaching freed memory.
    impl_.reset();
    for (const Registration& r : kRoutines)
        sqlite3_create_function_v2(db_, r.name, r.arguments, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

} // namespace zelto::server
