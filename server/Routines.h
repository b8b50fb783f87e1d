#pragma once
// The suite's server routines, as SQLite user functions on one connection.
//
// The module's statements call them by their qualified Oracle names, which the
// driver turns into SQLite names (zelto_fin.pkg_titulo_pagar.valor_aberto is
// zelto_fin__pkg_titulo_pagar__valor_aberto). Procedures are functions that
// return NULL. Each routine runs one or two index seeks through statements
// prepared once per connection.
//
// "At a date" means at the end of that calendar day: everything dated on the
// day counts, whatever its time. A NULL argument gives NULL; an unknown key
// gives the routine's empty answer (0 for amounts and quantities, NULL for a
// rate that has no quote). Errors come back as "ORA-nnnnn: text".
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelto::server {

// An inconsistency found by the online accounting, waiting in the session
// until zelto_fis.pkg_inconsistencia_contabil.grava_inconsistencia records it.
struct PendingInconsistency {
    std::optional<sqlite3_int64> codigoEmpresa;
    std::optional<double> data;
    std::optional<sqlite3_int64> chave;
    std::string especie;
    std::string documento;
    std::string descricaoErro;
};

// The session's national-language settings (zelto.set_nls_parameters).
struct NlsSettings {
    std::string language;
    std::string territory;
    std::string dateFormat;
    std::string numericCharacters; // decimal separator, then group separator
};

// What a session keeps between statements; the routines read and change it,
// like the package state of a server session.
struct SessionState {
    std::function<std::string()> user = [] { return std::string(); }; // as USER answers
    std::optional<double> currentCompany; // pkg_zelto.get_empresa / set_empresa
    std::optional<NlsSettings> nls;
    std::vector<PendingInconsistency> pendingInconsistencies;
};

class Routines {
public:
    // Registers every routine on the connection. The object must be destroyed
    // before the connection is closed; destroying it removes the routines.
    Routines(sqlite3* db, SessionState& state);
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    SessionState& state() { return state_; }

    // The routines with an amount, in C++ (the SQL functions call these).
    // Amounts are exact to the millionth. Throws RoutineError.
    double saldoAnterior(sqlite3_int64 conta, double dia);
    double valorAbertoReceber(sqlite3_int64 titulo, double data);
    double valorAbertoPagar(sqlite3_int64 titulo, double data);
    double valorCompensacaoAdiantamento(sqlite3_int64 tituloAdiantamento, double data);
    double valorRessarcimento(sqlite3_int64 adiantamento, double data);
    std::optional<double> valorIndice(sqlite3_int64 indice, double data);
    double estoqueAtualAlmoxarifado(sqlite3_int64 material, sqlite3_int64 almoxarifado,
                                    double data);
    double custoMedio(sqlite3_int64 material, double data, sqlite3_int64 empresa);
    std::optional<double> valorSaldoBoletim(sqlite3_int64 boletim, const std::string& tipo);
    bool permissaoEmpresa(sqlite3_int64 empresa);
    void gravaInconsistencia();

    class Impl;

private:
    sqlite3* db_;
    SessionState& state_;
    std::unique_ptr<Impl> impl_;
};

// An error of a routine, already in the server's words ("ORA-nnnnn: text").
class RoutineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// zelto.pkg_erro.mensagem_erro: the readable Portuguese message for a raw
// error text. A user error of the suite (ORA-20000 to ORA-20999) gives its own
// text without the code; a known ORA- code a plain sentence; anything else
// comes back unchanged.
std::string mensagemErro(const std::string& raw);

} // namespace zelto::server
