// The export dialog and the printing form's exports, as the user meets them:
// the boxes shown (recorded, answered as scripted), the files on disk read
// back by independent readers (openpyxl, pdftotext, LibreOffice), and the
// office programs tried (recorded).
#include "forms/C_Print_Form5.h"
#include "forms/Exportacao.h"
#include "forms/U_RelatorioExportar.h"
#include "forms/U_RelatorioExportarRotinas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeOpener.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/xlsx/Workbook.h"
#include "tests/forms/FormsSupport.h"
#include "tests/platform/xlsx/WorkbookReader.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/PdfText.h"

#include <QAbstractFileIconProvider>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>

using namespace zelto;
using zelto::test::pdfText;
using namespace zelto::forms;
using xlsx::test::readWorkbook;

namespace {

// Message texts are compared whole, including the "\r\n" and the space before it in the two
// questions.
const QString kSemCaminho =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
// Ends a spreadsheet export from the dialog. It is a question: Yes opens the file, No leaves it
// closed.
const QString kConcluida =
    QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kErro = QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado "
                                     "o programa: Office ou OpenOffice.");
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
// Ends the PDF export and the automation export, which offer no opening of the file.
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// Notes every box and answers the questions from a script (No when it runs out).
using ScriptedDialogs = zelto::test::DialogRecorder;
using zelto::test::Box;

// Notes the office programs tried; none of them opens anything.
class RecordingLauncher : public office::Launcher {
public:
    // The list belongs to the fixture and is not copied, so it has to outlive this launcher.
    explicit RecordingLauncher(QStringList* log) : log_(log) {}
    // Reports success, so the caller takes the file as opened and the path in the log is the sole
    // trace of it.
    bool openWithDesktop(const QString& path) override {
        *log_ << QStringLiteral("desktop ") + path;
        return true;
    }
    QString findProgram(const QString&) override { return QString(); }
    bool startDetached(const QString&, const QStringList&) override { return false; }

private:
    QStringList* log_;
};

