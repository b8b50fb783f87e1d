#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace zelto::ui {

namespace {

class RealDialogs : public Dialogs {
public:
    Button message(QWidget* parent, MessageKind kind, const QString& title,
                   const QString& text) override {
        const QString caption = title.isEmpty() ? QApplication::applicationDisplayName() : title;
        switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, caption, text);
            return Button::Ok;
        case MessageKind::Warning:
            QMessageBox::warning(parent, caption, text);
            return Button::Ok;
        case MessageKind::Error:
            QMessageBox::critical(parent, caption, text);
            return Button::Ok;
        case MessageKind::Confirmation:
            return QMessageBox::question(parent, caption, text,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                       ? Button::Yes
                       : Button::No;
        }
        return Button::Ok;
    }
    int execModal(QDialog* dialog) override { return dialog->exec(); }
};

std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> d = std::make_unique<RealDialogs>();
    return d;
}

} // namespace

Dialogs& dialogs() {
    return *current();
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement) {
    if (!replacement)
        replacement = std::make_unique<RealDialogs>();
    std::swap(current(), replacement);
    return replacement;
}

void showWarning(QWidget* parent, const QString& text) {
    dialogs().message(parent, MessageKind::Warning, QString(), text);
}

void showError(QWidget* parent, const QString& text) {
    dialogs().message(parent, MessageKind::Error, QString(), text);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return dialogs().message(parent, MessageKind::Confirmation, title, text) == Button::Yes;
}

} // namespace zelto::ui
