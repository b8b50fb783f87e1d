#include "SqliteConnection.h"

#include "../DatabaseError.h"
#include "OracleBuiltins.h"
#include "OracleDialect.h"
#include "OracleFunctions.h"
#include "SqliteStatement.h"
#include "platform/db/dialect/OracleFormat.h"
#include "platform/db/dialect/OracleParser.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace zelto::db {

namespace {

using dialect::kMaxTextLength;
// The engine's bound on one value, one row and one statement's text.
constexpr int kMaxValueBytes = 16 * 1024 * 1024;

// The functions a translation calls: the built-ins' user functions, the
// engine's own few the dialect writes for its built-ins, and the suite's
// routines (whose names join schema and routine with "__").
bool engineFunctionAllowed(const char* name) {
    if (!name)
        return false;
    const QByteArray n = QByteArray(name).toLower();
    static const QSet<QByteArray> native = {"count", "max",        "min",  "coalesce",
                                            "like",  "row_number", "rank", "dense_rank"};
    if (native.contains(n))
        return true;
    if (n.startsWith("zelto") && n.contains("__"))
        return true;
    return sqlite::findUserFunction(n.constData()) != nullptr;
}

struct CachedStatement {
    sqlite::Translation translation;
    std::vector<std::shared_ptr<sqlite::Statement>> prepared;
};

} // namespace

class SqliteConnection::Impl {
public:
    explicit Impl(sqlite3* db) : db(db) {}
    sqlite3* db;
    int lockWaitMs = SqliteConnection::kDefaultLockWaitMs;
    // Expires with the connection; open cursors check it before stepping.
    std::shared_ptr<void> alive = std::make_shared<int>(0);
    QHash<QString, std::shared_ptr<CachedStatement>> cache;
    QHash<QString, QHash<QString, QString>> columns; // table -> column (lower) -> declared type
    int schemaVersion = -1;
    bool userStatement = false;     // preparing the translation of a user's statement
    bool definition = false;        // preparing a change of the schema
    QSet<QString> administered;     // tables written only with the schema right
    QSet<QByteArray> privateTables; // tables a user's statement reads only with mayReadPrivate
    std::function<bool()> mayReadPrivate;

    [[noreturn]] void raise(int rc) const {
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw DatabaseError(SqliteConnection::lockBusyText(lockWaitMs),
                                sqlite3_extended_errcode(db));
        sqlite::raiseSqlite(db, rc);
    }

    // A statement prepared for this session: a lock met while preparing
    // reads as the session's own lock message.
    sqlite::Statement prepareNative(std::string_view sql, unsigned flags = 0) {
        try {
            return sqlite::Statement(db, sql, flags);
        } catch (const DatabaseError& e) {
            const int primary = e.nativeCode() & 0xff;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
                throw DatabaseError(SqliteConnection::lockBusyText(lockWaitMs), e.nativeCode());
            throw;
        }
    }

