// AtomicFile, the one way the suite writes a file for the user: what lands
// on the disk (content, permissions), what it refuses to replace, and that a
// failure leaves the folder as it was.
#include "platform/core/AtomicFile.h"
#include "tests/support/ScratchFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::test;

namespace {

// Gives each test a fresh, empty folder: GoogleTest builds a new fixture object per test, and
// QTemporaryDir removes the folder with its content when that object goes. The tests lean on this.
// They compare the whole listing of the folder with an exact list of names, so a temporary file
// left behind by AtomicFile, or any other stray entry, fails them.
class AtomicFileTest : public ::testing::Test {
protected:
    // Joins the names and nothing more: nothing is created or looked up, so a test may ask for a
    // path that has to be absent, such as nao/existe.pdf.
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// A new file gets 0666 less the bits of the umask: 0666 & ~022 is 0644, & ~077 is 0600, & ~002 is
// 0664. A replaced file keeps its mode even where the umask would give another one: the 0600 file
// must not come out as 0664 under umask 002, nor the 0664 file as 0600 under umask 077.
TEST_F(AtomicFileTest, PermissionsOfANewFileFollowTheUmaskAndAReplacedFileKeepsItsOwn) {
    struct Case {
        const char* what;
        mode_t umask;
        int before; // -1: no file there yet
        int expected;
    } const cases[] = {
        {"new file, umask 022", 022, -1, 0644},
        {"new file, umask 077", 077, -1, 0600},
        {"new file, umask 002", 002, -1, 0664},
        {"replaces a 0640 file", 022, 0640, 0640},
        {"replaces a 0600 file under umask 002", 002, 0600, 0600},
        {"replaces a 0664 file under umask 077", 077, 0664, 0664},
    };
    // Numbers the targets saida1.csv, saida2.csv and so on, so no case inherits a file or a mode
    // from the one before. At the end it is also the exact count of entries the folder may hold.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path(QStringLiteral("saida%1.csv").arg(++n));
        // The old file is laid down before the umask of the case is set, so that umask bears on
        // writeFile alone.
        if (c.before >= 0)
            putFile(target, "antigo\n", c.before);
        {
            // The umask belongs to the whole process, hence the block of its own: it covers the
            // write and ends before the checks and the next case.
            UmaskScope mask(c.umask);
            AtomicFile::writeFile(target, "novo\n");
        }
        EXPECT_EQ(contentOf(target), QByteArray("novo\n"));
        // EXPECT_EQ prints its numbers in decimal, 0644 as 420; the streamed value shows the mode
        // in octal.
        EXPECT_EQ(modeOf(target), c.expected) << std::oct << modeOf(target);
    }
    EXPECT_EQ(allEntries(dir_.path()).size(), n) << "no temporary file is left";
}

TEST_F(AtomicFileTest, ANonFileAtThePathIsRefusedWithItsMessageAndLeftAsItWas) {
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("pasta"))));
    // Nobody reads from this FIFO. A plain open for writing waits for a reader, so a writer that
    // opened its target before looking at its kind would hang here.
    makeFifo(path(QStringLiteral("fila")));
    makeSocket(path(QStringLiteral("sock")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("fila")), path(QStringLiteral("atalho-fila"))));
    struct Case {
        const char* name;
        const char* kind; // what stays there
        const char* message;
    } const cases[] = {
        {"pasta", "folder", "O caminho \"%1\" é uma pasta, não um arquivo."},
        {"fila", "fifo",
         "O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi gravado nele."},
        {"sock", "socket", "O caminho \"%1\" é um socket, não um arquivo; nada foi gravado nele."},
        // a link is followed, and what it leads to is refused the same way
        {"atalho-fila", "link",
         "O caminho \"%1\" é um pipe nomeado (FIFO), não um arquivo; nada foi gravado nele."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString::fromLatin1(c.name));
        // The message names the path as the caller gave it: for atalho-fila that is the link,
        // although the kind it reports is that of the FIFO behind it.
        const QString expected = QString::fromUtf8(c.message).arg(target);
        try {
            AtomicFile::checkTarget(target);
            // Reached when nothing was thrown. ADD_FAILURE records and goes on, so writeFile is
            // still tried after a checkTarget that let the path through.
            ADD_FAILURE() << "checkTarget accepted it";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.text(), expected);
        }
        try {
            AtomicFile::writeFile(target, "conteúdo");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.text(), expected);
        }
        EXPECT_EQ(kindOf(target), QString::fromLatin1(c.kind));
    }
    // The last case looked at the link itself; the FIFO it leads to is checked again here, after
    // the write through the link.
    EXPECT_EQ(kindOf(path(QStringLiteral("fila"))), QStringLiteral("fifo"));
    EXPECT_EQ(allEntries(dir_.path()), (QStringList{"atalho-fila", "fila", "pasta", "sock"}));
    EXPECT_EQ(allEntries(path(QStringLiteral("pasta"))), QStringList{});
}

TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndStaysALink) {
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("dados"))));
    putFile(path(QStringLiteral("dados/real.csv")), "antigo\n", 0640);
    // The order of the cases counts: dois-saltos.csv points to absoluto.csv, which exists because
    // the first case made it.
    struct Case {
        const char* link;
        QString to;
        const char* written; // the file that gets the content
    } const cases[] = {
        {"absoluto.csv", path(QStringLiteral("dados/real.csv")), "dados/real.csv"},
        {"relativo.csv", QStringLiteral("dados/real.csv"), "dados/real.csv"},
        {"dois-saltos.csv", QStringLiteral("absoluto.csv"), "dados/real.csv"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = path(QString::fromLatin1(c.link));
        // symlink() stores the text as it is given, so the second link stays relative. Such a
        // target is resolved from the folder of the link, not from the working directory.
        ASSERT_EQ(
            ::symlink(QFile::encodeName(c.to).constData(), QFile::encodeName(link).constData()), 0);
        // The number makes the content differ from round to round. All three links lead to the
        // same file, so a write that did nothing would otherwise pass on what the previous round
        // left.
        const QByteArray content = QByteArray("versão ") + QByteArray::number(++n) + "\n";
        AtomicFile::writeFile(link, content);
        EXPECT_EQ(kindOf(link), QStringLiteral("link"));
        EXPECT_EQ(contentOf(path(QString::fromLatin1(c.written))), content);
    }
    EXPECT_EQ(modeOf(path(QStringLiteral("dados/real.csv"))), 0640);
    EXPECT_EQ(allEntries(path(QStringLiteral("dados"))), (QStringList{"real.csv"}));

    // A link to nothing is refused, directly or at the end of a chain, and
    // nothing is made where it points.
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("dados/novo.csv")), path(QStringLiteral("pendente.csv"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("pendente.csv")), path(QStringLiteral("pendente-2.csv"))));
    for (const char* name : {"pendente.csv", "pendente-2.csv"}) {
        SCOPED_TRACE(name);
        try {
            AtomicFile::writeFile(path(QString::fromLatin1(name)), "x");
            ADD_FAILURE() << "a link to nothing was written through";
        } catch (const FileWriteError& e) {
            // The second name in the message is the end of the chain: for pendente-2.csv it is
            // dados/novo.csv, not the pendente.csv in between.
            EXPECT_EQ(
                e.text(),
                QStringLiteral("O caminho \"%1\" é um atalho (link simbólico) para \"%2\", "
                               "que não existe; nada foi gravado.")
                    .arg(path(QString::fromLatin1(name)), path(QStringLiteral("dados/novo.csv"))));
        }
        EXPECT_EQ(kindOf(path(QString::fromLatin1(name))), QStringLiteral("link"));
    }
    EXPECT_EQ(allEntries(path(QStringLiteral("dados"))), (QStringList{"real.csv"}));

    // A circle of links is refused.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("b")), path(QStringLiteral("a"))));
    // QFile::link takes the target first and the link second. a was made while b did not exist
    // yet, and this link closes the circle.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    EXPECT_THROW(AtomicFile::writeFile(path(QStringLiteral("a")), "x"), FileWriteError);
    EXPECT_EQ(kindOf(path(QStringLiteral("a"))), QStringLiteral("link"));
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QString target = path(QStringLiteral("grande.csv"));
    putFile(target, "o relatório de ontem\n", 0640);
    const QByteArray big(600 * 1024, 'x'); // past the buffer: written as it goes
    try {
        // Declared before the AtomicFile, so it is destroyed after it: when the write fails, the
        // clean-up of f runs with the limit still in force. 600 KiB against 64 KiB has to fail in
        // write() or in commit(), and both stand inside the try.
        FileSizeLimit limit(64 * 1024);
        AtomicFile f(target);
        f.write(big);
        f.commit();
        ADD_FAILURE() << "the write past the limit succeeded";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Não foi possível gravar \"%1\": o arquivo excede o "
                                           "tamanho permitido.")
                                .arg(target));
    }
    EXPECT_EQ(contentOf(target), QByteArray("o relatório de ontem\n"));
    EXPECT_EQ(modeOf(target), 0640);
    EXPECT_EQ(allEntries(dir_.path()), QStringList{"grande.csv"});

    // Dropped without commit: the same.
    {
        AtomicFile f(target);
        // The block ends without commit(), so the destructor alone has to remove the temporary
        // file and leave the target untouched.
        f.write("meio arquivo");
    }
    EXPECT_EQ(contentOf(target), QByteArray("o relatório de ontem\n"));
    EXPECT_EQ(allEntries(dir_.path()), QStringList{"grande.csv"});
}

