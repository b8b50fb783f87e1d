// The workbook writer: typed cells as another reader sees them, the format's
// limits, and a failed write that leaves nothing under the asked name.
#include "platform/xlsx/WorkbookWriter.h"
#include "tests/platform/xlsx/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zelto;
using namespace zelto::xlsx;
using test::readWorkbook;

namespace {

// Writes workbooks into a temporary folder and reads them back with a separate reader, or checks
// which files the folder holds afterwards. A WorkbookWriter is opened on a path, gets its sheets
// and cells, and puts the file under that name only on commit(); if it is destroyed before that,
// an older file there stays as it was. Tests that read a result keep the writer in an inner scope,
// so that it is gone before the file is opened. The remaining tests cover row order, limits, cell
// looks and refused paths or names.
class WorkbookWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// An ASSERT in a helper leaves only the helper, not the test that called it, so a failure here is
// reported but the test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty one; comparing with known
// contents catches both.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(WorkbookWriterTest, TypedCellsAndSheetsInOrder) {
    {
        WorkbookWriter w(path(QStringLiteral("tipos.xlsx")));
        Sheet& s = w.addSheet(QStringLiteral("Relatório"));
        // Added before the first sheet is filled: the reference s must stay good when another
        // sheet is added.
        w.addSheet(QStringLiteral("Sheet2"));
        s.writeText(0, 0, QStringLiteral("Descrição"));
        s.writeNumber(1, 0, -1234.5);
        // A value with no time of day gets the date-only format, while the next one, with
        // 13:45:10, gets the format with the time.
        s.writeDateTime(1, 1, DateTime::fromYmdHms(2024, 2, 29));
        s.writeDateTime(1, 2, DateTime::fromYmdHms(2024, 2, 29, 13, 45, 10));
        s.writeText(1, 3, QStringLiteral("ação \"já\" <b> & 'x'"));
        // The space after the second escape matters: a hexadecimal escape takes in every hex digit
        // that follows, so it would swallow the f of the next word.
        s.writeText(1, 4, QStringLiteral("controle\x01\x1f fim"));
        s.writeNumber(1, 5, std::numeric_limits<double>::infinity());
        w.commit();
    }
    const auto wb = readWorkbook(path(QStringLiteral("tipos.xlsx")));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    EXPECT_EQ(wb.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    const auto& rows = wb.sheets[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].type, "s");
    EXPECT_EQ(rows[0][0].value.toString(), "Descrição");
    EXPECT_EQ(rows[1][0].type, "n");
    EXPECT_DOUBLE_EQ(rows[1][0].value.toDouble(), -1234.5);
    EXPECT_EQ(rows[1][1].type, "d");
    EXPECT_EQ(rows[1][1].value.toString(), "2024-02-29 00:00:00");
    EXPECT_EQ(rows[1][1].format, "dd/mm/yyyy");
    EXPECT_EQ(rows[1][2].value.toString(), "2024-02-29 13:45:10");
    EXPECT_EQ(rows[1][2].format, "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(rows[1][3].value.toString(), "ação \"já\" <b> & 'x'");
    EXPECT_EQ(rows[1][4].type, "s"); // control characters do not break the file
    EXPECT_EQ(rows[1][5].value.toString(), "inf");
    // A sheet without any cell is still part of the file.
    EXPECT_TRUE(wb.sheets[1].rows.empty());
}

TEST_F(WorkbookWriterTest, TextBeyondTheCellLimitIsCut) {
    QString longText(40000, QLatin1Char('x'));
    // A character of two UTF-16 units straddling the limit is left out whole.
    QString straddling(kMaxTextLength - 1, QLatin1Char('y'));
    straddling += QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("zzz");
    {
        WorkbookWriter w(path(QStringLiteral("longo.xlsx")));
        Sheet& s = w.addSheet(QStringLiteral("Relatório"));
        s.writeText(0, 0, longText);
        s.writeText(0, 1, straddling);
        w.commit();
    }
    const auto wb = readWorkbook(path(QStringLiteral("longo.xlsx")));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    EXPECT_EQ(wb.sheets[0].rows[0][0].value.toString(), longText.left(kMaxTextLength));
    // Cut one unit short of the limit: keeping the first half of the last character would leave a
    // lone surrogate, which is not valid text.
    EXPECT_EQ(wb.sheets[0].rows[0][1].value.toString(), straddling.left(kMaxTextLength - 1));
}

TEST_F(WorkbookWriterTest, LastRowOfTheSheetAndNoneBeyond) {
    const QString target = path(QStringLiteral("limite.xlsx"));
    writeFile(target, "older file");
    {
        WorkbookWriter w(target);
        Sheet& s = w.addSheet(QStringLiteral("Relatório"));
        s.writeNumber(0, 0, 1);
        // Rows count from 0, so the last one is kMaxRows - 1. Jumping there from row 0 also shows
        // that the rows between need not be written.
        s.writeNumber(kMaxRows - 1, 0, 2); // the last row the format has
        try {
            s.writeNumber(kMaxRows, 0, 3);
            FAIL() << "a row beyond the sheet was accepted";
        } catch (const XlsxError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("1.048.576 linhas"))) << e.what();
        }
        // Abandoned without commit.
    }
    EXPECT_EQ(readFile(target), QByteArray("older file"));
    // Leaving without a commit also removes whatever the writer had put in the folder while
    // working.
    EXPECT_EQ(test::folderEntries(dir_.path()), QStringList{"limite.xlsx"});
}

