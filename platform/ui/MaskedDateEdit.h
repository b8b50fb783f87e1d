#pragma once
// A date typed through the input mask "99/99/9999" (day, month, year). The
// value is the suite's date-time: an empty edit delivers -700000; a text that
// is no day of the calendar (31/02/2025, a half-typed date) cannot be read
// and shows in red until it is mended.
#include "platform/core/DateTime.h"

#include <QLineEdit>
#include <stdexcept>

namespace zelto::ui {

// A date edit's text that is no date.
class InvalidDate : public std::runtime_error {
public:
    explicit InvalidDate(const QString& text);
};

class MaskedDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedDateEdit(QWidget* parent = nullptr);

    // The date typed; DateTime(-700000) when empty. Throws InvalidDate.
    DateTime date() const;
    // A date of 0 or less empties the edit.
    void setDate(DateTime date);
    bool isEmpty() const;
    bool isValidText() const;

private:
    void showValidity();
};

} // namespace zelto::ui
