#pragma once
// Pieces that the suite's windows share: the white toolbar band across the
// top with its row of flat picture buttons, the key preview through which a
// form sees every key before its focused control, and the Enter-key rule.
#include <QChar>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QToolButton;

namespace zelto::forms {

// The captions of toolbar buttons are bold navy.
inline constexpr const char* kCorLegenda = "#000080";

// A flat picture button: picture beside the caption when the button is low
// (26 pixels, the forms' toolbar), above it when it is high (the preview's).
QToolButton* criaBotao(QWidget* parent, const QString& name, const QString& caption,
                       const QString& hint, const QString& icon, QSize size);

// The button row (`ToolBar1`): buttons and dividers from left to right; a
// hidden button leaves no gap.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent, int leftMargin);
    // Adds a button 65 by 26 (wider when its caption needs it) at the end.
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint,
                           const QString& icon);
    QWidget* addDivider(const QString& name, int width = 8);
    // Puts a widget of the caller's (a button, a divider) at the end of the row.
    void addItem(QWidget* widget);

private:
    QHBoxLayout* layout_;
};

// The toolbar band (`Panel_ToolBar`, 37 high, white): a 5-pixel spacer on
// top, the button row, a line under the band.
class ToolbarBand : public QFrame {
    Q_OBJECT
public:
    ToolbarBand(QWidget* parent, int leftMargin);
    QWidget* Panel_TopToolBar;
    ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
};

// The key preview of a form: sees each key typed in any control of `form`
// before that control does. The handler gets the typed character (Enter is
// '\r'; keys that type nothing are not shown to it) and may change it; a
// character set to null is consumed and never reaches the control.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QChar& key)>;
    KeyPreview(QWidget* form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    Handler handler_;
    bool resending_ = false;
};

// The Enter-key rule of the suite's forms, for the control that has the
// focus. In a grid the current column moves one to the right (from the last
// back to the first) and the key still reaches the grid; in a memo the key
// reaches it and starts a new line; anywhere else the caller consumes the key
// and moves the focus on as Tab would (the answer says which).
enum class EnterKey { Deliver, MoveFocus };
EnterKey regraEnter(QWidget* focused);

} // namespace zelto::forms
