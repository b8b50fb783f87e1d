/*
 * Runs a modal window that shows a report page by page and passes navigation, zoom and printing on
 * to ppViewer1. Execute attaches the report before showing the window, because showing it starts
 * the generation: FormShow clears Executed and focuses the page field, and NumEdit1Enter then
 * generates the pages once. From there control goes both ways: buttons, shortcuts and keys call
 * the viewer, and the viewer's signals write the page number and the status text back. Handlers
 * connected through bind run inside the action guard, so they may throw.
 */
#include "U_Preview.h"

#include "BarraFerramentas.h"
#include "U_NumEdit.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace zelto::forms {

TF_Preview* F_Preview = nullptr;

namespace {

QToolButton* navButton(QWidget* parent, const QString& name, const QString& hint,
                       const QString& icon, int left) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // A click leaves the focus where it is. If the button took it from the page field, OnExit
    // would first go to the number in that field, and only then would the button's own page change
    // run.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(ui::icone(icon));
    b->setIconSize(QSize(16, 16));
    b->setGeometry(left, 20, 25, 25);
    return b;
}

// Creates the frame and its caption together; the caption comes back through the label reference.
// The caption keeps 7 pixels free on each side (a 167 wide panel gives a 153 wide label) and ends
// at y = 18, above the controls that the callers place from y = 20 down.
QFrame* groupPanel(QWidget* parent, const QString& name, int left, int width, QLabel*& label,
                   const QString& labelName, const QString& caption) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Sunken);
    p->setGeometry(left, 0, width, 49);
    label = new QLabel(caption, p);
    label->setObjectName(labelName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(kCorLegenda)));
    label->setGeometry(7, 3, width - 14, 15);
    return p;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    resize(979, 692);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setFrameShape(QFrame::NoFrame);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 2, 0, 3);
    bar->setSpacing(0);
    B_Sair = criaBotao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), QStringLiteral("sair"), QSize(65, 50));
    B_Imprime =
        criaBotao(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                  QStringLiteral("Imprimir o relatório"), QStringLiteral("imprime"), QSize(65, 50));
    divisor = new QWidget(ToolBar1);
    divisor->setObjectName(QStringLiteral("ToolButton7"));
    divisor->setFixedSize(8, 50);

    painelNavegacao = new QFrame(ToolBar1);
    painelNavegacao->setObjectName(QStringLiteral("Panel4"));
    painelNavegacao->setFixedSize(543, 50);
    // The page field is wider than the original 34 pixels so that four-digit
    // page numbers ("3.000" in bold) are not cut.
    painelPagina = groupPanel(painelNavegacao, QStringLiteral("Panel2"), 0, 167, lblPagina,
                              QStringLiteral("Label2"), QStringLiteral("Paginação"));
    // The controls in this panel have fixed positions, not a layout, so a change of one width
    // means moving its neighbours: buttons at 7-32 and 34-59, the field at 61-107, buttons at
    // 110-135 and 137-162, inside a width of 167.
    btnPrimeiraPagina = navButton(painelPagina, QStringLiteral("SpeedButton3"),
                                  QStringLiteral("Primeira página"), QStringLiteral("primeira"), 7);
    btnPaginaAnterior =
        navButton(painelPagina, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                  QStringLiteral("anterior"), 34);
    edtPagina = new TNumEdit(painelPagina);
    edtPagina->setObjectName(QStringLiteral("NumEdit1"));
    edtPagina->setGeometry(61, 21, 46, 24);
    edtPagina->setAlignment(Qt::AlignHCenter);
    // At 0 decimals the field's key filter takes no decimal separator, so what is typed stays a
    // whole number, as NumEdit1Exit needs.
    edtPagina->setDecimals(0);
    edtPagina->setShowSeparator(true);
    edtPagina->setValue(1);
    QFont nf = edtPagina->font();
    nf.setPointSize(10);
    nf.setBold(true);
    edtPagina->setFont(nf);
    edtPagina->setToolTip(QStringLiteral("Ir para a página ..."));
    btnProximaPagina = navButton(painelPagina, QStringLiteral("SpeedButton5"),
                                 QStringLiteral("Próxima página"), QStringLiteral("proxima"), 110);
    btnUltimaPagina = navButton(painelPagina, QStringLiteral("SpeedButton6"),
                                QStringLiteral("Última página"), QStringLiteral("ultima"), 137);

    // The zoom list is wider than the original 124 pixels so that "Largura da
    // Página" shows whole.
    painelZoom = groupPanel(painelNavegacao, QStringLiteral("Panel3"), 170, 154, lblZoom,
                            QStringLiteral("Label3"), QStringLiteral("Zoom"));
    cbxZoom = new QComboBox(painelZoom);
    cbxZoom->setObjectName(QStringLiteral("cbxZoom"));
    cbxZoom->setEditable(false);
    cbxZoom->setToolTip(QStringLiteral("Zoom"));
    cbxZoom->setGeometry(7, 20, 140, 24);
    // cbxZoomChange recognises the entries by their exact text, and the percentages are listed
    // there a second time. A caption changed or added here must be changed there too, or choosing
    // it leaves the zoom as it is.
    cbxZoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                       QStringLiteral("Tamanho Normal"), QStringLiteral("10%"),
                       QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%")});

    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(divisor);
    bar->addWidget(painelNavegacao);
    bar->addStretch(1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    ppViewer1 = new report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    QPalette vp = ppViewer1->palette();
    vp.setColor(QPalette::Dark, palette().color(QPalette::Button).darker(140));
    ppViewer1->setPalette(vp);

    painelStatus = new QFrame(this);
    painelStatus->setObjectName(QStringLiteral("Panel1"));
    painelStatus->setFixedHeight(17);
    L_Status = new QLabel(QStringLiteral("..."), painelStatus);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont sf = L_Status->font();
    sf.setBold(true);
    L_Status->setFont(sf);
    auto* status = new QHBoxLayout(painelStatus);
    status->setContentsMargins(11, 0, 4, 0);
    status->addWidget(L_Status);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(ToolBar1);
    v->addWidget(line);
    // The only row with a stretch factor, so the viewer takes the height that the window gains.
    v->addWidget(ppViewer1, 1);
    v->addWidget(painelStatus);

    // The window's menu: its shortcuts work wherever the focus is in the window.
    menuAtalhos = new QMenu(this);
    menuAtalhos->setObjectName(QStringLiteral("PopupMenu1"));
    auto action = [this](const QString& name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // The menu is a popup that no menu bar holds, so the shortcut works because the action
        // also belongs to the window itself.
        addAction(a);
        menuAtalhos->addAction(a);
        return a;
    };
    Imprime1 = action(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                      QKeySequence(Qt::CTRL | Qt::Key_P));
    menuAtalhos->addSeparator();
    Irparapgina1 = action(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                          QKeySequence(Qt::CTRL | Qt::Key_G));
    // TNumEdit gives up Ctrl+Z in its ShortcutOverride handling, so the key arrives here even
    // while the page field has the focus.
    Zoom1 =
        action(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    menuAtalhos->addSeparator();
    Sair1 = action(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    // Each handler runs inside the action guard: an error reaches the
    // exception dialog and the window stays open.
    auto bind = [this](auto* source, auto signal, void (TF_Preview::*handler)(QObject*)) {
        // The source and the handler are captured by value because they outlive this call to bind.
        // The lambda takes no parameters, so Qt drops the signal's arguments and handlers ask the
        // widgets for their state. The handlers are virtual, so an override in a subclass is the
        // one called.
        connect(source, signal, this,
                [this, source, handler] { ui::guarded([&] { (this->*handler)(source); }); });
    };
    bind(btnPrimeiraPagina, &QToolButton::clicked, &TF_Preview::SpeedButton3Click);
    bind(btnPaginaAnterior, &QToolButton::clicked, &TF_Preview::SpeedButton4Click);
    bind(btnProximaPagina, &QToolButton::clicked, &TF_Preview::SpeedButton5Click);
    bind(btnUltimaPagina, &QToolButton::clicked, &TF_Preview::SpeedButton6Click);
    bind(B_Imprime, &QToolButton::clicked, &TF_Preview::B_ImprimeClick);
    bind(B_Sair, &QToolButton::clicked, &TF_Preview::B_SairClick);
    bind(Imprime1, &QAction::triggered, &TF_Preview::Imprime1Click);
    bind(Irparapgina1, &QAction::triggered, &TF_Preview::Irparapgina1Click);
    bind(Zoom1, &QAction::triggered, &TF_Preview::Zoom1Click);
    bind(Sair1, &QAction::triggered, &TF_Preview::Sair1Click);
    bind(ppViewer1, &report::ReportViewer::statusChanged, &TF_Preview::ppViewer1StatusChange);
    bind(ppViewer1, &report::ReportViewer::pageChanged, &TF_Preview::ppViewer1PageChange);
    bind(edtPagina, &TNumEdit::OnEnter, &TF_Preview::NumEdit1Enter);
    bind(edtPagina, &TNumEdit::OnExit, &TF_Preview::NumEdit1Exit);
    // Connected only after the list was filled: the first entry added moves the current index from
    // -1 to 0, which would have run cbxZoomChange before ppViewer1 existed.
    bind(cbxZoom, &QComboBox::currentIndexChanged, &TF_Preview::cbxZoomChange);
    edtPagina->installEventFilter(this);
    // The callback is looked up at each activation, so an unset one is passed over without an
    // error.
    connect(ppViewer1, &report::ReportViewer::detailActivated, this, [this](int row) {
        if (OnLinhaDetalhe)
            ui::guarded([&] { OnLinhaDetalhe(row); });
    });

    setTabOrder(edtPagina, cbxZoom);
    setTabOrder(cbxZoom, ppViewer1);
}

// The widgets, the menu and the actions all have parents that lead up to this window, so Qt
// deletes them with it. The report is not deleted here.
TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report* Report) {
    ppViewer1->setReport(Report);
    // The viewer is told just once, here, whether detail lines answer. That is why OnLinhaDetalhe
    // has to be set before Execute.
    ppViewer1->setDetailsActive(bool(OnLinhaDetalhe));
    // Adds the maximized state to the flags already set; the size given in the constructor remains
    // as the one for the restored window.
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::dialogs().execModal(this);
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This call does not come through bind, so it needs a guard of its own: an exception must not
    // leave a Qt event handler.
    ui::guarded([&] { FormShow(this); });
}

void TF_Preview::FormShow(QObject*) {
    // Cleared before the focus is set below, since that focus can raise OnEnter at once and
    // NumEdit1Enter returns early while the flag is still true.
    Executed = false;
    {
        // Going back to entry 0 from another one would otherwise run cbxZoomChange, which sets the
        // zoom and moves the focus itself.
        const QSignalBlocker quiet(cbxZoom); // the viewer is at page width already
        cbxZoom->setCurrentIndex(0);
    }
    edtPagina->setFocus(Qt::OtherFocusReason);
    // The page field is the window's first focus; should the window not be
    // active yet, the pages are generated all the same.
    QTimer::singleShot(0, this, [this] {
        // When the focus arrives only with the window's activation, TNumEdit sees
        // ActiveWindowFocusReason and does not emit OnEnter, so this call takes its place. If
        // OnEnter did come first, Executed is already true and nothing runs twice; a window closed
        // in the meantime generates nothing.
        if (!Executed && isVisible())
            ui::guarded([&] { NumEdit1Enter(edtPagina); });
    });
}

void TF_Preview::SpeedButton3Click(QObject*) {
    // The page field is not written here or in the other navigation handlers; ppViewer1PageChange
    // does it when the viewer signals a new page.
    ppViewer1->firstPage();
}
void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}
void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}
void TF_Preview::SpeedButton6Click(QObject*) {
    const ui::BusyCursor busy; // the last page needs the whole report generated
    ppViewer1->lastPage();
}
void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}
void TF_Preview::Imprime1Click(QObject*) {
    // Goes through the button, so the shortcut follows the button's state: click() does nothing
    // while it is disabled.
    B_Imprime->click();
}
void TF_Preview::B_SairClick(QObject*) {
    close();
}
void TF_Preview::Sair1Click(QObject*) {
    B_Sair->click();
}
void TF_Preview::Irparapgina1Click(QObject*) {
    // With this reason TNumEdit selects its whole text when the focus arrives, so the first digit
    // typed replaces the old number.
    edtPagina->setFocus(Qt::ShortcutFocusReason);
}
void TF_Preview::Zoom1Click(QObject*) {
    // Taking the focus from the page field raises its OnExit, so a number typed there is applied
    // before the zoom list is used.
    cbxZoom->setFocus(Qt::ShortcutFocusReason);
}
void TF_Preview::SpeedButton1Click(QObject*) {
    ppViewer1->print();
}
void TF_Preview::SpeedButton2Click(QObject*) {
    close();
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    // setValue emits neither OnEnter nor OnExit, so this does not lead back to gotoPage. While the
    // field has the focus it also selects the new number, ready to be typed over.
    edtPagina->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    // Set before the generation, so that another OnEnter arriving while it runs returns at the
    // check above.
    Executed = true; // once per showing, also when generation fails
    const ui::BusyCursor busy;
    ppViewer1->printToDevices();
}

