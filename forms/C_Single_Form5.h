#pragma once
// The base of the suite's single screens: the exit button B_Sair, Esc as a
// second way out (menuSair's Sair1) and the Enter-key rule: Enter moves to
// the next field.
//
// Handlers are virtual: a descendant that handles the same event overrides it
// and, where it wants the base behaviour, calls the base handler first.
// FormCreate runs once, when the whole window exists (just before it is first
// shown), followed by FormShow at every showing.
#include "C_Global_Form5.h"

#include <QChar>

class QAction;
class QMenu;
class QToolButton;

namespace zelto::forms {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* menuSair;
    QAction* Sair1; // "&Sair", Esc

    // Lets the user interface process its pending events (repaints) before creation goes on.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Every character typed anywhere in the form, before its control sees it; a
    // key set to null is consumed. The base applies the Enter-key rule.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    // Closes the window through the normal close path; a modal window ends
    // with the cancel result.
    virtual void B_SairClick(QObject* Sender);
    // Clicks B_Sair, so that whatever a descendant bound to it runs.
    virtual void Sair1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool created_ = false;
};

} // namespace zelto::forms
