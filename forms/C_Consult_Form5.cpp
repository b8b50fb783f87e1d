/*
 * Adds the consultation buttons and the sorting by column title to the single form. A title click
 * bound by ligaCliqueTitulo reaches CliqueTitulo, which rewrites the ordering in the grid model's
 * own statement and reopens its query. The print dialog and its printer are created together on
 * the first request and are released with the form.
 */
#include "C_Consult_Form5.h"

#include "ConsultaModel.h"

#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

namespace zelto::forms {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    divisor = ToolBar1->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza =
        ToolBar1->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"), QStringLiteral("localizar"));
    b_detalhe = ToolBar1->addButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                    QStringLiteral("Exibir detalhes do item selecionado"),
                                    QStringLiteral("detalhes"));
    b_imprime = ToolBar1->addButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir os dados da consulta"),
                                    QStringLiteral("imprime"));
    b_grafico = ToolBar1->addButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                    QStringLiteral("Exibir o gráfico da consulta"),
                                    QStringLiteral("grafico"));
    b_grafico->hide();
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { ui::guarded([&] { B_LocalizaClick(B_Localiza); }); });
}

// The dialog goes first because it works on the printer; deleting it here also takes it off the
// form's list of children. Both are null if the dialog was never requested, which delete accepts.
TF_Consult_Form5::~TF_Consult_Form5() {
    delete printDialog_;
    delete printer_;
}

QPrintDialog* TF_Consult_Form5::PrintDialog1() {
    if (!printDialog_) {
        printer_ = new QPrinter;
        printDialog_ = new QPrintDialog(printer_, this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}

// Toolbar buttons refuse the focus, so the click alone would leave the field focused and its exit
// handling pending.
void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column) {
    ui::BusyCursor busy;
    auto* model = grid ? qobject_cast<ConsultaModel*>(grid->model()) : nullptr;
    if (!model)
        return;
    const QString field = model->fieldName(column);
    // A reference into the model: the assignment below changes the statement that reopen then
    // runs.
    QStringList& sql = model->statement();
    sql = ordenaPorCampo(sql, field);
    model->reopen();
}

void TF_Consult_Form5::ligaCliqueTitulo(QTableView* grid) {
    // The signal comes from the grid's own header, so the connection ends with the grid and the
    // captured pointer does not outlive it.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int column) { ui::guarded([&] { CliqueTitulo(grid, column); }); });
}

} // namespace zelto::forms
