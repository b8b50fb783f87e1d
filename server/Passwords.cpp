/*
 * Hashes and verifies passwords with libsodium, and finds or creates the pair of demo passwords.
 * The demo pair is looked for in the environment first, then in a file, which is created with
 * random passwords if the caller allows it. The folder is checked before the file is opened, both
 * for reading and for creating. Temporary buffers that held a secret are overwritten before they
 * are released, so the order of copying, wiping and throwing matters throughout.
 */
#include "Passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
    // The static runs sodium_init once, on the first call. It returns 1 when the library was
    // already initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// The UTF-8 bytes of a secret, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& s) : bytes_(s.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    // Not copyable: QByteArray shares its buffer between copies, and data() in the destructor
    // would then detach and wipe a fresh copy instead of the secret.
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

// The folder of the password file must be one that no other user can change:
// owned by this user (or root), and writable by group or others only when its
// sticky bit keeps them from removing or renaming this user's files (as /tmp).
// Its permissions are never changed here: that is the owner's decision.
void checkFolder(const QString& dir) {
    const std::string name = dir.toStdString();
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        throw std::runtime_error("cannot use the folder " + name +
                                 " of the demo password file: " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error("the demo password file's folder " + name + " is not a folder");
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        throw std::runtime_error("the folder " + name +
                                 " of the demo password file belongs to another user;"
                                 " choose a folder of your own");
    // Mode 0777 is refused here, while 01777 passes thanks to its sticky bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        throw std::runtime_error("the folder " + name +
                                 " of the demo password file can be changed by other users;"
                                 " choose a folder only you can write (or chmod go-w it)");
}

// Makes the folders of dir that do not exist yet, each for its owner only
// (0700); folders that already exist are left untouched.
void makeMissingFolders(const QString& dir) {
    QStringList missing;
    // Climbs from dir to the nearest folder that exists, prepending so that parents come before
    // children. With /home/a present, /home/a/x/y gives /home/a/x, then /home/a/x/y. A path that
    // is its own parent, such as the root, ends the climb.
    for (QString at = QDir::cleanPath(dir); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    // EEXIST is accepted because another process may have made the folder since the climb.
    for (const QString& folder : missing)
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create the folder " + folder.toStdString() + ": " +
                                     std::strerror(errno));
}

std::optional<DemoPasswords> fromEnvironment() {
    const char* user = std::getenv("ZELTO_DEMO_PASSWORD");
    if (!user || !*user)
        return std::nullopt;
    const char* role = std::getenv("ZELTO_DEMO_ROLE_PASSWORD");
    DemoPasswords p;
    p.user = QString::fromUtf8(user);
    // An unset or empty role variable makes the role share the user's password.
    p.role = role && *role ? QString::fromUtf8(role) : p.user;
    return p;
}

DemoPasswords readFile(const QString& path) {
    checkFolder(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read the demo password file " + path.toStdString() + ": " +
                                 std::strerror(errno));
    struct stat st {};
    // Asked of the open descriptor, not the path, so the type, owner, mode and size belong to the
    // very file that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " is not a regular file");
    }
    // A single permission bit for group or others is enough to refuse: 0640 & 077 leaves 040, 0600
    // & 077 leaves 0. Root's ownership, accepted for the folder, is not accepted here unless the
    // process runs as root.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " must belong to you and be readable by you only (chmod 600)");
    }
    if (st.st_size > 65536) {
        ::close(fd);
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " is too large to be a password file");
    }
    // Read into one buffer of the file's size, so no grown-out copy is left.
    QByteArray content(static_cast<qsizetype>(st.st_size), '\0');
    qsizetype got = 0;
    while (got < content.size()) {
        const ssize_t n =
            ::read(fd, content.data() + got, static_cast<size_t>(content.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    // Drops the zero filling that remains when fewer bytes arrived than the size promised.
    content.truncate(got);
    ::close(fd);

    // The lines are read in place: no copy of a password is left behind but
    // the one returned.
    DemoPasswords p;
    const QByteArrayView text(content);
    // Each line is trimmed as a whole, so a carriage return or trailing blanks are not part of a
    // password, but blanks right after the equals sign are. Other lines are ignored, and a
    // repeated key keeps its last value.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        if (line.startsWith("user="))
            p.user = QString::fromUtf8(line.sliced(5));
        else if (line.startsWith("role="))
            p.role = QString::fromUtf8(line.sliced(5));
        start = end + 1;
    }
    // Must follow the parsing, because the view points into this buffer, and precede the check
    // below, so that a throw leaves no unwiped content.
    wipeSecret(content);
    if (p.user.isEmpty())
        throw std::runtime_error("the demo password file " + path.toStdString() +
                                 " has no line user=...");
    if (p.role.isEmpty())
        p.role = p.user;
    return p;
}

DemoPasswords createFile(const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    makeMissingFolders(dir);
    checkFolder(dir);
    const QByteArray file = QFile::encodeName(path);
    // O_EXCL makes creation fail if anything already stands at the path, so existing passwords are
    // never overwritten.
    const int fd =
        ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create the demo password file " + path.toStdString() +
                                 ": " + std::strerror(errno));
    DemoPasswords p{randomPassword(), randomPassword()};
    // Built in one buffer that is wiped; the passwords are plain ASCII.
    QByteArray content;
    // Reserved up front because growing would move the text and leave an unwiped copy behind. The
    // fixed parts take 12 bytes, so two passwords of 24 need 60 of the 64 reserved.
    content.reserve(16 + p.user.size() + p.role.size());
    content.append("user=");
    for (const QChar c : p.user)
        content.append(static_cast<char>(c.unicode()));
    content.append("\nrole=");
    for (const QChar c : p.role)
        content.append(static_cast<char>(c.unicode()));
    content.append('\n');
    const bool ok = ::write(fd, content.constData(), static_cast<size_t>(content.size())) ==
                    static_cast<ssize_t>(content.size());
    wipeSecret(content);
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write the demo password file " + path.toStdString());
    return p;
}

} // namespace

void wipeSecret(QString& secret) {
    // A buffer shared with another string is only let go: data() would detach first and wipe the
    // new copy. Otherwise the whole capacity is cleared, since remains of longer text may lie past
    // the current size.
    if (secret.isDetached())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.capacity()) * sizeof(QChar));
    secret = QString();
}

void wipeSecret(QByteArray& secret) {
    if (secret.isDetached())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.capacity()));
    secret = QByteArray();
}

// The result is a text that carries its own salt and cost limits, so verifyPassword needs no
// strength, and hashing the same password twice gives different texts.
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
    // A valid hash fits in crypto_pwhash_STRBYTES with its closing zero; an empty or longer one
    // counts as a mismatch, not an error.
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

// Throws std::runtime_error when no pair can be had. A file that exists but fails a check is
// reported, never replaced by a new one.
DemoPasswords demoPasswords(bool createIfMissing, QString* source) {
    initSodium();
    if (auto env = fromEnvironment()) {
        if (source)
            *source = QStringLiteral("environment (ZELTO_DEMO_PASSWORD)");
        return *env;
    }
    const QString named = QString::fromLocal8Bit(qgetenv("ZELTO_DEMO_PASSWORD_FILE"));
    const QString path = named.isEmpty() ? defaultDemoPasswordFile() : named;
    // Set before the file is touched, so the caller knows the path even when reading or creating
    // throws.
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
