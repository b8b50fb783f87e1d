/*
 * Connects SQLite's C callbacks to the methods of one Routines object. A call enters through
 * guarded, which runs an adapter that decodes its arguments with number, key and text, reaches the
 * object through self and writes the result to the context. Failures travel as C++ exceptions, and
 * guarded turns them into SQL errors before control returns to SQLite. The kRoutines table drives
 * both registration and removal. The Routines pointer is borrowed, so the object has to outlive
 * the registered functions.
 */
#include "RoutineFunctions.h"

#include "Routines.h"

#include "platform/db/DatabaseError.h"

#include <cmath>
#include <optional>
#include <string>

namespace zelto::server {

namespace {

// A numeric argument: nullopt for NULL; ORA-01722 for text that is no number.
std::optional<double> number(sqlite3_value* v) {
    // This call converts text that reads as a number, so '12' arrives as an integer and '1.5' as a
    // float. 'abc' keeps its text type and ends in the default branch, as does a blob.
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
    // The flag is raised here but not cleared, so a caller can pass one bool through several keys
    // and test it once. 12.0 gives 12 and leaves the flag alone; 12.5 raises it.
    if (std::trunc(*n) != *n || std::fabs(*n) > 9.0e18)
        matchesNothing = true;
    return static_cast<sqlite3_int64>(*n);
}

std::optional<std::string> text(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    // The text is fetched before the byte count because fetching may convert the value to UTF-8,
    // and the count has to describe the converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}

// Whole amounts go back as SQL integers, so 3.0 reads as 3 while 3.5 stays a float. The bound lies
// below 2^53, where a double still holds whole numbers exactly.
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

// With the adapter as a template argument, each instance is a plain function that fits SQLite's
// callback type. The argument count goes unused because the registration fixes it.
template <Body body> void guarded(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        body(ctx, argv);
    } catch (const db::DatabaseError& e) {
        // The engine's code goes with the text, so that the statement that
        // called the routine fails as it would have failed itself: a lock
        // reads as the session's lock message, an interrupt as a cancel.
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
        // The code has to follow the text: sqlite3_result_error resets the error code to
        // SQLITE_ERROR, so in the reverse order the engine's code would be lost.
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
    // The NULL test comes before the fraction test, so (12.5, NULL) gives NULL and not 0. Both
    // arguments are decoded by then, so a date that is no number raises its error even beside a
    // NULL key.
    if (!k || !d)
        return sqlite3_result_null(ctx);
    if (nothing)
        return resultNumber(ctx, 0.0);
    resultNumber(ctx, (self(ctx).*method)(*k, *d));
}

void permissaoEmpresa(sqlite3_context* ctx, sqlite3_value** argv) {
    bool nothing = false;
    const auto empresa = key(argv[0], nothing);
    // A NULL or fractional key stops the chain before the lookup and gives 0; the answer is 1 or
    // 0, not NULL.
    sqlite3_result_int(ctx, empresa && !nothing && self(ctx).permissaoEmpresa(*empresa) ? 1 : 0);
}

void getEmpresa(sqlite3_context* ctx, sqlite3_value**) {
    const auto& empresa = self(ctx).state().currentCompany;
    if (!empresa)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, *empresa);
}

void setEmpresa(sqlite3_context* ctx, sqlite3_value** argv) {
    // A NULL argument empties the current company, after which getEmpresa answers NULL.
    self(ctx).state().currentCompany = number(argv[0]);
    sqlite3_result_null(ctx);
}

void setNlsParameters(sqlite3_context* ctx, sqlite3_value**) {
    self(ctx).state().nls = NlsSettings{"BRAZILIAN PORTUGUESE", "BRAZIL", "DD/MM/YYYY", ",."};
    sqlite3_result_null(ctx);
}

void mensagemErroSql(sqlite3_context* ctx, sqlite3_value** argv) {
    const auto raw = text(argv[0]);
    // Empty text is treated like NULL, as Oracle does, both for the argument and for the message
    // found.
    if (!raw || raw->empty())
        return sqlite3_result_null(ctx);
    const std::string message = mensagemErro(*raw);
    if (message.empty())
        return sqlite3_result_null(ctx);
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because message is destroyed on
    // return.
    sqlite3_result_text(ctx, message.c_str(), static_cast<int>(message.size()), SQLITE_TRANSIENT);
}

void gravaInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    self(ctx).gravaInconsistencia();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, sqlite3_value**) {
    // Drops what is still queued in the session; rows that gravaInconsistencia has already
    // inserted stay in the table.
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
    // NULL text is held as an empty string in the queue; Routines::gravaInconsistencia leaves
    // empty fields unbound when it writes the row.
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
    // Unlike the amount routines, a fractional key gives NULL here: there is no rate, and 0 would
    // read as one.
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
    // A fractional key still makes the call, with 0 in its place, so that tipo is checked: (12.5,
    // 'X') gives NULL, while (12.5, 'T') gives 0.
    const auto saldo = self(ctx).valorSaldoBoletim(nothing ? 0 : *boletim, *tipo);
    if (!saldo)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, nothing ? 0.0 : *saldo);
}

// The arguments count must cover the argv positions the adapter reads, since the adapters do not
// check it themselves.
struct Registration {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// SQLite tells functions apart by name, argument count and encoding, so removal works from these
// same rows. A routine added here is both registered and removed without further changes.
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

void registerRoutineFunctions(sqlite3* db, Routines* routines) {
    for (const Registration& r : kRoutines) {
        if (sqlite3_create_function_v2(db, r.name, r.arguments, SQLITE_UTF8, routines, r.function,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            throw RoutineError(std::string("cannot register ") + r.name + ": " +
                               sqlite3_errmsg(db));
    }
}

// Null callbacks delete a function, provided that name, argument count and encoding match those of
// its registration.
void unregisterRoutineFunctions(sqlite3* db) {
    for (const Registration& r : kRoutines)
        sqlite3_create_function_v2(db, r.name, r.arguments, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

} // namespace zelto::server
