#pragma once
// The silent abort: ends the current user action without a message. The
// action guard swallows it; the exception dialog never shows it.
#include <exception>

namespace zelto::ui {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abortSilently() {
    throw Abort();
}

} // namespace zelto::ui