    void checkSchema() {
        sqlite::Statement s = prepareNative("PRAGMA schema_version");
        int v = -1;
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW)
            v = sqlite3_column_int(s.get(), 0);
        else if (rc != SQLITE_DONE)
            raise(rc);
        if (v != schemaVersion) {
            cache.clear();
            columns.clear();
            schemaVersion = v;
        }
    }

    const QHash<QString, QString>& tableColumns(const QString& table) {
        auto it = columns.find(table);
        if (it != columns.end())
            return *it;
        QHash<QString, QString> cols;
        const QByteArray sql =
            "PRAGMA table_info(\"" +
            QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8() + "\")";
        sqlite::Statement s =
            prepareNative(std::string_view(sql.constData(), std::size_t(sql.size())));
        while (s.step()) {
            const QString name = QString::fromStdString(s.text(1));
            const QString type = QString::fromStdString(s.text(2));
            cols.insert(name.toLower(), type);
        }
        return *columns.insert(table, cols);
    }

    // The engine's check of what a user's statement became: the dialect has
    // already refused any other function or table by name, and this keeps
    // it so whatever the translation wrote. The suite's own code (schema
    // scripts, the routines' statements) is not a user's and is not asked.
    static int authorize(void* self, int action, const char* a, const char* b, const char*,
                         const char*) {
        if (!static_cast<Impl*>(self)->userStatement)
            return SQLITE_OK;
        // Adding a column with a check, the engine tries the check on the
        // rows there are through its quick check: the change's own work.
        const bool definition = static_cast<Impl*>(self)->definition;
        const QByteArray first = QByteArray(a ? a : "").toLower();
        if (definition && ((action == SQLITE_PRAGMA && first == "quick_check") ||
                           (action == SQLITE_READ && first == "pragma_quick_check")))
            return SQLITE_OK;
        switch (action) {
        case SQLITE_PRAGMA:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return SQLITE_DENY;
        case SQLITE_READ:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE: {
            const QByteArray table = QByteArray(a ? a : "").toLower();
            // A change of the schema reads and writes the engine's catalog,
            // and on a file whose statistics were gathered, the statistics
            // of the tables and indexes it drops.
            if (static_cast<Impl*>(self)->definition &&
                (table == "sqlite_master" || table == "sqlite_schema" || table == "sqlite_stat1" ||
                 table == "sqlite_stat4"))
                return SQLITE_OK;
            // Read through a view or a trigger just the same: the engine asks
            // for each table a statement reaches, also when it reads no column.
            if (const Impl* s = static_cast<Impl*>(self);
                s->privateTables.contains(table) && !(s->mayReadPrivate && s->mayReadPrivate()))
                return SQLITE_DENY;
            return table.startsWith("sqlite_") || table.startsWith("pragma_") ? SQLITE_DENY
                                                                              : SQLITE_OK;
        }
        case SQLITE_FUNCTION:
            // The engine's own statements that rewrite its catalog for a
            // change of the schema use its own functions; the change's text
            // calls only what the dialect wrote.
            if (static_cast<Impl*>(self)->definition)
                return SQLITE_OK;
            return engineFunctionAllowed(b) ? SQLITE_OK : SQLITE_DENY; // b: its name
        default:
            return SQLITE_OK;
        }
    }

    sqlite::SchemaLookup lookup(const QStringList& dateParams = {}) {
        sqlite::SchemaLookup l;
        l.columnType = [this](const QString& table,
                              const QString& column) -> std::optional<QString> {
            const auto& cols = tableColumns(table);
            auto it = cols.find(column.toLower());
            if (it == cols.end())
                return std::nullopt;
            return *it;
        };
        l.tableExists = [this](const QString& table) { return !tableColumns(table).isEmpty(); };
        l.isDateParam = [dateParams](const QString& name) {
            return dateParams.contains(name, Qt::CaseInsensitive);
        };
        l.columnNames = [this](const QString& table) {
            QStringList names;
            const QByteArray sql =
                "PRAGMA table_info(\"" +
                QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8() + "\")";
            sqlite::Statement s =
                prepareNative(std::string_view(sql.constData(), std::size_t(sql.size())));
            while (s.step())
                names << QString::fromStdString(s.text(1));
            return names;
        };
        l.administered = [this](const QString& table) {
            return administered.contains(table.toLower());
        };
        l.objectType = [this](const QString& name) {
            sqlite::Statement s =
                prepareNative("SELECT type FROM main.sqlite_schema WHERE lower(name) = lower(?1)"
                              " AND type IN ('table', 'view', 'index')");
            const QByteArray utf8 = name.toUtf8();
            s.bind(1, std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return s.step() ? QString::fromStdString(s.text(0)) : QString();
        };
        return l;
    }

    std::shared_ptr<CachedStatement> prepare(const QString& text,
                                             const std::vector<Param>& params) {
        checkSchema();
        // A parameter bound to a date makes the statement read it as a date,
        // so the statement is translated once for each set of them.
        QStringList dateParams;
        for (const Param& p : params)
            if (p.type == ParamType::DateTime)
                dateParams << p.name.toLower();
        dateParams.sort();
        const QString key =
            dateParams.isEmpty() ? text : text + QChar(0) + dateParams.join(QLatin1Char(','));
        if (auto it = cache.find(key); it != cache.end())
            return *it;
        auto entry = std::make_shared<CachedStatement>();
        try {
            entry->translation = sqlite::translateOracle(text, lookup(dateParams));
        } catch (const sqlite::TranslateError& e) {
            throw DatabaseError(e.message());
        }
        {
            // What a user's statement becomes is checked once more by the
            // engine as it is prepared (see authorize).
            struct UserStatement {
                bool& flag;
                explicit UserStatement(bool& f) : flag(f) { flag = true; }
                ~UserStatement() { flag = false; }
            } user(userStatement);
            // A change of the schema is prepared text by text as it runs
            // (each may stand on the one before); a text of EXECUTE
            // IMMEDIATE is translated when its turn comes.
            const bool definition =
                entry->translation.kind == sqlite::Translation::Kind::Definition;
            for (const QString& st : entry->translation.statements) {
                if (definition || st.isEmpty()) {
                    entry->prepared.push_back(nullptr);
                    continue;
                }
                const QByteArray utf8 = st.toUtf8();
                entry->prepared.push_back(std::make_shared<sqlite::Statement>(
                    prepareNative(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                                  SQLITE_PREPARE_PERSISTENT)));
            }
        }
        // A role statement carries its password: it is never kept; a change
        // of the schema is written against the schema as it was found.
        if (entry->translation.kind == sqlite::Translation::Kind::SetRole ||
            entry->translation.kind == sqlite::Translation::Kind::Definition ||
            entry->translation.kind == sqlite::Translation::Kind::Grant)
            return entry;
        if (cache.size() >= 256)
            cache.clear();
        cache.insert(key, entry);
        return entry;
    }
};

