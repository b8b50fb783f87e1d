#pragma once
// Exceptions never cross Qt's event loop: every slot that handles a user
// action runs inside guarded(). The silent abort ends the action quietly; any
// other exception goes to the module's exception hook.
#include <QString>
#include <exception>
#include <functional>

namespace zelto::ui {

// Receives every exception that escapes a user action.
using ExceptionHook = std::function<void(std::exception_ptr)>;

// The hook in force; until one is installed, a plain error box with the text.
void setExceptionHook(ExceptionHook hook);
void resetExceptionHook();
void handleException(const std::exception_ptr& error);

// The readable text of an exception (the server's text for database errors).
QString exceptionText(const std::exception_ptr& error);

template <typename F> void guarded(F&& action) {
    try {
        action();
    } catch (...) {
        handleException(std::current_exception());
    }
}

} // namespace zelto::ui
