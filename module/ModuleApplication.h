#pragma once
// The module's own application object: it owns the module-wide objects from
// the library's start until LibExit, in the order they are created, and runs
// the steps of the three exports.
#include "platform/db/Connection.h"
#include "platform/ui/ActionGuard.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QDialog;

namespace zelto::module {

class ModuleApplication : public QObject {
    Q_OBJECT
public:
    ModuleApplication();
    ~ModuleApplication() override;

    static ModuleApplication* instance();

    // Library start: create the module-wide objects.
    void start();
    // DBSync: attach to the host's session, take over its parameters and language.
    void dbSync(db::Connection* hostSession);
    // Ex_F_RBalancoPatrimonialFinanceiro.
    void openReport(bool modal);
    // LibExit: destroy the module-wide objects, in creation order.
    void exit();

    // The exception dialog's handler, once that dialog is part of the module;
    // DBSync installs it as the exception hook.
    void setErrorDialogHook(ui::ExceptionHook hook) { errorDialogHook_ = std::move(hook); }

    // Server and local clock may differ by at most this (three hours).
    static constexpr double kMaxClockDifferenceDays = 0.125;
    static bool clocksAgree(double serverDays, double localDays);

private:
    std::vector<QPointer<QObject>> owned_; // creation order
    // Report forms shown on the non-modal path and not yet closed. Their code
    // leaves with the library, so LibExit does not leave them behind.
    std::vector<QPointer<QWidget>> nonModalForms_;
    ui::ExceptionHook errorDialogHook_;
    bool hookInstalled_ = false;
};

} // namespace zelto::module
