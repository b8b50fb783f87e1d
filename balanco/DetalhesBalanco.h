#pragma once
// The documents behind the balance sheet lines: one statement per section of
// Qr_Relatorio (Qr_Detalhes_01 to _11, text resources beside it), with the
// lines' own filters and session rules, listing for a line (or for every line
// of the section) the titles, reports, movements or materials whose amounts
// make up its SALDO. Used by the preview's consultation window and by the
// batch program's --detalhes outputs.
#include "RelatorioBalanco.h"

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zelto::balanco {

inline constexpr int kSecoesDetalhes = 11;

// The statement of a section (1 to 11), line by line. Throws on another number.
QStringList qrDetalhesSql(int secao);

// A short name of a section, fit for a sheet name ("Contas", "Clientes", ...).
QString nomeSecaoDetalhes(int secao);

// The key of one balance sheet line, as Qr_Relatorio gives it, and what
// tells apart the lines that share it: the caption (two accounting accounts
// may share a number) and, among lines alike in all of that, the line's place
// in print order (two bank accounts of one bank may share a number and a name).
struct ChaveLinha {
    std::optional<double> codigoGrupo;
    QString origem;
    std::optional<double> codigoSubgrupo;
    std::optional<QString> detalhes1;
    std::optional<QString> descricaoSubgrupo;
    int ordem = 1;
};

// The section that produced a line: by its origem, and for origem "D" by its
// group (199 receivable, 299 payable). 0 when no section gives such a line.
int secaoDaLinha(const QString& origem, std::optional<double> codigoGrupo);

// The key of the line at a row (0-based) of the open lines statement, its
// place counted among the rows before it.
ChaveLinha chaveDaLinha(db::Query& linhas, int row);

// Binds the parameters of a section's statement: the lines' own (as the run
// bound them from `filtros`) and the line asked for (none: every line). The
// stock locations are the IN-list of key 1, as the run left it.
void vinculaDetalhes(db::Query& q, const FiltrosBalanco& filtros,
                     const std::optional<ChaveLinha>& linha = std::nullopt);

// The columns the --detalhes outputs carry, in order.
QStringList colunasDetalhes();

// The documents' total: their VALOR added on the exact decimals (a null adds
// nothing), as the window's footer and the spreadsheet's total show it. The
// query is left on its first row.
Decimal somaDocumentos(db::Query& documentos);

// Every line's documents of the run's filters as CSV (the columns above, a
// dot as decimal separator, null as an empty field), sections in order;
// written under a temporary name and moved onto `destino` once complete.
// Returns the rows written; throws std::runtime_error when the file cannot be
// written, and the database's errors as they come.
qint64 escreveDetalhesCsv(const FiltrosBalanco& filtros, const QString& destino);

// The same as a workbook, one sheet per section (named by nomeSecaoDetalhes),
// amounts and codes as numbers. Throws xlsx::XlsxError when it cannot be written.
qint64 escreveDetalhesXlsx(const FiltrosBalanco& filtros, const QString& destino);

} // namespace zelto::balanco