TEST_F(WorkbookWriterTest, CommitReplacesAnOlderFileAndLeavesNoTemporaryFile) {
    const QString target = path(QStringLiteral("relatorio"));
    writeFile(target, "older file");
    {
        WorkbookWriter w(target);
        w.addSheet(QStringLiteral("Relatório")).writeNumber(0, 0, 7);
        // Until the commit the older file is untouched.
        EXPECT_EQ(readFile(target), QByteArray("older file"));
        w.commit();
    }
    // The name is used as given, with no extension added, and the older file's place is taken by
    // the new one.
    EXPECT_EQ(test::folderEntries(dir_.path()), QStringList{"relatorio"});
    const auto wb = readWorkbook(target);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    EXPECT_DOUBLE_EQ(wb.sheets[0].rows[0][0].value.toDouble(), 7);
}

// A look that differs from the plain cell in one property only is still
// written with it, and a cell of the plain look carries none.
TEST_F(WorkbookWriterTest, EachLookThatDiffersFromThePlainCellIsWritten) {
    // One look with the values the reader should report for it, and a name that identifies the
    // case when a check fails.
    struct Caso {
        const char* nome;
        CellStyle estilo;
        bool negrito;
        int recuo;
        const char* formato;
    };
    CellStyle negrito;
    negrito.bold = true;
    CellStyle recuado;
    recuado.indent = 2;
    CellStyle moeda;
    moeda.numberFormat = QStringLiteral("#,##0.00");
    CellStyle filete;
    filete.bottomBorder = true;
    // The bold look comes twice with others in between, so a look already used must be found again
    // and not mixed up with a later one.
    const Caso casos[] = {
        {"simples", CellStyle{}, false, 0, "General"},
        {"negrito", negrito, true, 0, "General"},
        {"recuado", recuado, false, 2, "General"},
        {"moeda", moeda, false, 0, "#,##0.00"},
        {"filete", filete, false, 0, "General"},
        {"negrito outra vez", negrito, true, 0, "General"},
    };
    {
        WorkbookWriter w(path(QStringLiteral("estilos.xlsx")));
        Sheet& s = w.addSheet(QStringLiteral("Relatório"));
        int linha = 0;
        // Each case takes the next row, which is why row i below belongs to case i.
        for (const Caso& c : casos)
            s.writeNumber(linha++, 0, 1234.5, c.estilo);
        w.commit();
    }
    const auto wb = readWorkbook(path(QStringLiteral("estilos.xlsx")));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const auto& rows = wb.sheets[0].rows;
    ASSERT_EQ(rows.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Caso& c = casos[i];
        EXPECT_EQ(rows[i][0].bold, c.negrito) << c.nome;
        EXPECT_EQ(rows[i][0].indent, c.recuo) << c.nome;
        EXPECT_EQ(rows[i][0].format, QString::fromUtf8(c.formato)) << c.nome;
        EXPECT_DOUBLE_EQ(rows[i][0].value.toDouble(), 1234.5) << c.nome;
    }
    // The reader does not report borders, so this difference has to be checked on the style
    // itself.
    EXPECT_FALSE(CellStyle{}.key() == filete.key()); // the border makes a look of its own
    EXPECT_TRUE(CellStyle{}.isPlain());
    EXPECT_FALSE(filete.isPlain());
}

TEST_F(WorkbookWriterTest, RowsGoForwardOnly) {
    WorkbookWriter w(path(QStringLiteral("ordem.xlsx")));
    Sheet& s = w.addSheet(QStringLiteral("Relatório"));
    // Starting at row 2 is allowed, as rows may be skipped; what counts is that the row number
    // never goes down.
    s.writeNumber(2, 1, 1);
    s.writeNumber(2, 0, 1); // any column of the current row
    // Going back a row is a mistake of the calling code, so it is a std::logic_error.
    EXPECT_THROW(s.writeNumber(1, 0, 1), std::logic_error);
}

// Each path is refused by the constructor itself, before a sheet is added, with a message that
// tells the cases apart.
TEST_F(WorkbookWriterTest, BadTargetsAreRefusedBeforeAnythingIsWritten) {
    const QString sub = path(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkdir(sub));
    struct Case {
        const char* what;
        QString target;
        const char* message;
    } cases[] = {
        {"missing folder", path(QStringLiteral("nao/existe.xlsx")), "não existe"},
        {"a folder as the path", sub, "é uma pasta"},
        {"empty path", QString(), "Não foi informado"},
        // A folder nobody may write into, the superuser included.
        {"folder without write permission", QStringLiteral("/proc/relatorio.xlsx"),
         "Não foi possível gravar na pasta"},
    };
    for (const Case& c : cases) {
        try {
            WorkbookWriter w(c.target);
            // This failure does not end the test, so the other paths are still tried.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const XlsxError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.what();
        }
    }
    EXPECT_EQ(test::folderEntries(dir_.path()), QStringList{"pasta"});
    EXPECT_EQ(test::folderEntries(sub), QStringList{});
}

TEST_F(WorkbookWriterTest, FolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    const QString locked = path(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // The folder can still be listed and entered, but no file can be created in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(WorkbookWriter(locked + QStringLiteral("/x.xlsx")), XlsxError);
    // Write permission comes back before the temporary folder is cleaned up, since a file left
    // inside could not be deleted without it. The check above does not end the test when it fails,
    // so this line is still reached.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(test::folderEntries(locked), QStringList{});
}

TEST_F(WorkbookWriterTest, BadSheetNameIsAnError) {
    WorkbookWriter w(path(QStringLiteral("nomes.xlsx")));
    w.addSheet(QStringLiteral("Relatório"));
    EXPECT_THROW(w.addSheet(QStringLiteral("relatório")), XlsxError); // names ignore case
    // The writer still takes calls after the refused name above; this one fails for the slash,
    // which a sheet name may not contain.
    EXPECT_THROW(w.addSheet(QStringLiteral("a/b")), XlsxError);
}

} // namespace