// Runs when the field is left and also on Enter. QString::number writes no thousands separators,
// so a field showing 3.000 gives "3000" and page 3000. A value of 2.5 or one beyond the int range,
// such as 3000000000, fails in toInt and throws before the page changes. An empty field reads as
// 0, and that 0 is passed to gotoPage.
void TF_Preview::NumEdit1Exit(QObject*) {
    // The value as its shortest decimal text, read as a whole number.
    const QString text = QString::number(edtPagina->value(), 'g', 17);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um valor inteiro válido.").arg(text).toStdString());
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    // Drops the keypad flag, so Ctrl+Home on the numeric keypad still counts as Ctrl alone.
    // Ctrl+Shift+End does not, and scrolls within the page.
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool onlyCtrl = mods == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // The page turns only from the very top; elsewhere the key scrolls ten steps. setValue
        // clamps to the bar's range: with steps of 20 and a minimum of 0, 50 - 200 ends at 0, and
        // the next press turns the page.
        if (vertical->value() == 0) {
            ppViewer1->priorPage();
            // The maximum is read after the page change, so it is the viewer's current range and
            // not one remembered from before.
            vertical->setValue(vertical->maximum()); // the bottom after the page change
        } else {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // When the page fits whole, the maximum is 0 and equals the value, so each press turns a
        // page without scrolling.
        if (vertical->value() == vertical->maximum()) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_End:
        // Ctrl+End takes the button's handler to get its busy cursor as well.
        if (onlyCtrl)
            SpeedButton6Click(Sender);
        else
            vertical->setValue(vertical->maximum());
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::cbxZoomChange(QObject*) {
    const QString text = cbxZoom->currentText();
    using Z = report::ReportViewer::ZoomSetting;
    if (text == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomSetting(Z::PageWidth);
    } else if (text == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomSetting(Z::WholePage);
    } else if (text == QStringLiteral("Tamanho Normal")) {
        ppViewer1->setZoomPercentage(100);
    } else {
        static const QStringList percents = {QStringLiteral("10%"),  QStringLiteral("25%"),
                                             QStringLiteral("50%"),  QStringLiteral("75%"),
                                             QStringLiteral("100%"), QStringLiteral("150%")};
        // The last character is cut off before the conversion: "75%" becomes "75" and then 75. A
        // text outside the list, such as the empty one when nothing is selected, keeps the current
        // zoom.
        if (percents.contains(text))
            ppViewer1->setZoomPercentage(text.chopped(1).toInt());
    }
    // The page and scroll keys are caught only on the page field, so the focus goes back there for
    // them to work again after a zoom change.
    edtPagina->setFocus(Qt::OtherFocusReason);
}

// The filter sees a key before the field does, so NumEdit1KeyDown reads the text as it stood
// before that key. For Enter that is the complete number.
bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtPagina && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        ui::guarded([&] { NumEdit1KeyDown(edtPagina, ke->key(), ke->modifiers()); });
        return false; // the field receives the key as well
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event) {
    // The entries are the same actions that carry the shortcuts, so a choice here runs through the
    // connections made in the constructor. A right click on the page field opens that field's own
    // menu instead.
    menuAtalhos->exec(event->globalPos());
}

} // namespace zelto::forms