// A session that answers every statement with the same rows.
class FixedRows : public db::Connection {
public:
    // Tests change this between openings. execute() returns it by value, so a change is followed
    // by reopen() to run the statement again.
    db::ResultSet result;
    db::ResultSet execute(const QString&, const std::vector<db::Param>&) override { return result; }
    QString userName() const override { return QStringLiteral("TESTE"); }
};

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with known, non-empty content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content. The file is closed when the function returns, so the bytes are on
// disk for the export that follows. A failed ASSERT leaves this helper but does not stop the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives each test a recorder for boxes, a launcher that starts nothing, a query over fixed rows
// and an empty temporary folder. The dialogs, the launcher and the exception hook are global to
// the process, so SetUp swaps them in and TearDown puts them back.
class ExportarTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<ScriptedDialogs>();
        // The raw pointer is taken before ownership moves to the ui layer; tests use it to script
        // answers and read the boxes.
        dialogs = d.get();
        previousDialogs_ = ui::setDialogs(std::move(d));
        previousLauncher_ = office::setLauncher(std::make_unique<RecordingLauncher>(&launched));
        // Exceptions that escape a button's handler end up here as text, so a test can tell them
        // from failures reported in a box.
        ui::setExceptionHook(
            [this](std::exception_ptr e) { errors.push_back(ui::exceptionText(e)); });
        // The session is attached before reopen() below runs the first statement.
        database_.attach(&session_);
        session_.result.columns = {{"CODIGO", db::FieldType::Integer},
                                   {"HISTORICO", db::FieldType::Text},
                                   {"VALOR", db::FieldType::Float},
                                   {"EMISSAO", db::FieldType::DateTime}};
        // The rows are chosen for the typing rules. "12,50" sits in a text column, where the
        // dialog's export keeps it as text and the automation export reads it as a number. The
        // third record has nulls in all columns but the first, one for each remaining field type.
        session_.result.rows = {
            {Variant::fromInt64(1), Variant("Saldo inicial"), Variant(1234.5),
             Variant(DateTime::fromYmdHms(2024, 1, 31))},
            {Variant::fromInt64(2), Variant("12,50"), Variant(-0.25),
             Variant(DateTime::fromYmdHms(2024, 2, 1, 8, 30))},
            {Variant::fromInt64(3), Variant::null(), Variant::null(), Variant::null()},
        };
        reopen();
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before the fixture is destroyed.
        ui::resetExceptionHook();
        office::setLauncher(std::move(previousLauncher_));
        // The recorder is destroyed with the discarded return value, so dialogs must not be used
        // after this.
        ui::setDialogs(std::move(previousDialogs_));
    }
    // Runs the statement again and puts the query back on its first record. The display name is
    // set after each opening, because the headers are expected to read "Histórico" and not the
    // column name HISTORICO.
    void reopen() {
        query.close();
        query.sql() = QStringList{QStringLiteral("select * from lancamento")};
        query.open();
        query.fieldByName(QStringLiteral("HISTORICO")).setDisplayName(QStringLiteral("Histórico"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A dialog as exportar_relatorio makes it, shown so that its creation runs.
    std::unique_ptr<TF_RelatorioExportar> dialogo() {
        auto d = std::make_unique<TF_RelatorioExportar>();
        d->Q_Registro = &query;
        d->ppRelatorio = &relatorio.report;
        d->show();
        return d;
    }
    // Call it on a dialog already shown: showing resets the format to 0, which would undo a choice
    // of PDF (1) made earlier. The click returns once the export has ended and its boxes have been
    // answered, so results can be checked on the next line.
    void salvar(TF_RelatorioExportar& d, int formato, const QString& caminho) {
        d.cxComboFormaExportar->setCurrentIndex(formato);
        d.caminho->setText(caminho);
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
    }

    ScriptedDialogs* dialogs = nullptr;
    QStringList launched;
    std::vector<QString> errors;
    // Declared before the database and the query, so it is destroyed after both and the attached
    // pointer stays valid for their whole life.
    FixedRows session_;
    db::Database database_{QStringLiteral("Exportar_Test")};
    db::Query query{QStringLiteral("Exportar_Test")};
    forms::test::RelatorioExemplo relatorio{1};
    // Each test gets a new fixture and with it a new folder, so the folder listings can be
    // compared in full.
    QTemporaryDir dir;

private:
    // What was installed before SetUp, held until TearDown gives it back.
    std::unique_ptr<ui::Dialogs> previousDialogs_;
    std::unique_ptr<office::Launcher> previousLauncher_;
};

TEST_F(ExportarTest, DialogControls) {
    auto d = dialogo();
    EXPECT_EQ(d->windowTitle(), "Exportar");
    EXPECT_EQ(d->B_Localiza->text(), "&Salvar");
    EXPECT_EQ(d->B_Localiza->toolTip(), "Salvar");
    EXPECT_TRUE(d->B_Sair->isVisible());
    EXPECT_FALSE(d->b_detalhe->isVisible());
    EXPECT_FALSE(d->b_imprime->isVisible());
    EXPECT_FALSE(d->b_grafico->isVisible());
    EXPECT_EQ(d->lblFormato->text(), "Formato");
    EXPECT_EQ(d->lblCaminho->text(), "Caminho");
    ASSERT_EQ(d->cxComboFormaExportar->count(), 2);
    EXPECT_EQ(d->cxComboFormaExportar->itemText(0), "Excel");
    EXPECT_EQ(d->cxComboFormaExportar->itemText(1), "PDF");
    EXPECT_EQ(d->cxComboFormaExportar->currentIndex(), 0); // FormShow selects "Excel"
    // Selects PDF while hidden, so finding "Excel" after the second showing proves that the choice
    // is reset and not remembered.
    d->hide();
    d->cxComboFormaExportar->setCurrentIndex(1);
    d->show();
    EXPECT_EQ(d->cxComboFormaExportar->currentIndex(), 0); // at every showing
    // The exports are routines of their own: no hidden printing form behind the dialog.
    EXPECT_TRUE(d->findChildren<TF_Print_Form5*>().isEmpty());
    EXPECT_EQ(d->SaveDialog1->defaultSuffix(), "xlsx");
}

TEST_F(ExportarTest, EmptyPathAsksForItAndFocusesIt) {
    auto d = dialogo();
    d->activateWindow();
    // hasFocus() is true only in the active window, so the test waits for activation before it
    // relies on focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    // Puts the focus somewhere else first, so the later check on the path field shows that it was
    // moved there.
    d->cxComboFormaExportar->setFocus();
    salvar(*d, 0, QString());
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(dialogs->boxes[0].text, kSemCaminho);
    EXPECT_TRUE(d->caminho->hasFocus());
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()), QStringList{});
}

