#include "U_RBalancoPatrimonialFinanceiro.h"

namespace zelto::balanco {

TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro = nullptr;

TF_RBalancoPatrimonialFinanceiro::TF_RBalancoPatrimonialFinanceiro(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_RBalancoPatrimonialFinanceiro"));
    setWindowTitle(QStringLiteral("Balanço Patrimonial (Financeiro)"));
    resize(542, 289);
}

} // namespace zelto::balanco
