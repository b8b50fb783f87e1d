/*
 * Builds the toolbar band with its buttons and applies the keyboard rules that the forms share.
 * KeyPreview filters the whole application's events, picks the key presses of one window and shows
 * the typed character to that form's handler before the control gets it. A handler that receives
 * Enter can ask regraEnter whether to let it through or to consume it and move the focus. The
 * buttons take no focus, so a form that needs the current field's exit handling on a click must
 * clear the focus itself.
 */
#include "BarraFerramentas.h"

#include "platform/ui/Icons.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelto::forms {

QToolButton* criaBotao(QWidget* parent, const QString& name, const QString& caption,
                       const QString& hint, const QString& icon, QSize size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true); // flat
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(ui::icone(icon));
    // A height of 26 gives a 16-pixel icon beside the caption; from 40 on, a 24-pixel icon stands
    // above it.
    const bool high = size.height() >= 40;
    b->setToolButtonStyle(high ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(high ? QSize(24, 24) : QSize(16, 16));
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(QLatin1String(kCorLegenda)));
    // The caption stays whole: a button is as wide as its caption needs, never narrower than given.
    b->setMinimumSize(size);
    b->setFixedHeight(size.height());
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return b;
}

ToolBar::ToolBar(QWidget* parent, int leftMargin) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBar1"));
    // The 4-pixel bottom margin leaves 26 for the items, the height of buttons and dividers.
    setFixedHeight(30);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(leftMargin, 0, 0, 4);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

QToolButton* ToolBar::addButton(const QString& name, const QString& caption, const QString& hint,
                                const QString& icon) {
    QToolButton* b = criaBotao(this, name, caption, hint, icon, QSize(65, 26));
    addItem(b);
    return b;
}

QWidget* ToolBar::addDivider(const QString& name, int width) {
    auto* d = new QWidget(this);
    d->setObjectName(name);
    d->setFixedSize(width, 26);
    addItem(d);
    return d;
}

void ToolBar::addItem(QWidget* widget) {
    widget->setParent(this);
    // With only the stretch present the count is 1, so the first item goes to index 0 and the next
    // to 1; the stretch stays last and keeps the row packed to the left.
    layout_->insertWidget(layout_->count() - 1, widget); // before the closing stretch
}

ToolbarBand::ToolbarBand(QWidget* parent, int leftMargin) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel_ToolBar"));
    // The spacer's 5, the button row's 30 and the line's 2 add up to 37; a change to one part
    // needs this total changed too.
    setFixedHeight(37);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Panel_TopToolBar = new QWidget(this);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new ToolBar(this, leftMargin);
    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(2);
    v->addWidget(Panel_TopToolBar);
    v->addWidget(ToolBar1);
    v->addStretch(1);
    v->addWidget(Bevel_Panel);
}

KeyPreview::KeyPreview(QWidget* form, Handler handler)
    : QObject(form), form_(form), handler_(std::move(handler)) {
    // The filter sits on the application because one on the form alone would not see keys sent to
    // its child controls.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    // While resending_ is set, the replacement key sent below goes straight to its control instead
    // of to the handler again.
    if (event->type() != QEvent::KeyPress || resending_ || !form_ || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != form_)
        return false;
    // A key that its control ignores travels on to the parents; the form sees it once, at the
    // control it was typed in.
    QWidget* focused = QApplication::focusWidget();
    if (target != (focused && focused->window() == form_ ? focused : form_.data()))
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    QChar key;
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
        key = QLatin1Char('\r');
    else if (ke->text().size() == 1)
        key = ke->text().at(0);
    else
        return false;
    const QChar typed = key;
    handler_(key);
    if (key.isNull())
        return true;
    if (key != typed) { // the form put another character in its place
        // If the handler turns ',' into '.', the original press is swallowed and this one delivers
        // '.' as text, with key code 0 and no modifiers.
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        resending_ = true;
        QApplication::sendEvent(target, &changed);
        resending_ = false;
        return true;
    }
    return false;
}

// With six columns, column 5 wraps to column 0 of the same row; without a current cell the start
// is row 0, column 0, and an empty grid moves nothing. A null focus fails the casts and gives
// MoveFocus.
EnterKey regraEnter(QWidget* focused) {
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        QAbstractItemModel* model = grid->model();
        if (model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            int column = current.isValid() ? current.column() + 1 : 0;
            if (column >= model->columnCount())
                column = 0;
            const int row = current.isValid() ? current.row() : 0;
            if (row < model->rowCount())
                grid->setCurrentIndex(model->index(row, column));
        }
        return EnterKey::Deliver;
    }
    // QPlainTextEdit does not derive from QTextEdit, hence the two tests.
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return EnterKey::Deliver;
    return EnterKey::MoveFocus;
}

} // namespace zelto::forms
