// The steps behind the module's exports, on a real suite database.
#include "../session/SessionFixture.h"

#include "module/ModuleApplication.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "session/U_Datamodule_Library.h"

#include <QApplication>

using namespace zelto;

namespace {

// Finds the form by object name whether or not it is visible, so null means the widget is
// destroyed and not merely hidden.
QWidget* reportForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RBalancoPatrimonialFinanceiro"))
            return w;
    return nullptr;
}

// Each test gets a freshly started ModuleApplication on the fixture's session. The usual path is
// handOver to write rows, dbSync to consume them, then a look at the connection's parameters, the
// language or the recorded dialogs.
class ModuleCoreTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        app = std::make_unique<module::ModuleApplication>();
        // Has to come before the test bodies: some of them read the data module's connection or
        // the lookup dialogs without any dbSync.
        app->start();
    }
    // The module goes first, then a form that a non-modal test left open; deleting null is
    // harmless. The exception hook must be reset because a test may have installed a lambda that
    // refers to its own local variables.
    void TearDown() override {
        app.reset();
        delete reportForm();
        ui::resetExceptionHook();
        SessionFixture::TearDown();
    }
    // A null pointer stores SQL null, while "" is passed on as an empty text; order goes into
    // n_value.
    void handOver(const QString& name, const char* value, int order) {
        session->execute(
            QStringLiteral(
                "insert into zelto.zelto_session (name, c_value, n_value) values (:n, :v, :o)"),
            {db::Param{QStringLiteral("n"), db::ParamType::Text, Variant(name)},
             db::Param{QStringLiteral("v"), db::ParamType::Text,
                       value ? Variant(QString::fromUtf8(value)) : Variant::null()},
             db::Param{QStringLiteral("o"), db::ParamType::Integer, Variant(order)}});
    }
    db::Database& database() { return session::DataModule_Library->Database1; }
    int language() { return session::DataModule_Library->siLangDispatcher_Main.activeLanguage(); }

    std::unique_ptr<module::ModuleApplication> app;
};

TEST_F(ModuleCoreTest, DbSyncTakesOverTheHostsParametersAndLanguage) {
    handOver(QStringLiteral("*BDE*SERVER NAME"), "zelto.db", 1);
    handOver(QStringLiteral("*BDE*LANGUAGE"), "2", 2);
    handOver(QStringLiteral("*BDE*DEFAULT COMPANY"), "3", 3);
    app->dbSync(session.get());
    // The *BDE* prefix is dropped and the rest of the name joined to the value: '*BDE*SERVER NAME'
    // with 'zelto.db' gives "SERVER NAME=zelto.db".
    EXPECT_EQ(database().params(),
              (QStringList{"SERVER NAME=zelto.db", "LANGUAGE=2", "DEFAULT COMPANY=3"}));
    EXPECT_EQ(language(), 2);
    EXPECT_TRUE(database().isAttached());
    // The rows are consumed by the sync, which is why the second one below starts from nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zelto.zelto_session")), 0);
    // Statements now run on the host's session.
    db::Query q;
    q.sql() << QStringLiteral("select user \"USER\" from dual");
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("USER")).asString(), QStringLiteral("CONTADOR"));

    // A second DBSync finds no new rows: the list empties, Portuguese again.
    app->dbSync(session.get());
    EXPECT_FALSE(q.isActive()); // the connection's datasets were closed
    EXPECT_EQ(database().params(), QStringList{});
    EXPECT_EQ(language(), 1);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("USER")).asString(), QStringLiteral("CONTADOR"));
}

TEST_F(ModuleCoreTest, AnUnusableLanguageFallsBackToPortuguese) {
    // No number at all, an empty text, SQL null, and a number that is not whole.
    const char* values[] = {"abc", "", nullptr, "2.5"};
    for (const char* v : values) {
        SCOPED_TRACE(v ? v : "(null)");
        // Every round first moves the language to 3, so the 1 at the end comes from the fallback
        // and is not left over from the round before.
        handOver(QStringLiteral("*BDE*LANGUAGE"), "3", 1);
        app->dbSync(session.get());
        ASSERT_EQ(language(), 3);
        handOver(QStringLiteral("*BDE*LANGUAGE"), v, 1);
        app->dbSync(session.get());
        EXPECT_EQ(language(), 1);
    }
}

TEST_F(ModuleCoreTest, AFailedDeleteOfTheHandOverRowsStopsBeforeTheListChanges) {
    handOver(QStringLiteral("*BDE*LANGUAGE"), "2", 1);
    // The trigger makes the delete itself fail with an Oracle-style message, whose number 02292 is
    // what oraCode() reports as 2292. ABORT undoes the statement, so the row is still there to be
    // counted at the end.
    native(QStringLiteral("CREATE TEMP TRIGGER guarda BEFORE DELETE ON zelto__zelto_session"
                          " BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint violated - "
                          "child record found'); END;"));
    const QStringList before = database().params();
    try {
        app->dbSync(session.get());
        FAIL() << "DBSync must fail";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.oraCode(), 2292);
    }
    EXPECT_EQ(database().params(), before);
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zelto.zelto_session")), 1);
}

