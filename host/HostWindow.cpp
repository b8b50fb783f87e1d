/*
 * Builds the main window, whose menu opens the balance sheet through the ModuleLoader passed in,
 * and shows whatever the module throws in an error box.
 */
#include "HostWindow.h"

#include "ModuleLoader.h"

#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace zelto::host {

// Only a reference to the loader is kept, so the loader must outlive the window.
HostWindow::HostWindow(ModuleLoader& module, const QString& user, const QString& database,
                       QWidget* parent)
    : QMainWindow(parent), module_(module) {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Zelto - Gestão Empresarial"));
    resize(800, 500);
    QMenu* financeiro = menuBar()->addMenu(QStringLiteral("&Financeiro"));
    QAction* balanco =
        financeiro->addAction(QStringLiteral("&Balanço Patrimonial (Financeiro)..."));
    balanco->setObjectName(QStringLiteral("actionBalanco"));
    connect(balanco, &QAction::triggered, this, &HostWindow::openBalanco);
    QMenu* sistema = menuBar()->addMenu(QStringLiteral("&Sistema"));
    QAction* sair = sistema->addAction(QStringLiteral("Sai&r"));
    connect(sair, &QAction::triggered, this, &QWidget::close);

    auto* label = new QLabel(
        QStringLiteral("<h2>Zelto</h2><p>Financeiro &rsaquo; Balanço Patrimonial (Financeiro)</p>"),
        this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    // Only the last part of a path is shown: /dados/zelto.db appears as zelto.db, while a name
    // without a slash appears whole.
    statusBar()->showMessage(QStringLiteral("Usuário: %1    Banco de dados: %2")
                                 .arg(user, QFileInfo(database).fileName()));
}

void HostWindow::openBalanco() {
    // The module's exports catch nothing: what escapes them is shown here.
    try {
        module_.openReport(true);
    } catch (...) {
        // The exception must not travel on into Qt's event loop, which called this slot.
        // current_exception() gives it only while the handler runs, so its text is taken here.
        ui::showError(this, ui::exceptionText(std::current_exception()));
    }
}

} // namespace zelto::host
