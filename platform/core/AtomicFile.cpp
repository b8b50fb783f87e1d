#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto {

namespace {

constexpr qsizetype kBufferSize = 256 * 1024;
constexpr int kMaxLinks = 40; // as the system gives up on a path

// ".NAME.zelto-PID-XXXXXX.part": hidden from a file manager while it is
// written, and telling whose it is and which program made it.
QString temporaryPrefix(const QString& fileName) {
    return QStringLiteral(".") + fileName.left(150) + QStringLiteral(".zelto-");
}

QString quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("Não foi possível gravar %1: %2.").arg(quoted(path), reason);
}

// What stands at a path that is not a regular file, in the words of a message.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("é uma pasta");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("é um dispositivo");
    if (S_ISFIFO(mode))
        return QStringLiteral("é um pipe nomeado (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("é um socket");
    return QStringLiteral("não é um arquivo comum");
}

QString refusal(const QString& asked, mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("O caminho %1 é uma pasta, não um arquivo.").arg(quoted(asked));
    return QStringLiteral("O caminho %1 %2, não um arquivo; nada foi gravado nele.")
        .arg(quoted(asked), kindOf(mode));
}

// The permissions of a new file under the process's umask. Read from the
// kernel where it tells, since setting the umask to read it would change it
// for a moment for every thread of the program.
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct Resolved {
    QString path; // the last link's target, or the path itself
    bool exists = false;
    struct stat st {};
    int error = 0;         // errno of a failed look, ELOOP for a circle of links
    bool dangling = false; // a link whose target does not exist
};

Resolved follow(const QString& asked) {
    Resolved r;
    r.path = QFileInfo(asked).absoluteFilePath();
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        if (::lstat(QFile::encodeName(r.path).constData(), &r.st) != 0) {
            if (errno != ENOENT)
                r.error = errno;
            // A link to nothing is refused: the link may have been left by
            // someone else, pointing where its owner wants a file of ours made.
            r.dangling = errno == ENOENT && hop > 0;
            return r;
        }
        if (!S_ISLNK(r.st.st_mode)) {
            r.exists = true;
            return r;
        }
        const QString link = QFile::symLinkTarget(r.path);
        if (link.isEmpty()) {
            r.error = EINVAL;
            return r;
        }
        r.path = QDir::cleanPath(link);
    }
    r.error = ELOOP;
    return r;
}

// The checks before anything is written: the target found and fit to be
// replaced or created. Throws with the message for the user.
Resolved checked(const QString& asked) {
    if (asked.trimmed().isEmpty())
        throw FileWriteError(QStringLiteral("Não foi informado o caminho do arquivo."));
    Resolved r = follow(asked);
    if (r.error != 0)
        throw FileWriteError(cannotWrite(asked, systemErrorText(r.error)));
    if (r.dangling)
        throw FileWriteError(
            QStringLiteral("O caminho %1 é um atalho (link simbólico) para %2, que não existe; "
                           "nada foi gravado.")
                .arg(quoted(asked), quoted(r.path)));
    if (r.exists && !S_ISREG(r.st.st_mode))
        throw FileWriteError(refusal(asked, r.st.st_mode));
    const QString folder = QFileInfo(r.path).absolutePath();
    struct stat fs {};
    if (::stat(QFile::encodeName(folder).constData(), &fs) != 0 || !S_ISDIR(fs.st_mode))
        throw FileWriteError(QStringLiteral("A pasta %1 não existe.").arg(quoted(folder)));
    return r;
}

bool processGone(qint64 pid) {
    if (pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("o disco é somente leitura");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case ELOOP:
        return QStringLiteral("os atalhos (links simbólicos) do caminho formam um ciclo");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    case EXDEV:
        return QStringLiteral("o arquivo temporário ficou em outro disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

AtomicFile::AtomicFile(const QString& path) : path_(path) {
    const Resolved r = checked(path);
    target_ = r.path;
    const QFileInfo target(target_);
    const QString folder = target.absolutePath();
    QByteArray pattern =
        QFile::encodeName(folder + QLatin1Char('/') + temporaryPrefix(target.fileName()) +
                          QString::number(::getpid()) + QStringLiteral("-XXXXXX.part"));
    fd_ = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        throw FileWriteError(QStringLiteral("Não foi possível gravar na pasta %1: %2.")
                                 .arg(quoted(folder), systemErrorText(e)));
    }
    temporary_ = QFile::decodeName(pattern);
    buffer_.reserve(kBufferSize);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
    }
    buffer_.clear();
    if (isOpen())
        QIODevice::close();
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || error_ != 0)
        return -1;
    if (buffer_.size() + size > kBufferSize && !flushBuffer())
        return -1;
    if (size >= kBufferSize) {
        // Large blocks go straight to the file.
        buffer_.append(data, size);
        return flushBuffer() ? size : -1;
    }
    buffer_.append(data, size);
    return size;
}

bool AtomicFile::flushBuffer() {
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            setErrorString(systemErrorText(error_));
            buffer_.clear();
            return false;
        }
        p += n;
        left -= n;
    }
    buffer_.clear();
    return true;
}

