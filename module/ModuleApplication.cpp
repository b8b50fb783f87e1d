#include "ModuleApplication.h"

#include "balanco/U_RBalancoPatrimonialFinanceiro.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/LookupDialogs.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_ZELTO.h"

#include "platform/db/ConnectorRegistry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDateTime>
#include <cmath>

namespace zelto::module {

namespace {
ModuleApplication* gInstance = nullptr;

// "LANGUAGE" as a whole number; 1 when missing, empty or not a whole number.
int languageOf(const db::Database& db) {
    bool ok = false;
    const int language = db.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}
} // namespace

ModuleApplication::ModuleApplication() {
    setObjectName(QStringLiteral("Application"));
    gInstance = this;
}

ModuleApplication::~ModuleApplication() {
    exit();
    // The hook's code leaves with the library: it must not outlive it.
    if (hookInstalled_)
        ui::resetExceptionHook();
    if (gInstance == this)
        gInstance = nullptr;
}

ModuleApplication* ModuleApplication::instance() {
    return gInstance;
}

void ModuleApplication::start() {
    // The lookup dialogs and the exception dialog come first, then the data
    // module; each joins owned_ in the order it is created.
    for (QObject* dialog : lookup::createLookupDialogs())
        owned_.emplace_back(dialog);
    errors::F_Erro = new errors::TF_Erro();
    owned_.emplace_back(errors::F_Erro);
    // After LibExit the dialog is gone; an error then gets the plain box.
    setErrorDialogHook([](const std::exception_ptr& error) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(nullptr, error);
        else
            ui::showError(nullptr, ui::exceptionText(error));
    });
    session::DataModule_Library = new session::TDataModule_Library(this);
    owned_.emplace_back(session::DataModule_Library);
    // Used only when a query runs while the connection is neither attached
    // nor open: log in with the parameter list's server, user and password,
    // through the engine the program that loaded the module registered for
    // that server's setting. The module carries no engine of its own.
    session::DataModule_Library->Database1.setConnectionFactory(
        [](const db::Database& d) -> std::unique_ptr<db::Connection> {
            return db::openConnection(d.paramValue(QStringLiteral("SERVER NAME")),
                                      d.paramValue(QStringLiteral("USER NAME")),
                                      d.paramValue(QStringLiteral("PASSWORD")));
        });
    ui::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void ModuleApplication::dbSync(db::Connection* hostSession) {
    if (errorDialogHook_) {
        ui::setExceptionHook(errorDialogHook_);
        hookInstalled_ = true;
    }
    db::Database& db = session::DataModule_Library->Database1;
    db.closeDataSets();
    db.close();
    db.attach(hostSession);
    const QString params = session::LeParametrosSessao();
    db.detach();
    db.setParams(params.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    db.attach(hostSession);
    session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(languageOf(db));
}

bool ModuleApplication::clocksAgree(double serverDays, double localDays) {
    // Compared in whole milliseconds, so that exactly three hours apart passes
    // whatever the rounding of the day fractions.
    const qint64 server = std::llround(serverDays * 86400000.0);
    const qint64 local = std::llround(localDays * 86400000.0);
    const qint64 limit = std::llround(kMaxClockDifferenceDays * 86400000.0);
    return !(server - limit > local || server + limit < local);
}

void ModuleApplication::openReport(bool modal) {
    auto* form = new balanco::TF_RBalancoPatrimonialFinanceiro();
    balanco::F_RBalancoPatrimonialFinanceiro = form;
    // The stock locations are chosen through the module-wide lookup dialog.
    form->setPesquisa([](const QString& sql, int resultField, int defaultField, int defaultOperator,
                         const QString& orderField) {
        if (!lookup::F_PesquisaGlobal5)
            return Variant();
        return lookup::F_PesquisaGlobal5->Open(sql, resultField, defaultField, defaultOperator,
                                               lookup::pgStyle::pgWordSearch, orderField);
    });
    if (!modal) {
        // Shown and left to the user; it goes away when closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        nonModalForms_.emplace_back(form);
        form->show();
        return;
    }
    struct Destroy {
        balanco::TF_RBalancoPatrimonialFinanceiro* form;
        ~Destroy() {
            if (balanco::F_RBalancoPatrimonialFinanceiro == form)
                balanco::F_RBalancoPatrimonialFinanceiro = nullptr;
            delete form;
        }
    } destroy{form};
    const DateTime server = session::DataHoraServidor();
    const DateTime local = DateTime::fromQDateTime(QDateTime::currentDateTime());
    if (!clocksAgree(server.days(), local.days())) {
        ui::showWarning(
            nullptr,
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    ui::dialogs().execModal(form);
}

void ModuleApplication::exit() {
    for (QPointer<QWidget>& form : nonModalForms_)
        delete form.data();
    nonModalForms_.clear();
    for (QPointer<QObject>& object : owned_) {
        if (object == session::DataModule_Library)
            session::DataModule_Library = nullptr;
        delete object.data();
    }
    owned_.clear();
}

} // namespace zelto::module
