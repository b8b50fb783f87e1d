/*
 * Runs a caller's SELECT in a modal dialog and hands back one column of the confirmed row. Open
 * keeps the result in Query throughout the modal loop and remembers the style in wordSearch_,
 * which decides where the focus goes when the show event arrives.
 */
#include "C_PesquisaGlobal5.h"

#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

namespace zelto::lookup {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : PesquisaDialog(layoutPesquisaGlobal5(), parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style, const QString& OrderField) {
    // The destructor also runs when runStatement throws, and otherwise after the return value has
    // been formed, so the field is read before Query closes.
    struct CloseAtEnd {
        TF_PesquisaGlobal5* d;
        ~CloseAtEnd() {
            d->Query.close();
            d->gridModel().reload();
        }
    } closeAtEnd{this};

    Query.close();
    Query.sql() = buildStatement(layout(), SQL, OrderField);
    runStatement();

    wordSearch_ = Style == pgStyle::pgWordSearch;
    B_Localiza->setVisible(wordSearch_);
    painelPesquisa->setVisible(wordSearch_);
    Pesquisar1->setEnabled(wordSearch_);
    if (wordSearch_)
        fillSearchLists(DefaultField, DefaultOperator);

    setResult(QDialog::Rejected);
    if (ui::dialogs().execModal(this) != QDialog::Accepted)
        return Variant::null();
    if (!Query.isActive() || Query.fetchedCount() == 0)
        return Variant::null();
    // Callers count from 1 and Query.field from 0: ResultField 3 reads field(2).
    return Query.field(ResultField - 1).value();
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    searchAndRun();
    applyRowCountRule();
}

void TF_PesquisaGlobal5::FormShow() {
    if (wordSearch_) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    PesquisaDialog::showEvent(event);
    FormShow();
}

} // namespace zelto::lookup