void AtomicFile::fail(const QString& reason) {
    discard();
    throw FileWriteError(cannotWrite(path_, reason));
}

void AtomicFile::commit() {
    if (fd_ < 0)
        throw std::logic_error("AtomicFile: nothing to commit");
    if (error_ == 0)
        flushBuffer();
    if (error_ != 0)
        fail(systemErrorText(error_));

    // The target is looked at again: the check at the start is some time ago.
    Resolved now;
    try {
        now = checked(path_);
    } catch (const FileWriteError&) {
        discard();
        throw;
    }
    if (now.path != target_)
        fail(QStringLiteral("o caminho mudou enquanto o arquivo era gravado"));

    // The file keeps the owner and permissions of the one it replaces.
    mode_t mode = newFileMode();
    if (now.exists) {
        mode = now.st.st_mode & 07777;
        struct stat own {};
        if (::fstat(fd_, &own) == 0 && (own.st_uid != now.st.st_uid || own.st_gid != now.st.st_gid))
            (void)!::fchown(fd_, now.st.st_uid, now.st.st_gid); // only as far as allowed
    }
    if (::fchmod(fd_, mode) != 0)
        fail(systemErrorText(errno));
    // On the disk before it takes the asked name: a crash right after the
    // move cannot leave an empty file there.
    if (::fsync(fd_) != 0)
        fail(systemErrorText(errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        fail(systemErrorText(errno));

    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(target_);
    int rc = 0;
    if (now.exists) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        // Nothing was there: something that appeared meanwhile is not replaced.
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) // a file system without it
            rc = ::rename(from.constData(), to.constData());
        else if (rc != 0 && errno == EEXIST) {
            struct stat st {};
            if (::lstat(to.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
                discard();
                throw FileWriteError(refusal(path_, st.st_mode));
            }
            rc = ::rename(from.constData(), to.constData());
        }
    }
    if (rc != 0)
        fail(systemErrorText(errno));
    temporary_.clear();
    QIODevice::close();

    // The new name itself on the disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void AtomicFile::writeFile(const QString& path, const QByteArray& bytes) {
    AtomicFile f(path);
    f.write(bytes);
    f.commit();
}

void AtomicFile::checkTarget(const QString& path) {
    (void)checked(path);
}

QString AtomicFile::resolve(const QString& path) {
    const Resolved r = follow(path);
    return r.error == ELOOP ? QString() : r.path;
}

QString AtomicFile::keepPrevious(const QString& path) {
    const Resolved r = checked(path);
    if (!r.exists)
        return QString();
    const QFileInfo target(r.path);
    const QByteArray from = QFile::encodeName(r.path);
    QByteArray pattern = QFile::encodeName(
        target.absolutePath() + QLatin1Char('/') + temporaryPrefix(target.fileName()) +
        QString::number(::getpid()) + QStringLiteral("-XXXXXX.part"));
    const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        throw FileWriteError(QStringLiteral("Não foi possível gravar na pasta %1: %2.")
                                 .arg(quoted(target.absolutePath()), systemErrorText(e)));
    }
    // The reserved name becomes a second name of the file: nothing is copied
    // and the kept file is the very one, with its owner and permissions.
    ::unlink(pattern.constData());
    if (::link(from.constData(), pattern.constData()) == 0) {
        ::close(fd);
        return QFile::decodeName(pattern);
    }
    // A disk without hard links: a copy, with the file's permissions.
    const int again =
        ::open(pattern.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    ::close(fd);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    bool ok = again >= 0 && in >= 0;
    char block[64 * 1024];
    for (ssize_t n = 0; ok && (n = ::read(in, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0 && ::write(again, block, size_t(n)) == n;
    }
    const int e = errno;
    if (ok)
        (void)::fchmod(again, r.st.st_mode & 07777);
    if (in >= 0)
        ::close(in);
    if (again >= 0)
        ::close(again);
    if (!ok) {
        ::unlink(pattern.constData());
        throw FileWriteError(cannotWrite(path, systemErrorText(e)));
    }
    return QFile::decodeName(pattern);
}

bool AtomicFile::restorePrevious(const QString& kept, const QString& path) {
    const QString target = resolve(path);
    if (kept.isEmpty() || target.isEmpty())
        return false;
    return ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(target).constData()) ==
           0;
}

QStringList AtomicFile::removeAbandoned(const QString& path) {
    QStringList removed;
    const Resolved r = follow(path);
    if (r.error != 0)
        return removed;
    const QFileInfo target(r.path);
    const QString prefix = temporaryPrefix(target.fileName());
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                  QStringLiteral("(\\d+)-[A-Za-z0-9]{6}\\.part$"));
    const QDir folder(target.absolutePath());
    const QStringList candidates =
        folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : candidates) {
        const auto m = name.match(entry);
        if (!m.hasMatch() || !processGone(m.captured(1).toLongLong()))
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(entry));
        struct stat st {};
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(file.constData()) == 0)
            removed << folder.filePath(entry);
    }
    return removed;
}

} // namespace zelto
