#pragma once
// The module's connection component: reached by alias, carries the parameter
// list, runs on the host's session once attached, or opens a connection of its
// own from its parameters when a query needs one while it is neither.
#include "Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zelto::db {

class Query;

class Database {
public:
    // Opens a session from a parameter list ("SERVER NAME", "USER NAME", "PASSWORD", ...).
    using ConnectionFactory = std::function<std::unique_ptr<Connection>(const Database&)>;

    explicit Database(const QString& alias);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Aliases are matched without regard to case; nullptr when none is registered.
    static Database* find(const QString& alias);
    const QString& alias() const { return alias_; }

    // Parameter list: one "NAME=value" line each; names match without regard to case.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    QString paramValue(const QString& name) const; // empty when missing
    bool hasParam(const QString& name) const;

    void attach(Connection* hostSession); // the host's open session; not owned
    void detach();
    bool isAttached() const { return attached_ != nullptr; }
    bool isConnected() const { return attached_ != nullptr || own_ != nullptr; }
    void close(); // closes its datasets and drops a connection of its own

    // The session that statements run on; opens its own (and runs afterConnect) if needed.
    Connection& connection();

    void setConnectionFactory(ConnectionFactory factory) { factory_ = std::move(factory); }
    // Runs once after the connection opened by itself; never after an attach.
    std::function<void(Database&)> afterConnect;

    void closeDataSets();

private:
    friend class Query;
    void registerQuery(Query* q);
    void unregisterQuery(Query* q);

    QString alias_;
    QStringList params_;
    Connection* attached_ = nullptr;
    std::unique_ptr<Connection> own_;
    ConnectionFactory factory_;
    std::vector<Query*> queries_;
};

} // namespace zelto::db
