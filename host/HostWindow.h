#pragma once
// The host's main window: stands in for the suite's desktop, with the menu
// entry that opens the balance sheet.
#include <QMainWindow>

namespace zelto::host {

class ModuleLoader;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(ModuleLoader& module, const QString& user, const QString& database,
               QWidget* parent = nullptr);

public slots:
    void openBalanco();

private:
    ModuleLoader& module_;
};

} // namespace zelto::host
