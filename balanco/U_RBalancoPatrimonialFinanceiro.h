#pragma once
// The balance sheet's report form. For now the window of its class with its
// caption; its filters and report buttons join it with the printing base form.
#include <QDialog>

namespace zelto::balanco {

class TF_RBalancoPatrimonialFinanceiro : public QDialog {
    Q_OBJECT
public:
    explicit TF_RBalancoPatrimonialFinanceiro(QWidget* parent = nullptr);
};

// The form of the latest call of the export.
extern TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro;

} // namespace zelto::balanco
