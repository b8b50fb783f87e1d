// The open-in-office step: the desktop's program first, then LibreOffice on
// the PATH, then the warning; each try noted by a recording launcher.
#include "platform/office/OfficeOpener.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DialogRecorder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zelto;

namespace {

// Runs the open-in-office step against a scripted launcher and recorded message boxes, then
// compares the complete trace with the expected one. A script says what succeeds, and the launcher
// writes a line to a shared string list before it answers, so failed tries show up too. Boxes go
// into the same list, which puts launches and warnings in a single sequence. Launcher and dialogs
// are process-wide settings: a test installs its own, makes the call and puts the old ones back
// while the list they write to still exists.
struct Script {
    bool desktopOpens = false;
    QStringList onPath; // programs the PATH has
    QStringList starts; // programs that start
    bool desktopThrows = false;
};

class RecordingLauncher : public office::Launcher {
public:
    // The script is held by value but the log is borrowed, so the list must outlive the launcher.
    RecordingLauncher(Script s, QStringList* log) : script_(std::move(s)), log_(log) {}
    bool openWithDesktop(const QString& path) override {
        *log_ << QStringLiteral("desktop %1").arg(path);
        // The log line is already written here, so a throwing desktop still leaves its "desktop
        // ..." entry in the trace.
        if (script_.desktopThrows)
            throw std::runtime_error("no desktop session");
        return script_.desktopOpens;
    }
    QString findProgram(const QString& name) override {
        *log_ << QStringLiteral("find %1").arg(name);
        // No disk lookup happens: a listed "soffice" becomes "/usr/bin/soffice", and a null string
        // stands for not found.
        return script_.onPath.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        *log_ << QStringLiteral("start %1 %2").arg(program, arguments.join(QLatin1Char(' ')));
        // Keeps what follows the last slash, so "/usr/bin/soffice" is looked up as "soffice";
        // `starts` must hold bare names.
        return script_.starts.contains(program.section(QLatin1Char('/'), -1));
    }

private:
    Script script_;
    QStringList* log_;
};

// The boxes shown, noted in the log beside the programs tried.
std::unique_ptr<ui::Dialogs> boxesInto(QStringList* log) {
    auto recorder = std::make_unique<zelto::test::DialogRecorder>();
    recorder->onBox = [log](const zelto::test::Box& b) {
        *log << QStringLiteral("box %1 %2 %3")
                    .arg(b.kind == ui::MessageKind::Warning ? QStringLiteral("warning")
                                                            : QStringLiteral("other"),
                         b.title, b.text);
    };
    return recorder;
}

// A whole log entry in the form boxesInto() writes: "box", the kind, the title and the text,
// joined by single spaces. A change to that format must be made here as well.
const QString kWarning =
    QStringLiteral("box warning .:: Advertência ::. Não foi possível iniciar o Microsoft Excel ou "
                   "o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!");

TEST(OfficeOpener, StepsInOrder) {
    const QString file = QStringLiteral("/dados/relatório.xlsx");
    // Script values are given by position: desktopOpens, onPath, starts, then desktopThrows, which
    // stays false when left out. Reordering the fields of Script would silently change these
    // cases.
    struct Case {
        const char* what;
        Script script;
        bool opened;
        QStringList log;
    } cases[] = {
        {"the desktop's program opens it", {true, {}, {}}, true, {"desktop " + file}},
        {"soffice on the PATH",
         {false, {"soffice", "libreoffice"}, {"soffice"}},
         true,
         {"desktop " + file, "find soffice", "start /usr/bin/soffice " + file}},
        {"only libreoffice on the PATH",
         {false, {"libreoffice"}, {"libreoffice"}},
         true,
         {"desktop " + file, "find soffice", "find libreoffice",
          "start /usr/bin/libreoffice " + file}},
        {"soffice there but does not start",
         {false, {"soffice", "libreoffice"}, {"libreoffice"}},
         true,
         {"desktop " + file, "find soffice", "start /usr/bin/soffice " + file, "find libreoffice",
          "start /usr/bin/libreoffice " + file}},
        {"nothing opens it",
         {false, {}, {}},
         false,
         {"desktop " + file, "find soffice", "find libreoffice", kWarning}},
        {"the desktop fails outright", {false, {}, {}, true}, false, {"desktop " + file, kWarning}},
    };
    for (const Case& c : cases) {
        QStringList log;
        auto oldLauncher = office::setLauncher(std::make_unique<RecordingLauncher>(c.script, &log));
        auto oldDialogs = ui::setDialogs(boxesInto(&log));
        const bool opened = office::openInOffice(nullptr, file);
        // Both old objects go back before the checks, so nothing installed still points at this
        // round's `log` when it is destroyed.
        office::setLauncher(std::move(oldLauncher));
        ui::setDialogs(std::move(oldDialogs));
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(log, c.log) << c.what << "\n" << log.join(QLatin1Char('\n')).toStdString();
    }
}

// The leading dash matters: passed as it stands, the name could be read by the program as an
// option, while an absolute path begins with a slash.
TEST(OfficeOpener, RelativePathReachesTheProgramAsAnAbsoluteOne) {
    QStringList log;
    auto oldLauncher = office::setLauncher(
        std::make_unique<RecordingLauncher>(Script{false, {"soffice"}, {"soffice"}}, &log));
    office::openInOffice(nullptr, QStringLiteral("-relatorio.xlsx"));
    office::setLauncher(std::move(oldLauncher));
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("-relatorio.xlsx"));
    // Desktop try, lookup and start make three entries; stopping here on any other count keeps
    // log[2] within bounds.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[2], "start /usr/bin/soffice " + absolute);
}

} // namespace
