#pragma once
// What a typed character does to the text of the numeric edit: a plain
// function of the text, the caret and the selection, the key, the count of
// decimals and the separators, giving the new text, caret and selection. The
// widget only applies the answer (and the clipboard part of copy, cut, paste).
//
// The text stays a number as the user types it: an optional leading "-",
// digits, and at most one decimal separator followed by at most `decimals`
// digits (none at 0 decimals). An empty text, a lone "-" and a lone separator
// are the steps in between, and read as 0.
#include "platform/ui/Formats.h"

#include <QString>

namespace zelto::forms {

struct NumEditState {
    QString text;
    int caret = 0;     // characters from the start of the text; the selection starts here
    int selLength = 0; // characters selected to the right of the caret
    bool operator==(const NumEditState&) const = default;
};

enum class ClipboardAction { None, Copy, Cut, Paste };

struct NumEditKeyResult {
    NumEditState state;
    bool beep = false;
    // What the widget still does with the clipboard (Cut has already removed the selection).
    ClipboardAction clipboard = ClipboardAction::None;
};

// Character codes the edit knows besides printable characters.
inline constexpr char16_t kCtrlC = 3, kBackspace = 8, kEnter = 13, kCtrlV = 22, kCtrlX = 24;
// The Delete key, which types no character; it removes the selection or the
// character after the caret.
inline constexpr char16_t kDelete = 127;

// The number that the text reads as: its digits and its first decimal
// separator, negative when the text begins with "-" (other characters are
// skipped; a text without digits reads 0).
double numEditValue(const QString& text, QChar decimalSeparator);

NumEditKeyResult numEditKey(const NumEditState& state, char16_t key, int decimals,
                            ui::NumberSeparators separators);

// A pasted text goes in character by character through numEditKey, replacing
// the selection; characters refused on the way are left out (one beep for
// them all). Thousands separators are left out when the text also carries a
// decimal separator ("1.234,56" pastes as 1234,56).
NumEditKeyResult numEditPaste(const NumEditState& state, const QString& pasted, int decimals,
                              ui::NumberSeparators separators);

// The fixed form of a value (no grouping) and the grouped form (thousands
// grouped), with `decimals` digits after the separator.
QString numEditFixed(double value, int decimals, ui::NumberSeparators separators);
QString numEditGrouped(double value, int decimals, ui::NumberSeparators separators);

// Whether a text is a number as typed (see above): what the edit always holds.
bool numEditWellFormed(const QString& text, int decimals, ui::NumberSeparators separators);

} // namespace zelto::forms
