#pragma once
// The balance sheet as a spreadsheet, the same from the report form's export
// and from zelto-balanco --xlsx: the report as an accountant reads it, not the
// statement's columns. A header with the filters, then per grand group its
// caption, per group its caption, one line per subgroup (code, caption,
// account, amount) and the group's subtotal, the grand group's total, and the
// "RESULTADO DO BALANÇO" line. Subtotals and totals are SUBTOTAL formulas and
// the result a formula over the totals, so the sheet stays right when the user
// changes a figure; the rows carry outline levels so groups fold.
#include "BalancoLayout.h"

#include "platform/db/Query.h"
#include "platform/report/DataPipeline.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QString>

namespace zelto::balanco {

// The amounts' number format: thousands grouping, two decimals, negatives in
// parentheses, as the printed report shows them.
inline constexpr const char* kFormatoValorPlanilha = "#,##0.00;(#,##0.00)";

// Writes the sheet from the lines (the columns of Qr_Relatorio), read from the
// first to past the last, grouped as the printed report groups them: a change
// of CODIGO_GRANDE_GRUPO opens a grand group, a change of CODIGO_GRUPO a group.
void escrevePlanilhaBalanco(xlsx::Sheet& sheet, report::DataPipeline& linhas,
                            const BalancoCabecalho& cabecalho);

// A whole workbook at `caminho` with the one sheet "Relatório"; nothing is
// left under that name when it fails (xlsx::XlsxError).
void gravaPlanilhaBalanco(report::DataPipeline& linhas, const BalancoCabecalho& cabecalho,
                          const QString& caminho);

// The documents behind one line (the columns of Qr_Detalhes_*), as the
// documents window shows them: a title and the line's caption, the captions
// Documento, Parceiro, Data and Valor, one row per document in the amounts'
// format, and the total as a SUM formula whose value is the exact sum.
void escrevePlanilhaDocumentos(xlsx::Sheet& sheet, db::Query& documentos, const QString& linha);

} // namespace zelto::balanco
