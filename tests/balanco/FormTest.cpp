// The balance sheet's report form on a small suite database: the checks and
// their messages and focus, the IN-list rebuilt from the text box, the
// stock-location lookup, and a print run's parameters and check box.
#include "../balanco_linhas/LinhasFixture.h"

#include "balanco/U_RBalancoPatrimonialFinanceiro.h"
#include "platform/report/PrinterDevice.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskedDateEdit.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QToolButton>

namespace zelto::balanco::testing {
namespace {

using RecordingDialogs = zelto::test::DialogRecorder;

// Fixture shared by the tests below. It puts five stock locations and a message recorder in place,
// then opens the form as a user would: built, shown through FormShow and set to one company. The
// tests fill in the fields, call the click handlers or the buttons, and check what was left
// behind: the recorded messages, the focused widget, the stored IN-list and the state of the
// report query.
class FormTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        auto owned = std::make_unique<RecordingDialogs>();
        // The raw pointer is taken before the move, since ownership of the recorder passes to the
        // ui layer on the next line and the tests still need to read its messages.
        dialogs = owned.get();
        previous = ui::setDialogs(std::move(owned));
        // The rows differ in one respect at a time, so that a wrong filter shows up as one wrong
        // code: 4 differs from 1 and 2 by being inactive, 3 and 5 by their company.
        for (auto [codigo, nome, empresa, ativo] :
             {std::tuple{1, "DEPOSITO ALFA", 1, 1}, std::tuple{2, "LOJA ALFA", 1, 1},
              std::tuple{3, "DEPOSITO BETA", 2, 1}, std::tuple{4, "ANTIGO ALFA", 1, 0},
              std::tuple{5, "DEPOSITO GAMA", 3, 1}})
            inserir("zelto_mat.almoxarifado", {{"codigo_almoxarifado", codigo},
                                               {"nome", nome},
                                               {"codigo_empresa", empresa},
                                               {"ativo", ativo}});
        form = std::make_unique<TF_RBalancoPatrimonialFinanceiro>();
        // FormShow is called directly because it fills the dates and the company boxes;
        // selecionaEmpresa comes after it, when there are companies to choose from.
        form->FormShow(form.get());
        form->selecionaEmpresa(kEmpresa);
    }
    void TearDown() override {
        // The form goes first, while the dialogs and the database it was built on are still in
        // place. The printer dialog is then cleared because a test's callback refers to local
        // variables of that test, which are gone by now.
        form.reset();
        report::PrinterDevice::setDialog({});
        ui::setDialogs(std::move(previous));
        LinhasBalancoTest::TearDown();
    }
    // The IN-list of key 1, in ascending order.
    std::vector<qint64> clausulaIn() {
        db::Query q;
        q.sql() << QStringLiteral(
            "select numero from zelto.clausula_in where chave = 1 order by numero");
        q.open();
        std::vector<qint64> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q.field(0).asInteger());
        return out;
    }
    // Sets the text as typed, without checking it, so a test can also pass an empty string or a
    // day that does not exist.
    void periodo(const QString& inicio, const QString& fim) {
        form->Edt_DataInicio->setText(inicio);
        form->Edt_DataFim->setText(fim);
    }

    // Borrowed: the recorder belongs to the ui layer from SetUp until TearDown puts the previous
    // dialogs back.
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previous;
    std::unique_ptr<TF_RBalancoPatrimonialFinanceiro> form;
};

