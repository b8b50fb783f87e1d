#pragma once
// A fresh suite database: the schema and no rows, in a temporary folder of its
// own that goes with the object. The fixtures open their sessions on it.
#include "platform/db/sqlite/SqliteConnection.h"
#include "server/Schema.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelto::test {

class SuiteDatabase {
public:
    // Makes the database file; its path, or empty (and the running test
    // failed) when the temporary folder could not be made.
    QString create(const QString& fileName = QStringLiteral("zelto.db")) {
        if (!dir_.isValid()) {
            ADD_FAILURE() << "no temporary folder: " << dir_.errorString().toStdString();
            return QString();
        }
        path_ = dir_.filePath(fileName);
        db::SqliteConnection connection(path_, db::SqliteConnection::OpenMode::ReadWriteCreate);
        server::createSchema(connection);
        return path_;
    }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace zelto::test
