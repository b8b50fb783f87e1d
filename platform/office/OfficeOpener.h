#pragma once
// Opening an exported file in an office program. There is no automation
// service to drive a spreadsheet program here, so the file goes first to the
// desktop's program for its type and, failing that, to LibreOffice started on
// its own; when neither takes it the user gets the suite's warning.
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace zelto::office {

// The ways out to other programs. The application uses the real ones; tests
// put a recorder in their place that notes each try and answers as scripted.
class Launcher {
public:
    virtual ~Launcher() = default;
    // The desktop's program for the file's type; false when none took the file.
    virtual bool openWithDesktop(const QString& path) = 0;
    // The full path of a program on the PATH; empty when there is none.
    virtual QString findProgram(const QString& name) = 0;
    // Starts the program apart from this process; false when it did not start.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

Launcher& launcher();
// Replaces the launcher; returns the previous one. nullptr restores the real one.
std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> replacement);

// The LibreOffice programs tried, in order.
QStringList officePrograms(); // "soffice", "libreoffice"

// The open-in-office step: the desktop's program, else LibreOffice, else the
// warning ".:: Advertência ::.". Handles its own failures and never throws.
// Returns true when some program took the file.
bool openInOffice(QWidget* parent, const QString& path);

} // namespace zelto::office
