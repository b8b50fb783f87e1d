/*
 * Hands a file to another program through a replaceable launcher and warns the user when nobody
 * takes it. One process-wide launcher is created on first use and shared by every caller;
 * openInOffice goes through it for each attempt, so replacing it redirects all of them. The file
 * goes on as an absolute path, and the first launch that reports success ends the search.
 */
#include "OfficeOpener.h"

#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace zelto::office {

namespace {

class SystemLauncher : public Launcher {
public:
    bool openWithDesktop(const QString& path) override {
        // fromLocalFile builds a proper file URL, so a '#' in the file name is not read as the
        // start of a fragment.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    QString findProgram(const QString& name) override {
        return QStandardPaths::findExecutable(name);
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

std::unique_ptr<Launcher>& current() {
    static std::unique_ptr<Launcher> l = std::make_unique<SystemLauncher>();
    return l;
}

} // namespace

Launcher& launcher() {
    return *current();
}

std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> replacement) {
    if (!replacement)
        replacement = std::make_unique<SystemLauncher>();
    // After the swap, replacement holds the old launcher, whose ownership passes to the caller.
    // References obtained earlier from launcher() stay valid only while the caller keeps it.
    std::swap(current(), replacement);
    return replacement;
}

QStringList officePrograms() {
    return {QStringLiteral("soffice"), QStringLiteral("libreoffice")};
}

bool openInOffice(QWidget* parent, const QString& path) {
    // An absolute path: a file name that begins with "-" must not read as an
    // option of the office program.
    const QString file = QFileInfo(path).absoluteFilePath();
    try {
        if (launcher().openWithDesktop(file))
            return true;
        for (const QString& name : officePrograms()) {
            const QString program = launcher().findProgram(name);
            if (!program.isEmpty() && launcher().startDetached(program, {file}))
                return true;
        }
    } catch (const std::exception&) {
        // A launcher that fails outright counts as one that did not open the file.
    }
    ui::dialogs().message(
        parent, ui::MessageKind::Warning, QStringLiteral(".:: Advertência ::."),
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                       "Verifique se algum destes softwares estão instalado!"));
    return false;
}

} // namespace zelto::office
