#pragma once
// The exception dialog: every error that escapes a user action of the module
// ends here. The message the user reads comes from the server
// (zelto.pkg_erro.mensagem_erro); the raw text is kept for "Copiar informações
// técnicas". Errors of the online accounting ("CTB_ONLINE") show the list of
// accounting inconsistencies instead; when there is none to list, the error
// itself is shown.
#include <QDialog>
#include <QString>
#include <deque>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zelto::errors {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* imgFundo = nullptr;
    QLabel* imgSinal = nullptr;
    QPlainTextEdit* memoMensagem = nullptr;
    QPushButton* btnOk = nullptr;
    QMenu* menuMensagem = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The module's exception handler. Never throws. An error that arrives while
    // this dialog is on the screen waits and is shown after it is closed.
    void Translate(QObject* Sender, const std::exception_ptr& E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The displayed message as the memo holds it, line breaks CR LF.
    const QString& mensagemExibida() const { return mensagemExibida_; }
    // The raw text of the last error shown.
    const QString& mensagemTecnica() const { return sMensagemTecnica; }
    // What "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;

    // Line breaks of any kind (LF, CR, CR LF) as CR LF.
    static QString normalizeLineBreaks(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts in the module's language; again at every language change.
    void retranslateUi();
    void handle(const std::exception_ptr& error);
    void drainPending();
    void showMessage(const QString& raw);
    QString translateMessage(const QString& raw);
    // Records, lists and clears the inconsistencies; false when there was
    // nothing to list and no failure of its own was shown instead.
    bool processInconsistencies();
    void setMemo(const QString& text);

    QString sMensagemTecnica;
    QString mensagemExibida_;
    bool showing_ = false;         // the dialog is on the screen
    bool inconsistencies_ = false; // the inconsistency path is running
    std::deque<std::exception_ptr> pending_;
};

// The module-wide instance; set while the module holds one.
extern TF_Erro* F_Erro;

// The texts of the dialog that the code itself writes.
inline const QString kTituloExibida = QStringLiteral("****** Mensagem Exibida ******");
inline const QString kTituloTecnica = QStringLiteral("****** Mensagem Técnica ******");

} // namespace zelto::errors
