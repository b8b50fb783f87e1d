#include "ConnectorRegistry.h"

#include "DatabaseError.h"

#include <QHash>
#include <mutex>

namespace zelto::db {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, Connector> connectors;
};

// Never destroyed: a module unloaded at exit may still ask after this
// library's globals are gone.
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

bool schemeCharacter(QChar c, bool first) {
    const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    if (first)
        return letter;
    return letter || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The length of a leading "scheme:", 0 when there is none. One letter before
// the colon is a drive, not a scheme.
int schemeLength(const QString& setting) {
    const int colon = int(setting.indexOf(QLatin1Char(':')));
    if (colon < 2)
        return 0;
    for (int i = 0; i < colon; ++i)
        if (!schemeCharacter(setting[i], i == 0))
            return 0;
    return colon;
}

} // namespace

void registerConnector(const QString& scheme, const Connector& connector) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.connectors.insert(scheme.toLower(), connector);
}

void unregisterConnector(const QString& scheme) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.connectors.remove(scheme.toLower());
}

bool hasConnector(const QString& scheme) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.connectors.contains(scheme.toLower());
}

QString connectorScheme(const QString& setting) {
    if (setting.isEmpty())
        return QString();
    const int n = schemeLength(setting);
    return n ? setting.left(n).toLower() : QString::fromLatin1(kEmbeddedScheme);
}

std::optional<QString> embeddedFilePath(const QString& setting) {
    if (setting.isEmpty() || connectorScheme(setting) != QLatin1String(kEmbeddedScheme))
        return std::nullopt;
    const int n = schemeLength(setting);
    if (n == 0)
        return setting;
    QString path = setting.mid(n + 1);
    // "sqlite:///dados/zelto.db": the URL form of an absolute path.
    if (path.startsWith(QLatin1String("///")))
        path.remove(0, 2);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::unique_ptr<Connection> openConnection(const QString& setting, const QString& user,
                                           const QString& password) {
    const QString scheme = connectorScheme(setting);
    if (scheme.isEmpty())
        throw DatabaseError(oraText(12154, QStringLiteral("TNS:could not resolve the connect "
                                                          "identifier specified: no database "
                                                          "named (the connection setting is "
                                                          "empty)")));
    Connector connector;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        connector = r.connectors.value(scheme);
    }
    if (!connector)
        throw DatabaseError(
            oraText(12154, QStringLiteral("TNS:could not resolve the connect identifier "
                                          "specified: no database driver for \"%1:\" in this "
                                          "program")
                               .arg(scheme)));
    return connector(setting, user, password);
}

} // namespace zelto::db
