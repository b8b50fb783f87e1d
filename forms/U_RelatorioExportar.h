#pragma once
// TF_RelatorioExportar ("Exportar"): the export dialog of the report forms.
// The user picks the format ("Excel" or "PDF") and the file path and presses
// "&Salvar"; the dialog runs the export routines (Exportacao.h) with a
// spreadsheet writer of its own that lives as long as the dialog, so every
// export from one dialog goes through one writer (each adds one empty sheet
// to the file it writes). The dialog stays open until "&Sair" or Esc.
#include "C_Consult_Form5.h"

#include "platform/xlsx/Workbook.h"

#include <functional>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;

namespace zelto::db {
class Query;
}
namespace zelto::report {
class Report;
}

namespace zelto::forms {

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by exportar_relatorio before the dialog is shown.
    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0; // kept; the dialog's exports do not use it
    // The report's own first sheet; empty: the rows of Q_Registro.
    std::function<void(xlsx::Sheet&)> Planilha;

    QLabel* lblFormato;
    QComboBox* cxComboFormaExportar; // "Excel", "PDF"
    QLabel* lblCaminho;
    QLineEdit* caminho;
    QToolButton* b_arquivo;
    QFileDialog* SaveDialog1;

    // The spreadsheet writer of the dialog's exports; its sheets outlive an export.
    xlsx::Workbook XLS;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
};

// The export dialog while exportar_relatorio runs; nullptr otherwise.
extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace zelto::forms
