// The module as the host sees it: a library loaded with dlopen and its three
// exports called with the host's session.
#include "../session/SessionFixture.h"

#include "module/ModuleExports.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QProcess>
#include <dlfcn.h>

using namespace zelto;

namespace {

struct Module {
    void* handle = nullptr;
    DBSyncFn dbSync = nullptr;
    ExFormFn exForm = nullptr;
    LibExitFn libExit = nullptr;
};

// Loaded once per process, as the host does; released by the last test.
Module& module() {
    static Module m = [] {
        Module l;
        l.handle = dlopen(ZELTO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
            return l;
        l.dbSync = reinterpret_cast<DBSyncFn>(dlsym(l.handle, "DBSync"));
        l.exForm =
            reinterpret_cast<ExFormFn>(dlsym(l.handle, "Ex_F_RBalancoPatrimonialFinanceiro"));
        l.libExit = reinterpret_cast<LibExitFn>(dlsym(l.handle, "LibExit"));
        return l;
    }();
    return m;
}

QWidget* reportForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RBalancoPatrimonialFinanceiro") && w->isVisible())
            return w;
    return nullptr;
}

class ModuleExportsTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_NE(module().handle, nullptr) << dlerror();
    }
};

TEST_F(ModuleExportsTest, ExportsExactlyTheThreeEntryPoints) {
    EXPECT_NE(module().dbSync, nullptr);
    EXPECT_NE(module().exForm, nullptr);
    EXPECT_NE(module().libExit, nullptr);
    EXPECT_EQ(dlsym(module().handle, "_ZN5zelto6module17ModuleApplication5startEv"), nullptr);
    EXPECT_EQ(dlsym(module().handle, "_ZN5zelto7session18LeParametrosSessaoEv"), nullptr);
}

// What of the suite's server a file carries or asks for: its symbols (nm,
// defined and wanted) and the libraries it loads (ldd) that name the server's
// code or libsodium, the password hashing only the server does.
QStringList serverParts(const QString& file) {
    QStringList found;
    for (const auto& [program, args] :
         {std::pair{QStringLiteral("nm"), QStringList{QStringLiteral("-C"), file}},
          std::pair{QStringLiteral("ldd"), QStringList{file}}}) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {program + QStringLiteral(" failed on ") + file};
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
            if (line.contains(QLatin1String("zelto::server::")) ||
                line.contains(QLatin1String("sodium"), Qt::CaseInsensitive))
                found << line.trimmed();
    }
    return found;
}

// The plug-in reaches the database only through platform/db: none of the
// server's code is linked into it. The console, which carries the server,
// shows the check finds it where it is.
TEST(ModuleLayers, ThePluginCarriesNoServerCodeAndNoLibsodium) {
    const QStringList plugin = serverParts(QStringLiteral(ZELTO_MODULE_PATH));
    EXPECT_TRUE(plugin.isEmpty()) << plugin.mid(0, 10).join(u'\n').toStdString();
    const QStringList console = serverParts(QStringLiteral(ZDB_BINARY));
    EXPECT_TRUE(console.filter(QStringLiteral("zelto::server::")).size() > 0);
    EXPECT_TRUE(console.filter(QStringLiteral("sodium"), Qt::CaseInsensitive).size() > 0);
}

TEST_F(ModuleExportsTest, DbSyncIgnoresTheOtherArgumentsAndReadsTheHandOverRows) {
    session->execute(QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) "
                                    "values ('*BDE*DEFAULT COMPANY', '3', 1)"),
                     {});
    module().dbSync(0xDEADBEEFu, session.get(), 0xFFFFFFFFu);
    const db::Database* data = db::Database::find(QStringLiteral("data_base"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->params(), QStringList{"DEFAULT COMPANY=3"});
    EXPECT_TRUE(data->isAttached());
}

TEST_F(ModuleExportsTest, OnlyTheLowByteOfTheModalFlagCounts) {
    module().dbSync(0, session.get(), 0);
    session->setClockOffset(1.0); // a day apart: the modal path would refuse
    module().exForm(0, 0x0100u, 0);
    QWidget* form = reportForm();
    ASSERT_NE(form, nullptr) << "0x0100 is the non-modal path";
    EXPECT_TRUE(dialogs->messages.isEmpty());
    form->close();

    module().exForm(0, 0x0101u, 0);
    EXPECT_EQ(dialogs->messages,
              QStringList{"Data/hora do servidor é muito diferente do computador local."});
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

TEST_F(ModuleExportsTest, ModalReportAtExactlyThreeHoursAheadIsShown) {
    module().dbSync(0, session.get(), 0);
    session->setClockOffset(0.125);
    module().exForm(0, 1, 0);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Balanço Patrimonial (Financeiro)"});
    EXPECT_TRUE(dialogs->messages.isEmpty());
    session->setClockOffset(0.125 + 1.0 / 86400);
    module().exForm(0, 1, 0);
    EXPECT_EQ(dialogs->messages,
              QStringList{"Data/hora do servidor é muito diferente do computador local."});
}

// Last: after LibExit the module may only be unloaded.
TEST_F(ModuleExportsTest, ZLibExitReleasesTheModuleWideObjects) {
    ASSERT_NE(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    module().libExit();
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    EXPECT_EQ(dlclose(module().handle), 0);
}

} // namespace
