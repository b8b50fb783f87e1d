/*
 * Sorts exceptions caught from user actions: a silent abort ends here, any other goes to the one
 * hook shared by the whole process, or to an error box while that hook is empty.
 */
#include "ActionGuard.h"

#include "Abort.h"
#include "Dialogs.h"

#include "platform/db/DatabaseError.h"

#include <QString>

namespace zelto::ui {

namespace {
ExceptionHook& hook() {
    static ExceptionHook h;
    return h;
}
} // namespace

void setExceptionHook(ExceptionHook h) {
    hook() = std::move(h);
}
void resetExceptionHook() {
    hook() = nullptr;
}

QString exceptionText(const std::exception_ptr& error) {
    // Rethrowing brings the concrete type back; the database error is tried first so that its own
    // text is used.
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void handleException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return; // the action already told the user what was wrong
    } catch (...) {
    }
    if (hook()) {
        hook()(error);
        return;
    }
    showError(nullptr, exceptionText(error));
}

} // namespace zelto::ui
