#include "NumEditTyping.h"

#include <algorithm>
#include <cmath>

namespace zelto::forms {

double numEditValue(const QString& text, QChar decimalSeparator) {
    QString d = QStringLiteral("0");
    bool separator = false;
    for (QChar c : text) {
        if (c == decimalSeparator && !separator) {
            separator = true;
            d += QLatin1Char('.');
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            d += c;
        }
    }
    double v = d.toDouble();
    if (d != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

namespace {

int separatorPos(const QString& text, QChar decimal) { // 1-based, 0 when absent
    return int(text.indexOf(decimal)) + 1;
}

void removeSelection(NumEditState& s) {
    s.text.remove(s.caret, s.selLength);
    s.selLength = 0;
}

} // namespace

NumEditKeyResult numEditKey(const NumEditState& in, char16_t key, int decimals,
                            ui::NumberSeparators seps) {
    NumEditKeyResult r;
    NumEditState& s = r.state;
    s = in;
    s.caret = std::clamp(s.caret, 0, int(s.text.size()));
    s.selLength = std::clamp(s.selLength, 0, int(s.text.size()) - s.caret);
    const QChar dec = seps.decimal;
    char16_t k = key;
    auto allSelected = [&] { return s.selLength == s.text.size(); }; // an empty text too

    // 1. Character check.
    if (k != 0) {
        if (k == u',' || k == u'.')
            k = dec.unicode();
        const bool known = k == kCtrlC || k == kBackspace || k == kCtrlV || k == kCtrlX ||
                           k == u'-' || k == dec.unicode() || (k >= u'0' && k <= u'9') ||
                           k == kDelete;
        // Nothing is typed in front of the minus sign. The text is looked at, not
        // the value: "-" and "-0,00" read 0 and still begin with the sign.
        const bool signFirst = numEditValue(s.text, dec) < 0 || s.text.startsWith(QLatin1Char('-'));
        const bool inFront = signFirst && s.caret == 0 && s.selLength == 0 && k != u'-' &&
                             k != kDelete; // Delete types no character: the native edit's own key
        const bool separatorWithoutDecimals = k == dec.unicode() && decimals == 0;
        if (!known || inFront || separatorWithoutDecimals) {
            r.beep = true;
            k = 0;
        }
    }

    // 2. The minus key toggles the sign, unless it types over the whole text.
    if (k == u'-' && !allSelected()) {
        const int p = s.caret;
        const int n = int(s.text.size());
        const double v = numEditValue(s.text, dec);
        if (v > 0)
            s.text.prepend(QLatin1Char('-'));
        else if (v < 0)
            s.text.remove(0, 1);
        s.caret = std::clamp(p + int(s.text.size()) - n, 0, int(s.text.size()));
        s.selLength = 0;
        k = 0;
    }

    // 3. The decimal separator key.
    if (k != 0 && k == dec.unicode()) {
        const int sp = separatorPos(s.text, dec);
        if (sp > 0 && !allSelected()) {
            s.caret = sp; // just after the separator already there
            s.selLength = 0;
            k = 0;
        } else if (!allSelected()) {
            // A selection that takes in the leading minus goes first, so the
            // separator never lands in front of the sign.
            if (s.caret == 0 && s.selLength > 0 && s.text.startsWith(QLatin1Char('-')))
                removeSelection(s);
            if (s.caret + decimals < int(s.text.size())) {
                s.text.truncate(s.caret + decimals); // at most `decimals` digits follow it
                s.selLength = 0;
            }
        }
    }

    // 4. The decimal places are full: the typed digit takes the place of the last one.
    if (k != 0 && k != kBackspace && k != kCtrlC && k != kCtrlX && k != kCtrlV && k != kDelete) {
        const int n = int(s.text.size());
        const int sp = separatorPos(s.text, dec);
        if (sp > 0 && s.caret >= sp && n - sp >= decimals && s.selLength == 0) {
            if (s.caret < n) {
                s.text.chop(1);
            } else {
                r.beep = true;
                k = 0;
            }
        }
    }

    // 5. The native edit: insert at the caret, or Backspace, Delete, copy, cut, paste.
    switch (k) {
    case 0:
        break;
    case kBackspace:
        if (s.selLength > 0) {
            removeSelection(s);
        } else if (s.caret > 0) {
            s.text.remove(s.caret - 1, 1);
            --s.caret;
        }
        break;
    case kDelete:
        if (s.selLength > 0)
            removeSelection(s);
        else if (s.caret < s.text.size())
            s.text.remove(s.caret, 1);
        break;
    case kCtrlC:
        r.clipboard = ClipboardAction::Copy;
        break;
    case kCtrlX:
        r.clipboard = ClipboardAction::Cut;
        removeSelection(s);
        break;
    case kCtrlV:
        r.clipboard = ClipboardAction::Paste;
        break;
    default:
        removeSelection(s);
        s.text.insert(s.caret, QChar(k));
        ++s.caret;
        break;
    }
    return r;
}

NumEditKeyResult numEditPaste(const NumEditState& state, const QString& pasted, int decimals,
                              ui::NumberSeparators seps) {
    NumEditKeyResult r;
    r.state = state;
    QString text = pasted;
    if (text.contains(seps.decimal) && seps.thousands != seps.decimal)
        text.remove(seps.thousands);
    // The pasted text takes the place of the selection.
    if (r.state.selLength > 0) {
        r.state.text.remove(r.state.caret, r.state.selLength);
        r.state.selLength = 0;
    }
    for (QChar c : text) {
        const char16_t k = c.unicode();
        // Only what types: no control codes from the clipboard.
        const NumEditKeyResult step =
            k < 32 ? NumEditKeyResult{r.state, true} : numEditKey(r.state, k, decimals, seps);
        if (step.beep)
            r.beep = true;
        else
            r.state = step.state;
    }
    return r;
}

namespace {

QString fixedDigits(double value, int decimals) {
    // Precision as the platform's fixed conversion: beyond about 20
    // significant digits the digits shown are those of the binary value.
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', std::clamp(decimals, 0, 255));
    // "-0,00" is not a value of its own
    bool zero = true;
    for (QChar c : s)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            zero = false;
    if (zero && s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    return s;
}

} // namespace

QString numEditFixed(double value, int decimals, ui::NumberSeparators seps) {
    QString s = fixedDigits(value, decimals);
    s.replace(QLatin1Char('.'), seps.decimal);
    return s;
}

QString numEditGrouped(double value, int decimals, ui::NumberSeparators seps) {
    const QString s = fixedDigits(value, decimals);
    const bool negative = s.startsWith(QLatin1Char('-'));
    const QString body = negative ? s.mid(1) : s;
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? body : body.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += seps.thousands;
        grouped += integer[i];
    }
    if (dot >= 0)
        grouped += seps.decimal + body.mid(dot + 1);
    return negative ? QLatin1Char('-') + grouped : grouped;
}

bool numEditWellFormed(const QString& text, int decimals, ui::NumberSeparators seps) {
    int i = 0;
    const int n = int(text.size());
    if (i < n && text[i] == QLatin1Char('-'))
        ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == n)
        return true;
    if (text[i] != seps.decimal || decimals == 0)
        return false;
    ++i;
    int digits = 0;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        ++i;
        ++digits;
    }
    return i == n && digits <= decimals;
}

} // namespace zelto::forms