TEST_F(ModuleCoreTest, ClocksMayDifferByThreeHoursAtMost) {
    // Times are in days: 0.125 is three hours and 1/86400 one second. 46006.5 and 0.125 are exact
    // in binary, so the cases on the limit are not blurred by rounding.
    const double local = 46006.5, second = 1.0 / 86400;
    const std::pair<double, bool> cases[] = {
        {0, true},
        {0.125, true},
        {0.125 + second, false},
        {-0.125, true},
        {-0.125 - second, false},
        {1, false},
    };
    for (const auto& [difference, agree] : cases)
        EXPECT_EQ(module::ModuleApplication::clocksAgree(local + difference, local), agree)
            << difference;
}

TEST_F(ModuleCoreTest, ModalReportChecksTheServerClockAndIsDestroyedAfterwards) {
    app->dbSync(session.get());
    // Exactly three hours ahead still passes; one second more, further down, is refused before a
    // form is shown.
    session->setClockOffset(0.125);
    app->openReport(true);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Balanço Patrimonial (Financeiro)"});
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(reportForm(), nullptr);

    dialogs->clear();
    session->setClockOffset(0.125 + 1.0 / 86400);
    app->openReport(true);
    EXPECT_EQ(dialogs->messages,
              QStringList{"Data/hora do servidor é muito diferente do computador local."});
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_EQ(reportForm(), nullptr);

    dialogs->clear();
    // The limit holds in both directions: here the server is behind by three hours and one second.
    session->setClockOffset(-0.125 - 1.0 / 86400);
    app->openReport(true);
    EXPECT_EQ(dialogs->messages.size(), 1);
}

TEST_F(ModuleCoreTest, NonModalReportSkipsTheClockCheck) {
    app->dbSync(session.get());
    // A whole day apart, which the modal path would refuse, so a visible form without a message
    // shows that the clocks were not compared.
    session->setClockOffset(1.0);
    app->openReport(false);
    QWidget* form = reportForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Balanço Patrimonial (Financeiro)"));
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

TEST_F(ModuleCoreTest, ErrorsOfUserActionsGoToThePlainBoxUntilDbSyncInstallsTheHook) {
    ui::guarded(
        [] { throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); });
    // A silent abort leaves no trace, neither in the box here nor in the hook below, so each pair
    // of actions yields one entry.
    ui::guarded([] { ui::abortSilently(); });
    EXPECT_EQ(dialogs->messages, QStringList{"ORA-00942: table or view does not exist"});

    QStringList hooked;
    app->setErrorDialogHook([&](std::exception_ptr e) { hooked << ui::exceptionText(e); });
    app->dbSync(session.get());
    ui::guarded([] { throw std::runtime_error("Tipo de dado inválido!"); });
    ui::guarded([] { ui::abortSilently(); });
    EXPECT_EQ(hooked, QStringList{"Tipo de dado inválido!"});
    // Still the one message from before the sync: once installed, the hook replaces the box
    // instead of adding to it.
    EXPECT_EQ(dialogs->messages.size(), 1);
}

TEST_F(ModuleCoreTest, ExitDestroysTheModuleWideObjects) {
    app->dbSync(session.get());
    // Checked beforehand so that the null after exit() proves a removal.
    ASSERT_NE(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    app->exit();
    EXPECT_EQ(session::DataModule_Library, nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
}

} // namespace

namespace {

TEST_F(ModuleCoreTest, ExitClosesNonModalFormsThatAreStillOpen) {
    app->dbSync(session.get());
    app->openReport(false);
    // The non-modal form outlives openReport, so exit() has to destroy it; hiding it would not be
    // enough, as reportForm() finds hidden forms too.
    ASSERT_NE(reportForm(), nullptr);
    app->exit();
    EXPECT_EQ(reportForm(), nullptr);
}

} // namespace

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"

namespace {

TEST_F(ModuleCoreTest, TheLookupDialogsLiveFromTheStartUntilExit) {
    // These are copies of the pointers and dangle after exit(), so the checks below read the
    // globals again.
    const std::vector<QWidget*> dialogs{lookup::F_PesquisaGlobal, lookup::F_PesquisaGlobal2,
                                        lookup::F_PesquisaGlobal5, lookup::F_PesquisaGlobal5Report};
    for (QWidget* d : dialogs) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->isVisible());
    }
    app->exit();
    EXPECT_EQ(lookup::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal5Report, nullptr);
    // A global set to null does not prove that its dialog was destroyed; a surviving widget would
    // still turn up here by its name.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName().startsWith(QLatin1String("F_PesquisaGlobal")))
            << w->objectName().toStdString();
}

} // namespace
