#pragma once
// A small stock-location table in an in-memory database reached as
// "Data_Base", a scripted stand-in for the modal runs and message boxes, and
// a recorder in place of the exception hook.
#include "platform/db/Database.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

namespace zelto::lookup::test {

// Runs a modal window as a script: shows it, lets the test act on it, and
// answers with the result the window ended with.
class ScriptedDialogs : public ui::Dialogs {
public:
    std::function<void(QDialog*)> script;
    QStringList messages;
    int modalRuns = 0;

    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString& text) override {
        messages << text;
        return ui::Button::Ok;
    }
    int execModal(QDialog* dialog) override {
        ++modalRuns;
        QApplication::processEvents(); // what the previous run left behind
        dialog->show();
        QApplication::processEvents();
        if (script)
            script(dialog);
        const int result = dialog->result();
        dialog->hide();
        return result;
    }
};

class LookupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<db::SqliteConnection>(
            QStringLiteral(":memory:"), db::SqliteConnection::OpenMode::ReadWriteCreate);
        session->executeNative(
            QStringLiteral("CREATE TABLE zelto_mat__almoxarifado (codigo INTEGER PRIMARY KEY, "
                           "nome VARCHAR2(60), ativo INTEGER);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (1, 'Depósito Central', 1);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (2, 'Ação Social', 1);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (3, 'Loja D''Ávila', 1);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (4, 'Depósito Norte', 0);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (5, 'Filial Sul', 1);"
                           "INSERT INTO zelto_mat__almoxarifado VALUES (6, NULL, 1);"));
        database.attach(session.get());
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        previousDialogs = ui::setDialogs(std::move(owned));
        ui::setExceptionHook([this](std::exception_ptr e) { errors << ui::exceptionText(e); });
    }
    void TearDown() override {
        ui::resetExceptionHook();
        ui::setDialogs(std::move(previousDialogs));
        database.close();
    }

    std::unique_ptr<db::SqliteConnection> session;
    db::Database database{QStringLiteral("Data_Base")};
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
    QStringList errors;
};

} // namespace zelto::lookup::test
