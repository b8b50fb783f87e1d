#pragma once
// Every file the suite hands to the user (PDF, spreadsheets, CSV) is written
// through AtomicFile: under a temporary name in the folder of the file it
// becomes, flushed to the disk, and only then renamed over the asked name. A
// failure or a killed program never leaves half a file under that name, and
// the file it replaces keeps its permissions (a new one gets the umask's).
//
// The asked path may be a regular file, a path not yet there, or a symbolic
// link, which is followed: its target is what gets written. Anything else
// there (a folder, a device, a FIFO, a socket) is refused with a message and
// left as it is: the suite never replaces it with a file of its own.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <stdexcept>
#include <sys/types.h>

namespace zelto {

// A write that could not be done; text() is the message for the user, in full.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The temporary file beside the target, open for writing. Data written through
// the QIODevice interface is buffered here; a writer that opens files by name
// itself may instead write temporaryPath() and then call commit().
class AtomicFile final : public QIODevice {
public:
    // Checks the target and creates the temporary file; throws FileWriteError.
    explicit AtomicFile(const QString& path);
    // Without commit() the temporary file is removed and the target left alone.
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The path as asked, and the file it names once symbolic links are followed.
    const QString& path() const { return path_; }
    const QString& targetPath() const { return target_; }
    const QString& temporaryPath() const { return temporary_; }

    // Flushes, gives the file its permissions, syncs it to the disk and moves
    // it over the target. Throws FileWriteError (with the reason) and removes
    // the temporary file when any step fails.
    void commit();
    // Drops what was written; the target stays as it was.
    void discard();

    bool isSequential() const override { return true; }

    // Writes `bytes` as the whole content of `path`.
    static void writeFile(const QString& path, const QByteArray& bytes);

    // Throws FileWriteError when `path` cannot become a file written here (a
    // folder, device, FIFO or socket, a missing folder); writes nothing.
    static void checkTarget(const QString& path);

    // The file `path` names once symbolic links are followed (the path itself
    // when it is none); empty when the links go round in a loop.
    static QString resolve(const QString& path);

    // Keeps the file `path` names as it is now under a temporary name beside
    // it (a hard link, or a copy where the disk has none), so that a run that
    // fails after replacing it can put it back with restorePrevious(). Empty
    // when no file is there. The name is that of a temporary file: if the
    // program is killed, removeAbandoned() clears it. Throws FileWriteError.
    static QString keepPrevious(const QString& path);
    // Moves the kept file back over `path`; false (with errno) when it cannot.
    static bool restorePrevious(const QString& kept, const QString& path);

    // Removes the temporary files of `path` left by a program that was killed
    // while writing it: files named as this class names them, for this target,
    // owned by this user, whose process no longer runs. Returns their paths.
    static QStringList removeAbandoned(const QString& path);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();
    void fail(const QString& reason);

    QString path_;
    QString target_;
    QString temporary_;
    int fd_ = -1;
    int error_ = 0; // errno of the first failed write
    QByteArray buffer_;
};

// The Portuguese words for an error number of the system.
QString systemErrorText(int error);

} // namespace zelto
