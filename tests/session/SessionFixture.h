#pragma once
// A suite database in a temporary folder with one session of user CONTADOR,
// a recorder in place of the message boxes, and helpers to fill it natively.
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "server/Passwords.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/SuiteDatabase.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelto::test {

using RecordingDialogs = DialogRecorder;

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path = database.create();
        ASSERT_FALSE(path.isEmpty());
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

    SuiteDatabase database;
    QString path;
    std::unique_ptr<server::Session> session;
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
};

} // namespace zelto::test
