#pragma once
// The module's lookup dialog: runs a caller's SELECT, lets the user narrow it
// with a one-column search and re-sort it by a column title, and returns one
// column of the confirmed row. One instance, reused for every call, so the
// search panel keeps what the user typed.
#include "PesquisaDialog.h"

#include "platform/db/Variant.h"

namespace zelto::lookup {

class TF_PesquisaGlobal5 : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // ResultField, DefaultField and DefaultOperator count from 1; OrderField
    // names a result column to sort by at start (empty for none). Null when
    // not confirmed or when the result has no rows. A failure of the
    // statement reaches the caller before the dialog is shown.
    Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                 pgStyle Style, const QString& OrderField);

    void B_LocalizaClick() override;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace zelto::lookup
