#pragma once
// The one way into the suite's database for the programs that log a user in
// (the host, the batch zelto-balanco, zdb on a database server): the
// passwords found where the operator left them, the session opened through the
// connector of the setting's engine, the application role enabled and the
// national-language settings made; every secret wiped once used.
#include "platform/db/Connection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelto::server {

struct LoginRequest {
    QString setting; // the database: a file of the embedded engine or another engine's setting
    QString user;
    // Take the passwords from the demo setting when the environment has none.
    bool demo = false;
    // Asks for the user's password when neither the environment nor the demo
    // setting gives one; nullopt when the user gives up. Without it there is
    // no prompt, and a missing password is refused.
    std::function<std::optional<QString>(const QString& user)> promptPassword;
};

// Why the login did not happen, in a sentence for the user (never a secret).
// A database refusal comes as db::DatabaseError instead, with the server's text.
class LoginError : public std::runtime_error {
public:
    explicit LoginError(const QString& text, bool cancelled = false)
        : std::runtime_error(text.toStdString()), text_(text), cancelled_(cancelled) {}
    const QString& text() const { return text_; }
    // The user closed the password prompt: nothing to tell.
    bool cancelled() const { return cancelled_; }

private:
    QString text_;
    bool cancelled_;
};

// The passwords come from ZELTO_PASSWORD and ZELTO_ROLE_PASSWORD, then from
// the demo setting (request.demo), then (the user's only) from the prompt. A
// role password the role statement cannot carry (it holds a double quote) is
// refused before anything is opened; an empty one enables no role. Throws
// LoginError, or db::DatabaseError when the database refuses (ORA-01017 for a
// wrong password, ORA-01979 for a wrong role password, ...).
std::unique_ptr<db::Connection> logIn(const LoginRequest& request);

} // namespace zelto::server