TEST_F(ExportarTest, SpreadsheetOnceThenTwiceFromOneDialog) {
    auto d = dialogo();
    const QString um = path(QStringLiteral("um.xlsx"));
    const QString dois = path(QStringLiteral("dois")); // no extension: exactly this name
    // The script is set anew before each save: No for the first file and Yes for the second, which
    // is why a single launch is expected below.
    dialogs->answers = {ui::Button::No};
    salvar(*d, 0, um);
    dialogs->answers = {ui::Button::Yes};
    salvar(*d, 0, dois);
    EXPECT_TRUE(errors.empty());

    ASSERT_EQ(dialogs->boxes.size(), 2u);
    for (const Box& b : dialogs->boxes) {
        EXPECT_EQ(b.kind, ui::MessageKind::Confirmation);
        EXPECT_EQ(b.title, ".:: Processo Concluído ::.");
        EXPECT_EQ(b.text, kConcluida);
    }
    // No opens nothing; Yes hands the second file to the desktop's program.
    EXPECT_EQ(launched, QStringList{"desktop " + dois});
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()), (QStringList{"dois", "um.xlsx"}));

    const auto first = readWorkbook(um);
    const auto second = readWorkbook(dois);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(first.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    // A second export from the same dialog carries one more empty sheet than the first, 3 against
    // 2.
    EXPECT_EQ(second.sheetNames(), (QStringList{"Relatório", "Sheet2", "Sheet3"}));

    // The second file is the one checked in detail. Its header and three records show that an
    // export starts again at the first record although an earlier one has already read the query.
    const auto& rows = second.sheets[0].rows;
    ASSERT_EQ(rows.size(), 4u);
    QStringList header;
    for (const auto& c : rows[0])
        header << c.value.toString();
    EXPECT_EQ(header, (QStringList{"CODIGO", "Histórico", "VALOR", "EMISSAO"}));
    EXPECT_EQ(rows[1][0].type, "n");
    EXPECT_DOUBLE_EQ(rows[1][0].value.toDouble(), 1);
    EXPECT_EQ(rows[2][1].type, "s");
    EXPECT_EQ(rows[2][1].value.toString(), "12,50"); // a text stays text here
    EXPECT_DOUBLE_EQ(rows[2][2].value.toDouble(), -0.25);
    // Dates are stored as real date cells, not as text, so the time of 08:30 survives.
    EXPECT_EQ(rows[2][3].type, "d");
    EXPECT_EQ(rows[2][3].value.toString(), "2024-02-01 08:30:00");
    // Nulls: 0, empty, 0, the date-time value 0.
    EXPECT_DOUBLE_EQ(rows[3][0].value.toDouble(), 3);
    EXPECT_TRUE(rows[3][1].value.isNull());
    EXPECT_DOUBLE_EQ(rows[3][2].value.toDouble(), 0);
    EXPECT_EQ(rows[3][3].type, "d");
    EXPECT_TRUE(second.sheets[1].rows.empty() && second.sheets[2].rows.empty());
    EXPECT_TRUE(query.eof()); // left past its last record
}

// Unlike the PDF and automation exports, this one shows no overwrite question: the completion
// question is the one box. Its answer is unscripted and so counts as No.
TEST_F(ExportarTest, SpreadsheetReplacesAnExistingFileWithoutAsking) {
    auto d = dialogo();
    const QString alvo = path(QStringLiteral("existe.xlsx"));
    writeFile(alvo, "older file");
    salvar(*d, 0, alvo);
    ASSERT_EQ(dialogs->messages, QStringList{kConcluida});
    EXPECT_TRUE(readWorkbook(alvo).ok);
}

