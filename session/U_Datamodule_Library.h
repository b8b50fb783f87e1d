#pragma once
// The data module: what every window of the module shares. The connection
// Database1 (alias "Data_Base") runs on the host's session once DBSync has
// attached it; only when a query runs while it is neither attached nor open
// does it open a connection of its own, prepared by Database1AfterConnect.
#include "platform/db/Database.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QObject>
#include <QStringList>

namespace zelto::session {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    ui::LanguageDispatcher siLangDispatcher_Main;
    db::Database Database1;

    // The parameter list the connection starts with (until the first DBSync).
    static QStringList designTimeParams();

    void DataModuleCreate(QObject* sender);
    void Database1AfterConnect(db::Database& sender);
    void SetEmpresa(double codigo_empresa);
};

// The module-wide instance; set while the module holds one.
extern TDataModule_Library* DataModule_Library;

} // namespace zelto::session
