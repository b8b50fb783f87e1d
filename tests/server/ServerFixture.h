#pragma once
// A fresh suite database in a temporary folder, with a session on it, and the
// helpers to fill it natively and to ask it in the suite's own SQL.
#include "platform/core/DateTime.h"
#include "platform/db/DatabaseError.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "tests/support/SuiteDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace zelto::server::testing {

// A day of the fixtures: 2025-03-10 plus n days, at midnight.
inline double day(int n) {
    return DateTime::fromYmdHms(2025, 3, 10).days() + n;
}

inline db::Param dateParam(const char* name, double days) {
    return db::Param{QString::fromLatin1(name), db::ParamType::DateTime, Variant(DateTime(days))};
}
inline db::Param numberParam(const char* name, double value) {
    return db::Param{QString::fromLatin1(name), db::ParamType::Float, Variant(value)};
}
inline db::Param textParam(const char* name, const QString& value) {
    return db::Param{QString::fromLatin1(name), db::ParamType::Text, Variant(value)};
}
inline db::Param nullParam(const char* name, db::ParamType type) {
    return db::Param{QString::fromLatin1(name), type, Variant::null()};
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = database_.create();
        ASSERT_FALSE(path_.isEmpty());
        session_ = std::make_unique<Session>(path_, QStringLiteral("teste"));
    }

    Session& session() { return *session_; }
    const QString& path() const { return path_; }
    std::unique_ptr<Session> openSession(const QString& user) {
        return std::make_unique<Session>(path_, user);
    }

    void native(const char* sql) { session_->connection().executeNative(QString::fromUtf8(sql)); }

    // The single value of a one-row, one-column statement; nullopt for NULL.
    std::optional<double> number(const QString& statement,
                                 const std::vector<db::Param>& params = {}) {
        return numberOn(*session_, statement, params);
    }
    static std::optional<double> numberOn(Session& s, const QString& statement,
                                          const std::vector<db::Param>& params = {}) {
        const db::ResultSet rs = s.execute(statement, params);
        EXPECT_EQ(rs.rows.size(), 1u) << statement.toStdString();
        if (rs.rows.empty() || rs.rows[0][0].isNull())
            return std::nullopt;
        return rs.rows[0][0].toDouble();
    }
    std::optional<QString> text(const QString& statement,
                                const std::vector<db::Param>& params = {}) {
        const db::ResultSet rs = session_->execute(statement, params);
        EXPECT_EQ(rs.rows.size(), 1u) << statement.toStdString();
        if (rs.rows.empty() || rs.rows[0][0].isNull())
            return std::nullopt;
        return rs.rows[0][0].toString();
    }

    // The server text of the error a statement raises; empty when none.
    QString errorOf(Session& s, const QString& statement,
                    const std::vector<db::Param>& params = {}) {
        try {
            s.execute(statement, params);
        } catch (const db::DatabaseError& e) {
            return e.text();
        }
        return QString();
    }

private:
    zelto::test::SuiteDatabase database_;
    QString path_;
    std::unique_ptr<Session> session_;
};

} // namespace zelto::server::testing
