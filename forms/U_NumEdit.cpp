#include "U_NumEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionFrame>

namespace zelto::forms {

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    setAcceptDrops(false); // a dropped text would pass by the character filter
    setText(numEditFixed(0, FDecimals, ui::numberSeparators()));
}

double TNumEdit::value() const {
    return numEditValue(text(), ui::numberSeparators().decimal);
}

void TNumEdit::setValue(double v) {
    setText(numEditFixed(v, FDecimals, ui::numberSeparators()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    const double v = value();
    FDecimals = std::clamp(decimals, 0, 255);
    setText(numEditFixed(v, FDecimals, ui::numberSeparators()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment) {
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show) {
    if (show == FShowSeparator)
        return;
    FShowSeparator = show;
    update();
}

bool TNumEdit::inRange() const {
    if (FMinValue == 0 && FMaxValue == 0)
        return true;
    const double v = value();
    return FMinValue <= v && v <= FMaxValue;
}

QString TNumEdit::displayText() const {
    const ui::NumberSeparators seps = ui::numberSeparators();
    return FShowSeparator ? numEditGrouped(value(), FDecimals, seps)
                          : numEditFixed(value(), FDecimals, seps);
}

NumEditState TNumEdit::state() const {
    NumEditState s;
    s.text = text();
    if (hasSelectedText()) {
        s.caret = selectionStart();
        s.selLength = int(selectedText().size());
    } else {
        s.caret = cursorPosition();
    }
    return s;
}

void TNumEdit::apply(const NumEditState& s) {
    if (s.text != text())
        setText(s.text);
    if (s.selLength > 0)
        setSelection(s.caret, s.selLength);
    else
        setCursorPosition(s.caret);
}

void TNumEdit::typeKey(char16_t key) {
    QChar k(key);
    if (OnKeyPress)
        OnKeyPress(k);
    if (k.isNull())
        return;
    const NumEditKeyResult r = numEditKey(state(), k.unicode(), FDecimals, ui::numberSeparators());
    if (r.beep)
        QApplication::beep();
    if (r.clipboard == ClipboardAction::Copy || r.clipboard == ClipboardAction::Cut) {
        if (hasSelectedText())
            QApplication::clipboard()->setText(selectedText());
    }
    apply(r.state);
    if (r.clipboard == ClipboardAction::Paste)
        pasteText(QApplication::clipboard()->text());
}

void TNumEdit::pasteText(const QString& pasted) {
    const NumEditKeyResult r = numEditPaste(state(), pasted, FDecimals, ui::numberSeparators());
    if (r.beep)
        QApplication::beep();
    apply(r.state);
}

bool TNumEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // The field claims only its own editing keys; every other combination
        // (Ctrl+Z, Ctrl+G, Ctrl+P ...) stays a shortcut of the window.
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool own = ke->matches(QKeySequence::Copy) || ke->matches(QKeySequence::Cut) ||
                         ke->matches(QKeySequence::Paste) ||
                         (ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
        if (!own) {
            e->ignore();
            return false;
        }
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    char16_t key = 0;
    if (e->matches(QKeySequence::Copy))
        key = kCtrlC;
    else if (e->matches(QKeySequence::Cut))
        key = kCtrlX;
    else if (e->matches(QKeySequence::Paste))
        key = kCtrlV;
    else if (e->key() == Qt::Key_Backspace)
        key = kBackspace;
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        key = kEnter;
    else if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier)
        key = kDelete;
    else if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A &&
             e->key() <= Qt::Key_Z)
        key = char16_t(e->key() - Qt::Key_A + 1); // Ctrl+letter: its control code
    else if (e->text().size() == 1 && e->text().at(0).isPrint())
        key = e->text().at(0).unicode();
    if (key == 0) {
        // Keys that type nothing: caret movement and selection. Those that delete
        // a word at a time are left out: the text changes only through the filter.
        if (e->matches(QKeySequence::DeleteEndOfWord) ||
            e->matches(QKeySequence::DeleteStartOfWord) ||
            e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::Undo) ||
            e->matches(QKeySequence::Redo)) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    typeKey(key);
    e->accept();
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    setText(numEditFixed(value(), FDecimals, ui::numberSeparators()));
    QLineEdit::focusInEvent(e);
    clickTookFocus_ = e->reason() == Qt::MouseFocusReason;
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        // back from a menu or another window: the field was never left
    } else {
        emit OnEnter();
    }
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A menu or another window taking the focus for a moment is no exit.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        update();
        return;
    }
    if (!inRange()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            emit OnOutOfRange();
        else
            QApplication::beep();
        selectAll();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    update();
    emit OnExit();
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    // The press that gives the field the focus selects everything (the focus
    // arrives just before the press itself is handled).
    const bool first = !hasFocus() || clickTookFocus_;
    clickTookFocus_ = false;
    QLineEdit::mousePressEvent(e);
    if (first && e->button() == Qt::LeftButton)
        selectAll();
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) { // the X selection's paste goes through the filter too
        if (QApplication::clipboard()->supportsSelection())
            pasteText(QApplication::clipboard()->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* e) {
    // The edit's own menu, with Paste filtered and without Undo and Redo (they
    // would bring back texts the filter never saw).
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
            a->setVisible(false);
        } else if (name == QLatin1String("edit-paste")) {
            a->disconnect();
            connect(a, &QAction::triggered, this,
                    [this] { pasteText(QApplication::clipboard()->text()); });
        } else if (name == QLatin1String("edit-delete") || name == QLatin1String("edit-cut")) {
            // deleting a run of characters keeps the text a number
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Composed characters go through the filter one by one.
    for (QChar c : e->commitString())
        typeKey(c.unicode());
    e->accept();
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins());
    const int x = 2; // the edit's own margin beside its text
    const QString t = displayText();
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const int w = p.fontMetrics().horizontalAdvance(t);
    int left;
    if (FAlignment & Qt::AlignHCenter)
        left = (r.left() + r.right() - w) / 2;
    else if (FAlignment & Qt::AlignLeft)
        left = r.left() + x;
    else
        left = r.right() - w - x - 1;
    p.setClipRect(r);
    const QFontMetrics fm = p.fontMetrics();
    const int baseline = r.top() + (r.height() - fm.height() + 1) / 2 + fm.ascent();
    p.drawText(left, baseline, t);
}

} // namespace zelto::forms
