/*
 * Gives report windows their toolbar, first-show steps, Enter-key rule, print dialog and preview.
 * Clicks on B_Visualiza, B_Imprime and B_Exportar pass through execucaoGuardada, which ends the
 * editing of the focused field and uses BotaoClicado to let one run through at a time. The first
 * show by the program runs FormCreate and then FormShow, later ones FormShow alone. Preview opens
 * a TF_Preview on a report and publishes it in F_Preview while it works.
 */
#include "C_Print_Form5.h"

#include "U_Preview.h"

#include "platform/ui/Abort.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace zelto::forms {

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    Panel_ToolBar = new ToolbarBand(this, 0);
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    ToolBar1 = Panel_ToolBar->ToolBar1;
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    B_Visualiza = ToolBar1->addButton(QStringLiteral("B_Visualiza"), QString(), QString(),
                                      QStringLiteral("visualiza"));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), QString(), QString(),
                                    QStringLiteral("imprime"));
    // E&xportar has no translation: it keeps its Portuguese texts.
    B_Exportar = ToolBar1->addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                     QStringLiteral("Exportar"), QStringLiteral("exportar"));
    B_Envia = ToolBar1->addButton(QStringLiteral("B_Envia"), QString(), QString(),
                                  QStringLiteral("envia"));
    B_Sair =
        ToolBar1->addButton(QStringLiteral("B_Sair"), QString(), QString(), QStringLiteral("sair"));
    divisor = ToolBar1->addDivider(QStringLiteral("ToolButton1"));
    B_Exportar->hide();
    B_Envia->hide();

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Panel_ToolBar);
    v->addWidget(clientArea_, 1);
    resize(481, 199);

    connect(B_Visualiza, &QToolButton::clicked, this, [this] {
        ui::guarded([&] { execucaoGuardada(B_Visualiza, &TF_Print_Form5::B_VisualizaClick); });
    });
    connect(B_Imprime, &QToolButton::clicked, this, [this] {
        ui::guarded([&] { execucaoGuardada(B_Imprime, &TF_Print_Form5::B_ImprimeClick); });
    });
    connect(B_Exportar, &QToolButton::clicked, this, [this] {
        ui::guarded([&] { execucaoGuardada(B_Exportar, &TF_Print_Form5::B_ExportarClick); });
    });
    connect(B_Sair, &QToolButton::clicked, this,
            [this] { ui::guarded([&] { B_SairClick(B_Sair); }); });

    // The form is the filter's parent and so owns it. The key is passed by reference, which is how
    // FormKeyPress can consume it.
    new KeyPreview(this, [this](QChar& key) { ui::guarded([&] { FormKeyPress(this, key); }); });
    // Must follow the creation of the buttons, which apart from B_Exportar have empty captions
    // until now.
    retranslateUi();
}

// The dialog is deleted before the printer it works on.
TF_Print_Form5::~TF_Print_Form5() {
    delete printDialog_;
    delete printer_;
}

void TF_Print_Form5::retranslateUi() {
    setWindowTitle(tr("Relatorio"));
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

void TF_Print_Form5::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

QPrintDialog* TF_Print_Form5::PrintDialog1() {
    if (!printDialog_) {
        printer_ = new QPrinter;
        printDialog_ = new QPrintDialog(printer_, this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
        printDialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return printDialog_;
}

void TF_Print_Form5::showEvent(QShowEvent* event) {
    // The size is frozen as it stands at the show, so a resize in a descendant's constructor still
    // counts.
    if (!event->spontaneous())
        setFixedSize(size()); // a fixed single border
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ui::guarded([&] {
        // The flag is set before FormCreate, so a creation step that fails is not repeated at the
        // next show; its exception also skips FormShow this time.
        if (!created_) {
            created_ = true;
            FormCreate(this);
        }
        FormShow(this);
    });
}

void TF_Print_Form5::FormCreate(QObject*) {
    // Pending events such as repaints are handled now, while clicks and keys stay queued until the
    // form is ready.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    if (regraEnter(QApplication::focusWidget()) == EnterKey::MoveFocus) {
        // The null character makes KeyPreview swallow the Enter, so the control does not act on it
        // as well.
        Key = QChar();
        focusNextChild();
    }
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // a grid's Enter ends here: it never presses a default button
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}
void TF_Print_Form5::B_ExportarClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*) {
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    // The dialog and its printer last as long as the form, so a later call finds the same pair
    // again.
    ui::dialogs().execModal(PrintDialog1());
}

// The three buttons share BotaoClicado: while B_Imprime runs and its handler lets events through,
// a click on B_Visualiza is refused as well.
void TF_Print_Form5::execucaoGuardada(QToolButton* sender,
                                      void (TF_Print_Form5::*handler)(QObject*)) {
    // Comes before the check of BotaoClicado, so even a refused click ends the editing of the
    // field.
    if (QWidget* focused = focusWidget())
        focused->clearFocus(); // the field's own exit handling runs now
    if (BotaoClicado)
        ui::abortSilently(); // a click while the run is in progress
    BotaoClicado = true;
    try {
        (this->*handler)(sender);
    } catch (...) {
        // Without this reset, one failed run would leave the three buttons refusing later clicks.
        // The exception then goes on to the ui::guarded call in the click connection.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::Preview(QObject*, report::Report* Report) {
    // Released once the current event has been handled, also after an error.
    struct Release {
        void operator()(TF_Preview* p) const {
            // Only this window's own entry is cleared; if F_Preview already refers to another
            // preview, it is kept.
            if (F_Preview == p)
                F_Preview = nullptr;
            p->deleteLater();
        }
    };
    // The window is released as soon as Execute returns or throws, so F_Preview refers to it only
    // during this call.
    std::unique_ptr<TF_Preview, Release> window(new TF_Preview(this));
    F_Preview = window.get();
    window->OnLinhaDetalhe = PreviewLinhaDetalhe;
    window->Execute(Report);
}

} // namespace zelto::forms
