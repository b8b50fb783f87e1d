#pragma once
// The lines statement of the financial balance sheet (Qr_Relatorio): one
// Oracle-dialect SELECT whose rows are the printed lines, kept as a text
// resource so the form loads it into its query line by line.
#include <QString>
#include <QStringList>

namespace zelto::balanco {

// The statement's lines, in order, without line terminators.
QStringList qrRelatorioSql();

// The statement as one text (the lines joined with line feeds).
QString qrRelatorioText();

} // namespace zelto::balanco
