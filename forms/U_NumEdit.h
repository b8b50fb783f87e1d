#pragma once
// TNumEdit: a one-line field for a number. It keeps no number of its own: the
// value is read from the text whenever it is asked for. With the focus it
// shows the plain number and filters every typed character (NumEditTyping);
// without it, it paints the value itself, grouped by thousands when asked to,
// aligned left, right or centre. On leaving, an optional range check can
// refuse the exit.
#include "NumEditTyping.h"

#include <QLineEdit>
#include <functional>

namespace zelto::forms {

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment alignment); // left, right or centre
    int decimals() const { return FDecimals; }
    void setDecimals(int decimals); // 0 to 255; rewrites the text
    double maxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double minValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool showSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);
    // The number read from the text; writing it puts the fixed form in the text.
    double value() const;
    void setValue(double v);

    // Whether the value passes the range check (always, when both bounds are 0).
    bool inRange() const;
    // The text painted without the focus: grouped or fixed form.
    QString displayText() const;

    // The inherited character handling: sees each typed character first and
    // may change it, or clear it (a null character) so nothing is typed.
    std::function<void(QChar& key)> OnKeyPress;

signals:
    // The range check failed on leaving the field (without a receiver: a beep).
    void OnOutOfRange();
    // The field took / left the focus (OnEnter, OnExit); OnExit is not raised
    // when the range check keeps the focus in the field.
    void OnEnter();
    void OnExit();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    NumEditState state() const;
    void apply(const NumEditState& s);
    void typeKey(char16_t key);
    void pasteText(const QString& text);

    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool clickTookFocus_ = false; // the focus came with the mouse press being handled
};

} // namespace zelto::forms
