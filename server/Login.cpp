#include "Login.h"

#include "Passwords.h"

#include "platform/db/ConnectorRegistry.h"

#include <cstdlib>

namespace zelto::server {

namespace {

// Read straight from the environment, so that no copy of the whole
// environment is left behind; the caller wipes the one it gets.
QString secretFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

} // namespace

std::unique_ptr<db::Connection> logIn(const LoginRequest& request) {
    QString password = secretFromEnvironment("ZELTO_PASSWORD");
    QString rolePassword = secretFromEnvironment("ZELTO_ROLE_PASSWORD");
    QString roleStatement;
    const WipeOnExit wipe{&password, &rolePassword, &roleStatement};
    if (request.demo && (password.isEmpty() || rolePassword.isEmpty())) {
        std::optional<DemoPasswords> demo;
        try {
            demo.emplace(demoPasswords(false));
        } catch (const std::runtime_error& e) {
            throw LoginError(QString::fromUtf8(e.what()));
        }
        if (password.isEmpty())
            password = demo->user;
        if (rolePassword.isEmpty())
            rolePassword = demo->role;
    }
    if (password.isEmpty() && request.promptPassword) {
        std::optional<QString> typed = request.promptPassword(request.user);
        if (!typed)
            throw LoginError(QString(), true);
        password = *typed;
        wipeSecret(*typed);
    }
    if (password.isEmpty())
        throw LoginError(QStringLiteral("Informe a senha (ZELTO_PASSWORD ou --demo)."));
    // The role password goes into the statement as a quoted name, where a
    // double quote cannot stand: such a password can never enable the role.
    if (rolePassword.contains(QLatin1Char('"')))
        throw LoginError(
            QStringLiteral("A senha do perfil de acesso ZELTO_USER contém aspas duplas (\"),"
                           " que não podem fazer parte dela. Corrija ZELTO_ROLE_PASSWORD"
                           " ou a configuração de demonstração."));

    std::unique_ptr<db::Connection> session =
        db::openConnection(request.setting, request.user, password);
    wipeSecret(password);
    if (!rolePassword.isEmpty()) {
        roleStatement =
            QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"%1\"").arg(rolePassword);
        wipeSecret(rolePassword);
        session->execute(roleStatement, {});
        wipeSecret(roleStatement);
    }
    session->execute(QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;"), {});
    return session;
}

} // namespace zelto::server
