#pragma once
// Stands in for the message boxes and modal windows (the ui::Dialogs seam) so
// no test waits on a box: it notes every box and every window run, answers
// the questions as scripted and, while a window is up, lets the test act as
// the user.
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace zelto::test {

// A box as it was shown.
struct Box {
    ui::MessageKind kind;
    QString title;
    QString text;
};

class DialogRecorder : public ui::Dialogs {
public:
    std::vector<Box> boxes;
    QStringList messages;           // the boxes' texts, in order
    std::vector<QString> modalRuns; // object name of each window run modally
    QStringList modalWindows;       // its caption
    // The answers to the questions, in order; a question asked after they ran
    // out is answered No. Other boxes are closed with OK.
    std::deque<ui::Button> answers;
    // What the user does while a window is up; its result is the window's
    // result (without it the window is closed at once, rejected).
    std::function<int(QDialog*)> onModal;
    // Told of each box as it is shown (to note it beside other events).
    std::function<void(const Box&)> onBox;

    // Forgets what was noted so far; the answers still to give stay.
    void clear();

    ui::Button message(QWidget* parent, ui::MessageKind kind, const QString& title,
                       const QString& text) override;
    int execModal(QDialog* dialog) override;
};

} // namespace zelto::test
