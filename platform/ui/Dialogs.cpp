/*
 * Shows message boxes and modal windows through one replaceable object and supplies their
 * captions. The helpers for warnings, errors and questions choose a kind and a title and call
 * message() on whatever object current() holds. The real implementation turns the kind into an
 * icon, a set of buttons and translated captions, then reduces the box's result to a Button.
 * setDialogs() changes that shared object for later calls, so code that goes through dialogs()
 * needs no knowledge of the change.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace zelto::ui {

namespace {

class RealDialogs : public Dialogs {
public:
    Button message(QWidget* parent, MessageKind kind, const QString& title,
                   const QString& text) override {
        QMessageBox box(parent);
        // An empty title falls back to the caption of the kind, so askYesNo() with no title shows
        // the translated "Confirm".
        box.setWindowTitle(title.isEmpty() ? messageCaption(kind) : title);
        box.setText(text);
        switch (kind) {
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        }
        if (kind == MessageKind::Confirmation) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // The captions can be set only after setStandardButtons(), because button() returns
            // null for a button the box does not have yet.
            box.button(QMessageBox::Yes)->setText(buttonCaption(StandardButton::Yes));
            box.button(QMessageBox::No)->setText(buttonCaption(StandardButton::No));
        } else {
            box.setStandardButtons(QMessageBox::Ok);
            box.button(QMessageBox::Ok)->setText(buttonCaption(StandardButton::Ok));
        }
        const int answer = box.exec();
        if (kind != MessageKind::Confirmation)
            return Button::Ok;
        // Anything but Yes counts as No, so closing the box without a choice never confirms an
        // action.
        return answer == QMessageBox::Yes ? Button::Yes : Button::No;
    }
    int execModal(QDialog* dialog) override { return dialog->exec(); }
};

// Built on the first call, which avoids depending on the order of static initialization. It is
// never empty between calls, since setDialogs() swaps in a real object even when given nullptr;
// dialogs() relies on that when it dereferences.
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> d = std::make_unique<RealDialogs>();
    return d;
}

} // namespace

QString messageCaption(MessageKind kind) {
    // The source texts are those of the Portuguese screens, which keep the
    // platform's captions; the other languages come from the translators.
    switch (kind) {
    // The text is looked up at each call and not kept, so a change of language shows in the next
    // box.
    case MessageKind::Information:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Information");
    case MessageKind::Warning:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Warning");
    case MessageKind::Error:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Error");
    case MessageKind::Confirmation:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Confirm");
    }
    // Reached only by a value outside the enumeration; the switch covers every named kind.
    return QString();
}

QString buttonCaption(StandardButton button) {
    switch (button) {
    case StandardButton::Yes:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&Yes");
    case StandardButton::No:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&No");
    case StandardButton::Ok:
        return QCoreApplication::translate("zelto::ui::Dialogs", "OK");
    case StandardButton::Cancel:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Cancel");
    case StandardButton::Abort:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&Abort");
    case StandardButton::Retry:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&Retry");
    case StandardButton::Ignore:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&Ignore");
    case StandardButton::All:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&All");
    case StandardButton::NoToAll:
        return QCoreApplication::translate("zelto::ui::Dialogs", "N&o to All");
    case StandardButton::YesToAll:
        return QCoreApplication::translate("zelto::ui::Dialogs", "Yes to &All");
    case StandardButton::Help:
        return QCoreApplication::translate("zelto::ui::Dialogs", "&Help");
    }
    return QString();
}

Dialogs& dialogs() {
    return *current();
}

// After the swap the parameter holds the former object, and ownership passes to the caller. Keep
// the result to put it back later; dropping it destroys the former object, and references taken
// earlier from dialogs() then dangle.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement) {
    if (!replacement)
        replacement = std::make_unique<RealDialogs>();
    std::swap(current(), replacement);
    return replacement;
}

void showWarning(QWidget* parent, const QString& text) {
    dialogs().message(parent, MessageKind::Warning, messageCaption(MessageKind::Warning), text);
}

void showError(QWidget* parent, const QString& text) {
    dialogs().message(parent, MessageKind::Error, messageCaption(MessageKind::Error), text);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return dialogs().message(parent, MessageKind::Confirmation, title, text) == Button::Yes;
}

} // namespace zelto::ui
