#include "ConnectorRegistry.h"

#include "DatabaseError.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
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

namespace {

// Where a host name of a message ends: blank space or a quote around it.
bool endsHost(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
           c == QLatin1Char('`') || c == QLatin1Char('/') || c == QLatin1Char('?') ||
           c == QLatin1Char('#');
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

struct Span {
    qsizetype from;
    qsizetype to;
};

// The password of the URI authority that starts at `start`: the part before
// the last '@' of the line (a malformed password may hold blanks, quotes,
// '/' or '@') is the user's, and its password all after the first ':' there.
// Without '@', a "host:port" whose port is no number is taken for a user and
// password whose '@' is missing. Masking too much only hides a part of the
// message; masking too little would show the secret.
std::optional<Span> authorityPassword(const QString& text, qsizetype start, qsizetype lineEnd) {
    const QString rest = text.mid(start, lineEnd - start);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const qsizetype colon = rest.left(at).indexOf(QLatin1Char(':'));
        if (colon >= 0 && at > colon + 1)
            return Span{start + colon + 1, start + at};
        return std::nullopt;
    }
    qsizetype hostEnd = 0;
    bool inBrackets = false; // brackets hold an address's own colons ("[::1]:5432")
    while (hostEnd < rest.size() && (inBrackets || !endsHost(rest[hostEnd]))) {
        if (rest[hostEnd] == QLatin1Char('['))
            inBrackets = true;
        else if (rest[hostEnd] == QLatin1Char(']'))
            inBrackets = false;
        ++hostEnd;
    }
    inBrackets = false;
    for (qsizetype i = 0; i < hostEnd; ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('['))
            inBrackets = true;
        else if (c == QLatin1Char(']'))
            inBrackets = false;
        else if (c == QLatin1Char(':') && !inBrackets) {
            qsizetype portEnd = i + 1;
            while (portEnd < hostEnd && rest[portEnd] != QLatin1Char(','))
                ++portEnd;
            if (!allDigits(rest.mid(i + 1, portEnd - i - 1)))
                return Span{start + i + 1, start + hostEnd};
        }
    }
    return std::nullopt;
}

// Where the password parts of the settings quoted in `text` stand.
std::vector<Span> passwordSpans(const QString& text) {
    std::vector<Span> spans;
    static const QRegularExpression uri(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://"));
    for (QRegularExpressionMatch m = uri.match(text); m.hasMatch();
         m = uri.match(text, m.capturedEnd())) {
        const qsizetype start = m.capturedEnd();
        // Up to the end of the line or the next setting on it.
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QRegularExpressionMatch next = uri.match(text, start);
        if (next.hasMatch() && next.capturedStart() < lineEnd)
            lineEnd = next.capturedStart();
        if (const auto span = authorityPassword(text, start, lineEnd))
            spans.push_back(*span);
    }
    // password=VALUE, in a URI's parameters or the keyword form, the value
    // quoted (with its escapes) or plain up to the next blank or '&'.
    static const QRegularExpression keyword(
        QStringLiteral("\\bpassword\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'?|[^\\s&\"']*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyword.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0)
            spans.push_back({m.capturedStart(1), m.capturedEnd(1)});
    }
    return spans;
}

} // namespace

QString withoutPasswords(const QString& text, const QString& setting) {
    // The setting's own password parts, as written and as the driver reads
    // them (percent-decoded, unquoted), wherever the message repeats them.
    QStringList secrets;
    for (const Span& span : passwordSpans(setting)) {
        const QString written = setting.mid(span.from, span.to - span.from);
        QString unquoted = written;
        if (unquoted.startsWith(QLatin1Char('\'')))
            unquoted = unquoted.mid(1).chopped(unquoted.endsWith(QLatin1Char('\'')) ? 1 : 0);
        static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
        unquoted.replace(escape, QStringLiteral("\\1"));
        secrets << written << unquoted << QUrl::fromPercentEncoding(written.toUtf8());
    }
    secrets.removeAll(QString());
    secrets.removeDuplicates();
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });

    QString out = text;
    std::vector<Span> spans = passwordSpans(out);
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> merged;
    for (const Span& span : spans)
        if (!merged.empty() && span.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, span.to);
        else
            merged.push_back(span);
    // From the last, so that the earlier ones stay where they were.
    for (auto it = merged.rbegin(); it != merged.rend(); ++it)
        out.replace(it->from, it->to - it->from, QStringLiteral("***"));
    for (const QString& secret : secrets)
        out.replace(secret, QStringLiteral("***"));
    return out;
}

} // namespace zelto::db
