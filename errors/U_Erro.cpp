#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zelto::errors {

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0x1f, 0x3a, 0x68);

QPixmap picture(const QString& resource, QSize size) {
    return QIcon(resource).pixmap(size);
}

bool isSilentAbort(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ui::Abort&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isOnlineAccounting(const QString& raw) {
    return raw.contains(QLatin1String("CTB_ONLINE"));
}

// The memo shows text, not control codes: a stray byte of a driver or a
// binary value in a message would otherwise print as nothing or as a box.
QString printable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0x7f)
            c = QChar(0xfffd);
    }
    return out;
}

// Anonymous blocks go to the server as one line: their pieces joined with nothing between.
QString block(std::initializer_list<const char*> pieces) {
    QString s;
    for (const char* p : pieces)
        s += QString::fromUtf8(p);
    return s;
}

void execBlock(const QString& text) {
    db::Query q;
    q.sql() << text;
    q.execSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    imgFundo = new QLabel(this);
    imgFundo->setObjectName(QStringLiteral("Image1"));
    imgFundo->setGeometry(0, 0, 479, 209);

    imgSinal = new QLabel(this);
    imgSinal->setObjectName(QStringLiteral("Image2"));
    imgSinal->setGeometry(164, 14, 48, 49);

    memoMensagem = new QPlainTextEdit(this);
    memoMensagem->setObjectName(QStringLiteral("Memo1"));
    memoMensagem->setGeometry(159, 71, 305, 90);
    memoMensagem->setReadOnly(true);
    memoMensagem->setFrameShape(QFrame::NoFrame);
    memoMensagem->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoMensagem->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memoMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long message scrolls rather than being cut at the memo's edge.
    memoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette memoPal = memoMensagem->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memoPal.setColor(QPalette::Text, kNavy);
    memoMensagem->setPalette(memoPal);
    memoMensagem->setContextMenuPolicy(Qt::CustomContextMenu);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("SpeedButton1"));
    btnOk->setGeometry(270, 169, 100, 25);
    btnOk->setFlat(true);
    btnOk->setAutoDefault(false);
    btnOk->setCursor(Qt::PointingHandCursor);
    QFont bold = btnOk->font();
    bold.setBold(true);
    btnOk->setFont(bold);
    btnOk->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1f3a68; border: 1px solid #1f3a68; background: white; }"
        "QPushButton:hover { background: #e8edf5; }"
        "QPushButton:pressed { background: #d0dbec; }"));
    connect(btnOk, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    menuMensagem = new QMenu(this);
    menuMensagem->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = menuMensagem->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = menuMensagem->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The menu's shortcut works while the dialog is up, not only while the menu is open.
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { ui::guarded([this] { Copiarinformaestcnicas1Click(); }); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(memoMensagem, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menuMensagem->popup(memoMensagem->mapToGlobal(at)); });
    retranslateUi();
}

void TF_Erro::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    btnOk->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TF_Erro::~TF_Erro() {
    if (F_Erro == this)
        F_Erro = nullptr;
}

QString TF_Erro::normalizeLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

void TF_Erro::setMemo(const QString& text) {
    mensagemExibida_ = normalizeLineBreaks(printable(text));
    QString shown = mensagemExibida_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memoMensagem->setPlainText(shown);
}

QString TF_Erro::informacoesTecnicas() const {
    const QString crlf = QStringLiteral("\r\n");
    return kTituloExibida + crlf + mensagemExibida_ + crlf + crlf + kTituloTecnica + crlf +
           sMensagemTecnica + crlf;
}

