/*
 * Stacks the toolbar band above a client area that takes the remaining space, and by default
 * freezes the window's size when the program shows it.
 */
#include "C_Global_Form5.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace zelto::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : TF_Global_Form5(parent, 1) {}

TF_Global_Form5::TF_Global_Form5(QWidget* parent, int toolbarLeftMargin) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    Panel_ToolBar = new ToolbarBand(this, toolbarLeftMargin);
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    ToolBar1 = Panel_ToolBar->ToolBar1;
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Panel_ToolBar);
    v->addWidget(clientArea_, 1);
    resize(398, 210);
}

// Spontaneous events come from the window system, such as a restore from the minimised state, and
// do not touch the size. A form that is to stay resizable must call setFixedBorder(false) before
// it is shown.
void TF_Global_Form5::showEvent(QShowEvent* event) {
    if (fixedBorder_ && !event->spontaneous())
        setFixedSize(size());
    QDialog::showEvent(event);
}

} // namespace zelto::forms