// The header comes from the query's fields, not from a record, so it is written even with no rows.
// The automation export differs here and leaves the sheet empty.
TEST_F(ExportarTest, EmptyQueryWritesTheHeaderOnly) {
    session_.result.rows.clear();
    reopen();
    auto d = dialogo();
    salvar(*d, 0, path(QStringLiteral("vazio.xlsx")));
    const auto wb = readWorkbook(path(QStringLiteral("vazio.xlsx")));
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets[0].rows.size(), 1u);
    EXPECT_EQ(wb.sheets[0].rows[0][1].value.toString(), "Histórico");
}

TEST_F(ExportarTest, SpreadsheetFailuresGiveTheMessageAndNoFile) {
    const QString pasta = path(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkdir(pasta));
    const QString antigo = path(QStringLiteral("antigo.xlsx"));
    writeFile(antigo, "older file");
    // Four ways to fail, all expected to end in the same box, with nothing passed on to the
    // exception hook.
    struct Case {
        const char* what;
        QString caminho;
        bool badRow;
    } cases[] = {
        {"missing folder", path(QStringLiteral("nao/existe.xlsx")), false},
        {"a folder as the path", pasta, false},
        {"a folder nobody may write into", QStringLiteral("/proc/relatorio.xlsx"), false},
        {"a query that fails while read", antigo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This case has to come last: it spoils the shared rows for the rest of the test. The
        // column is declared Float, but its second record now holds words.
        if (c.badRow) {
            // The amount of the second record cannot be read as a number.
            session_.result.rows[1][2] = Variant("dois reais");
            reopen();
        }
        auto d = dialogo();
        dialogs->clear();
        salvar(*d, 0, c.caminho);
        EXPECT_EQ(dialogs->messages, QStringList{kErro});
        EXPECT_EQ(dialogs->boxes.at(0).kind, ui::MessageKind::Information);
        EXPECT_TRUE(errors.empty());
    }
    // The failing query was aimed at an existing file, which must keep its old bytes. The listing
    // after it shows that no half-written file stays behind either.
    EXPECT_EQ(readFile(antigo), QByteArray("older file"));
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()), (QStringList{"antigo.xlsx", "pasta"}));
    EXPECT_EQ(xlsx::test::folderEntries(pasta), QStringList{});
    EXPECT_TRUE(launched.isEmpty());
}

// "sem-extensao" becomes "sem-extensao.pdf", while "b1.pdf" and "Balanco.PDF" keep their names.
// The capital extension counts as one, so no second is added.
TEST_F(ExportarTest, PdfIsWrittenUnderTheNameGivenItsExtensionOnlyWhenItHasNone) {
    auto d = dialogo();
    salvar(*d, 1, path(QStringLiteral("sem-extensao")));
    salvar(*d, 1, path(QStringLiteral("b1.pdf")));
    salvar(*d, 1, path(QStringLiteral("Balanco.PDF")));
    EXPECT_EQ(dialogs->messages, (QStringList{kExportado, kExportado, kExportado}));
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()),
              (QStringList{"Balanco.PDF", "b1.pdf", "sem-extensao.pdf"}));
    for (const char* nome : {"sem-extensao.pdf", "b1.pdf", "Balanco.PDF"})
        EXPECT_TRUE(pdfText(path(QString::fromLatin1(nome)))
                        .contains(QStringLiteral("Relatório de exemplo")))
            << nome;
    // The report keeps the file device afterwards.
    EXPECT_EQ(relatorio.report.deviceType(), "PDFFile");
    // The export changes the caller's report and does not put its settings back, so the name of
    // the last of the three files remains.
    EXPECT_EQ(relatorio.report.textFileName(), path(QStringLiteral("Balanco.PDF")));
    EXPECT_FALSE(relatorio.report.showPrintDialog());
}

