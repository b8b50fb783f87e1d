#pragma once
// The three exports of the report forms as plain routines: the dialog
// "Exportar" and the printing base form call them, and a test calls them
// without any window. Each asks and tells through the dialog seam over
// `dono` (the window the user sees) and shows the busy pointer while it
// writes.
#include <QString>
#include <functional>

class QWidget;

namespace zelto::db {
class Query;
}
namespace zelto::report {
class Report;
}
namespace zelto::xlsx {
class Sheet;
class Workbook;
} // namespace zelto::xlsx

namespace zelto::forms {

// Fills the first sheet of a spreadsheet export.
using PreenchePlanilha = std::function<void(xlsx::Sheet&)>;

// The spreadsheet export (exportar_excel2): `planilha` fills sheet 1 of the
// writer `XLS`, which is saved at `caminho` exactly as typed (an existing file
// is replaced without asking); then "Exportação concluída!" offers to open it
// in the desktop's office program. The writer keeps its sheets from one call
// to the next, so each further export through it adds one empty sheet. Any
// failure is told in one box and writes nothing; the silent abort passes.
void exportaPlanilha(xlsx::Workbook& XLS, QWidget* dono, const PreenchePlanilha& planilha,
                     const QString& caminho);
// The same with the query's rows as sheet 1.
void exportaPlanilha(xlsx::Workbook& XLS, QWidget* dono, db::Query* Q_Registro,
                     const QString& caminho);

// The report through the PDF file device at `caminho` (exportar_pdf): an
// existing file is replaced only when the user says so; a half-written
// document never takes the name; "Relatório exportado com sucesso" at the
// end. The engine's errors are thrown to the caller (the exception dialog).
void exportaPdf(QWidget* dono, report::Report* ppRelatorio, const QString& caminho);

// The workbook by the rules of the suite's spreadsheet automation routine
// (exportar_excel, escrevePlanilhaAutomacao), with the same question about an
// existing file and the same closing message as the PDF.
void exportaAutomacao(QWidget* dono, db::Query* Q_Registro, const QString& caminho,
                      int NumeroTotalColunas);

} // namespace zelto::forms
