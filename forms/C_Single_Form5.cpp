/*
 * Sets up a dialog whose exit paths meet in one button: Esc and the context menu trigger the same
 * action, which clicks B_Sair, whose handler closes the window. The constructor wires these
 * signals and a key preview that feeds FormKeyPress. Creation work waits for the first showing,
 * where FormCreate runs ahead of FormShow.
 */
#include "C_Single_Form5.h"

#include "platform/ui/ActionGuard.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace zelto::forms {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setFixedBorder(false);
    setSizeGripEnabled(false);
    // CustomizeWindowHint turns off the default title-bar hints, so the window gets just those
    // listed here and has no maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a tela"), QStringLiteral("sair"));
    connect(B_Sair, &QToolButton::clicked, this,
            [this] { ui::guarded([&] { B_SairClick(B_Sair); }); });

    menuSair = new QMenu(this);
    menuSair->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    menuSair->addAction(Sair1);
    addAction(Sair1); // the shortcut works wherever the focus is in the window
    connect(Sair1, &QAction::triggered, this, [this] { ui::guarded([&] { Sair1Click(Sair1); }); });

    new KeyPreview(this, [this](QChar& key) { ui::guarded([&] { FormKeyPress(this, key); }); });
}

TF_Single_Form5::~TF_Single_Form5() {
    // A descendant's own clean-up lives in its destructor, which has run by now.
    TF_Single_Form5::FormDestroy(this);
}

void TF_Single_Form5::FormCreate(QObject*) {
    // User input stays queued meanwhile, so no click or key reaches a form that is still being
    // created.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    // The key is nulled before the focus moves, so the control being left does not handle the same
    // Enter. With another answer from regraEnter the key goes on unchanged.
    if (regraEnter(QApplication::focusWidget()) == EnterKey::MoveFocus) {
        Key = QChar();
        focusNextChild();
    }
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    // click() does nothing on a disabled button, so disabling B_Sair also stops Esc and the menu
    // entry.
    B_Sair->click();
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not count as a new showing.
    if (event->spontaneous())
        return;
    ui::guarded([&] {
        if (!created_) {
            // Set before the call, so a FormCreate that throws is not run again at the next
            // showing.
            created_ = true;
            FormCreate(this);
        }
        FormShow(this);
    });
}

void TF_Single_Form5::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: // when no control took it as a shortcut: still through B_Sair
        ui::guarded([&] { Sair1Click(Sair1); });
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: // a grid's Enter ends here: it never presses a default button
        event->accept();
        return;
    default:
        TF_Global_Form5::keyPressEvent(event);
    }
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event) {
    menuSair->exec(event->globalPos());
}

} // namespace zelto::forms
