#pragma once
// The one seam through which message boxes and modal windows are shown.
// The application uses the real boxes; tests put a recorder in its place that
// notes the text and answers with scripted buttons, so no test waits on a box.
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

namespace zelto::ui {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class Button { Ok, Cancel, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a box and returns the button pressed.
    virtual Button message(QWidget* parent, MessageKind kind, const QString& title,
                           const QString& text) = 0;
    // Runs a window modally; returns its result code.
    virtual int execModal(QDialog* dialog) = 0;
};

// The seam in force (the real boxes unless replaced).
Dialogs& dialogs();
// Replaces the seam; returns the previous one. Passing nullptr restores the real boxes.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement);

// The caption of a box of that kind in the active language ("Warning",
// "Advertencia", ...); boxes shown without a title of their own carry it.
QString messageCaption(MessageKind kind);

// The captions of the standard buttons of a box in the active language.
enum class StandardButton {
    Yes,
    No,
    Ok,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help
};
QString buttonCaption(StandardButton button);

// The suite's usual boxes, captioned by their kind.
void showWarning(QWidget* parent, const QString& text); // one OK button
void showError(QWidget* parent, const QString& text);
bool askYesNo(QWidget* parent, const QString& title, const QString& text);

} // namespace zelto::ui
