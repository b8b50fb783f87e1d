// One balance sheet as a user makes it through the host: the demo database,
// the login, the module loaded and attached, the menu entry, the report form
// filled (one stock location typed, one chosen in the lookup), "&Visualiza"
// and the preview's first page, then "E&xportar" to a spreadsheet and to a
// PDF, both read back by programs of their own. The windows run off screen;
// the dialog seam plays the user in each modal window as it comes up.
#include "host/HandOver.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"

#include "platform/ui/Dialogs.h"
#include "server/EmbeddedEngine.h"
#include "server/Login.h"
#include "tests/platform/xlsx/WorkbookReader.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace zelto;

namespace {

const QString kSenha = QStringLiteral("senha-demo-de-teste");
const QString kPapel = QStringLiteral("papel-demo-de-teste");

template <class T> T* filho(QWidget* w, const char* nome) {
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        ADD_FAILURE() << "no " << nome << " in " << w->objectName().toStdString();
    return c;
}

void processa() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class PontaAPontaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("ZELTO_DEMO_PASSWORD", kSenha.toUtf8());
        qputenv("ZELTO_DEMO_ROLE_PASSWORD", kPapel.toUtf8());
        qunsetenv("ZELTO_PASSWORD");
        qunsetenv("ZELTO_ROLE_PASSWORD");
        db = dir.filePath(QStringLiteral("demo.db"));
        QProcess zdb;
        zdb.start(QStringLiteral(ZDB_BINARY), {QStringLiteral("demo"), QStringLiteral("--db"), db});
        ASSERT_TRUE(zdb.waitForFinished(120000));
        ASSERT_EQ(zdb.exitCode(), 0) << zdb.readAllStandardError().toStdString();
        auto owned = std::make_unique<zelto::test::DialogRecorder>();
        usuario = owned.get();
        // The user, window by window: what to do in each modal window the
        // module opens; a window without a script is closed at once.
        usuario->onModal = [this](QDialog* dialog) {
            janelasAbertas << dialog->objectName();
            // An error on the way shows in the list of windows, with its text.
            if (auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                usuario->messages << memo->toPlainText();
            const auto it = janelas.find(dialog->objectName());
            if (it == janelas.end())
                return int(QDialog::Rejected);
            dialog->show();
            processa();
            const int r = it->second(dialog);
            dialog->hide();
            return r;
        };
        anterior = ui::setDialogs(std::move(owned));
    }
    void TearDown() override { ui::setDialogs(std::move(anterior)); }

    // What the host does at its start: its login (passwords from the demo
    // setting, the access role, the session's settings), the company, the
    // hand-over rows for the module.
    std::unique_ptr<db::Connection> entra(const QString& user) {
        server::registerEmbeddedEngine();
        auto session = server::logIn(server::LoginRequest{db, user, true, {}});
        session->execute(
            QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
            {db::Param{QStringLiteral("empresa"), db::ParamType::Float, Variant(1.0)}});
        host::writeHandOverRows(*session, host::handOverParameters(db, user, 1, 1));
        return session;
    }

    QTemporaryDir dir;
    QString db;
    // Boxes are answered OK; the question whether to open the spreadsheet in
    // an office program, No.
    zelto::test::DialogRecorder* usuario = nullptr;
    std::map<QString, std::function<int(QDialog*)>> janelas;
    QStringList janelasAbertas;
    std::unique_ptr<ui::Dialogs> anterior;
};