// The folder button's chooser follows the chosen format: its files and the
// extension it adds to a bare name.
TEST_F(ExportarTest, TheChooserFollowsTheChosenFormat) {
    auto d = dialogo();
    // Exactly 2048 bytes, so the size column must read "2,00 KiB" with a decimal comma.
    writeFile(path(QStringLiteral("antigo.xlsx")), QByteArray(2048, 'x'));
    {
        // The file time can be set only on an open file, and ReadWrite keeps the content. The
        // inner block closes the file before the chooser looks at it.
        QFile antigo(path(QStringLiteral("antigo.xlsx")));
        ASSERT_TRUE(antigo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(antigo.setFileTime(QDateTime(QDate(2025, 3, 15), QTime(10, 5)),
                                       QFileDevice::FileModificationTime));
    }
    QStringList suffixes, filters, kinds, listed;
    // Runs in place of the chooser's modal loop, once for each press of the folder button, so the
    // lists below hold the PDF round first and the Excel round second.
    dialogs->onModal = [&](QDialog* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        suffixes << chooser->defaultSuffix();
        filters << chooser->nameFilters().first();
        // the list's kinds of file in Portuguese, where Qt's catalog has none
        kinds << chooser->iconProvider()->type(QFileInfo(dir.path()))
              << chooser->iconProvider()->type(QFileInfo(path(QStringLiteral("a.pdf"))));
        // and a file's size and date as a Portuguese desktop writes them
        auto* lista = chooser->proxyModel();
        // If the chooser has no such model, nothing is added to listed and the comparison at the
        // end fails, with no null pointer followed here.
        auto* arquivos = qobject_cast<QFileSystemModel*>(lista ? lista->sourceModel() : nullptr);
        if (arquivos != nullptr) {
            // Column 1 of Qt's file model is the size and column 3 the modification date. Both are
            // read through the proxy, so the texts are those the list displays.
            const QModelIndex tamanho =
                lista->mapFromSource(arquivos->index(path(QStringLiteral("antigo.xlsx")), 1));
            const QModelIndex data =
                lista->mapFromSource(arquivos->index(path(QStringLiteral("antigo.xlsx")), 3));
            listed << tamanho.data().toString() << data.data().toString();
        }
        chooser->selectFile(path(QStringLiteral("x")));
        return int(QDialog::Accepted);
    };
    d->cxComboFormaExportar->setCurrentIndex(1);
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton);
    d->cxComboFormaExportar->setCurrentIndex(0);
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton);
    EXPECT_EQ(suffixes, (QStringList{"pdf", "xlsx"}));
    EXPECT_EQ(kinds, (QStringList{"Pasta", "Arquivo PDF", "Pasta", "Arquivo PDF"}));
    EXPECT_EQ(listed,
              (QStringList{"2,00 KiB", "15/03/2025 10:05", "2,00 KiB", "15/03/2025 10:05"}));
    EXPECT_EQ(filters, (QStringList{"Documentos PDF (*.pdf)", "Planilhas do Excel (*.xlsx)"}));
}

// The name is given without an extension, yet the question concerns "existe.pdf": the extension is
// added before the check for an existing file. After No the old bytes remain, and after Yes the
// same name holds the new report.
TEST_F(ExportarTest, PdfOverwriteQuestion) {
    auto d = dialogo();
    const QString alvo = path(QStringLiteral("existe.pdf"));
    writeFile(alvo, "older file");
    dialogs->answers = {ui::Button::No};
    salvar(*d, 1, path(QStringLiteral("existe")));
    ASSERT_EQ(dialogs->messages, QStringList{kSobrescrever});
    EXPECT_EQ(readFile(alvo), QByteArray("older file"));

    dialogs->clear();
    dialogs->answers = {ui::Button::Yes};
    salvar(*d, 1, path(QStringLiteral("existe")));
    EXPECT_EQ(dialogs->messages, (QStringList{kSobrescrever, kExportado}));
    EXPECT_TRUE(pdfText(alvo).contains(QStringLiteral("Relatório de exemplo")));
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()), QStringList{"existe.pdf"});
}

// A missing folder is treated differently by format. The spreadsheet export answers with its own
// box, whereas the PDF export lets the exception out to the hook, so there is one error and no
// box.
TEST_F(ExportarTest, PdfIntoAMissingFolderReachesTheExceptionDialog) {
    auto d = dialogo();
    salvar(*d, 1, path(QStringLiteral("nao/existe")));
    EXPECT_TRUE(dialogs->boxes.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("não existe"))) << errors[0].toStdString();
}

