#pragma once
// The configuration values of the module's own connection. None has a
// default: an operator sets them in the environment of the suite's process.
//   ZELTO_SERVER_NAME     the database service (here: the database file)
//   ZELTO_USER_NAME       the database user
//   ZELTO_PASSWORD        that user's password
//   ZELTO_ROLE_PASSWORD   the password of the application role ZELTO_USER
#include <QString>
#include <optional>

namespace zelto::session {

enum class ConfigValue { ServerName, UserName, Password, RolePassword };

// nullopt when the value is not set.
std::optional<QString> configValue(ConfigValue which);
const char* configVariable(ConfigValue which);

} // namespace zelto::session
