#pragma once
// zelto-balanco: the financial balance sheet without a screen, for the months
// closed at night. It fills the report form's filters from its arguments,
// runs the form's checks, statement and layout, and writes the report as a
// PDF, the lines as a spreadsheet or as CSV.
#include "platform/core/DateTime.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelto::host {

struct SaidaBalanco {
    // Detalhes, DetalhesXlsx: the documents behind every line (balanco/DetalhesBalanco.h).
    enum class Tipo { Pdf, Xlsx, Csv, Detalhes, DetalhesXlsx };
    Tipo tipo;
    QString arquivo;
};

struct ArgumentosBalanco {
    QString db;
    QString usuario;
    bool demo = false;
    double empresa = 0;
    double empresaLocal = 0;
    DateTime dataInicial, dataFinal, dataBase;
    QString almoxarifado; // "3,5,12": one stock location a code
    bool ocultarSaldoZero = false;
    std::vector<SaidaBalanco> saidas;
};

// One option of the batch: its name, the value it takes (null for none) and
// what it does. The parser takes these options and no other; --help prints
// them and the manual page (host/zelto-balanco.1) is tested against that list.
struct OpcaoBalanco {
    const char* nome;
    const char* valor;
    const char* descricao;
};
const std::vector<OpcaoBalanco>& opcoesBalanco();

// The one usage line.
QString usoBalanco();
// The usage line and every option with what it does (--help).
QString ajudaBalanco();

// Reads the arguments (without the program's name); nullopt and `erro` set on
// bad usage.
std::optional<ArgumentosBalanco> leArgumentosBalanco(const QStringList& args, QString& erro);

// The whole run; returns the exit status: 0 done, 1 a check, the database or a
// file refused, 2 bad usage. Messages go to standard error.
int executaBalanco(const QStringList& args);

} // namespace zelto::host
