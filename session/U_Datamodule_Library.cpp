#include "U_Datamodule_Library.h"

#include "Configuracao.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace zelto::session {

TDataModule_Library* DataModule_Library = nullptr;

namespace {
// The connection every query names. A function, not a global, because the
// library's start step may run before this file's globals are built.
QString kAlias() {
    return QStringLiteral("Data_Base");
}

QString config(ConfigValue which) {
    return configValue(which).value_or(QString());
}

void runEmpresa(const QString& alias, double empresa) {
    db::Query q(alias);
    q.sql() << QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;");
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.execSQL();
}
} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner), Database1(kAlias()) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1.setParams(designTimeParams());
    Database1.afterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() {
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

QStringList TDataModule_Library::designTimeParams() {
    return {
        QStringLiteral("SERVER NAME=") + config(ConfigValue::ServerName),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + config(ConfigValue::UserName),
        QStringLiteral("PASSWORD=") + config(ConfigValue::Password),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::DataModuleCreate(QObject*) {
    // The grid and editor translation file of the other toolkit means nothing
    // to these controls: it is left unread.
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
    const auto rolePassword = configValue(ConfigValue::RolePassword);
    if (!rolePassword)
        throw db::DatabaseError(db::oraText(
            1979,
            QStringLiteral("missing or invalid password for role 'ZELTO_USER' (%1 is not set)")
                .arg(QLatin1String(configVariable(ConfigValue::RolePassword)))));
    // The password is quoted as an identifier, so no text of it can become part
    // of the statement; a double quote cannot be part of such a password.
    if (rolePassword->contains(QLatin1Char('"')))
        throw db::DatabaseError(
            db::oraText(1979, QStringLiteral("missing or invalid password for role 'ZELTO_USER'")));
    {
        db::Query q(sender.alias());
        q.sql() << QStringLiteral("SET ROLE ZELTO_USER IDENTIFIED BY \"") + *rolePassword +
                       QLatin1Char('"');
        q.execSQL();
        q.sql().clear();
        q.sql() << QStringLiteral("BEGIN ZELTO.SET_NLS_PARAMETERS; END;");
        q.execSQL();
    }
    bool ok = false;
    const QString text = sender.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed();
    double empresa = QLocale().toDouble(text, &ok);
    if (!ok || text.isEmpty())
        empresa = 1;
    runEmpresa(sender.alias(), empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    runEmpresa(Database1.alias(), codigo_empresa);
}

} // namespace zelto::session
