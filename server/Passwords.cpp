#include "Passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto::server {

namespace {

void initSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// The UTF-8 bytes of a secret, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& s) : bytes_(s.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

// Letters and digits only, so the password can stand unquoted after
// IDENTIFIED BY; 24 characters carry about 142 bits.
QString randomPassword() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char text[24];
    for (char& c : text)
        c = alphabet[randombytes_uniform(sizeof alphabet - 1)];
    QString password = QString::fromLatin1(text, sizeof text);
    sodium_memzero(text, sizeof text);
    return password;
}

std::optional<DemoPasswords> fromEnvironment() {
    const char* user = std::getenv("ZELTO_DEMO_PASSWORD");
    if (!user || !*user)
        return std::nullopt;
    const char* role = std::getenv("ZELTO_DEMO_ROLE_PASSWORD");
    DemoPasswords p;
    p.user = QString::fromUtf8(user);
    p.role = role && *role ? QString::fromUtf8(role) : p.user;
    return p;
}

DemoPasswords readFile(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read the demo password file " + path.toStdString() + ": " +
                                 std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " is not a regular file");
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " must belong to you and be readable by you only (chmod 600)");
    }
    QByteArray content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        content.append(buffer, static_cast<int>(n));
    }
    sodium_memzero(buffer, sizeof buffer);
    ::close(fd);

    DemoPasswords p;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("user="))
            p.user = QString::fromUtf8(line.mid(5));
        else if (line.startsWith("role="))
            p.role = QString::fromUtf8(line.mid(5));
    }
    sodium_memzero(content.data(), static_cast<size_t>(content.size()));
    if (p.user.isEmpty())
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " has no line user=...");
    if (p.role.isEmpty())
        p.role = p.user;
    return p;
}

DemoPasswords createFile(const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the folder " + dir.toStdString());
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    const QByteArray file = QFile::encodeName(path);
    const int fd =
        ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create the demo password file " + path.toStdString() +
                                 ": " + std::strerror(errno));
    DemoPasswords p{randomPassword(), randomPassword()};
    QByteArray content = "user=" + p.user.toUtf8() + "\nrole=" + p.role.toUtf8() + "\n";
    const bool ok = ::write(fd, content.constData(), static_cast<size_t>(content.size())) ==
                    static_cast<ssize_t>(content.size());
    sodium_memzero(content.data(), static_cast<size_t>(content.size()));
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write the demo password file " + path.toStdString());
    return p;
}

} // namespace

std::string hashPassword(const QString& password, HashStrength strength) {
    initSodium();
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    const bool minimal = strength == HashStrength::Minimal;
    const unsigned long long ops =
        minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), ops, mem) != 0)
        throw std::runtime_error("password hashing failed (out of memory)");
    return hash;
}

bool verifyPassword(const std::string& hash, const QString& password) {
    initSodium();
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

QString defaultDemoPasswordFile() {
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zelto/demo-passwords");
}

DemoPasswords demoPasswords(bool createIfMissing, QString* source) {
    initSodium();
    if (auto env = fromEnvironment()) {
        if (source)
            *source = QStringLiteral("environment (ZELTO_DEMO_PASSWORD)");
        return *env;
    }
    const QString named = QString::fromLocal8Bit(qgetenv("ZELTO_DEMO_PASSWORD_FILE"));
    const QString path = named.isEmpty() ? defaultDemoPasswordFile() : named;
    if (source)
        *source = path;
    if (QFileInfo::exists(path))
        return readFile(path);
    if (!createIfMissing)
        throw std::runtime_error("no demo passwords: set ZELTO_DEMO_PASSWORD or write the file " +
                                 path.toStdString());
    return createFile(path);
}

} // namespace zelto::server
