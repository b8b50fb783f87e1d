#pragma once
// The module started and attached to a suite database, as the host leaves it
// after DBSync, with the exception dialog as the error hook. The host's
// session is seen through a connection that notes every statement and can be
// told to fail some of them, as a lost connection would.
#include "../session/SessionFixture.h"

#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/ModuleApplication.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/ActionGuard.h"
#include "session/U_Datamodule_Library.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <functional>

namespace zelto::test {

class WatchedConnection : public db::Connection {
public:
    explicit WatchedConnection(db::Connection& inner) : inner_(inner) {}
    QStringList statements;
    // Statements containing this text fail with failureText.
    QString failWhenContains;
    QString failureText = QStringLiteral("ORA-03113: end-of-file on communication channel");

    db::ResultSet execute(const QString& statement, const std::vector<db::Param>& params) override {
        statements << statement;
        if (!failWhenContains.isEmpty() &&
            statement.contains(failWhenContains, Qt::CaseInsensitive))
            throw db::DatabaseError(failureText);
        return inner_.execute(statement, params);
    }
    QString userName() const override { return inner_.userName(); }

private:
    db::Connection& inner_;
};

// What a modal window showed at the moment it was shown.
struct Shown {
    QString window;  // object name
    QString message; // the error dialog's memo, CR LF line breaks
};

class ErrosFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        auto owned = std::make_unique<DialogRecorder>();
        screen = owned.get();
        // A window run modally is noted with what it showed and accepted.
        screen->onModal = [this](QDialog* dialog) {
            Shown s{dialog->objectName(), {}};
            if (auto* erro = qobject_cast<errors::TF_Erro*>(dialog))
                s.message = erro->mensagemExibida();
            shown.push_back(s);
            if (whileShown) {
                auto action = whileShown;
                action(dialog);
            }
            return int(QDialog::Accepted);
        };
        ui::setDialogs(std::move(owned)); // the fixture's recorder goes with TearDown
        watched = std::make_unique<WatchedConnection>(*session);
        app = std::make_unique<module::ModuleApplication>();
        app->start();
        app->dbSync(watched.get());
    }
    void TearDown() override {
        app.reset();
        ui::resetExceptionHook();
        SessionFixture::TearDown();
    }

    // An error escaping a user action, as the action guard hands it on.
    template <class E> void raise(const E& error) {
        ui::guarded([&] { throw error; });
    }

    // The inconsistencies the online accounting found, waiting in the session.
    void pendingInconsistency(int empresa, const QString& data, int chave, const QString& especie,
                              const QString& documento, const QString& descricao) {
        session->execute(
            QStringLiteral("select zelto_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia("
                           ":e, to_date(:d, 'dd/mm/yyyy'), :c, :es, :doc, :desc) x from dual"),
            {db::Param{QStringLiteral("e"), db::ParamType::Integer, Variant(empresa)},
             db::Param{QStringLiteral("d"), db::ParamType::Text, Variant(data)},
             db::Param{QStringLiteral("c"), db::ParamType::Integer, Variant(chave)},
             db::Param{QStringLiteral("es"), db::ParamType::Text, Variant(especie)},
             db::Param{QStringLiteral("doc"), db::ParamType::Text, Variant(documento)},
             db::Param{QStringLiteral("desc"), db::ParamType::Text, Variant(descricao)}});
    }
    qint64 recordedInconsistencies() {
        return count(
            QStringLiteral("select count(*) from zelto_fis.inconsistencia_contabilizacao"));
    }

    errors::TF_Erro& dialog() { return *errors::F_Erro; }

    DialogRecorder* screen = nullptr;
    std::vector<Shown> shown; // the windows run modally, in order
    // Runs while a modal window is up (as the window's own message loop would).
    std::function<void(QDialog*)> whileShown;
    std::unique_ptr<WatchedConnection> watched;
    std::unique_ptr<module::ModuleApplication> app;
};

} // namespace zelto::test