TEST_F(ExportarTest, BrowseButtonPutsTheChosenFileIntoThePath) {
    auto d = dialogo();
    d->caminho->setText(QStringLiteral("antes"));
    // Cancels the chooser, which must leave the typed path as it was.
    dialogs->onModal = [](QDialog*) { return int(QDialog::Rejected); };
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton);
    EXPECT_EQ(d->caminho->text(), "antes"); // cancelled: unchanged

    const QString escolhido = path(QStringLiteral("escolhido.xlsx"));
    dialogs->onModal = [&](QDialog* dialog) {
        static_cast<QFileDialog*>(dialog)->selectFile(escolhido);
        return int(QDialog::Accepted);
    };
    // PDF is selected but an .xlsx file is picked. The path takes the picked name unchanged, so
    // the format does not rewrite the extension.
    d->cxComboFormaExportar->setCurrentIndex(1); // whichever format is selected
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton);
    EXPECT_EQ(d->caminho->text(), escolhido);
    EXPECT_EQ(dialogs->modalRuns, (std::vector<QString>{"SaveDialog1", "SaveDialog1"}));
}

// The global F_RelatorioExportar is set only while the dialog runs, so its fields are checked
// inside the callback. The 7 is passed on as given although the query has four columns.
TEST_F(ExportarTest, ExportarRelatorioRunsTheDialogModallyAndReleasesIt) {
    TF_Print_Form5 form;
    QPointer<TF_RelatorioExportar> seen;
    dialogs->onModal = [&](QDialog* dialog) {
        seen = F_RelatorioExportar;
        EXPECT_EQ(seen.data(), dialog);
        EXPECT_EQ(F_RelatorioExportar->Q_Registro, &query);
        EXPECT_EQ(F_RelatorioExportar->ppRelatorio, &relatorio.report);
        EXPECT_EQ(F_RelatorioExportar->NumeroTotalColunas, 7);
        return 0;
    };
    form.exportar_relatorio(&query, &relatorio.report, 7);
    EXPECT_EQ(dialogs->modalRuns, std::vector<QString>{"F_RelatorioExportar"});
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    // The dialog is already gone when the call returns, with no deferred deletion to deliver
    // first.
    EXPECT_TRUE(seen.isNull()); // released
}

// The three routines behind the dialog and the printing form, called with no
// window at all: the same files, the same boxes.
TEST_F(ExportarTest, TheExportRoutinesRunWithoutAnyWindow) {
    // Counted beforehand because windows from elsewhere may exist; the test asks that the number
    // stays the same.
    const qsizetype janelas = QApplication::topLevelWidgets().size();
    xlsx::Workbook XLS;
    // One answer is enough, since the row export alone asks a question here: no target exists yet,
    // so neither of the others has anything to overwrite.
    dialogs->answers = {ui::Button::No};
    exportaPlanilha(XLS, nullptr, &query, path(QStringLiteral("linhas.xlsx")));
    // The first export has read the query, so it is opened again before the next one uses it.
    reopen();
    exportaAutomacao(nullptr, &query, path(QStringLiteral("automacao.xlsx")), 2);
    exportaPdf(nullptr, &relatorio.report, path(QStringLiteral("relatorio.pdf")));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dialogs->messages, (QStringList{kConcluida, kExportado, kExportado}));
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(xlsx::test::folderEntries(dir.path()),
              (QStringList{"automacao.xlsx", "linhas.xlsx", "relatorio.pdf"}));

    const auto linhas = readWorkbook(path(QStringLiteral("linhas.xlsx")));
    ASSERT_TRUE(linhas.ok) << linhas.error.toStdString();
    // A workbook used for the first time gives two sheets, as the first save from a dialog does.
    EXPECT_EQ(linhas.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    ASSERT_EQ(linhas.sheets[0].rows.size(), 4u);
    EXPECT_EQ(linhas.sheets[0].rows[0][1].value.toString(), "Histórico");
    const auto automacao = readWorkbook(path(QStringLiteral("automacao.xlsx")));
    ASSERT_TRUE(automacao.ok) << automacao.error.toStdString();
    EXPECT_EQ(automacao.sheets.at(0).rows.at(0).size(), 2u); // columns 1 to 2
    EXPECT_TRUE(pdfText(path(QStringLiteral("relatorio.pdf")))
                    .contains(QStringLiteral("Relatório de exemplo")));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), janelas); // no window was made
}

// ---- the automation export ----