TEST_F(PontaAPontaTest, ABalanceSheetPreviewedAndExportedFromTheHostsMenu) {
    const auto session = entra(QStringLiteral("ana"));
    host::ModuleLoader module;
    module.load(QStringLiteral(MODULE_LIBRARY));
    module.dbSync(session.get());
    host::HostWindow window(module, session->userName(), db);
    window.show();

    const QString planilha = dir.filePath(QStringLiteral("balanco.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("balanco")); // ".pdf" is appended
    QString primeiraPagina;
    QString almoxarifados;

    janelas[QStringLiteral("F_RBalancoPatrimonialFinanceiro")] = [&](QDialog* form) {
        EXPECT_TRUE(filho<QToolButton>(form, "B_Exportar")->isVisible());
        filho<QLineEdit>(form, "Edt_DataInicio")->setText(QStringLiteral("01/01/2025"));
        filho<QLineEdit>(form, "Edt_DataFim")->setText(QStringLiteral("31/12/2025"));
        filho<QLineEdit>(form, "Edt_DataBase")->setText(QStringLiteral("31/12/2025"));
        auto* memo = filho<QPlainTextEdit>(form, "MAlmoxarifado");
        // A word where a code belongs: the conversion error reaches the user,
        // even though it quotes the online accounting's mark.
        memo->setPlainText(QStringLiteral("CTB_ONLINE"));
        filho<QToolButton>(form, "B_Visualiza")->click();
        memo->setPlainText(QStringLiteral("1"));
        QTest::mouseClick(filho<QToolButton>(form, "Btn_PesquisaAlmoxarifado"), Qt::LeftButton);
        almoxarifados = memo->toPlainText();
        filho<QToolButton>(form, "B_Visualiza")->click();
        filho<QToolButton>(form, "B_Exportar")->click();
        return int(QDialog::Accepted);
    };
    // The lookup: the word "2" with "Iniciado" leaves one location, which the
    // search confirms by itself.
    janelas[QStringLiteral("F_PesquisaGlobal5")] = [&](QDialog* lookup) {
        filho<QLineEdit>(lookup, "Word_Search")->setText(QStringLiteral("2"));
        lookup->findChild<QAction*>(QStringLiteral("B_Localiza"))->trigger();
        processa();
        return lookup->result();
    };
    // The preview: the first page as it is drawn on the screen, drawn again
    // into a PDF so that its text can be read.
    janelas[QStringLiteral("F_Preview")] = [&](QDialog* preview) {
        processa();
        QWidget* viewer = filho<QWidget>(preview, "ppViewer1");
        const QString tela = dir.filePath(QStringLiteral("tela.pdf"));
        {
            QPdfWriter writer(tela);
            writer.setPageSize(QPageSize(QPageSize::A3));
            viewer->render(&writer);
        }
        primeiraPagina = zelto::test::pdfText(tela).simplified();
        return int(QDialog::Accepted);
    };
    // The export dialog: the spreadsheet, then the PDF, then "&Sair".
    janelas[QStringLiteral("F_RelatorioExportar")] = [&](QDialog* exportar) {
        auto* formato = filho<QComboBox>(exportar, "cxComboFormaExportar");
        auto* caminho = filho<QLineEdit>(exportar, "caminho");
        auto* salvar = filho<QToolButton>(exportar, "B_Localiza");
        EXPECT_EQ(formato->currentText(), QStringLiteral("Excel"));
        caminho->setText(planilha);
        salvar->click();
        formato->setCurrentIndex(1);
        caminho->setText(pdf);
        salvar->click();
        return int(QDialog::Accepted);
    };

    window.findChild<QAction*>(QStringLiteral("actionBalanco"))->trigger();

    EXPECT_EQ(janelasAbertas,
              (QStringList{"F_RBalancoPatrimonialFinanceiro", "F_Erro", "F_PesquisaGlobal5",
                           "F_Preview", "F_RelatorioExportar"}));
    EXPECT_EQ(almoxarifados, QStringLiteral("1\n2"));
    EXPECT_EQ(usuario->messages,
              (QStringList{"'CTB_ONLINE' não é um valor inteiro válido.",
                           "Exportação concluída! \r\nDeseja visualizar a planilha?",
                           "Relatório exportado com sucesso"}));

    // The preview's first page: the title, the filters and the first lines.
    for (const char* t :
         {"Balanço Patrimonial", "Empresa Local: <Todas>",
          "Empresa: ( 01) Comércio de Alimentos Boa Safra Ltda", "Período: 01/01/2025 a 31/12/2025",
          "Data Base: 31/12/2025", "Almoxarifado: 1,2", "CTB004", "ATIVO"})
        EXPECT_TRUE(primeiraPagina.contains(QString::fromUtf8(t)))
            << t << " in: " << primeiraPagina.toStdString();

    // The PDF: the whole report, with the result bar on its last page.
    const QString texto = zelto::test::pdfText(pdf + QStringLiteral(".pdf")).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Almoxarifado: 1,2"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PASSIVO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RESULTADO DO BALANÇO")));

    // The spreadsheet: the report's sheet with its header, totals as formulas
    // and the same result as the PDF's bar.
    const auto wb = xlsx::test::readWorkbook(planilha);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_FALSE(wb.sheets.empty());
    const auto& rows = wb.sheets[0].rows;
    ASSERT_GT(rows.size(), 10u);
    EXPECT_EQ(wb.sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(rows[0][0].value.toString(), QStringLiteral("Balanço Patrimonial"));
    EXPECT_EQ(rows[5][0].value.toString(), QStringLiteral("Almoxarifado:"));
    EXPECT_EQ(rows[5][1].value.toString(), QStringLiteral("1,2"));
    const auto& ultima = rows.back();
    EXPECT_EQ(ultima[1].value.toString(), QStringLiteral("RESULTADO DO BALANÇO"));
    EXPECT_EQ(ultima[3].type, QStringLiteral("f"));
    // The bar's amount as the PDF prints it, e.g. "RESULTADO DO BALANÇO 1,234.56".
    const QString barra =
        texto.mid(texto.indexOf(QStringLiteral("RESULTADO DO BALANÇO")) + 21).section(u' ', 0, 0);
    QString numero = barra;
    numero.remove(u'(').remove(u')').remove(u',');
    const double impresso = (barra.startsWith(u'(') ? -1 : 1) * numero.toDouble();
    EXPECT_NEAR(ultima[3].stored.toDouble(), impresso, 0.005) << barra.toStdString();

    module.unload();
}

} // namespace