void TF_Erro::SpeedButton1Click() {
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QGuiApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::Translate(QObject* /*Sender*/, const std::exception_ptr& E) {
    if (!E || isSilentAbort(E))
        return;
    // A second error while this one is being shown (it can arrive through the
    // dialog's own message loop) waits its turn, so two messages never mix.
    // So does a second online-accounting error while its list is open: both
    // would work on the one inconsistency table.
    if (showing_ || (inconsistencies_ && isOnlineAccounting(ui::exceptionText(E)))) {
        pending_.push_back(E);
        return;
    }
    handle(E);
    drainPending();
}

void TF_Erro::drainPending() {
    while (!showing_ && !inconsistencies_ && !pending_.empty()) {
        std::exception_ptr next = pending_.front();
        pending_.pop_front();
        handle(next);
    }
}

void TF_Erro::handle(const std::exception_ptr& error) {
    try {
        const QString raw = ui::exceptionText(error);
        if (!isOnlineAccounting(raw)) {
            showMessage(raw);
            return;
        }
        try {
            // Nothing recorded to list: the error is told as any other, so
            // that it never vanishes without a word.
            if (!processInconsistencies())
                showMessage(raw);
        } catch (...) {
            // Recording them failed: the user sees that error like any other.
            showMessage(ui::exceptionText(std::current_exception()));
        }
    } catch (...) {
        // The handler itself must never fail: the last word is a plain box.
        try {
            ui::showError(nullptr, ui::exceptionText(std::current_exception()));
        } catch (...) {
        }
    }
}

QString TF_Erro::translateMessage(const QString& raw) {
    db::Query q;
    q.sql() << QStringLiteral("select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual");
    q.setText(QStringLiteral("1"), raw);
    q.open();
    if (q.eof())
        return QString();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

void TF_Erro::showMessage(const QString& raw) {
    sMensagemTecnica = raw;
    QString shown;
    if (raw.startsWith(QLatin1String("ORA-00054"))) {
        // Another session holds the lock: asking the server for its words
        // would wait for that same lock again (the embedded engine locks the
        // whole file), so the lock is told here, once, after one wait.
        shown = tr("O registro está bloqueado por outro usuário. Tente novamente em instantes.");
    } else {
        try {
            shown = translateMessage(raw);
        } catch (...) {
            // The server could not say it in its words (connection lost,
            // routine failed): show what we have, and why it stays
            // untranslated unless that is the very same error.
            const QString why = ui::exceptionText(std::current_exception());
            shown = why == raw ? raw
                               : raw + QStringLiteral("\n\n") +
                                     tr("Não foi possível obter a mensagem do servidor:") +
                                     QStringLiteral("\n") + why;
        }
    }
    setMemo(shown);
    memoMensagem->moveCursor(QTextCursor::Start);
    // Drawn at the first showing: the dialog is created while the module is
    // being loaded, before the module's own resources are registered.
    if (imgFundo->pixmap().isNull()) {
        imgFundo->setPixmap(picture(QStringLiteral(":/errors/fundo_erro.svg"), QSize(479, 209)));
        imgSinal->setPixmap(picture(QStringLiteral(":/errors/sinal_erro.svg"), QSize(48, 49)));
    }
    showing_ = true;
    struct Shown {
        bool& flag;
        ~Shown() { flag = false; }
    } shownGuard{showing_};
    ui::dialogs().execModal(this);
}

bool TF_Erro::processInconsistencies() {
    inconsistencies_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } runningGuard{inconsistencies_};

    execBlock(
        block({"BEGIN", "  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"}));
    std::exception_ptr listing;
    bool listed = false;
    try {
        auto form = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        F_ProcessarContabilizacaoInconsistencia = form.get();
        struct Release {
            std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia>& form;
            ~Release() {
                if (F_ProcessarContabilizacaoInconsistencia == form.get())
                    F_ProcessarContabilizacaoInconsistencia = nullptr;
                form.reset();
            }
        } release{form};
        form->Q_Inconsistencia.close();
        form->reabrirLista();
        if (form->Q_Inconsistencia.recordCount() > 0) {
            listed = true;
            ui::dialogs().execModal(form.get());
        }
    } catch (...) {
        listing = std::current_exception();
    }
    // Cleared whatever became of the list, so that the same inconsistencies
    // do not come back with the next error.
    std::exception_ptr clearing;
    try {
        execBlock(block({"BEGIN", "  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                         "  DELETE ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"}));
    } catch (...) {
        clearing = std::current_exception();
    }
    // The failures go to the user as any other error; an online-accounting
    // text in them must not start this path again.
    for (const std::exception_ptr& failure : {listing, clearing})
        if (failure)
            showMessage(ui::exceptionText(failure));
    return listed || listing || clearing;
}

} // namespace zelto::errors
