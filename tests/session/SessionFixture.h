#pragma once
// A suite database in a temporary folder with one session of user CONTADOR,
// a recorder in place of the message boxes, and helpers to fill it natively.
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "server/Passwords.h"
#include "server/Schema.h"
#include "server/Session.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelto::test {

// Notes every box and modal window instead of showing it.
class RecordingDialogs : public ui::Dialogs {
public:
    QStringList messages;
    QStringList modalWindows;
    ui::Button answer = ui::Button::Ok;

    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString& text) override {
        messages << text;
        return answer;
    }
    int execModal(QDialog* dialog) override {
        modalWindows << dialog->windowTitle();
        return QDialog::Rejected;
    }
};

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("zelto.db"));
        {
            db::SqliteConnection create(path, db::SqliteConnection::OpenMode::ReadWriteCreate);
            server::createSchema(create);
        }
        session = std::make_unique<server::Session>(path, QStringLiteral("contador"));
        auto owned = std::make_unique<RecordingDialogs>();
        dialogs = owned.get();
        previousDialogs = ui::setDialogs(std::move(owned));
    }
    void TearDown() override { ui::setDialogs(std::move(previousDialogs)); }

    void native(const QString& sql) { session->connection().executeNative(sql); }

    qint64 count(const QString& statement) {
        const db::ResultSet rs = session->execute(statement, {});
        return rs.rows.at(0).at(0).toInt64();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<server::Session> session;
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
};

} // namespace zelto::test
