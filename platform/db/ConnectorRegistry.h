#pragma once
// Opening a session from a connection setting. The setting names the database
// the way an operator writes it (ZELTO_SERVER_NAME, the host's --db): a file
// path or "sqlite:PATH" for the embedded engine, "postgresql://..." for a
// database server. Each engine registers a connector for its scheme in the
// program that carries it (the host, the batch, zdb, the tests); a module asks
// by the setting alone and so never links an engine of its own.
#include "Connection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zelto::db {

// Opens a session as `user`, checking `password`; throws DatabaseError to
// refuse. `setting` is the whole setting, scheme included. The password is
// the caller's: a connector copies none of it beyond the opening.
using Connector = std::function<std::unique_ptr<Connection>(
    const QString& setting, const QString& user, const QString& password)>;

// The embedded engine's scheme; a setting without a scheme is a file for it.
inline constexpr const char* kEmbeddedScheme = "sqlite";

// Registers (or replaces) the connector of a scheme, matched without regard to case.
void registerConnector(const QString& scheme, const Connector& connector);
// Removes the connector of a scheme; nothing when none is registered.
void unregisterConnector(const QString& scheme);
bool hasConnector(const QString& scheme);

// The scheme of a setting, in lower case: the letters before the first ':'
// ("postgresql://db/zelto" is "postgresql"); kEmbeddedScheme for a plain path,
// also a drive letter's ("C:\\dados\\zelto.db"). Empty for an empty setting.
QString connectorScheme(const QString& setting);

// The file an embedded-engine setting names ("sqlite:PATH", "sqlite:///ABSOLUTE"
// or PATH itself); nullopt for any other scheme or an empty setting.
std::optional<QString> embeddedFilePath(const QString& setting);

// Opens a session through the connector of the setting's scheme. Throws
// DatabaseError with ORA-12154 for an empty setting or a scheme nobody
// registered (the setting itself is not repeated: it may carry a secret).
std::unique_ptr<Connection> openConnection(const QString& setting, const QString& user,
                                           const QString& password);

// A text that may hold a connection setting (a message quoting it, a
// driver's complaint about it) with every password part of a setting in it
// replaced by "***": the password of a URI's user ("postgresql://ANA:***@host"),
// also where the setting is too malformed to say where the host begins, and
// the value of a password keyword ("password=***", "?password=***&..."). The
// rest stays, so the message still says what was wrong. Given the setting the
// message is about, the password parts of that setting are also masked
// wherever the text repeats them alone (a driver quoting the value it could
// not read: 'invalid integer value "PASSWORD[" for option "port"').
QString withoutPasswords(const QString& text, const QString& setting = QString());

} // namespace zelto::db
