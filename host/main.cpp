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
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTimer>
#include <QTranslator>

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
    const QCommandLineOption dbOpt{
        QStringLiteral("db"),
        QStringLiteral("Banco de dados: arquivo ou configuração de conexão "
                       "(padrão: ZELTO_SERVER_NAME)."),
        QStringLiteral("arquivo")};
    const QCommandLineOption userOpt{QStringLiteral("user"),
                                     QStringLiteral("Usuário do banco (padrão: ZELTO_USER_NAME)."),
                                     QStringLiteral("nome")};
    const QCommandLineOption langOpt{QStringLiteral("language"),
                                     QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."),
                                     QStringLiteral("n"), QStringLiteral("1")};
    const QCommandLineOption companyOpt{
        QStringLiteral("company"),
        QStringLiteral("Empresa atual (uma a que o usuário tenha acesso)."),
        QStringLiteral("código"), QStringLiteral("1")};
    const QCommandLineOption moduleOpt{QStringLiteral("module"),
                                       QStringLiteral("Caminho da biblioteca do módulo."),
                                       QStringLiteral("arquivo")};
    const QCommandLineOption demoOpt{
        QStringLiteral("demo"),
        QStringLiteral("Usa as senhas da configuração do banco de demonstração.")};
    const QCommandLineOption shotOpt{
        QStringLiteral("screenshot"),
        QStringLiteral("Grava a janela principal em PNG assim que aparece e encerra."),
        QStringLiteral("arquivo")};
    const QCommandLineOption reportOpt{
        QStringLiteral("open-report"),
        QStringLiteral("Abre o balanço patrimonial logo ao iniciar (não modal).")};
    const QCommandLineOption batchOpt{
        QStringLiteral("batch"),
        QStringLiteral("Nunca pergunta nem mostra caixas; os erros vão para a saída de erro.")};

    Opcoes() {
        cli.setApplicationDescription(QStringLiteral(
            "Zelto: a área de trabalho do sistema com o módulo do balanço patrimonial "
            "financeiro.\nA senha vem de ZELTO_PASSWORD, da configuração de demonstração "
            "(--demo) ou é pedida."));
        cli.addHelpOption();
        cli.addOptions({dbOpt, userOpt, langOpt, companyOpt, moduleOpt, demoOpt, shotOpt, reportOpt,
                        batchOpt});
    }
};

// Qt's own words of the options ("Uso:", "Opções:", an unknown option) in
// the program's language.
void traduzQt(QTranslator& qt) {
    if (qt.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
}

// --help needs no display: it is answered before the application object,
// whose window-system connection would fail without one.
void respondeAjuda(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all") {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Zelto"));
            QTranslator qt;
            traduzQt(qt);
            Opcoes o;
            o.cli.process(core); // prints the help and ends the program
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    respondeAjuda(argc, argv);
    QApplication app(argc, argv);
    // No display name: Qt would add it to every window's title, and the
    // suite's titles already say what they are ("Zelto - Gestão Empresarial").
    QApplication::setApplicationName(QStringLiteral("Zelto"));

    QTranslator qt;
    traduzQt(qt);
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
        // Only a company the user may see becomes the current one, as the
        // report form's list and the batch allow.
        const db::ResultSet visivel = session->execute(
            QStringLiteral("select count(*) from zelto_fis.empresa where codigo_empresa = :empresa "
                           "and zelto.permissao_empresa(codigo_empresa) = 1"),
            {db::Param{QStringLiteral("empresa"), db::ParamType::Float,
                       Variant(cli.value(companyOpt).toDouble())}});
        if (visivel.rows.empty() || visivel.rows[0][0].toDouble() < 1)
            return fail(
                QStringLiteral("A empresa %1 não existe ou o usuário %2 não tem acesso a ela.")
                    .arg(cli.value(companyOpt), session->userName()));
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
