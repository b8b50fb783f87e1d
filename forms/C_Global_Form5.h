#pragma once
// The root of the suite's ordinary windows: a dialog window with the white
// toolbar band across its top and, below it, the client area in which a
// screen puts its controls. No behaviour of its own.
#include "BarraFerramentas.h"

#include <QDialog>

namespace zelto::forms {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // The toolbar band and its parts, under the suite's names.
    ToolbarBand* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ToolBar* ToolBar1;
    QFrame* Bevel_Panel;

    // Where a screen lays out its controls (below the band, filling the rest).
    QWidget* clientArea() const { return clientArea_; }

protected:
    // The band's buttons start this many pixels from the left.
    TF_Global_Form5(QWidget* parent, int toolbarLeftMargin);
    // A window with a fixed border keeps the size it has when first shown.
    void setFixedBorder(bool fixed) { fixedBorder_ = fixed; }
    void showEvent(QShowEvent* event) override;

private:
    QWidget* clientArea_;
    bool fixedBorder_ = true;
};

} // namespace zelto::forms