namespace {

const Param* findParam(const std::vector<Param>& params, const QString& name) {
    for (const Param& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// A parameter's name as an error quotes it.
QString paramPiece(const QString& name) {
    return oneLine(name.toUpper(), 40);
}

[[noreturn]] void bindError(int code, const QString& text, const QString& name) {
    throw DatabaseError(
        oraText(code, QStringLiteral("%1 (parameter :%2)").arg(text, paramPiece(name))));
}

void bindValue(sqlite3_stmt* s, int index, const Param& p) {
    const Variant& v = p.value;
    if (v.isNull() || v.isEmpty()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (p.type) {
    case ParamType::Integer: {
        if (v.isIntegral() || v.type() == VarType::Boolean) {
            sqlite3_bind_int64(s, index, v.toInt64());
            return;
        }
        if (v.isNumeric()) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
                sqlite3_bind_int64(s, index, qint64(d));
                return;
            }
        } else if (v.isText()) {
            bool ok = false;
            const qint64 i = v.toString().trimmed().toLongLong(&ok);
            if (ok) {
                sqlite3_bind_int64(s, index, i);
                return;
            }
        }
        bindError(1722, QStringLiteral("invalid number"), p.name);
    }
    case ParamType::Float: {
        if (v.isNumeric() || v.type() == VarType::Date) {
            // The server's NUMBER has neither infinity nor NaN.
            if (!std::isfinite(v.toDouble()))
                bindError(1722, QStringLiteral("invalid number"), p.name);
            sqlite3_bind_double(s, index, v.toDouble());
            return;
        }
        if (v.isText()) {
            if (auto d = dialect::parseNumberLoose(v.toString())) {
                sqlite3_bind_double(s, index, d->toDouble());
                return;
            }
        }
        bindError(1722, QStringLiteral("invalid number"), p.name);
    }
    case ParamType::DateTime: {
        const auto bindDate = [&](double days) {
            // An empty date edit sends the suite's "not given" date, far before
            // the year 1; statements test it with "<= 0", so it must reach them.
            if (days != DateTime::kEmptyEdit && !dialect::dateWithinCalendar(days))
                bindError(1841,
                          QStringLiteral("(full) year must be between 1 and 9999, and not be 0"),
                          p.name);
            sqlite3_bind_double(s, index, days);
        };
        if (v.type() == VarType::Date || v.isNumeric()) {
            if (!std::isfinite(v.toDouble()))
                bindError(1861, QStringLiteral("literal does not match format string"), p.name);
            bindDate(v.toDouble());
            return;
        }
        if (v.isText()) {
            if (auto d = dialect::parseDateLoose(v.toString())) {
                bindDate(d->days());
                return;
            }
        }
        bindError(1861, QStringLiteral("literal does not match format string"), p.name);
    }
    case ParamType::Text: {
        QString text;
        if (v.type() == VarType::Double || v.type() == VarType::Single ||
            v.type() == VarType::Decimal)
            text = dialect::oracleNumberText(*v.toDecimal());
        else if (v.type() == VarType::Date)
            text = dialect::defaultDateText(v.toDateTime());
        else
            text = v.toString();
        if (text.isEmpty()) { // the empty string is NULL
            sqlite3_bind_null(s, index);
            return;
        }
        const QByteArray b = text.toUtf8();
        sqlite3_bind_text(s, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Leaves a cached statement ready for its next run: back at its start, its
// values unbound (a value left bound would hold its text or blob alive).
void rewind(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

// Rewinds a statement when the scope ends, whether its steps ran through or threw.
class Rewind {
public:
    explicit Rewind(sqlite3_stmt* s) : s_(s) {}
    ~Rewind() { rewind(s_); }
    Rewind(const Rewind&) = delete;
    Rewind& operator=(const Rewind&) = delete;

private:
    sqlite3_stmt* s_;
};

void bindAll(sqlite3_stmt* s, const std::vector<Param>& params) {
    rewind(s);
    const int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        const QString name = QString::fromUtf8(raw ? raw + 1 : "");
        const Param* p = findParam(params, name);
        if (!p)
            throw DatabaseError(oraText(
                1008, QStringLiteral("not all variables bound (:%1)").arg(paramPiece(name))));
        bindValue(s, i, *p);
    }
}

FieldType fieldTypeOf(sqlite::ValueKind kind, const char* decl) {
    switch (kind) {
    case sqlite::ValueKind::Date:
        return FieldType::DateTime;
    case sqlite::ValueKind::Text:
        return FieldType::Text;
    case sqlite::ValueKind::Number:
        return FieldType::Float;
    case sqlite::ValueKind::Unknown:
        break;
    }
    if (!decl)
        return FieldType::Unknown;
    const QString d = QString::fromLatin1(decl).toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("RAW")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (d == QLatin1String("INTEGER") || d == QLatin1String("INT"))
        return FieldType::Integer;
    return FieldType::Float;
}

Variant cellValue(sqlite3_stmt* s, int i, FieldType type) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER:
        if (type == FieldType::DateTime)
            return Variant(DateTime(double(sqlite3_column_int64(s, i))));
        return Variant::fromInt64(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        if (type == FieldType::DateTime)
            return Variant(DateTime(sqlite3_column_double(s, i)));
        return Variant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        return Variant::fromAnsiString(QByteArray(p, sqlite3_column_bytes(s, i)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        const int size = sqlite3_column_bytes(s, i);
        // A number past the 15 digits a double keeps is stored as its text:
        // read back exactly.
        if (type == FieldType::Float)
            if (const std::optional<Decimal> d = Decimal::parse(text, text + size))
                return Variant::fromDecimal(*d);
        return Variant(QString::fromUtf8(text, size));
    }
    }
}

} // namespace

SqliteConnection::SqliteConnection(const QString& path, OpenMode mode) {
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = oraText(12154, QStringLiteral("could not open the database %1: %2")
                                                .arg(path, QString::fromUtf8(sqlite3_errstr(rc))));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(text, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name is always a name here, never a string in disguise.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Nothing of the engine's own beyond what the dialect writes: no
    // extensions, no FTS3 tokenizer pointers, and lengths as the server has
    // them (a text value of 32,767 characters of up to 4 bytes each).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 4 * kMaxTextLength);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, kMaxValueBytes);
    impl_ = std::make_unique<Impl>(db_);
    sqlite3_set_authorizer(db_, &Impl::authorize, impl_.get());
    setLockWait(kDefaultLockWaitMs);
    executeNative(QStringLiteral("PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON;"));
    sqlite::registerOracleFunctions(db_, this);
}

SqliteConnection::~SqliteConnection() {
    impl_.reset(); // finalizes the cached statements first
    sqlite3_close_v2(db_);
}

void SqliteConnection::setAdministeredTables(const QStringList& tables) {
    impl_->administered.clear();
    for (const QString& t : tables)
        impl_->administered.insert(t.toLower());
    impl_->cache.clear(); // translations carry whether they need the right
}

void SqliteConnection::setObjectRights(ObjectRights rights) {
    rights_ = std::move(rights);
}

void SqliteConnection::setPrivateTables(const QStringList& tables, std::function<bool()> mayRead) {
    impl_->privateTables.clear();
    for (const QString& t : tables)
        impl_->privateTables.insert(t.toLower().toUtf8());
    impl_->mayReadPrivate = std::move(mayRead);
    impl_->cache.clear(); // a statement prepared before was allowed under the old list
}

void SqliteConnection::setLockWait(int milliseconds) {
    impl_->lockWaitMs = milliseconds;
    sqlite3_busy_timeout(db_, milliseconds);
}

int SqliteConnection::lockWait() const {
    return impl_->lockWaitMs;
}

QString SqliteConnection::lockBusyText(int waitedMs) {
    return dialect::lockBusyText(waitedMs);
}

DateTime SqliteConnection::sysdate() const {
    if (clock_)
        return clock_();
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

QString SqliteConnection::translate(const QString& statement) const {
    try {
        return sqlite::translateOracle(statement, impl_->lookup())
            .statements.join(QLatin1String(";\n"));
    } catch (const sqlite::TranslateError& e) {
        throw DatabaseError(e.message());
    }
}

void SqliteConnection::executeNative(const QString& sqliteText) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sqliteText.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        impl_->raise(rc);
}

void SqliteConnection::beginSnapshot() {
    if (snapshotDepth_++ > 0)
        return;
    // Inside a transaction already (a block of the caller's): its picture.
    snapshotBegun_ = sqlite3_get_autocommit(db_) != 0;
    if (snapshotBegun_) {
        try {
            executeNative(QStringLiteral("BEGIN DEFERRED"));
        } catch (...) {
            snapshotDepth_ = 0;
            snapshotBegun_ = false;
            throw;
        }
    }
}

void SqliteConnection::endSnapshot() {
    if (snapshotDepth_ == 0 || --snapshotDepth_ > 0)
        return;
    if (snapshotBegun_ && sqlite3_get_autocommit(db_) == 0) {
        snapshotBegun_ = false;
        executeNative(QStringLiteral("COMMIT"));
    }
    snapshotBegun_ = false;
}

namespace {

// The columns of a prepared query, named and typed as the server reports them.
std::vector<Column> resultColumns(sqlite3_stmt* s, const sqlite::Translation& tr) {
    QSet<QString> named;
    QHash<QString, sqlite::ValueKind> kinds;
    for (const auto& c : tr.columns) {
        named.insert(c.name);
        kinds.insert(c.name, c.kind);
    }
    std::vector<Column> columns;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(s, i));
        sqlite::ValueKind kind = sqlite::ValueKind::Unknown;
        if (named.contains(name))
            kind = kinds.value(name);
        else if (name == name.toLower())
            // A table's columns of a "*" come back in upper case; the items of
            // a subquery already carry their names ("Código" stays as written).
            name = name.toUpper();
        columns.push_back(Column{name, fieldTypeOf(kind, sqlite3_column_decltype(s, i))});
    }
    return columns;
}

} // namespace

// Steps one query as its reader asks. The statement is stepped once when the
// cursor opens, so an error of the statement is raised there and the cached
// statement counts as busy for any other reader from then on.
class SqliteConnection::QueryCursor : public Cursor {
public:
    QueryCursor(sqlite3* db, int lockWaitMs, std::weak_ptr<void> alive,
                std::shared_ptr<sqlite::Statement> statement, const sqlite::Translation& tr,
                const std::vector<Param>& params)
        : db_(db), lockWaitMs_(lockWaitMs), alive_(std::move(alive)),
          statement_(std::move(statement)) {
        sqlite3_stmt* s = statement_->get();
        bindAll(s, params);
        columns_ = resultColumns(s, tr);
        for (const Column& c : columns_)
            types_.push_back(c.type);
        step();
        if (!error_.isEmpty()) {
            finish();
            throw DatabaseError(error_);
        }
    }
    ~QueryCursor() override { finish(); }

    const std::vector<Column>& columns() const override { return columns_; }

    bool fetch(Row& row) override {
        if (!error_.isEmpty()) {
            const QString text = error_;
            error_.clear();
            throw DatabaseError(text);
        }
        if (!statement_)
            return false;
        if (alive_.expired()) {
            finish();
            throw DatabaseError(oraText(3114, QStringLiteral("not connected to ORACLE")));
        }
        sqlite3_stmt* s = statement_->get();
        row.clear();
        row.reserve(types_.size());
        for (int i = 0; i < int(types_.size()); ++i)
            row.push_back(cellValue(s, i, types_[std::size_t(i)]));
        step(); // a failure of the next row is raised by the next fetch
        return true;
    }

private:
    void step() {
        const int rc = sqlite3_step(statement_->get());
        if (rc == SQLITE_ROW)
            return;
        if (rc != SQLITE_DONE) {
            const int primary = rc & 0xff;
            error_ = (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
                         ? SqliteConnection::lockBusyText(lockWaitMs_)
                         : sqlite::oraTextFor(db_, rc);
        }
        finish();
    }
    // Gives the statement back to the cache, ready for its next run.
    void finish() {
        if (!statement_)
            return;
        rewind(statement_->get());
        statement_.reset();
    }

    sqlite3* db_;
    int lockWaitMs_;
    std::weak_ptr<void> alive_;
    std::shared_ptr<sqlite::Statement> statement_;
    std::vector<Column> columns_;
    std::vector<FieldType> types_;
    QString error_;
};

std::unique_ptr<Cursor> SqliteConnection::openQuery(const std::shared_ptr<void>& prepared,
                                                    const std::vector<Param>& params) {
    const auto entry = std::static_pointer_cast<CachedStatement>(prepared);
    std::shared_ptr<sqlite::Statement> s = entry->prepared.front();
    if (sqlite3_stmt_busy(s->get())) {
        // The cached statement is being read by another cursor: this reader
        // gets a statement of its own.
        const QByteArray utf8 = entry->translation.statements.front().toUtf8();
        s = std::make_shared<sqlite::Statement>(
            impl_->prepareNative(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
    }
    return std::make_unique<QueryCursor>(db_, impl_->lockWaitMs, impl_->alive, std::move(s),
                                         entry->translation, params);
}

std::unique_ptr<Cursor> SqliteConnection::openCursor(const QString& statement,
                                                     const std::vector<Param>& params) {
    const auto entry = impl_->prepare(statement, params);
    if (entry->translation.kind != sqlite::Translation::Kind::Query)
        return Connection::openCursor(statement, params);
    if (!entry->translation.uses.empty() && rights_.check)
        rights_.check(entry->translation.uses);
    return openQuery(entry, params);
}

void SqliteConnection::runDefinition(const sqlite::Translation& tr) {
    const QStringList& texts = tr.statements;
    // Nothing is pending here (every statement commits by itself, a block
    // has committed what went before): the change commits when it is done.
    executeNative(QStringLiteral("SAVEPOINT zelto_definition"));
    try {
        QString literal; // the value worked out for the next text
        for (QString text : texts) {
            if (!literal.isEmpty()) {
                text.replace(QChar(0), literal);
                literal.clear();
            }
            const bool value = text.startsWith(QLatin1String(sqlite::kDefaultValueQuery));
            const QByteArray utf8 = text.toUtf8();
            struct Definition {
                Impl& impl;
                explicit Definition(Impl& i) : impl(i) {
                    impl.userStatement = impl.definition = true;
                }
                ~Definition() { impl.userStatement = impl.definition = false; }
            };
            std::optional<sqlite::Statement> s;
            {
                const Definition flag(*impl_);
                s.emplace(impl_->prepareNative(
                    std::string_view(utf8.constData(), std::size_t(utf8.size()))));
                const int rc = sqlite3_step(s->get());
                // Emptying or dropping a table whose rows others refer to.
                if (rc == SQLITE_CONSTRAINT_FOREIGNKEY)
                    throw DatabaseError(
                        text.startsWith(QLatin1String("DROP"))
                            ? oraText(2449, QStringLiteral("unique/primary keys in table "
                                                           "referenced by foreign keys"))
                            : oraText(2266, QStringLiteral("unique/primary keys in table "
                                                           "referenced by enabled foreign keys")),
                        rc);
                // A mandatory column without a default, on a table with rows.
                if (rc != SQLITE_DONE && rc != SQLITE_ROW &&
                    text.contains(QLatin1String(sqlite::kMandatoryColumnCheck)) &&
                    QByteArray(sqlite3_errmsg(db_)).startsWith("CHECK constraint failed"))
                    throw DatabaseError(
                        oraText(1758, QStringLiteral("table must be empty to add "
                                                     "mandatory (NOT NULL) column")),
                        rc);
                if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                    impl_->raise(rc);
                if (value && rc == SQLITE_ROW)
                    literal = QString::fromStdString(s->text(0));
            }
        }
        // The engine takes a view as text and reads its tables only when the
        // view is read: a view over a missing table, or one that reads itself
        // through others, is refused here as the server refuses it, not left
        // to fail at every later read.
        if (std::any_of(texts.begin(), texts.end(), [](const QString& t) {
                return t.startsWith(QLatin1String("CREATE VIEW "));
            }))
            checkViews();
        // Who made the object, and the rights given on it, change with it.
        if (!tr.definedObject.isEmpty() && rights_.changed)
            rights_.changed(tr.definedObject, tr.made);
    } catch (...) {
        executeNative(QStringLiteral("ROLLBACK TO zelto_definition; RELEASE zelto_definition"));
        throw;
    }
    executeNative(QStringLiteral("RELEASE zelto_definition"));
}

void SqliteConnection::checkViews() {
    std::vector<QByteArray> views;
    {
        sqlite::Statement list =
            impl_->prepareNative("SELECT name FROM sqlite_schema WHERE type = 'view'");
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            views.push_back(QByteArray::fromStdString(list.text(0)));
    }
    for (const QByteArray& view : views) {
        const QByteArray sql = "SELECT * FROM \"" + QByteArray(view).replace('"', "\"\"") + '"';
        const sqlite::Statement read =
            impl_->prepareNative(std::string_view(sql.constData(), std::size_t(sql.size())));
        // A view of a table's "*" counts its columns only now.
        if (sqlite3_column_count(read.get()) > dialect::kMaxColumns) {
            try {
                dialect::tooManyColumns();
            } catch (const dialect::TranslateError& e) {
                throw DatabaseError(e.message());
            }
        }
    }
}

ResultSet SqliteConnection::execute(const QString& statement, const std::vector<Param>& params) {
    const auto entry = impl_->prepare(statement, params);
    const sqlite::Translation& tr = entry->translation;
    ResultSet result;

    if (tr.definesSchema && !(schemaRight_ && schemaRight_()))
        throw DatabaseError(oraText(1031, QStringLiteral("insufficient privileges")));

    if (tr.kind == sqlite::Translation::Kind::Definition) {
        runDefinition(tr);
        return result;
    }

    if (tr.kind == sqlite::Translation::Kind::Grant) {
        if (!rights_.grant)
            throw DatabaseError(oraText(1031, QStringLiteral("insufficient privileges")));
        rights_.grant(tr);
        return result;
    }
    if (!tr.uses.empty() && rights_.check)
        rights_.check(tr.uses);

    if (tr.kind == sqlite::Translation::Kind::SetRole) {
        if (!roleHandler_)
            throw DatabaseError(oraText(
                1924, QStringLiteral("role '%1' not granted or does not exist").arg(tr.role)));
        // The password is overwritten once the session has checked it, accepted or not.
        struct Wipe {
            QString& password;
            ~Wipe() { password.fill(QChar(0)); }
        } wipe{entry->translation.password};
        roleHandler_(tr.role, tr.password);
        return result;
    }

    if (tr.kind == sqlite::Translation::Kind::Query) {
        const std::unique_ptr<Cursor> cursor = openQuery(entry, params);
        result.columns = cursor->columns();
        Row row;
        while (cursor->fetch(row)) {
            // A column whose kind nobody declared takes the kind of its values.
            settleColumnTypes(result.columns, row);
            result.rows.push_back(std::move(row));
        }
        return result;
    }

    auto run = [&](sqlite3_stmt* s) {
        bindAll(s, params);
        const Rewind atEnd{s};
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE)
                break;
            // Removing a row that others refer to is the server's "child
            // record found"; the engine says only that a reference failed.
            if (rc == SQLITE_CONSTRAINT_FOREIGNKEY &&
                QByteArray(sqlite3_sql(s)).startsWith("DELETE"))
                throw DatabaseError(
                    oraText(2292, QStringLiteral("integrity constraint violated - child record "
                                                 "found")),
                    rc);
            if (rc != SQLITE_ROW)
                impl_->raise(rc);
        }
        result.rowsAffected += sqlite3_changes(db_);
    };

    if (entry->prepared.size() <= 1 && tr.immediate.isEmpty()) {
        for (const auto& s : entry->prepared)
            run(s->get());
        return result;
    }
    // The values of an EXECUTE IMMEDIATE ... USING, as the bind values of its text.
    auto usingValues = [&](std::size_t i) {
        std::vector<Param> bound;
        if (i >= tr.usingNames.size() || tr.usingNames[i].isEmpty())
            return bound;
        sqlite3_stmt* s = entry->prepared[i]->get();
        bindAll(s, params);
        const Rewind atEnd{s};
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            impl_->raise(rc);
        for (int c = 0; c < int(tr.usingNames[i].size()); ++c) {
            const QString& name = tr.usingNames[i][c];
            const dialect::ValueKind kind = tr.usingKinds[i][std::size_t(c)];
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                bound.push_back(Param{name, ParamType::Text, Variant::null()});
                break;
            case SQLITE_INTEGER:
                bound.push_back(kind == dialect::ValueKind::Date
                                    ? Param{name, ParamType::DateTime,
                                            Variant(DateTime(double(sqlite3_column_int64(s, c))))}
                                    : Param{name, ParamType::Integer,
                                            Variant::fromInt64(sqlite3_column_int64(s, c))});
                break;
            case SQLITE_FLOAT:
                bound.push_back(
                    kind == dialect::ValueKind::Date
                        ? Param{name, ParamType::DateTime,
                                Variant(DateTime(sqlite3_column_double(s, c)))}
                        : Param{name, ParamType::Float, Variant(sqlite3_column_double(s, c))});
                break;
            default: // text: a number of more digits than a double holds stays exact
                bound.push_back(Param{name, ParamType::Text,
                                      Variant(QString::fromUtf8(
                                          reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                          sqlite3_column_bytes(s, c)))});
            }
        }
        return bound;
    };
    // A block runs whole or not at all; a text of EXECUTE IMMEDIATE that
    // changes the schema commits what went before it, as on the server, and
    // the rest of the block runs whole or not at all after it.
    executeNative(QStringLiteral("SAVEPOINT zelto_block"));
    bool open = true;
    try {
        for (std::size_t i = 0; i < entry->prepared.size(); ++i) {
            const QString immediate =
                i < std::size_t(tr.immediate.size()) ? tr.immediate[qsizetype(i)] : QString();
            if (immediate.isEmpty()) {
                run(entry->prepared[i]->get());
            } else if (tr.immediateDefines[i]) {
                executeNative(QStringLiteral("RELEASE zelto_block"));
                open = false;
                execute(immediate, usingValues(i));
                executeNative(QStringLiteral("SAVEPOINT zelto_block"));
                open = true;
            } else {
                result.rowsAffected += execute(immediate, usingValues(i)).rowsAffected;
            }
        }
    } catch (...) {
        if (open)
            executeNative(QStringLiteral("ROLLBACK TO zelto_block; RELEASE zelto_block"));
        throw;
    }
    executeNative(QStringLiteral("RELEASE zelto_block"));
    return result;
}

} // namespace zelto::db
