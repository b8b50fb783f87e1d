#pragma once
// TF_DetalhesBalanco: the documents behind one line of the balance sheet, a
// consultation window opened from the preview (double click or Enter on a
// detail line). It lists the line's titles, reports, movements or materials
// with their dates and the amount each contributes, sorts by a column title,
// totals them in its footer and exports them (spreadsheet or PDF).
#include "DetalhesBalanco.h"

#include "forms/C_Consult_Form5.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"

#include <QLocale>
#include <optional>

class QLabel;
class QTableView;

namespace zelto::balanco {

// The line as the balance sheet prints it.
struct LinhaBalanco {
    ChaveLinha chave;
    QString descricaoGrupo;
    QString descricaoSubgrupo;
    std::optional<double> saldo;
};

// The line at a row (0-based) of the open lines statement.
LinhaBalanco linhaDoRelatorio(db::Query& linhas, int row);

class TF_DetalhesBalanco : public forms::TF_Consult_Form5 {
    Q_OBJECT
public:
    TF_DetalhesBalanco(const FiltrosBalanco& filtros, const LinhaBalanco& linha,
                       QWidget* parent = nullptr, const QLocale& locale = QLocale::system());
    ~TF_DetalhesBalanco() override;

    // Reads the line's documents (busy pointer meanwhile), fills the grid,
    // the footer and, when there is nothing to list, the notice.
    void abre();

    db::Query Q_Detalhes;
    QLabel* L_Linha;  // the line: group, subgroup, account and its balance
    QLabel* L_Aviso;  // shown when the line has no documents
    QTableView* Grid; // DOCUMENTO, PARCEIRO, DATA, VALOR
    QLabel* L_Total;  // footer: how many documents and their total

    // b_imprime ("&Exportar"): the export dialog on the documents.
    void b_imprimeClick(QObject* Sender);

    // The documents as a printed list, for the export's PDF.
    report::Report& ppDetalhes() { return report_; }
    int documentos() const { return documentos_; }
    // The documents' sum, taken on their decimals as the printout's.
    const Decimal& total() const { return total_; }

private:
    void ocultaChaves();
    QString valor(const Decimal& v) const;

    FiltrosBalanco filtros_;
    LinhaBalanco linha_;
    QLocale locale_;
    report::QueryPipeline pipeline_;
    report::Report report_;
    int documentos_ = 0;
    Decimal total_;
};

// Opens the window for the line at `row` of the lines statement and returns
// when the user closes it.
void mostraDetalhes(QWidget* parent, db::Query& linhas, int row, const FiltrosBalanco& filtros,
                    const QLocale& locale = QLocale::system());

} // namespace zelto::balanco
