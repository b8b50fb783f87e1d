// Errors of the online accounting ("CTB_ONLINE"): the recorded inconsistencies
// listed in their form, printed, and cleared whatever happens.
#include "ErrosFixture.h"

#include "platform/report/PrinterDevice.h"
#include "platform/ui/Formats.h"
#include "session/U_ZELTO.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace zelto;

namespace {

// The text "CTB_ONLINE" in the message is what sends an error down the accounting path. The
// "ORA-20100: " in front of it is dropped from what the user reads and stays in the technical
// text.
const QString kCtbOnline =
    QStringLiteral("ORA-20100: CTB_ONLINE: lançamento contábil com inconsistências");

// A description of 400 characters in numbered words, so that a word lost in
// the printed wrapping shows.
QString longDescription() {
    // Each word takes 11 characters ("palavra001 "), so the loop stops after 37 words at 407
    // characters.
    QString s;
    for (int i = 1; s.size() < 400; ++i)
        s += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
    // Cutting at 399 leaves 36 whole words (396 characters) and "pal". The closing Z makes exactly
    // 400 and marks the end, so a text that loses its last character no longer matches.
    s.truncate(399);
    s += QLatin1Char('Z');
    return s;
}

// Wrapping puts line breaks into the printed text at places the test can't foresee, so both sides
// of a comparison go through here first.
QString withoutBlanks(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}

// Adds to the fixture the view of the PL/SQL blocks that the error handling sends. Most of the
// tests below follow one pattern: put entries in the session, raise kCtbOnline, then compare the
// windows shown and the blocks run.
class InconsistenciaTest : public test::ErrosFixture {
protected:
    // The print dialog callback is set through a static call and captures locals of the test that
    // set it. Those locals are gone by now, so it is replaced with an empty one before another
    // test can print.
    void TearDown() override {
        report::PrinterDevice::setDialog({});
        ErrosFixture::TearDown();
    }
    // Picks the blocks out of the watched statements in the order they were sent. The match is
    // case-sensitive and leaves out queries. A block that was made to fail is still listed,
    // because the connection notes a statement before it throws.
    QStringList blocksRun() const {
        QStringList blocks;
        for (const QString& s : watched->statements)
            if (s.startsWith(QLatin1String("BEGIN")))
                blocks << s;
        return blocks;
    }
};

// Both blocks are compared as whole strings, so their double blanks and letter case are part of
// the expectation.
const QString kGrava =
    QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
// One block empties two places: the entries waiting in the session and the rows of the table.
const QString kZera =
    QStringLiteral("BEGIN  ZELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                   "  DELETE ZELTO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");

TEST_F(InconsistenciaTest, WithNoInconsistenciesTheErrorItselfIsShownAndTheTableCleared) {
    // An error of the online accounting that left nothing recorded, and an
    // error that merely quotes the word (a stock-location line typed as
    // "CTB_ONLINE"): both reach the user as any other error.
    struct Case {
        // Also expected unchanged as the technical text of the dialog.
        QString raw;
        // What the memo should read: the first case loses its ORA prefix, the second has none and
        // stays as it is.
        QString shown;
    } const cases[] = {
        {kCtbOnline, QStringLiteral("CTB_ONLINE: lançamento contábil com inconsistências")},
        {QStringLiteral("'CTB_ONLINE' não é um valor inteiro válido."),
         QStringLiteral("'CTB_ONLINE' não é um valor inteiro válido.")},
    };
    for (const Case& c : cases) {
        // Both cases run in one fixture, whose logs only grow, so they are emptied to keep the
        // first case out of the second's counts.
        shown.clear();
        watched->statements.clear();
        // Raised as a plain runtime_error and not as a DatabaseError: the blocks expected below
        // show that the text decides the path, not the exception's type.
        raise(std::runtime_error(c.raw.toStdString()));
        ASSERT_EQ(shown.size(), 1u) << c.raw.toStdString();
        EXPECT_EQ(shown[0].window, QStringLiteral("F_Erro"));
        EXPECT_EQ(shown[0].message, c.shown);
        EXPECT_EQ(dialog().mensagemTecnica(), c.raw);
        EXPECT_TRUE(screen->messages.isEmpty());
        // Recorded, found empty and cleared before the message.
        EXPECT_EQ(blocksRun(), (QStringList{kGrava, kZera}));
        // No list form may be left behind when there was nothing to list.
        EXPECT_EQ(errors::F_ProcessarContabilizacaoInconsistencia, nullptr);
    }
}

TEST_F(InconsistenciaTest, TheInconsistenciesAreListedPrintedAndThenCleared) {
    // The name is stored in mixed case, while the form and the printed header are expected to show
    // it in capitals.
    native(QStringLiteral("INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) "
                          "VALUES (7, 'Comercial Exemplo Ltda')"));
    // Makes 7 the current company of the session, which is where the form's header gets its
    // company.
    session->execute(QStringLiteral("begin zelto.pkg_zelto.set_empresa(7); end;"), {});
    const QString longo = longDescription();
    // The later date goes in first, so the expected grid order can't come from the order of
    // insertion.
    pendingInconsistency(7, QStringLiteral("15/03/2025"), 1203, QStringLiteral("NF-e"),
                         QStringLiteral("000123"), longo);
    pendingInconsistency(7, QStringLiteral("02/01/2025"), 88, QStringLiteral("Duplicata"),
                         QStringLiteral("DP-9"), QStringLiteral("Conta contábil não informada."));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("inconsistencias.pdf"));
    // Takes the place of the print dialog: it sends the output to a PDF file and returns true, as
    // if the user had confirmed.
    report::PrinterDevice::setDialog([&](QPrinter& printer, int, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });

    std::vector<QStringList> grid;
    QString total, empresa, periodo, title;
    // No count can be -1, so the check for 2 also fails if the callback never ran.
    qint64 whileOpen = -1;
    // Everything about the form is copied out here, while it is open, because the form has been
    // released by the time raise() returns. An ASSERT that fails in this lambda leaves only the
    // lambda; the checks after raise() still run.
    whileShown = [&](QDialog* window) {
        auto* form = qobject_cast<errors::TF_ProcessarContabilizacaoInconsistencia*>(window);
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        const QAbstractItemModel* m = form->cxGrid1->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        // The headers become row 0, so two inconsistencies make a grid of three rows.
        grid.push_back(headers);
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data().toString();
            grid.push_back(row);
        }
        total = form->rodapeTotal->text();
        empresa = form->sEmpresaContabil;
        periodo = form->sPeriodoContabil;
        // Counted with the list still open: the two rows must already be in the table and not yet
        // be cleared.
        whileOpen = recordedInconsistencies();
        // Printing happens inside the modal window, so the PDF is complete before the form closes
        // and the table is emptied.
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    };
    // Runs the whole sequence before returning: record, list, callback above, close, clear.
    raise(db::DatabaseError(kCtbOnline));

