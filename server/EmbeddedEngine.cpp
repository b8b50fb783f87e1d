/*
 * Joins the connector registry to Session: registration stores openEmbedded under the embedded
 * scheme, and each call of it resolves the setting to a file path and logs in there.
 */
#include "EmbeddedEngine.h"

#include "Session.h"

#include "platform/db/DatabaseError.h"

namespace zelto::server {

std::unique_ptr<db::Connection> openEmbedded(const QString& setting, const QString& user,
                                             const QString& password) {
    const std::optional<QString> path = db::embeddedFilePath(setting);
    // A setting without a file path ends here, before a login is tried.
    if (!path)
        throw db::DatabaseError(db::oraText(
            12154, QStringLiteral("TNS:could not resolve the connect identifier specified: "
                                  "the setting names no database file")));
    return Session::login(*path, user, password);
}

void registerEmbeddedEngine() {
    db::registerConnector(QString::fromLatin1(db::kEmbeddedScheme), &openEmbedded);
}

} // namespace zelto::server