// The user's list leaves out company 3. The local-company box has one entry more than the other, "
// <Todas>" with a leading space, which is the initial choice and has key 0.
TEST_F(FormTest, FormShowSetsTodayTheUsersCompaniesAndAllAsLocalCompany) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(form->Edt_DataInicio->text(), hoje);
    EXPECT_EQ(form->Edt_DataFim->text(), hoje);
    EXPECT_EQ(form->Edt_DataBase->text(), hoje);
    QStringList empresas, locais;
    for (int i = 0; i < form->cbxEmpresa->count(); ++i)
        empresas << form->cbxEmpresa->itemText(i);
    for (int i = 0; i < form->cbxEmpresaLocal->count(); ++i)
        locais << form->cbxEmpresaLocal->itemText(i);
    EXPECT_EQ(empresas, (QStringList{"( 01) ALFA COMERCIO", "( 02) BETA INDUSTRIA"}));
    EXPECT_EQ(locais, (QStringList{" <Todas>", "( 01) ALFA COMERCIO", "( 02) BETA INDUSTRIA"}));
    EXPECT_EQ(form->chaveEmpresaLocal(), 0);
}

TEST_F(FormTest, APeriodThatDoesNotHoldStopsWithItsMessageAndFocus) {
    form->show();
    struct Case {
        const char* inicio;
        const char* fim;
        const char* message;
        // A pointer to member, so the table can name a field without depending on a form object;
        // it is applied to the fixture's form when the focus is compared.
        ui::MaskedDateEdit* TF_RBalancoPatrimonialFinanceiro::*focus;
    } const cases[] = {
        {"", "", "ATENÇÃO: É necessário informar a data inicial.",
         &TF_RBalancoPatrimonialFinanceiro::Edt_DataInicio},
        {"01/01/2025", "", "ATENÇÃO: É necessário informar a data final.",
         &TF_RBalancoPatrimonialFinanceiro::Edt_DataFim},
        {"02/01/2025", "01/01/2025",
         "ATENÇÃO: A data final deve ser maior ou igual a data inicial.",
         &TF_RBalancoPatrimonialFinanceiro::Edt_DataInicio},
    };
    escolherAlmoxarifados({7}); // left by an earlier run: a stopped run does not touch it
    // A valid location, so that the dates alone can stop the run.
    form->MAlmoxarifado->setPlainText(QStringLiteral("1"));
    for (const Case& c : cases) {
        dialogs->clear();
        // Focus starts on a widget that no case expects; otherwise a field still focused from an
        // earlier step could pass for one the check had focused.
        form->ChkBxOcultarSaldoZero->setFocus();
        periodo(QString::fromUtf8(c.inicio), QString::fromUtf8(c.fim));
        EXPECT_THROW(form->B_VisualizaClick(form->B_Visualiza), ui::Abort) << c.message;
        EXPECT_EQ(dialogs->messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(form->focusWidget(), form.get()->*c.focus) << c.message;
        EXPECT_EQ(clausulaIn(), std::vector<qint64>{7}) << c.message;
        EXPECT_FALSE(form->Qr_Relatorio().isActive());
    }
    // Start and end on the same day, no base date: accepted.
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("01/01/2025"));
    form->Edt_DataBase->clear();
    // Replaces the preview with a callback that does nothing, so the run goes through to its end
    // without opening a window.
    form->setVisualizacao([](report::Report&, QWidget*) {});
    form->B_VisualizaClick(form->B_Visualiza);
    EXPECT_TRUE(form->relatorio().Qr_Relatorio().isActive());
    for (const db::Param& p : form->relatorio().Qr_Relatorio().params()) {
        // With the base date cleared, the query receives -700000, the same number that
        // date().days() gives for an empty date field.
        if (p.name.compare(QLatin1String("DATA_BASE"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(p.value.toDouble(), -700000.0);
        }
    }
}

// Empty lines are skipped and duplicates kept. The list holds the parsed numbers, while
// Almoxarifado joins the lines as typed: " 2" and "+1" are stored as 1 and 2 but shown as " 2,+1".
// The cases run one after another on the same form, so the exact comparison also proves that a run
// replaces the list of the one before.
TEST_F(FormTest, TheTextBoxLinesBecomeTheInListAndAlmoxarifado) {
    struct Case {
        const char* memo;
        std::vector<qint64> lista;
        const char* almoxarifado;
    } const cases[] = {
        {"1\n\n2", {1, 2}, "1,2"},
        {"2\n2", {2, 2}, "2,2"},
        {" 2\n+1\n", {1, 2}, " 2,+1"},
    };
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    form->setVisualizacao([](report::Report&, QWidget*) {});
    for (const Case& c : cases) {
        form->MAlmoxarifado->setPlainText(QString::fromUtf8(c.memo));
        form->B_VisualizaClick(form->B_Visualiza);
        EXPECT_EQ(clausulaIn(), c.lista) << c.memo;
        EXPECT_EQ(form->Almoxarifado(), QString::fromUtf8(c.almoxarifado));
    }
}

TEST_F(FormTest, NoStockLocationStopsWithTheMessageAndAnEmptyList) {
    form->show();
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    // The 7 must be gone afterwards: this check comes after the list has been rebuilt, unlike the
    // date checks, which stop the run while the old list is still intact.
    escolherAlmoxarifados({7});
    form->MAlmoxarifado->setPlainText(QStringLiteral("\n\n"));
    EXPECT_THROW(form->B_VisualizaClick(form->B_Visualiza), ui::Abort);
    EXPECT_EQ(dialogs->messages, QStringList{"Atenção! O Almoxarifado deve ser informado!."});
    EXPECT_EQ(form->focusWidget(), form->MAlmoxarifado);
    EXPECT_TRUE(clausulaIn().empty());
}

TEST_F(FormTest, CodesThatAreNoActiveLocationOfTheCompanyAreRefusedByName) {
    // Locations: 1 and 2 of company 1, 3 of company 2, 4 of company 1 but
    // inactive, 5 of company 3 (hidden from the user); 99 does not exist.
    struct Case {
        int empresa; // -1: no company chosen (key 0)
        const char* memo;
        const char* message; // empty: the statement runs
    } const cases[] = {
        {1, "99", "Atenção! Almoxarifado 99 não encontrado para a empresa selecionada."},
        {1, "1\n3", "Atenção! Almoxarifado 3 não encontrado para a empresa selecionada."},
        {1, "4", "Atenção! Almoxarifado 4 não encontrado para a empresa selecionada."},
        {2, "1\n2\n3", "Atenção! Almoxarifados 1 e 2 não encontrados para a empresa selecionada."},
        {1, "99\n1\n 4\n99\n3",
         "Atenção! Almoxarifados 99, 4 e 3 não encontrados para a empresa selecionada."},
        {-1, "1\n5", "Atenção! Almoxarifado 5 não encontrado para a empresa selecionada."},
        {-1, "1\n3", ""},
        {2, "3", ""},
    };
    form->show();
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    int runs = 0;
    form->setVisualizacao([&](report::Report&, QWidget*) { ++runs; });
    for (const Case& c : cases) {
        dialogs->clear();
        // A successful run leaves the query open; closing it here means that an active query after
        // the click can only come from this case.
        form->Qr_Relatorio().close();
        if (c.empresa < 0)
            form->cbxEmpresa->setCurrentIndex(-1);
        else
            form->selecionaEmpresa(c.empresa);
        form->ChkBxOcultarSaldoZero->setFocus();
        form->MAlmoxarifado->setPlainText(QString::fromUtf8(c.memo));
        // The counter runs on through all cases, so each one compares with its own starting value:
        // unchanged when refused, one higher when accepted.
        const int before = runs;
        if (*c.message) {
            EXPECT_THROW(form->B_VisualizaClick(form->B_Visualiza), ui::Abort) << c.memo;
            EXPECT_EQ(dialogs->messages, QStringList{QString::fromUtf8(c.message)}) << c.memo;
            EXPECT_EQ(form->focusWidget(), form->MAlmoxarifado) << c.memo;
            EXPECT_FALSE(form->Qr_Relatorio().isActive()) << c.memo;
            EXPECT_EQ(runs, before) << c.memo;
        } else {
            form->B_VisualizaClick(form->B_Visualiza);
            EXPECT_TRUE(dialogs->messages.isEmpty()) << c.memo;
            EXPECT_EQ(runs, before + 1) << c.memo;
        }
    }
}

TEST_F(FormTest, ALineThatIsNoWholeNumberRaisesAfterWritingTheLinesAbove) {
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    for (const char* bad : {"abc", "   ", "5x", "99999999999"}) {
        form->MAlmoxarifado->setPlainText(QStringLiteral("3\n\n5\n") + QString::fromUtf8(bad) +
                                          QStringLiteral("\n8"));
        try {
            form->B_VisualizaClick(form->B_Visualiza);
            // Reached if no exception came; it records the failure and lets the remaining bad
            // lines be tried.
            ADD_FAILURE() << bad;
        } catch (const ErroConversao& e) {
            // The message quotes the line exactly as typed, blanks included.
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("'%1' não é um valor inteiro válido.").arg(QString::fromUtf8(bad)));
        }
        EXPECT_EQ(clausulaIn(), (std::vector<qint64>{3, 5})) << bad;
        EXPECT_FALSE(form->Qr_Relatorio().isActive());
    }
}

TEST_F(FormTest, TheLookupListsActiveLocationsNotYetChosenAndAppendsTheChoice) {
    QString sql;
    std::vector<qint64> oferecidos;
    // Captured by reference, so the test changes the lookup's answer between clicks; null stands
    // for a cancelled dialog.
    Variant resposta = Variant::null();
    form->setPesquisa([&](const QString& s, int result, int field, int op, const QString& order) {
        EXPECT_EQ(std::tuple(result, field, op, order),
                  std::tuple(1, 1, 1, QStringLiteral("Código")));
        sql = s;
        // Run as the lookup dialog wraps it.
        db::Query q;
        // Inside a subselect the form's statement must be valid as a derived table and expose a
        // column named "Código", which the outer ORDER BY and the reading loop use.
        q.sql() << QStringLiteral("SELECT * FROM (") << s << QStringLiteral(")")
                << QStringLiteral("/* Clausula WHERE */")
                << QStringLiteral("/* Clausula ORDER BY */")
                << QStringLiteral("ORDER BY \"Código\"");
        q.open();
        oferecidos.clear();
        for (q.first(); !q.eof(); q.next())
            oferecidos.push_back(q.fieldByName(QStringLiteral("Código")).asInteger());
        return resposta;
    });
    form->MAlmoxarifado->setPlainText(QStringLiteral("1"));
    form->Btn_PesquisaAlmoxarifadoClick(form->Btn_PesquisaAlmoxarifado);
    // Company 1: its active locations but the one already chosen.
    EXPECT_EQ(oferecidos, std::vector<qint64>{2});
    // The fragment is compared character by character, runs of blanks included, so reformatting
    // the form's SQL breaks this test. It shows that chosen codes are excluded by way of the
    // IN-list table.
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "c.numero = almoxarifado.codigo_almoxarifado)            and  codigo_empresa = 1          "
        "and ativo  = 1             order by codigo_almoxarifado asc        )tmp  ")))
        << sql.toStdString();
    // Cancelled: nothing changes.
    EXPECT_EQ(form->MAlmoxarifado->toPlainText(), QStringLiteral("1"));

    // Confirmed: the code becomes the last line.
    resposta = Variant(2);
    form->Btn_PesquisaAlmoxarifadoClick(form->Btn_PesquisaAlmoxarifado);
    EXPECT_EQ(form->MAlmoxarifado->toPlainText(), QStringLiteral("1\n2"));

    // Company key 0: no company filter; every company the user may see.
    form->cbxEmpresa->setCurrentIndex(-1);
    resposta = Variant::null();
    form->Btn_PesquisaAlmoxarifadoClick(form->Btn_PesquisaAlmoxarifado);
    // Locations 1 and 2 are already in the text box, 4 is inactive and 5 belongs to a company
    // hidden from the user, which leaves 3.
    EXPECT_EQ(oferecidos, std::vector<qint64>{3});
    EXPECT_FALSE(sql.contains(QStringLiteral("codigo_empresa = ")));
}

