/*
 * Maps each configuration value to its environment variable and reads it afresh on every call, so
 * nothing is cached between calls.
 */
#include "Configuracao.h"

#include <QProcessEnvironment>

namespace zelto::session {

const char* configVariable(ConfigValue which) {
    switch (which) {
    case ConfigValue::ServerName:
        return "ZELTO_SERVER_NAME";
    case ConfigValue::UserName:
        return "ZELTO_USER_NAME";
    case ConfigValue::Password:
        return "ZELTO_PASSWORD";
    case ConfigValue::RolePassword:
        return "ZELTO_ROLE_PASSWORD";
    }
    return "";
}

std::optional<QString> configValue(ConfigValue which) {
    const QString name = QLatin1String(configVariable(which));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tests presence, not content: a variable set to empty text gives an empty string, not
    // nullopt.
    if (!env.contains(name))
        return std::nullopt;
    return env.value(name);
}

} // namespace zelto::session
