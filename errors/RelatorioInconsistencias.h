#pragma once
// The printed list of accounting inconsistencies ("Relação Inconsistências
// Contabilização"): A4 portrait, one detail line per inconsistency with the
// whole description word-wrapped.
#include "platform/report/Report.h"

namespace zelto::errors {

// Lays the report out; the caller sets its pipeline (the list query).
void montarRelatorioInconsistencias(report::Report& report);

// The caption at the left of the page footer.
inline const QString kRodapeSuite = QStringLiteral("Zelto Sistemas de Gestão");

} // namespace zelto::errors