TEST(LeValorPlanilha, NumberElseDateElseText) {
    // The comma is the decimal sign, so "12,50" gives 12.5 and "1,5E3" gives 1500, and spaces
    // around a number are ignored. Dates are day first: "1/2/2024 08:30" is 1 February. A day that
    // does not exist, such as 31/02/2024, is kept as text and not carried over into March.
    struct Case {
        const char* texto;
        ValorPlanilha::Tipo tipo;
        double numero;
        const char* data;
    } cases[] = {
        {"12,50", ValorPlanilha::Tipo::Numero, 12.5, ""},
        {" -3 ", ValorPlanilha::Tipo::Numero, -3, ""},
        {"1,5E3", ValorPlanilha::Tipo::Numero, 1500, ""},
        {"007", ValorPlanilha::Tipo::Numero, 7, ""},
        {"1.234", ValorPlanilha::Tipo::Texto, 0, ""}, // "." is no decimal separator here
        {"1.234,50", ValorPlanilha::Tipo::Texto, 0, ""},
        {"31/01/2024", ValorPlanilha::Tipo::Data, 0, "2024-01-31 00:00:00"},
        {"1/2/2024 08:30", ValorPlanilha::Tipo::Data, 0, "2024-02-01 08:30:00"},
        {"29/02/2024 23:59:59", ValorPlanilha::Tipo::Data, 0, "2024-02-29 23:59:59"},
        {"31/02/2024", ValorPlanilha::Tipo::Texto, 0, ""},
        {"2024-01-31", ValorPlanilha::Tipo::Texto, 0, ""},
        {"Saldo inicial", ValorPlanilha::Tipo::Texto, 0, ""},
        {"", ValorPlanilha::Tipo::Texto, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        const ValorPlanilha v = leValorPlanilha(QString::fromUtf8(c.texto));
        // Compared as integers so that a mismatch prints readable values.
        EXPECT_EQ(int(v.tipo), int(c.tipo));
        // Only the member that belongs to the detected type is compared; the others carry no
        // meaning for that case.
        if (c.tipo == ValorPlanilha::Tipo::Numero) {
            EXPECT_DOUBLE_EQ(v.numero, c.numero);
        } else if (c.tipo == ValorPlanilha::Tipo::Data) {
            EXPECT_EQ(v.data.toIsoString(), c.data);
        } else {
            // Text comes back exactly as given, including the empty string.
            EXPECT_EQ(v.texto, QString::fromUtf8(c.texto));
        }
    }
}

TEST_F(ExportarTest, AutomationExportWidthsAndTyping) {
    TF_Print_Form5 form;
    const QString alvo = path(QStringLiteral("automacao.xlsx"));
    // A column count of 0 exports all four columns, whereas 2 in the next test stops after the
    // second.
    form.exportar_excel(&query, alvo, 0);
    EXPECT_EQ(dialogs->messages, QStringList{kExportado});
    EXPECT_TRUE(errors.empty());

    const auto wb = readWorkbook(alvo);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    // This export writes a single sheet, without the extra empty ones of the dialog's workbook.
    ASSERT_EQ(wb.sheets.size(), 1u);
    const auto& s = wb.sheets[0];
    ASSERT_EQ(s.rows.size(), 4u);
    QStringList header;
    for (const auto& c : s.rows[0])
        header << c.value.toString();
    EXPECT_EQ(header, (QStringList{"CODIGO", "Histórico", "VALOR", "EMISSAO"}));
    // "12,50" read as a number; the date as a date; a text stays text.
    EXPECT_EQ(s.rows[1][1].type, "s");
    EXPECT_EQ(s.rows[1][1].value.toString(), "Saldo inicial");
    // The source column is a text field, yet the cell is numeric: the type follows what the text
    // looks like, not the field.
    EXPECT_EQ(s.rows[2][1].type, "n");
    EXPECT_DOUBLE_EQ(s.rows[2][1].value.toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(s.rows[1][2].value.toDouble(), 1234.5);
    EXPECT_EQ(s.rows[1][3].type, "d");
    EXPECT_EQ(s.rows[1][3].value.toString(), "2024-01-31 00:00:00");
    EXPECT_EQ(s.rows[2][3].value.toString(), "2024-02-01 08:30:00");
    EXPECT_TRUE(s.rows[3][1].value.isNull()); // a null writes nothing
    // Widths: header longer than 8.43 -> its length + 3; a value longer than
    // the column -> its length + 10; columns that fit keep the default.
    //   "Histórico" 9 -> 12; "Saldo inicial" 13 -> 23.
    //   "EMISSAO" 7 fits; "31/01/2024" 10 -> 20, and then
    //   "01/02/2024 08:30:00" 19 fits that.
    //   "CODIGO" and "VALOR" fit, and so do "1234,5" and "-0,25".
    EXPECT_EQ(s.widths.count("A"), 0u);
    // The file stores a width of n characters as n plus the default font's
    // padding (0.71), which the spreadsheet program shows as n.
    EXPECT_NEAR(s.widths.at("B"), 23.71, 0.01);
    EXPECT_EQ(s.widths.count("C"), 0u);
    EXPECT_NEAR(s.widths.at("D"), 20.71, 0.01);
}

TEST_F(ExportarTest, AutomationExportColumnsEmptyQueryAndOverwrite) {
    TF_Print_Form5 form;
    const QString alvo = path(QStringLiteral("automacao.xlsx"));
    // The file does not exist yet, so this first export asks nothing. Its two columns later serve
    // to recognise the file after a refused overwrite.
    form.exportar_excel(&query, alvo, 2); // columns 1 to 2 only
    auto wb = readWorkbook(alvo);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    EXPECT_EQ(wb.sheets[0].rows[0].size(), 2u);

    // An existing file: No keeps it, Yes replaces it; an empty query writes no header.
    session_.result.rows.clear();
    reopen();
    dialogs->clear();
    dialogs->answers = {ui::Button::No};
    form.exportar_excel(&query, alvo, 0);
    EXPECT_EQ(dialogs->messages, QStringList{kSobrescrever});
    // Still two cells in the first row, so the refused export left the earlier file in place.
    EXPECT_EQ(readWorkbook(alvo).sheets.at(0).rows.at(0).size(), 2u);

    dialogs->clear();
    dialogs->answers = {ui::Button::Yes};
    form.exportar_excel(&query, alvo, 0);
    EXPECT_EQ(dialogs->messages, (QStringList{kSobrescrever, kExportado}));
    wb = readWorkbook(alvo);
    ASSERT_TRUE(wb.ok);
    EXPECT_TRUE(wb.sheets[0].rows.empty());
}

// A workbook written by the dialog opens in LibreOffice Calc.
TEST_F(ExportarTest, LibreOfficeReadsTheWorkbook) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without LibreOffice the test is skipped and not failed, so the suite also runs on machines
    // that lack it.
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    auto d = dialogo();
    const QString alvo = path(QStringLiteral("calc.xlsx"));
    salvar(*d, 0, alvo);
    ASSERT_EQ(dialogs->messages, QStringList{kConcluida});

    QProcess p;
    // Error output is merged into the normal output, so one string holds all there is to search
    // and to print on failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The user profile is placed in the temporary folder, which keeps the run apart from a
    // LibreOffice already open on the desktop and from its settings.
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("perfil")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
             path(QStringLiteral("csv")), alvo});
    // Waits up to 240000 ms, four minutes, since a first start has to build the new profile.
    ASSERT_TRUE(p.waitForFinished(240000));
    const QString output = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    // The exit code is not relied on alone: a conversion may print an error and still end with 0.
    EXPECT_FALSE(output.contains(QStringLiteral("Error"), Qt::CaseInsensitive))
        << output.toStdString();
    const QString csv = QString::fromUtf8(readFile(path(QStringLiteral("csv/calc.csv"))));
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line and three records; the empty part after the last line break has been
    // dropped.
    ASSERT_EQ(lines.size(), 4) << csv.toStdString();
    EXPECT_EQ(lines[0].trimmed(), "CODIGO,Histórico,VALOR,EMISSAO");
    // The comparison stops before the date, whose format is left open. The amount appears with a
    // point, 1234.5, so it does not clash with the comma between fields.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,Saldo inicial,1234.5,")))
        << lines[1].toStdString();
}

} // namespace
