#pragma once
// A small stock-location table in an in-memory database reached as
// "Data_Base", the recorder in place of the modal runs and message boxes, and
// a recorder in place of the exception hook.
#include "platform/db/Database.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DialogRecorder.h"

#include <QApplication>
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

namespace zelto::lookup::test {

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
        auto owned = std::make_unique<zelto::test::DialogRecorder>();
        dialogs = owned.get();
        // A modal window runs as a script: shown, the test acts on it, and
        // the result is the one the window ended with.
        dialogs->onModal = [this](QDialog* dialog) {
            QApplication::processEvents(); // what the previous run left behind
            dialog->show();
            QApplication::processEvents();
            if (onWindow)
                onWindow(dialog);
            const int result = dialog->result();
            dialog->hide();
            return result;
        };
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
    zelto::test::DialogRecorder* dialogs = nullptr;
    // What the user does in the window run modally.
    std::function<void(QDialog*)> onWindow;
    std::unique_ptr<ui::Dialogs> previousDialogs;
    QStringList errors;
};

} // namespace zelto::lookup::test