TEST_F(FormTest, PrintBindsHideZeroAsOneAndTicksTheReportsCheckBox) {
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("impresso.pdf"));
    // Takes the place of the printer dialog: it directs the output to a PDF file whose text can be
    // read back, and returns true as a confirmed dialog would.
    report::PrinterDevice::setDialog([&](QPrinter& printer, int, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    bool previewed = false;
    form->setVisualizacao([&](report::Report&, QWidget*) { previewed = true; });
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    form->MAlmoxarifado->setPlainText(QStringLiteral("1\n2"));
    form->ChkBxOcultarSaldoZero->setChecked(true);
    form->B_Imprime->click(); // through the printing base form's guard
    EXPECT_FALSE(previewed);
    // Starts at -1, so a missing parameter cannot be mistaken for a bound 0 or 1.
    int hide = -1;
    for (const db::Param& p : form->Qr_Relatorio().params())
        if (p.name.compare(QLatin1String("ocultar_saldo_zero"), Qt::CaseInsensitive) == 0)
            hide = int(p.value.toDouble());
    EXPECT_EQ(hide, 1);
    EXPECT_TRUE(form->ppReport()
                    .element<report::CheckBox>(QStringLiteral("myCheckBoxSaldoZero"))
                    ->isChecked());
    // The printed header.
    const QString text = zelto::test::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Empresa Local: <Todas>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Empresa: ( 01) ALFA COMERCIO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Período: 01/01/2025 a 31/01/2025")));
    EXPECT_TRUE(text.contains(QStringLiteral("Almoxarifado: 1,2")));
    EXPECT_TRUE(text.contains(QStringLiteral("CONTADOR")));
}

// click() runs the handler before it returns, so the clicks inside the callback arrive while the
// outer run is still on the stack. Without the guard the preview click would start another run,
// which would click again without end. The buttons are clicked here, not the handler called,
// because the guard sits on that path.
TEST_F(FormTest, ASecondClickWhileARunIsInProgressIsIgnored) {
    periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"));
    form->MAlmoxarifado->setPlainText(QStringLiteral("1"));
    int runs = 0;
    form->setVisualizacao([&](report::Report&, QWidget*) {
        ++runs;
        // Delivered while the preview of this run is open.
        form->B_Visualiza->click();
        form->B_Imprime->click();
    });
    form->B_Visualiza->click();
    EXPECT_EQ(runs, 1);
    // The extra clicks are dropped silently, with no message to the user.
    EXPECT_TRUE(dialogs->messages.isEmpty());
    form->B_Visualiza->click(); // the run has returned: the next click runs again
    EXPECT_EQ(runs, 2);
}

// An empty date and an invalid one are different things: 31/02/2025 and the incomplete "12/3"
// raise InvalidDate when read, while a cleared field yields -700000 without an error. The form
// lets InvalidDate through, so this run ends with that exception and not with the Abort of its own
// checks.
TEST_F(FormTest, ADayOutsideTheCalendarIsNoDate) {
    periodo(QStringLiteral("31/02/2025"), QStringLiteral("31/03/2025"));
    form->MAlmoxarifado->setPlainText(QStringLiteral("1"));
    EXPECT_FALSE(form->Edt_DataInicio->isValidText());
    EXPECT_THROW(form->B_VisualizaClick(form->B_Visualiza), ui::InvalidDate);
    EXPECT_FALSE(form->Qr_Relatorio().isActive());
    form->Edt_DataInicio->setText(QStringLiteral("12/3"));
    EXPECT_THROW(form->Edt_DataInicio->date(), ui::InvalidDate);
    form->Edt_DataInicio->clear();
    EXPECT_EQ(form->Edt_DataInicio->date().days(), -700000.0);
}

} // namespace
} // namespace zelto::balanco::testing
