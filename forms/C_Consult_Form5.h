#pragma once
// The base of consultation screens: B_Localiza, three further buttons that
// descendants wire up (b_detalhe, b_imprime, and b_grafico, hidden), a print
// dialog for them, and CliqueTitulo, which re-sorts a consultation grid by the
// column whose title the user clicks.
#include "C_Single_Form5.h"

class QPrintDialog;
class QPrinter;
class QTableView;

namespace zelto::forms {

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QWidget* divisor; // divider
    QToolButton* B_Localiza;
    QToolButton* b_detalhe;
    QToolButton* b_imprime;
    QToolButton* b_grafico;
    // The platform's print dialog with default options, made at first use.
    QPrintDialog* PrintDialog1();

    // The focused field loses the focus, so its own exit handling (validation,
    // taking over a typed value) runs; nothing else.
    virtual void B_LocalizaClick(QObject* Sender);
    // Sorts the grid's rows by that column: the busy pointer meanwhile (given
    // back however the routine ends), the statement's ORDER BY lines rewritten
    // (ordenaPorCampo) and the query opened again. A failure to open reaches
    // the caller; the statement stays changed and the grid empty. A grid whose
    // rows do not come from a ConsultaModel is left alone.
    virtual void CliqueTitulo(QTableView* grid, int column);
    // Binds the clicks on the grid's column titles to CliqueTitulo.
    void ligaCliqueTitulo(QTableView* grid);

private:
    QPrinter* printer_ = nullptr;
    QPrintDialog* printDialog_ = nullptr;
};

} // namespace zelto::forms
