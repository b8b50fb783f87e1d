/*
 * Shows a modal lookup over a caller's SELECT and returns one column of the row the user confirms.
 * Open builds and runs the statement, sets up the search panel, then waits in the modal loop;
 * searches rerun the same Query meanwhile, so the value comes from whatever row is current when
 * the dialog closes. Enter is routed by focus: it searches from the panel and confirms from the
 * grid.
 */
#include "C_PesquisaGlobal2.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace zelto::lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : PesquisaDialog(layoutPesquisaGlobal2(), parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    // The search lives in the panel, always enabled; the tool bar keeps OK and Cancela.
    B_Localiza->setVisible(false);
    // The panel owns the button, so Open hides both at once when the style is not pgWordSearch.
    B_Pesquisa = new QPushButton(ui::icone(QStringLiteral("localizar")),
                                 QStringLiteral("&Pesquisar"), painelPesquisa);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    searchRow_->addWidget(B_Pesquisa);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));
    Localizar1->setText(QStringLiteral("&Localizar"));
    // The panel's own menu: Enter anywhere in it searches.
    painelPesquisa->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(painelPesquisa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuPesquisa->popup(painelPesquisa->mapToGlobal(p)); });
    connect(B_Pesquisa, &QPushButton::clicked, this,
            [this] { action([&] { B_PesquisaClick(); }); });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}

Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style) {
    // Runs on every way out, an exception from runStatement included. The return value is formed
    // first, so the field is read while Query is still open.
    struct CloseAtEnd {
        TF_PesquisaGlobal2* d;
        ~CloseAtEnd() {
            d->Query.close();
            d->gridModel().reload();
        }
    } closeAtEnd{this};

    Query.close();
    Query.sql() = buildStatement(layout(), SQL);
    runStatement();

    const bool wordSearch = Style == pgStyle::pgWordSearch;
    painelPesquisa->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch)
        fillSearchLists(DefaultField, DefaultOperator);

    // With an available area of 1920 by 1040 at the origin and a 705 by 440 dialog, this is (959,
    // 519) minus (352, 219), so (607, 300).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setResult(QDialog::Rejected);
    if (ui::dialogs().execModal(this) != QDialog::Accepted)
        return Variant::null();
    if (!Query.isActive() || Query.fetchedCount() == 0)
        return Variant::null();
    return Query.field(ResultField - 1).value();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    // Whatever the number of rows, the user confirms.
    searchAndRun();
}

// isVisible holds only while the dialog itself is shown, so a call before that picks the grid even
// in word search.
void TF_PesquisaGlobal2::FormShow() {
    if (painelPesquisa->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    PesquisaDialog::showEvent(event);
    FormShow();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        action([&] { OK1Click(); });
}

void TF_PesquisaGlobal2::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // Both Enter cases return before the base handler, where QDialog would press a default button.
    if (enter && focus && painelPesquisa->isAncestorOf(focus)) {
        Localizar1Click(); // the panel's "&Localizar"
        return;
    }
    if (enter && focus == DBGrid1) {
        DBGrid1KeyDown(event);
        return;
    }
    PesquisaDialog::keyPressEvent(event);
}

} // namespace zelto::lookup
