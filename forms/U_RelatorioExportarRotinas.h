#pragma once
// The rules of the automation export (exportar_excel) as plain routines, so
// that they can be used and tested without a window: the text of a field as
// the module shows it, the reading of such a text as a number, else a date,
// else text, and the workbook built from a query by those rules.
#include "platform/db/Variant.h"

#include <QString>

namespace zelto::db {
class Field;
class Query;
} // namespace zelto::db

namespace zelto::forms {

// The field's value as text under the module's settings: numbers with its
// decimal separator and no grouping, dates "dd/mm/yyyy" followed by the time
// of day when there is one; a null is an empty text.
QString textoDoCampo(const db::Field& campo);

// A cell of the automation export.
struct ValorPlanilha {
    enum class Tipo { Numero, Data, Texto };
    Tipo tipo = Tipo::Texto;
    double numero = 0;
    DateTime data;
    QString texto;
};

// The text read as a floating-point number under the module's number settings
// (its decimal separator, no grouping, optional sign and exponent), else as a
// date under its date settings (day/month/year, "/" between them, an optional
// time of day), else kept as text.
ValorPlanilha leValorPlanilha(const QString& texto);

// The workbook of the automation export at `caminho`: one sheet, columns 1 to
// NumeroTotalColunas (0: every field), the header of display names written
// while the first record is processed (an empty query writes none), column
// widths widened as the rows need them, each cell typed by leValorPlanilha.
// Leaves the query past its last record; returns the records written. Throws
// on any failure, and then nothing is written under `caminho`.
qint64 escrevePlanilhaAutomacao(db::Query& Q_Registro, const QString& caminho,
                                int NumeroTotalColunas);

} // namespace zelto::forms