TEST_F(AtomicFileTest, AMissingFolderOrPathIsToldBeforeAnythingIsWritten) {
    try {
        AtomicFile::writeFile(path(QStringLiteral("nao/existe.pdf")), "x");
        ADD_FAILURE() << "written";
    } catch (const FileWriteError& e) {
        // The folder that is missing is named, not the file asked for. A path of blanks, tried
        // next, counts as no path at all.
        EXPECT_EQ(e.text(), QStringLiteral("A pasta \"%1\" não existe.").arg(path("nao")));
    }
    try {
        AtomicFile::writeFile(QStringLiteral("  "), "x");
        ADD_FAILURE() << "written";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Não foi informado o caminho do arquivo."));
    }
    EXPECT_EQ(allEntries(dir_.path()), QStringList{});
}

TEST_F(AtomicFileTest, AFolderWithoutWritePermissionIsTold) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    const QString locked = path(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read and execute stay, so the folder can be entered and listed, but no entry can be made in
    // it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    try {
        AtomicFile::writeFile(locked + QStringLiteral("/x.pdf"), "x");
        ADD_FAILURE() << "written";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Não foi possível gravar na pasta \"%1\": permissão negada.")
                      .arg(locked));
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(allEntries(locked), QStringList{});
}

TEST_F(AtomicFileTest, OnlyTheTemporaryFilesOfEndedWritersOfThatFileAreRemoved) {
    const QString target = path(QStringLiteral("balanco.pdf"));
    const pid_t ended = endedProcess();
    // The name holds the target's name, the zelto mark, the writer's process number and a
    // random-looking tail. Each of the other four entries misses one condition: living has a
    // process that still runs, otherFile another target, otherProgram no zelto mark, and
    // folderNamedLikeOne is a folder.
    const QString dead = QStringLiteral(".balanco.pdf.zelto-%1-aB3xYz.part").arg(ended);
    const QString living = QStringLiteral(".balanco.pdf.zelto-%1-Qw12Er.part").arg(::getpid());
    const QString otherFile = QStringLiteral(".outro.pdf.zelto-%1-aB3xYz.part").arg(ended);
    const QString otherProgram = QStringLiteral(".balanco.pdf.%1-aB3xYz.part").arg(ended);
    const QString folderNamedLikeOne =
        QStringLiteral(".balanco.pdf.zelto-%1-Folder.part").arg(ended);
    for (const QString& f : {dead, living, otherFile, otherProgram})
        putFile(path(f), "resto");
    ASSERT_TRUE(QDir().mkdir(path(folderNamedLikeOne)));

    EXPECT_EQ(AtomicFile::removeAbandoned(target), QStringList{path(dead)});
    QStringList expected{living, otherFile, otherProgram, folderNamedLikeOne};
    expected.sort();
    EXPECT_EQ(allEntries(dir_.path()), expected);

    // The name a writer of this process uses is the pattern the clean-up knows.
    AtomicFile writing(target);
    // The temporary file exists from construction on, before any write, which is why its name can
    // be checked here.
    EXPECT_TRUE(writing.temporaryPath().startsWith(
        path(QStringLiteral(".balanco.pdf.zelto-%1-").arg(::getpid()))))
        << writing.temporaryPath().toStdString();
    // Two files carry the number of this process now, the one of the open writer and the leftover
    // called living; the empty list says both were spared.
    EXPECT_EQ(AtomicFile::removeAbandoned(target), QStringList{}) << "its own are in use";
    EXPECT_TRUE(QFile::exists(writing.temporaryPath()));
}

} // namespace
