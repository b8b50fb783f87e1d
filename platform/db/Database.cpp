#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"

#include <algorithm>

namespace zelto::db {

namespace {
// Never destroyed: a connection owned by a library that is unloaded at exit,
// after this library's globals are gone, still unregisters safely.
std::vector<Database*>& registry() {
    static auto* all = new std::vector<Database*>();
    return *all;
}

int nameEnd(const QString& line) {
    return int(line.indexOf(QLatin1Char('=')));
}
} // namespace

Database::Database(const QString& alias) : alias_(alias) {
    registry().push_back(this);
}

Database::~Database() {
    closeDataSets();
    for (Query* q : queries_)
        q->registeredWith_ = nullptr;
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Database* Database::find(const QString& alias) {
    for (Database* db : registry())
        if (db->alias_.compare(alias, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

bool Database::hasParam(const QString& name) const {
    for (const QString& line : params_) {
        const int eq = nameEnd(line);
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Database::paramValue(const QString& name) const {
    for (const QString& line : params_) {
        const int eq = nameEnd(line);
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void Database::attach(Connection* hostSession) {
    closeDataSets();
    own_.reset();
    attached_ = hostSession;
}

void Database::detach() {
    closeDataSets();
    attached_ = nullptr;
}

void Database::close() {
    closeDataSets();
    attached_ = nullptr;
    own_.reset();
}

Connection& Database::connection() {
    if (attached_)
        return *attached_;
    if (!own_) {
        if (!factory_)
            throw DatabaseError(
                QStringLiteral("Database \"%1\": no session to attach to and no way to open one")
                    .arg(alias_));
        std::unique_ptr<Connection> opened = factory_(*this);
        if (!opened)
            throw DatabaseError(QStringLiteral("Database \"%1\": could not connect").arg(alias_));
        own_ = std::move(opened);
        if (afterConnect) {
            try {
                afterConnect(*this);
            } catch (...) {
                // A failed after-connect step fails the opening; nothing is retried.
                own_.reset();
                throw;
            }
        }
    }
    return *own_;
}

void Database::closeDataSets() {
    const std::vector<Query*> open = queries_;
    for (Query* q : open)
        q->close();
}

void Database::registerQuery(Query* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end())
        queries_.push_back(q);
}

void Database::unregisterQuery(Query* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

} // namespace zelto::db
