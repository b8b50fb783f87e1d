#pragma once
// The second generation of the lookup dialog: the same search and title-click
// sort as TF_PesquisaGlobal5, with the search button in the search panel,
// "Contendo" first among the comparisons, no sort at open, ROWID shown, and a
// search that never confirms or stops on its own.
#include "PesquisaDialog.h"

#include "platform/db/Variant.h"

class QPushButton;

namespace zelto::lookup {

class TF_PesquisaGlobal2 : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // As TF_PesquisaGlobal5::Open, without a sort column.
    Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                 pgStyle Style);

    QPushButton* B_Pesquisa = nullptr;

    void B_LocalizaClick() override { B_PesquisaClick(); }
    void B_PesquisaClick();
    void FormShow();
    // Enter in the grid confirms.
    void DBGrid1KeyDown(QKeyEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace zelto::lookup
