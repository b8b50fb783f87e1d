/*
 * Both overrides note the call before they run a test's callback, so a callback that looks at the
 * recorder already finds the current box or window there.
 */
#include "tests/support/DialogRecorder.h"

namespace zelto::test {

ui::Button DialogRecorder::message(QWidget*, ui::MessageKind kind, const QString& title,
                                   const QString& text) {
    boxes.push_back({kind, title, text});
    messages << text;
    if (onBox)
        onBox(boxes.back());
    // Boxes of other kinds take nothing from answers, so the script stays in step with the
    // questions.
    if (kind != ui::MessageKind::Confirmation)
        return ui::Button::Ok;
    if (answers.empty())
        return ui::Button::No;
    const ui::Button answer = answers.front();
    answers.pop_front();
    return answer;
}

int DialogRecorder::execModal(QDialog* dialog) {
    modalRuns.push_back(dialog->objectName());
    modalWindows << dialog->windowTitle();
    return onModal ? onModal(dialog) : int(QDialog::Rejected);
}

void DialogRecorder::clear() {
    boxes.clear();
    messages.clear();
    modalRuns.clear();
    modalWindows.clear();
}

} // namespace zelto::test
