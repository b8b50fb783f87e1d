// The host application: logs in to the suite's database, hands the module its
// parameters, loads it and offers the balance sheet in its menu.
#include "HandOver.h"
#include "HostWindow.h"
#include "ModuleLoader.h"

#include "platform/db/ConnectorRegistry.h"
#include "platform/db/DatabaseError.h"
#include "server/EmbeddedEngine.h"
#include "server/Login.h"
#include "server/postgres/PostgresEngine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTimer>

using namespace zelto;

namespace {

QString env(const char* name) {
    return QProcessEnvironment::systemEnvironment().value(QLatin1String(name));
}

bool batch = false; // no boxes: errors go to standard error only

// A connection setting quoted in a message (ours, or the driver's in an
// error) never shows its password.
QString setting; // the --db of this run, as given

int fail(const QString& message) {
    const QString text = db::withoutPasswords(message, setting);
    qCritical("%s", qUtf8Printable(text));
    if (!batch)
        QMessageBox::critical(nullptr, QStringLiteral("Zelto"), text);
    return 1;
}

// The host's command line; also read for --help, before the application is made.
struct Opcoes {
    QCommandLineParser cli;
    const QCommandLineOption dbOpt{QStringLiteral("db"),
                                   QStringLiteral("Database file (default: ZELTO_SERVER_NAME)."),
                                   QStringLiteral("file")};
    const QCommandLineOption userOpt{QStringLiteral("user"),
                                     QStringLiteral("Database user (default: ZELTO_USER_NAME)."),
                                     QStringLiteral("name")};
    const QCommandLineOption langOpt{QStringLiteral("language"),
                                     QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                     QStringLiteral("n"), QStringLiteral("1")};
    const QCommandLineOption companyOpt{QStringLiteral("company"),
                                        QStringLiteral("Company made current."),
                                        QStringLiteral("code"), QStringLiteral("1")};
    const QCommandLineOption moduleOpt{QStringLiteral("module"),
                                       QStringLiteral("Path of the module library."),
                                       QStringLiteral("file")};
    const QCommandLineOption demoOpt{
        QStringLiteral("demo"),
        QStringLiteral("Take the passwords from the demo database's setting.")};
    const QCommandLineOption shotOpt{
        QStringLiteral("screenshot"),
        QStringLiteral("Save the main window as a PNG once shown, then quit."),
        QStringLiteral("file")};
    const QCommandLineOption reportOpt{
        QStringLiteral("open-report"),
        QStringLiteral("Open the balance sheet at once (non-modal).")};
    const QCommandLineOption batchOpt{
        QStringLiteral("batch"),
        QStringLiteral("Never prompt or show boxes; errors go to standard error.")};

    Opcoes() {
        cli.setApplicationDescription(QStringLiteral(
            "Zelto: the suite's desktop with the financial balance sheet module.\n"
            "The password comes from ZELTO_PASSWORD, the demo setting (--demo) or a prompt."));
        cli.addHelpOption();
        cli.addOptions({dbOpt, userOpt, langOpt, companyOpt, moduleOpt, demoOpt, shotOpt, reportOpt,
                        batchOpt});
    }
};

// --help needs no display: it is answered before the application object,
// whose window-system connection would fail without one.
void respondeAjuda(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all") {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
            Opcoes o;
            o.cli.process(core); // prints the help and ends the program
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    respondeAjuda(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelto"));

    Opcoes opcoes;
    QCommandLineParser& cli = opcoes.cli;
    const QCommandLineOption& dbOpt = opcoes.dbOpt;
    const QCommandLineOption& userOpt = opcoes.userOpt;
    const QCommandLineOption& langOpt = opcoes.langOpt;
    const QCommandLineOption& companyOpt = opcoes.companyOpt;
    const QCommandLineOption& moduleOpt = opcoes.moduleOpt;
    const QCommandLineOption& demoOpt = opcoes.demoOpt;
    const QCommandLineOption& shotOpt = opcoes.shotOpt;
    const QCommandLineOption& reportOpt = opcoes.reportOpt;
    const QCommandLineOption& batchOpt = opcoes.batchOpt;
    cli.process(app);
    batch = cli.isSet(batchOpt);

    const QString database = cli.isSet(dbOpt) ? cli.value(dbOpt) : env("ZELTO_SERVER_NAME");
    setting = database;
    QString user = cli.isSet(userOpt) ? cli.value(userOpt) : env("ZELTO_USER_NAME");
    // A file of the embedded engine must be there; a database server says for itself.
    server::registerEmbeddedEngine();
    server::postgres::registerPostgresEngine();
    const std::optional<QString> databaseFile = db::embeddedFilePath(database);
    if (database.isEmpty() || (databaseFile && !QFileInfo::exists(*databaseFile)))
        return fail(
            QStringLiteral(
                "Banco de dados não encontrado: \"%1\".\nInforme --db ou ZELTO_SERVER_NAME.")
                .arg(database));

    if (user.isEmpty() && batch)
        return fail(QStringLiteral("Informe o usuário (--user ou ZELTO_USER_NAME)."));
    if (user.isEmpty()) {
        bool ok = false;
        user = QInputDialog::getText(nullptr, QStringLiteral("Zelto"), QStringLiteral("Usuário:"),
                                     QLineEdit::Normal, QString(), &ok);
        if (!ok || user.isEmpty())
            return 1;
    }

    server::LoginRequest login{database, user, cli.isSet(demoOpt), {}};
    if (!batch)
        login.promptPassword = [](const QString& name) -> std::optional<QString> {
            bool ok = false;
            QString typed = QInputDialog::getText(nullptr, QStringLiteral("Zelto"),
                                                  QStringLiteral("Senha de %1:").arg(name),
                                                  QLineEdit::Password, QString(), &ok);
            if (!ok)
                return std::nullopt;
            return typed;
        };
    std::unique_ptr<db::Connection> session;
    try {
        session = server::logIn(login);
        session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                         {db::Param{QStringLiteral("empresa"), db::ParamType::Float,
                                    Variant(cli.value(companyOpt).toDouble())}});
        host::writeHandOverRows(*session,
                                host::handOverParameters(database, user, cli.value(langOpt).toInt(),
                                                         cli.value(companyOpt).toInt()));
    } catch (const server::LoginError& e) {
        return e.cancelled() ? 1 : fail(e.text());
    } catch (const db::DatabaseError& e) {
        return fail(
            QStringLiteral("Não foi possível conectar ao banco de dados.\n%1").arg(e.text()));
    }

    host::ModuleLoader module;
    try {
        module.load(cli.isSet(moduleOpt) ? cli.value(moduleOpt) : host::defaultModulePath());
        module.dbSync(session.get());
    } catch (const db::DatabaseError& e) {
        return fail(e.text());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    // A server's setting is named by its database (never the whole setting:
    // it may hold a password); a file by its name.
    host::HostWindow window(module, session->userName(),
                            databaseFile ? database : server::postgres::databaseName(database));
    window.show();
    if (cli.isSet(reportOpt))
        QTimer::singleShot(0, &window, [&] { module.openReport(false); });
    if (cli.isSet(shotOpt)) {
        const QString file = cli.value(shotOpt);
        QTimer::singleShot(300, &window, [&, file] {
            QWidget* target = &window;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != &window &&
                    w->objectName() == QLatin1String("F_RBalancoPatrimonialFinanceiro"))
                    target = w;
            const bool saved = target->grab().save(file, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    const int rc = app.exec();
    module.unload();
    return rc;
}