    EXPECT_EQ(title, QStringLiteral("Inconsistências Contábeis"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    EXPECT_EQ(whileOpen, 2);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0],
              (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    // Ordered by date.
    EXPECT_EQ(grid[1], (QStringList{"7", "02/01/2025", "88", "Duplicata", "DP-9",
                                    "Conta contábil não informada."}));
    // The grid shows the first 250 of the 400 characters; the printed report below must carry all
    // of them.
    EXPECT_EQ(grid[2], (QStringList{"7", "15/03/2025", "1203", "NF-e", "000123", longo.left(250)}));
    EXPECT_EQ(total, QStringLiteral("Total:2"));
    EXPECT_EQ(empresa, QStringLiteral("COMERCIAL EXEMPLO LTDA"));
    // Today comes from the same server clock function the session offers, not from the test
    // machine. The expected period starts and ends on that day.
    const QString hoje = ui::formatShortDate(session::DataHoraServidor().date());
    EXPECT_EQ(periodo, hoje + QStringLiteral(" a ") + hoje);

    // Printed: the header texts and the description whole, wrapped over several lines.
    const QString text = test::pdfText(pdf, test::PdfColumns::Reflowed);
    // Stops here on an empty PDF, as the text checks that follow would only repeat the same
    // failure.
    ASSERT_FALSE(text.isEmpty()) << "nothing printed";
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains(QStringLiteral("COMERCIAL EXEMPLO LTDA")));
    EXPECT_TRUE(text.contains(hoje + QStringLiteral(" a ") + hoje));
    EXPECT_TRUE(text.contains(QStringLiteral("15/03/2025")));
    EXPECT_TRUE(text.contains(QStringLiteral("Conta contábil não informada.")));
    // On failure the extracted text is put in the log, which shows where the wrapping lost
    // something.
    EXPECT_TRUE(withoutBlanks(text).contains(withoutBlanks(longo))) << text.toStdString();
    const qsizetype first = text.indexOf(QStringLiteral("palavra001"));
    const qsizetype last = text.indexOf(QStringLiteral("palavra040"));
    ASSERT_GE(first, 0);
    EXPECT_GE(text.mid(first, last - first).count(QLatin1Char('\n')), 4)
        << "a 400-character description prints on several lines";

    // Released and cleared once closed.
    EXPECT_EQ(errors::F_ProcessarContabilizacaoInconsistencia, nullptr);
    // The table and the session's waiting list are separate stores, so each is checked: a leftover
    // in the session would be recorded again by the next accounting error.
    EXPECT_EQ(recordedInconsistencies(), 0);
    EXPECT_EQ(session->pendingInconsistencies(), 0u);
    EXPECT_TRUE(screen->messages.isEmpty());
}

TEST_F(InconsistenciaTest, WhenTheListCannotBeShownTheTableIsStillClearedAndTheErrorShown) {
    pendingInconsistency(1, QStringLiteral("10/02/2025"), 5, QStringLiteral("NF-e"),
                         QStringLiteral("1"), QStringLiteral("Sem conta."));
    // Matches the query that fills the list and neither block: kZera deletes without the word
    // "from", and kGrava does not name the table. So recording and clearing go through and only
    // the listing fails.
    watched->failWhenContains = QStringLiteral("from zelto_fis.inconsistencia_contabilizacao i");
    watched->failureText = QStringLiteral("ORA-00942: table or view does not exist");
    raise(db::DatabaseError(kCtbOnline));

    // Clearing must not depend on the listing having worked.
    EXPECT_EQ(blocksRun(), (QStringList{kGrava, kZera}));
    EXPECT_EQ(recordedInconsistencies(), 0);
    EXPECT_EQ(errors::F_ProcessarContabilizacaoInconsistencia, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, QStringLiteral("F_Erro"));
    // The user reads about the error that stopped the list, in its translated form, and not about
    // the accounting error that started it all.
    EXPECT_EQ(shown[0].message,
              QStringLiteral("Tabela ou visão inexistente, ou sem permissão de acesso."));
}

TEST_F(InconsistenciaTest, WhenRecordingFailsNothingIsClearedAndTheErrorIsShown) {
    // The match ignores case and hits kGrava alone, so the very first step of the handling fails.
    watched->failWhenContains = QStringLiteral("grava_inconsistencia");
    watched->failureText = QStringLiteral("ORA-06550: line 1, column 7: PLS-00201");
    raise(db::DatabaseError(kCtbOnline));
    // kZera must be missing: entries that were not recorded must not be thrown away.
    EXPECT_EQ(blocksRun(), (QStringList{kGrava}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, QStringLiteral("F_Erro"));
    // The failure of the recording takes the place of the original accounting error in the dialog.
    EXPECT_EQ(dialog().mensagemTecnica(), QStringLiteral("ORA-06550: line 1, column 7: PLS-00201"));
}

TEST_F(InconsistenciaTest, AnotherOnlineAccountingErrorWhileTheListIsOpenWaitsForIt) {
    pendingInconsistency(1, QStringLiteral("10/02/2025"), 5, QStringLiteral("NF-e"),
                         QStringLiteral("1"), QStringLiteral("Sem conta."));
    // Counts list windows only; the error dialog that follows is not included.
    int lists = 0;
    QStringList blocksWhileOpen;
    whileShown = [&](QDialog* window) {
        // The second error ends in F_Erro, which comes through this same callback. Counting it
        // would bring lists to 2 and fail the check below.
        if (window->objectName() != QLatin1String("F_ProcessarContabilizacaoInconsistencia"))
            return;
        // Keeps a nested list from raising yet another error and recursing without end; the count
        // still gives it away.
        if (++lists > 1)
            return; // a second list over the first
        // This call returns while the first list is still open. The snapshot after it shows that
        // no block of the second error has run by then.
        raise(db::DatabaseError(kCtbOnline));
        blocksWhileOpen = blocksRun();
    };
    raise(db::DatabaseError(kCtbOnline));
    EXPECT_EQ(lists, 1);
    // The second waited until the first list was closed and cleared; it
    // found nothing left to list and was shown as an error.
    EXPECT_EQ(blocksWhileOpen, QStringList{kGrava});
    // Two full rounds one after the other. Had the second error been handled at once, its kGrava
    // would stand before the first kZera.
    EXPECT_EQ(blocksRun(), (QStringList{kGrava, kZera, kGrava, kZera}));
    EXPECT_EQ(recordedInconsistencies(), 0);
    // First the list, then the error dialog for the second error.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].window, QStringLiteral("F_Erro"));
}

// Switches the language on a running module and checks two kinds of window: the error dialog,
// which already exists and must change its texts, and the list, which is created after the switch.
TEST_F(InconsistenciaTest, BothScreensSpeakTheModulesLanguage) {
    struct Case {
        int language;
        const char* ok;
        const char* copiar;
        const char* fechar;
        const char* titulo;
        const char* imprime;
        const char* sair;
        // Language 1 comes last, so the Portuguese texts, which the other tests meet without
        // choosing a language, are checked after two switches away from them.
        QStringList colunas;
    } const cases[] = {
        {2,
         "&OK",
         "Copiar información técnica",
         "Cerrar",
         "Inconsistencias Contables",
         "&Imprime",
         "&Salir",
         {"Empresa", "Fecha", "Clave", "Especie", "Documento", "Descripción"}},
        {3,
         "&OK",
         "Copy technical information",
         "Close",
         "Accounting Inconsistencies",
         "&Print",
         "E&xit",
         {"Company", "Date", "Key", "Kind", "Document", "Description"}},
        {1,
         "&OK",
         "Copiar informações técnicas",
         "Fechar",
         "Inconsistências Contábeis",
         "&Imprime",
         "&Sair",
         {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        // Delivers the pending language change events now, for all receivers, so that the existing
        // dialog has its new texts before they are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        EXPECT_EQ(dialog().btnOk->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(dialog().Copiarinformaestcnicas1->text(), QString::fromUtf8(c.copiar));
        EXPECT_EQ(dialog().Fechar1->text(), QString::fromUtf8(c.fechar));
        // The list is made for each error, in the language of the moment.
        QString titulo, imprime, sair;
        QStringList colunas;
        // Set anew in each round because it writes to the strings of that round. Windows other
        // than the list leave those strings empty, which fails the checks below.
        whileShown = [&](QDialog* window) {
            auto* form = qobject_cast<errors::TF_ProcessarContabilizacaoInconsistencia*>(window);
            if (!form)
                return;
            titulo = form->windowTitle();
            imprime = form->B_Imprime->text();
            sair = form->B_Sair->text();
            colunas.clear();
            for (int col = 0; col < 6; ++col)
                colunas << form->cxGrid1DBTableView1
                               ->headerData(col, Qt::Horizontal, Qt::DisplayRole)
                               .toString();
        };
        // Needed in each round, since the previous one cleared its entry; with nothing recorded
        // the error dialog would come up in place of the list.
        pendingInconsistency(1, QStringLiteral("10/02/2025"), 5, QStringLiteral("NF-e"),
                             QStringLiteral("1"), QStringLiteral("Sem conta."));
        raise(db::DatabaseError(kCtbOnline));
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(imprime, QString::fromUtf8(c.imprime));
        EXPECT_EQ(sair, QString::fromUtf8(c.sair));
        EXPECT_EQ(colunas, c.colunas);
    }
}

TEST_F(InconsistenciaTest, WithNoCurrentCompanyTheHeaderReadsTodas) {
    // The entry belongs to company 1, yet the header is expected to read "<Todas>": it follows the
    // session's current company, which is not set here, and not the rows.
    pendingInconsistency(1, QStringLiteral("10/02/2025"), 5, QStringLiteral("NF-e"),
                         QStringLiteral("1"), QStringLiteral("Sem conta."));
    QString empresa;
    // The cast relies on the list being the window shown, which the entry above brings about.
    whileShown = [&](QDialog* window) {
        empresa = static_cast<errors::TF_ProcessarContabilizacaoInconsistencia*>(window)
                      ->sEmpresaContabil;
    };
    raise(db::DatabaseError(kCtbOnline));
    EXPECT_EQ(empresa, QStringLiteral("<Todas>"));
}

} // namespace

// Pictures of both windows for looking at them (run under Xvfb with
// ZELTO_SCREENSHOTS=folder); skipped otherwise.
TEST_F(InconsistenciaTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELTO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELTO_SCREENSHOTS not set";
    // Shared by all windows of the run, so the files sort in order of appearance: the first is
    // F_Erro-1.png.
    int shots = 0;
    // The recorder answers for the modal loop, so the window is put on screen here by hand. The
    // wait of 300 ms lets it be painted before it is grabbed.
    whileShown = [&](QDialog* window) {
        window->show();
        window->raise();
        window->activateWindow();
        QTest::qWait(300);
        window->grab().save(folder + QLatin1Char('/') + window->objectName() +
                            QStringLiteral("-%1.png").arg(++shots));
        window->hide();
    };
    raise(db::DatabaseError(QStringLiteral(
        "ORA-20001: O título 4512 já foi baixado e não pode ser alterado.\nORA-06512: at line 1")));
    // Under another program's lock: the lock told once, in the suite's words.
    raise(db::DatabaseError(QStringLiteral("ORA-00054: resource busy: the database is locked by "
                                           "another session (waited 3 s)")));
    // A long text the server could not translate: the memo scrolls.
    watched->failWhenContains = QStringLiteral("mensagem_erro");
    watched->failureText = QStringLiteral("ORA-03113: end-of-file on communication channel");
    raise(db::DatabaseError(QStringLiteral(
        "ORA-00942: table or view does not exist: ZELTO_FIN.TITULO_RECEBER_HISTORICO_ANTIGO_"
        "DA_EMPRESA_MATRIZ_E_DAS_FILIAIS_DO_GRUPO_ECONOMICO")));
    // An armed failure stays in force until its text is emptied, so it is lifted before the list
    // is pictured.
    watched->failWhenContains.clear();
    native(QStringLiteral("INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) "
                          "VALUES (7, 'Comercial Exemplo Ltda')"));
    session->execute(QStringLiteral("begin zelto.pkg_zelto.set_empresa(7); end;"), {});
    // Twelve rows dated 01/03 to 12/03 with keys 1200 to 1211 and documents 000900 to 000911. The
    // kinds alternate, and the fourth row has the 400-character text to show a long description
    // among short ones.
    for (int i = 0; i < 12; ++i)
        pendingInconsistency(
            7, QStringLiteral("%1/03/2025").arg(i + 1, 2, 10, QLatin1Char('0')), 1200 + i,
            i % 2 ? QStringLiteral("NF-e") : QStringLiteral("Duplicata"),
            QStringLiteral("%1").arg(900 + i, 6, 10, QLatin1Char('0')),
            i == 3 ? longDescription()
                   : QStringLiteral("Conta contábil do histórico %1 não informada.").arg(i));
    report::PrinterDevice::setDialog([&](QPrinter& printer, int, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder + QStringLiteral("/Relatorio.pdf"));
        return true;
    });
    // A copy is needed because whileShown is replaced next; calling whileShown from inside its own
    // replacement would recurse.
    auto shot = whileShown;
    whileShown = [&](QDialog* window) {
        shot(window);
        // The picture comes first, then the report is printed straight through the button's
        // handler.
        if (auto* form = qobject_cast<errors::TF_ProcessarContabilizacaoInconsistencia*>(window))
            form->B_ImprimeClick();
    };
    raise(db::DatabaseError(kCtbOnline));
}
