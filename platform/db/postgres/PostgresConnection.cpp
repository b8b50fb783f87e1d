#include "PostgresConnection.h"

#include "../ConnectorRegistry.h"
#include "../dialect/OracleFormat.h"
#include "../dialect/TranslateError.h"
#include "PostgresEmitter.h"
#include "platform/core/Decimal.h"

#include <libpq-fe.h>

#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>

namespace zelto::db {

namespace {

// The server's notes: silent unless the log rules ask for them.
Q_LOGGING_CATEGORY(servidorLog, "zelto.servidor", QtCriticalMsg)

void logServerMessage(void*, const PGresult* r) {
    const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    const QString text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (severity && std::strcmp(severity, "WARNING") == 0)
        qCWarning(servidorLog).noquote() << text;
    else
        qCInfo(servidorLog).noquote() << text;
}

// Type oids of the server's built-in types (pg_type.h).
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23,
              kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kUnknown = 705;

// How many rows the first FETCH brings: a grid's first screen and a little
// more. Each further FETCH brings twice as many, up to kMaxFetchRows.
constexpr int kFetchRows = 100;
constexpr int kMaxFetchRows = 3200;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

// The first "quoted" piece of a server message.
QString quotedIn(const QString& message) {
    const qsizetype a = message.indexOf(QLatin1Char('"'));
    const qsizetype b = a < 0 ? -1 : message.indexOf(QLatin1Char('"'), a + 1);
    return b < 0 ? QString() : message.mid(a + 1, b - a - 1);
}

QString lockBusyText(int waitedMs) {
    return dialect::lockBusyText(waitedMs);
}

// SQLSTATE in the server's own 30-bit encoding: six bits per character.
int sqlStateCode(const QString& state) {
    if (state.size() != 5)
        return 0;
    int code = 0;
    for (int i = 0; i < 5; ++i)
        code |= ((state[i].toLatin1() - '0') & 0x3F) << (6 * i);
    return code;
}

QString connectionLostText() {
    return oraText(3113, QStringLiteral("end-of-file on communication channel: the connection to "
                                        "the database server was lost; the statement did not "
                                        "complete"));
}

QString dateRangeText() {
    return oraText(1841, QStringLiteral("(full) year must be between 1 and 9999, and not be 0"));
}

// A value of the server's numeric text as the cell the suite reads: a whole
// number that fits as an integer, up to 15 significant digits as a double
// (whose shortest form is the same decimal), otherwise the exact decimal.
Variant numericCell(const char* text, int length) {
    const std::optional<Decimal> d = Decimal::parse(text, text + length);
    if (!d)
        return Variant(QString::fromLatin1(text, length)); // NaN
    const int digits = d->digitCount();
    // The suite's NUMBER stops below 10^126 and holds nothing nearer zero than
    // 10^-130, where the server's NUMERIC goes on: the same answers as there.
    if (!d->isZero() && d->exponent() + digits > 126)
        throw DatabaseError(oraText(1426, QStringLiteral("numeric overflow")));
    if (d->exponent() + digits < -129)
        return Variant::fromInt64(0);
    if (d->exponent() >= 0 && digits + d->exponent() <= 18) {
        Decimal::Int m = d->mantissa();
        for (int i = 0; i < d->exponent(); ++i)
            m *= 10;
        return Variant::fromInt64(qint64(m));
    }
    const double x = d->toDouble();
    if (digits <= 15 || Decimal::fromDouble(x) == *d)
        return Variant(x);
    return Variant::fromDecimal(*d);
}

// "YYYY-MM-DD[ HH:MI:SS[.ffffff]][+zz]" (timestamptz comes in the session's zone).
Variant dateCell(const char* text, int length) {
    const QString s = QString::fromLatin1(text, length);
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?)?(?:[+-]\\d{2}.*)?$"));
    const QRegularExpressionMatch m = re.match(s);
    // A date the suite's DATE cannot hold (a year past 9999, before Christ,
    // infinity) is refused as the suite's server refuses it, never read as 0.
    if (!m.hasMatch() || s.contains(QLatin1String(" BC")) || m.captured(1).toInt() < 1)
        throw DatabaseError(dateRangeText());
    DateTime dt =
        DateTime::fromYmdHms(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                             m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!m.captured(7).isEmpty())
        dt = DateTime(dt.days() + m.captured(7).toDouble() / 86400.0);
    return Variant(dt);
}

FieldType fieldTypeOf(Oid type) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return FieldType::Integer;
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return FieldType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldType::DateTime;
    case kText:
    case kVarchar:
    case kBpchar:
    case kChar:
    case kName:
    case kUnknown:
        return FieldType::Text;
    case kBytea:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

Variant cellValue(const PGresult* r, int row, int col, Oid type) {
    if (PQgetisnull(r, row, col))
        return Variant::null();
    const char* text = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Variant::fromInt64(std::strtoll(text, nullptr, 10));
    case kBool:
        return Variant::fromInt64(text[0] == 't' ? 1 : 0);
    case kNumeric:
        return numericCell(text, length);
    case kFloat4:
    case kFloat8:
        return Variant(std::strtod(text, nullptr));
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return dateCell(text, length);
    case kBytea: {
        std::size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return Variant::fromAnsiString(out);
    }
    default:
        return Variant(QString::fromUtf8(text, length));
    }
}

const Param* findParam(const std::vector<Param>& params, const QString& name) {
    for (const Param& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

[[noreturn]] void bindError(int code, const QString& text, const QString& name) {
    throw DatabaseError(oraText(code, QStringLiteral("%1 (parameter :%2)").arg(text, name)));
}

struct Bound {
    Oid type = 0;
    std::optional<QByteArray> text; // nullopt: NULL
};

// A parameter as the server's text of its declared type, converted as the
// embedded engine converts it.
Bound bindValue(const Param& p) {
    const Variant& v = p.value;
    Bound b;
    switch (p.type) {
    case ParamType::Integer:
        b.type = kInt8;
        break;
    case ParamType::Float:
        b.type = kNumeric;
        break;
    case ParamType::DateTime:
        b.type = kTimestamp;
        break;
    case ParamType::Text:
        b.type = 0; // the server gives it the type its place asks for
        break;
    }
    if (v.isNull() || v.isEmpty())
        return b;
    switch (p.type) {
    case ParamType::Integer: {
        if (v.isIntegral() || v.type() == VarType::Boolean) {
            b.text = QByteArray::number(v.toInt64());
            return b;
        }
        if (v.isNumeric()) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
                b.text = QByteArray::number(qint64(d));
                return b;
            }
        } else if (v.isText()) {
            bool ok = false;
            const qint64 i = v.toString().trimmed().toLongLong(&ok);
            if (ok) {
                b.text = QByteArray::number(i);
                return b;
            }
        }
        bindError(1722, QStringLiteral("invalid number"), p.name);
    }
    case ParamType::Float: {
        if (v.isNumeric() || v.type() == VarType::Date) {
            if (!std::isfinite(v.toDouble()))
                bindError(1722, QStringLiteral("invalid number"), p.name);
            const std::optional<Decimal> exact = v.toDecimal();
            b.text = (exact ? *exact : Decimal::fromDouble(v.toDouble())).toString().toLatin1();
            return b;
        }
        if (v.isText()) {
            if (auto d = dialect::parseNumberLoose(v.toString())) {
                b.text = d->toString().toLatin1();
                return b;
            }
        }
        bindError(1722, QStringLiteral("invalid number"), p.name);
    }
    case ParamType::DateTime: {
        std::optional<DateTime> d;
        if (v.type() == VarType::Date || v.isNumeric()) {
            if (std::isfinite(v.toDouble()))
                d = DateTime(v.toDouble());
        } else if (v.isText()) {
            d = dialect::parseDateLoose(v.toString());
        }
        if (!d)
            bindError(1861, QStringLiteral("literal does not match format string"), p.name);
        // An empty date edit sends the suite's "not given" date, far before
        // the year 1; statements test it with "<= 0", so it must reach them.
        if (d->days() != DateTime::kEmptyEdit && !dialect::dateWithinCalendar(d->days()))
            bindError(1841, QStringLiteral("(full) year must be between 1 and 9999, and not be 0"),
                      p.name);
        b.text = d->toIsoString().toLatin1();
        return b;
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
        if (text.contains(QChar(0)))
            bindError(911, QStringLiteral("invalid character"), p.name);
        if (!text.isEmpty()) // the empty string is NULL
            b.text = text.toUtf8();
        return b;
    }
    }
    return b;
}

struct Bindings {
    std::vector<Oid> types;
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
};

// The rows of one column of a client table, as the server's array text.
using ClientArray = std::function<QByteArray(const QString& name)>;

Bindings bindAll(const QStringList& names, const std::vector<Param>& params,
                 const ClientArray& clientArray = {}) {
    Bindings out;
    std::vector<bool> isNull;
    for (const QString& name : names) {
        if (clientArray && postgres::isClientParamName(name)) {
            out.types.push_back(0); // the statement casts it to its column's array type
            out.storage.push_back(clientArray(name));
            isNull.push_back(false);
            continue;
        }
        const Param* p = findParam(params, name);
        if (!p)
            throw DatabaseError(
                oraText(1008, QStringLiteral("not all variables bound (:%1)").arg(name.toUpper())));
        Bound b = bindValue(*p);
        out.types.push_back(b.type);
        out.storage.push_back(b.text.value_or(QByteArray()));
        isNull.push_back(!b.text);
    }
    for (std::size_t i = 0; i < out.storage.size(); ++i)
        out.values.push_back(isNull[i] ? nullptr : out.storage[i].constData());
    return out;
}

std::vector<Column> resultColumns(const PGresult* r, const QSet<QString>& named) {
    std::vector<Column> columns;
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(PQfname(r, i));
        // A table's columns of a "*" come back in the server's lower case;
        // the names the statement gave its items stay as written.
        if (!named.contains(name) && name == name.toLower())
            name = name.toUpper();
        columns.push_back(Column{name, fieldTypeOf(PQftype(r, i))});
    }
    return columns;
}

} // namespace

void routeServerMessages(pg_conn* connection) {
    if (connection)
        PQsetNoticeReceiver(connection, &logServerMessage, nullptr);
}

pg_conn* connectRouted(const char* const* keys, const char* const* values) {
    // PQconnectdbParams would print the notes of the session's start with
    // libpq's own processor: start, route, then wait as it would.
    PGconn* c = PQconnectStartParams(keys, values, 1);
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return c;
    routeServerMessages(c);
    int timeoutSec = 0;
    if (PQconninfoOption* options = PQconninfo(c)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val)
                timeoutSec = std::atoi(o->val);
        PQconninfoFree(options);
    }
    if (timeoutSec > 0 && timeoutSec < 2)
        timeoutSec = 2; // as libpq
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec > 0 ? timeoutSec : 0);
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (p.fd < 0)
            break;
        int waitMs = -1;
        if (timeoutSec > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            waitMs = int(left.count());
        }
        const int r = ::poll(&p, 1, waitMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // the wait failed or ran out: PQstatus tells
        st = PQconnectPoll(c);
    }
    return c;
}

pg_conn* connectRouted(const QString& setting) {
    const QByteArray info = setting.toUtf8();
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {info.constData(), nullptr};
    return connectRouted(keys, values);
}

QString PostgresConnection::oraTextFor(const QString& state, const QString& message,
                                       const QString& constraint, const QString& schema,
                                       const QString& table, const QString& column) {
    auto qualified = [](const QString& a, const QString& b) {
        return (a.isEmpty() ? b : a + QLatin1Char('.') + b).toUpper();
    };
    const QString cls = state.left(2);
    // A standby cancels a read that holds back the replay of its primary's
    // changes (a row version the primary has cleaned away, a lock, a dropped
    // table): the read may run again.
    if ((state == QLatin1String("40001") || state == QLatin1String("57014") ||
         state == QLatin1String("40P01")) &&
        message.contains(QLatin1String("conflict with recovery")))
        return oraText(kRecoveryConflict,
                       QStringLiteral("snapshot too old: the standby server cancelled the read "
                                      "to replay its primary's changes (%1)")
                           .arg(message));
    if (state == QLatin1String("22012"))
        return oraText(1476, QStringLiteral("divisor is equal to zero"));
    if (state == QLatin1String("23505"))
        return oraText(
            1,
            QStringLiteral("unique constraint (%1) violated").arg(qualified(schema, constraint)));
    if (state == QLatin1String("23502") && message.contains(QLatin1String("contains null values")))
        return oraText(1758, QStringLiteral("table must be empty to add mandatory (NOT NULL) "
                                            "column"));
    if (state == QLatin1String("23502"))
        return oraText(1400, QStringLiteral("cannot insert NULL into (%1)")
                                 .arg(qualified(qualified(schema, table), column)));
    if (state == QLatin1String("23503")) {
        if (message.startsWith(QLatin1String("update or delete")))
            return oraText(2292, QStringLiteral("integrity constraint (%1) violated - child "
                                                "record found")
                                     .arg(qualified(schema, constraint)));
        return oraText(2291, QStringLiteral("integrity constraint (%1) violated - parent key "
                                            "not found")
                                 .arg(qualified(schema, constraint)));
    }
    if (state == QLatin1String("23514"))
        return oraText(
            2290,
            QStringLiteral("check constraint (%1) violated").arg(qualified(schema, constraint)));
    if (state == QLatin1String("0A000") &&
        message.startsWith(QLatin1String("cannot truncate a table referenced")))
        return oraText(2266, QStringLiteral("unique/primary keys in table referenced by enabled "
                                            "foreign keys"));
    if (state == QLatin1String("2BP01"))
        return oraText(2449, QStringLiteral("unique/primary keys in table referenced by foreign "
                                            "keys, or other objects depend on it: %1")
                                 .arg(quotedIn(message).toUpper()));
    if (state == QLatin1String("42P07") || state == QLatin1String("42710"))
        return oraText(955, QStringLiteral("name is already used by an existing object: %1")
                                .arg(quotedIn(message).toUpper()));
    if (state == QLatin1String("42P01"))
        return oraText(
            942,
            QStringLiteral("table or view does not exist: %1").arg(quotedIn(message).toUpper()));
    if (state == QLatin1String("42703")) {
        QString name = quotedIn(message);
        if (name.isEmpty()) // column t.c does not exist
            name = message.section(QLatin1Char(' '), 1, 1);
        return oraText(904, QStringLiteral("\"%1\": invalid identifier").arg(name.toUpper()));
    }
    if (state == QLatin1String("42883")) {
        if (message.startsWith(QLatin1String("function "))) {
            const QString fn = message.mid(9).section(QLatin1Char('('), 0, 0);
            return oraText(
                904,
                QStringLiteral("\"%1\": invalid identifier").arg(postgres::oracleRoutineName(fn)));
        }
        return oraText(932, QStringLiteral("inconsistent datatypes: %1").arg(message));
    }
    if (state == QLatin1String("3F000")) {
        if (quotedIn(message) == QLatin1String("oracle"))
            return oraText(904, QStringLiteral("the database lacks the orafce extension that "
                                               "the suite's built-in functions need "
                                               "(CREATE EXTENSION orafce)"));
        return oraText(942, QStringLiteral("table or view does not exist: %1").arg(message));
    }
    if (state == QLatin1String("21000")) // the dialect's only source: a scalar subquery
        return oraText(1427, QStringLiteral("single-row subquery returns more than one row"));
    if (state == QLatin1String("55P03"))
        return lockBusyText(PostgresConnection::kDefaultLockWaitMs);
    if (state == QLatin1String("40P01"))
        return oraText(60, QStringLiteral("deadlock detected while waiting for resource"));
    if (state == QLatin1String("57014"))
        return oraText(1013, QStringLiteral("user requested cancel of current operation"));
    if (state == QLatin1String("22003")) {
        if (message.startsWith(QLatin1String("numeric field overflow")))
            return oraText(1438, QStringLiteral("value larger than specified precision allowed "
                                                "for this column"));
        return oraText(1426, QStringLiteral("numeric overflow"));
    }
    if (state == QLatin1String("22P02")) {
        // The errors a translation raises by its own text (raiseWhen), and
        // only those: any other text of the statement, whatever it starts
        // with, is a value that is not a number.
        static const QRegularExpression raised(
            QStringLiteral(R"re(^invalid input syntax for type numeric: "(ORA-.*)"$)re"));
        const QRegularExpressionMatch m = raised.match(message);
        if (m.hasMatch() && postgres::isTranslationMessage(m.captured(1)))
            return m.captured(1);
    }
    if (state == QLatin1String("22P02")) {
        if (message.contains(QLatin1String("timestamp")) ||
            message.contains(QLatin1String("type date")))
            return oraText(1861, QStringLiteral("literal does not match format string"));
        return oraText(1722, QStringLiteral("invalid number"));
    }
    if (state == QLatin1String("22007") || state == QLatin1String("22008") ||
        state == QLatin1String("22009"))
        return oraText(1861, QStringLiteral("literal does not match format string"));
    if (state == QLatin1String("22001"))
        return oraText(12899, QStringLiteral("value too large for column %1")
                                  .arg(qualified(qualified(schema, table), column)));
    if (state == QLatin1String("2201E") || state == QLatin1String("2201F"))
        return oraText(1428, QStringLiteral("argument is out of range"));
    if (state == QLatin1String("42501"))
        return oraText(1031, QStringLiteral("insufficient privileges"));
    // role "NAME" does not exist: the name as the server keeps it, which
    // may itself hold quotes.
    if (static const QRegularExpression noRole(
            QStringLiteral(R"re(^role "(.*)" does not exist$)re"));
        state == QLatin1String("42704") && noRole.match(message).hasMatch())
        return oraText(1917, QStringLiteral("user or role '%1' does not exist")
                                 .arg(noRole.match(message).captured(1)));
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return oraText(1017, QStringLiteral("invalid username/password; logon denied"));
    if (state == QLatin1String("42804") || state == QLatin1String("42846"))
        return oraText(932, QStringLiteral("inconsistent datatypes: %1").arg(message));
    if (state == QLatin1String("55000") &&
        (message.startsWith(QLatin1String("cannot insert into view")) ||
         message.startsWith(QLatin1String("cannot update view")) ||
         message.startsWith(QLatin1String("cannot delete from view"))))
        return oraText(1732, QStringLiteral("data manipulation operation not legal on this view"));
    if (state == QLatin1String("P0001") && message.startsWith(QLatin1String("ORA-")))
        return message; // a routine's own raise
    if (state == QLatin1String("P0001"))
        return oraText(20000, message);
    if (cls == QLatin1String("08") || cls == QLatin1String("57"))
        return connectionLostText();
    if (cls == QLatin1String("42"))
        return oraText(900, QStringLiteral("invalid SQL statement: %1").arg(message));
    // The server's limits.
    if (state == QLatin1String("54011")) {
        if (message.contains(QLatin1String("index")))
            return oraText(1793, QStringLiteral("maximum number of index columns is 32"));
        return oraText(1792, QStringLiteral("maximum number of columns in a table or view "
                                            "exceeded: %1")
                                 .arg(message));
    }
    if (state == QLatin1String("54001"))
        return oraText(
            36, QStringLiteral("maximum nesting of the statement exceeded: %1").arg(message));
    if ((state == QLatin1String("54000") && message.contains(QLatin1String("null character"))) ||
        state == QLatin1String("22021") || state == QLatin1String("22P05"))
        return oraText(911, QStringLiteral("invalid character: a text with a NUL character or "
                                           "bytes that are no character"));
    if (cls == QLatin1String("54") || cls == QLatin1String("22"))
        return oraText(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(message));
    if (state == QLatin1String("53100"))
        return oraText(1653, QStringLiteral("no space left for the database: %1").arg(message));
    if (cls == QLatin1String("53"))
        return oraText(4030, QStringLiteral("out of process memory: %1").arg(message));
    if (state == QLatin1String("40001"))
        return oraText(8177, QStringLiteral("can't serialize access for this transaction"));
    if (state == QLatin1String("25006"))
        return oraText(1456, QStringLiteral("may not perform insert/delete/update operation "
                                            "inside a READ ONLY transaction"));
    if (cls == QLatin1String("0A"))
        return oraText(3001, QStringLiteral("unimplemented feature: %1").arg(message));
    // Anything else still reads as the suite's server error it is, never as
    // a bare server text: a failure of the statement on the server.
    return oraText(604, QStringLiteral("error occurred at recursive SQL level 1: %1 (SQLSTATE %2)")
                            .arg(message, state));
}

// ---- the session

class PostgresConnection::Impl {
public:
    explicit Impl(QString info) : conninfo(std::move(info)) {}
    ~Impl() {
        if (conn)
            PQfinish(conn);
    }

    QString conninfo;
    PGconn* conn = nullptr;
    QString user;
    int lockWaitMs = PostgresConnection::kDefaultLockWaitMs;
    std::function<void(const QString&, const QString&)> roleHandler;
    std::function<void()> afterReconnect;
    // The settings the session keeps across a reconnection, and their values
    // as last read (nullopt: not set).
    QStringList keptSettings;
    std::vector<std::optional<QByteArray>> keptValues;
    std::function<bool()> schemaRight;
    // See setClientTables: the tables, and their rows as the server's texts
    // of their columns' types (nullopt: NULL), kept across reconnections.
    using ClientRow = std::vector<std::optional<QByteArray>>;
    std::vector<postgres::ClientTable> clientTables;
    // Shared with the session's report connection, whose statements read them too.
    using ClientStore = QHash<QString, std::vector<ClientRow>>;
    std::shared_ptr<ClientStore> clientRows = std::make_shared<ClientStore>();
    // A new connection after a loss: cursors of an older one are gone.
    int generation = 0;
    // The transaction that holds the open cursors; held cursors outlive its commit.
    bool inTransaction = false;
    QSet<QString> liveCursors;
    QStringList transactionCursors; // declared in the open transaction
    // beginSnapshot's depth: while above 0 the open transaction is the
    // snapshot's and outlives its cursors.
    int snapshotDepth = 0;
    // The connection for reports (setReportServer), where the queries read;
    // the kept settings' values it was last given; the primary's WAL
    // position after this session's last write, until the report server has
    // replayed it.
    std::unique_ptr<PostgresConnection> reports;
    int settingsVersion = 0;
    int reportSettingsVersion = -1;
    std::optional<QString> writtenUpTo;
    int cursorSeq = 0;
    std::mutex cancelMutex; // conn may be replaced while another thread cancels

    struct CacheEntry {
        postgres::PgTranslation translation;
        QSet<QString> named;
    };
    QHash<QString, std::shared_ptr<CacheEntry>> cache;
    QHash<QString, QHash<QString, QString>> columns; // schema.table -> column -> type

    // The first connection: the setting, then the user and password that
    // override it. libpq keeps them for PQreset; this session keeps no copy.
    void connect(const QString& loginUser, const QString& password) {
        const QByteArray info = conninfo.toUtf8();
        const QByteArray u = loginUser.toUtf8();
        QByteArray pw = password.toUtf8();
        std::vector<const char*> keys{"dbname"}, values{info.constData()};
        if (!loginUser.isEmpty()) {
            keys.push_back("user");
            values.push_back(u.constData());
        }
        if (!password.isEmpty()) {
            keys.push_back("password");
            values.push_back(pw.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = connectRouted(keys.data(), values.data());
        pw.fill('\0');
        adopt(c);
    }

    void adopt(PGconn* c) {
        if (!c) { // reset in place
            if (PQstatus(conn) != CONNECTION_OK)
                throw DatabaseError(connectFailureText(
                    QString::fromUtf8(PQerrorMessage(conn)).trimmed(), conninfo));
        } else {
            if (PQstatus(c) != CONNECTION_OK) {
                const QString why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
                PQfinish(c);
                throw DatabaseError(connectFailureText(why, conninfo));
            }
            std::lock_guard lock(cancelMutex);
            if (conn)
                PQfinish(conn);
            conn = c;
        }
        routeServerMessages(conn);
        ++generation;
        inTransaction = false;
        liveCursors.clear();
        transactionCursors.clear();
        cache.clear();
        columns.clear();
        user = QString::fromUtf8(PQuser(conn)).toUpper();
        PQsetClientEncoding(conn, "UTF8");
        // Dates typed day first; G and D of number formats as "," and "."
        // whatever the server's locale; a lock waited for as on the embedded engine.
        // No compiling of statements before running them: the suite's
        // statements run once each, and the server's estimate of a wide one
        // (the balance sheet's) made it compile for longer than the whole
        // statement then ran.
        native(QStringLiteral("SET DateStyle = 'ISO, DMY'; SET lc_numeric = 'C'; "
                              "SET standard_conforming_strings = on; SET lock_timeout = %1; "
                              "SET jit = off")
                   .arg(lockWaitMs));
    }

    static QString connectFailureText(const QString& why, const QString& setting) {
        // libpq repeats a setting it cannot read, password and all.
        const QString reason = oneLine(withoutPasswords(why, setting), 300);
        if (why.contains(QLatin1String("password authentication failed")) ||
            why.contains(QLatin1String("no password supplied")) ||
            why.contains(QLatin1String("authentication failed")))
            return oraText(1017, QStringLiteral("invalid username/password; logon denied"));
        if (why.contains(QLatin1String("does not exist")))
            return oraText(12154, QStringLiteral("could not connect: %1").arg(reason));
        if (why.contains(QLatin1String("Connection refused")) ||
            why.contains(QLatin1String("No such file or directory")) ||
            why.contains(QLatin1String("could not connect")) ||
            why.contains(QLatin1String("shutting down")) ||
            why.contains(QLatin1String("starting up")))
            return oraText(12541, QStringLiteral("no database server answers: %1").arg(reason));
        return oraText(12154, QStringLiteral("could not connect: %1").arg(reason));
    }

    // Before each statement: a session that lost its server connects again,
    // or says why it cannot.
    void ensureConnected() {
        if (conn && PQstatus(conn) == CONNECTION_OK)
            return;
        try {
            // The same server, user and password as the first connection.
            PQreset(conn);
            adopt(nullptr);
            restoreKeptSettings();
            if (afterReconnect)
                afterReconnect();
        } catch (const DatabaseError& e) {
            throw DatabaseError(
                oraText(3114, QStringLiteral("not connected to the database server; "
                                             "reconnecting failed: %1")
                                  .arg(e.text())));
        }
    }

    // Before a read on the report connection: it gets the settings the
    // session's routines made here, and has replayed this session's last
    // write (a read never misses what the same session wrote; it waits up
    // to five seconds for a standby that lags, then reads).
    PostgresConnection& reportsReady() {
        Impl& r = *reports->impl_;
        r.ensureConnected();
        if (reportSettingsVersion != settingsVersion) {
            r.keptSettings = keptSettings;
            r.keptValues = keptValues;
            r.restoreKeptSettings();
            reportSettingsVersion = settingsVersion;
        }
        if (writtenUpTo) {
            const std::vector<Param> lsn{
                Param{QStringLiteral("lsn"), ParamType::Text, Variant(*writtenUpTo)}};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < deadline) {
                const Result caughtUp =
                    r.run(QStringLiteral("SELECT pg_last_wal_replay_lsn() IS NULL"
                                         " OR pg_last_wal_replay_lsn() >= CAST($1 AS pg_lsn)"),
                          {QStringLiteral("lsn")}, lsn);
                if (PQgetvalue(caughtUp.get(), 0, 0)[0] == 't')
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            writtenUpTo.reset();
        }
        return *reports;
    }

    // After a statement of this session wrote on the server: where the
    // report connection's next read must have caught up to.
    void noteWrite() {
        if (!reports || !conn || PQstatus(conn) != CONNECTION_OK)
            return;
        try {
            const Result r =
                run(QStringLiteral("SELECT CAST(pg_current_wal_insert_lsn() AS text)"));
            writtenUpTo = QString::fromLatin1(PQgetvalue(r.get(), 0, 0));
        } catch (const DatabaseError&) {
            // The write is done; the next read goes without waiting.
        }
    }

    // Reads the kept settings as the session's routines left them.
    void readKeptSettings() {
        if (keptSettings.isEmpty())
            return;
        QStringList items;
        for (qsizetype i = 0; i < keptSettings.size(); ++i)
            items << QStringLiteral("current_setting($%1, true)").arg(i + 1);
        const Result r = run(QLatin1String("SELECT ") + items.join(QLatin1String(", ")),
                             keptSettingParams(), keptSettingValues());
        keptValues.assign(std::size_t(keptSettings.size()), std::nullopt);
        ++settingsVersion;
        for (int i = 0; i < int(keptSettings.size()); ++i)
            if (!PQgetisnull(r.get(), 0, i))
                keptValues[std::size_t(i)] = QByteArray(PQgetvalue(r.get(), 0, i));
    }

    // Sets them again on a new server session.
    void restoreKeptSettings() {
        for (std::size_t i = 0; i < keptValues.size(); ++i) {
            if (!keptValues[i])
                continue;
            run(QStringLiteral("SELECT set_config($1, $2, false)"),
                {QStringLiteral("n"), QStringLiteral("v")},
                {Param{QStringLiteral("n"), ParamType::Text, Variant(keptSettings[qsizetype(i)])},
                 Param{QStringLiteral("v"), ParamType::Text,
                       Variant(QString::fromUtf8(*keptValues[i]))}});
        }
    }

    QStringList keptSettingParams() const {
        QStringList names;
        for (qsizetype i = 0; i < keptSettings.size(); ++i)
            names << QStringLiteral("s%1").arg(i);
        return names;
    }
    std::vector<Param> keptSettingValues() const {
        std::vector<Param> params;
        for (qsizetype i = 0; i < keptSettings.size(); ++i)
            params.push_back(
                Param{QStringLiteral("s%1").arg(i), ParamType::Text, Variant(keptSettings[i])});
        return params;
    }

    [[noreturn]] void raise(const PGresult* r) {
        if (!r || PQstatus(conn) != CONNECTION_OK) {
            // The server went away during the statement: its work is undone there.
            inTransaction = false;
            liveCursors.clear();
            transactionCursors.clear();
            throw DatabaseError(connectionLostText());
        }
        const QString state = field(r, PG_DIAG_SQLSTATE);
        if (state == QLatin1String("42P01") || state == QLatin1String("42703") ||
            state == QLatin1String("0A000")) {
            // The schema changed under the cached translations.
            cache.clear();
            columns.clear();
        }
        QString text = oraTextFor(state, field(r, PG_DIAG_MESSAGE_PRIMARY),
                                  field(r, PG_DIAG_CONSTRAINT_NAME), field(r, PG_DIAG_SCHEMA_NAME),
                                  field(r, PG_DIAG_TABLE_NAME), field(r, PG_DIAG_COLUMN_NAME));
        if (state == QLatin1String("55P03"))
            text = lockBusyText(lockWaitMs);
        throw DatabaseError(text, sqlStateCode(state));
    }

    Result run(const QString& sql, const QStringList& names = {},
               const std::vector<Param>& params = {}) {
        const QByteArray text = sql.toUtf8();
        const Bindings b =
            bindAll(names, params, [this](const QString& name) { return clientArray(name); });
        Result r(PQexecParams(conn, text.constData(), int(b.values.size()), b.types.data(),
                              b.values.data(), nullptr, nullptr, 0));
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            raise(r.get());
        return r;
    }

    // After a change of the schema: the kinds of columns and the texts
    // written from them may have changed.
    void forgetCatalog() {
        cache.clear();
        columns.clear();
    }

    // Several statements of plain text, no parameters.
    void native(const QString& sql) {
        const QByteArray text = sql.toUtf8();
        Result r(PQexec(conn, text.constData()));
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            raise(r.get());
    }

    const QHash<QString, QString>& tableColumns(const QString& table) {
        auto it = columns.find(table);
        if (it != columns.end())
            return *it;
        QHash<QString, QString> cols;
        const qsizetype dot = table.indexOf(QLatin1Char('.'));
        auto quote = [](QString id) {
            return QLatin1Char('"') + id.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        };
        const QString regclass =
            dot < 0 ? quote(table)
                    : quote(table.left(dot)) + QLatin1Char('.') + quote(table.mid(dot + 1));
        const Result r =
            run(QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) "
                               "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) "
                               "AND a.attnum > 0 AND NOT a.attisdropped"),
                {QStringLiteral("t")},
                {Param{QStringLiteral("t"), ParamType::Text, Variant(regclass)}});
        for (int i = 0; i < PQntuples(r.get()); ++i)
            cols.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)),
                        QString::fromUtf8(PQgetvalue(r.get(), i, 1)));
        return *columns.insert(table, cols);
    }

    static QString regclassText(const QString& name) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        auto quote = [](QString id) {
            return QLatin1Char('"') + id.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        };
        return dot < 0 ? quote(name)
                       : quote(name.left(dot)) + QLatin1Char('.') + quote(name.mid(dot + 1));
    }

    // "table", "view", "index", another kind's letter, or empty: what schema.name is.
    QString objectType(const QString& name) {
        const Result r =
            run(QStringLiteral("SELECT c.relkind FROM pg_class c "
                               "WHERE c.oid = to_regclass($1)"),
                {QStringLiteral("t")},
                {Param{QStringLiteral("t"), ParamType::Text, Variant(regclassText(name))}});
        if (PQntuples(r.get()) == 0)
            return QString();
        QString kind = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        if (kind == QLatin1String("r") || kind == QLatin1String("p"))
            return QStringLiteral("table");
        if (kind == QLatin1String("v") || kind == QLatin1String("m"))
            return QStringLiteral("view");
        if (kind == QLatin1String("i") || kind == QLatin1String("I"))
            return QStringLiteral("index");
        return kind;
    }

    QStringList columnNames(const QString& table) {
        const Result r =
            run(QStringLiteral("SELECT a.attname FROM pg_attribute a "
                               "WHERE a.attrelid = to_regclass($1) "
                               "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                {QStringLiteral("t")},
                {Param{QStringLiteral("t"), ParamType::Text, Variant(regclassText(table))}});
        QStringList out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        return out;
    }

    const postgres::ClientTable* clientTable(const QString& key) const {
        for (const postgres::ClientTable& t : clientTables)
            if (t.key == key)
                return &t;
        return nullptr;
    }

    // " zelto.clausula_in 2": the third column's values of every row, as an
    // array the server reads ({"1",NULL,"x \" y"}).
    QByteArray clientArray(const QString& name) const {
        const QString key = name.section(QLatin1Char(' '), 1, 1);
        const int column = name.section(QLatin1Char(' '), 2, 2).toInt();
        QByteArray out("{");
        const auto rows = clientRows->constFind(key);
        if (rows != clientRows->cend())
            for (std::size_t i = 0; i < rows->size(); ++i) {
                if (i > 0)
                    out += ',';
                const std::optional<QByteArray>& v = (*rows)[i][std::size_t(column)];
                if (!v) {
                    out += "NULL";
                    continue;
                }
                out += '"';
                for (const char ch : *v) {
                    if (ch == '"' || ch == '\\')
                        out += '\\';
                    out += ch;
                }
                out += '"';
            }
        return out + '}';
    }

    // Applies the server's answer to a statement that writes a client
    // table (see ClientWrite) to the client's copy, whole or not at all;
    // gives the number of rows it reached.
    qint64 applyClientWrite(const postgres::ClientWrite& w, const PGresult* r) {
        const postgres::ClientTable& t = *clientTable(w.table);
        std::vector<ClientRow>& rows = (*clientRows)[w.table];
        const int n = PQntuples(r);
        auto value = [r](int row, int col) -> std::optional<QByteArray> {
            if (PQgetisnull(r, row, col))
                return std::nullopt;
            return QByteArray(PQgetvalue(r, row, col), PQgetlength(r, row, col));
        };
        auto refuseNull = [&](const QString& column) {
            throw DatabaseError(
                oraText(1400, QStringLiteral("cannot insert NULL into (%1)")
                                  .arg((t.key + QLatin1Char('.') + column).toUpper())));
        };
        using Op = postgres::ClientWrite::Op;
        if (w.op == Op::Insert) {
            std::vector<ClientRow> added;
            for (int i = 0; i < n; ++i) {
                ClientRow row;
                for (int c = 0; c < int(t.columns.size()); ++c) {
                    row.push_back(value(i, c));
                    if (!row.back() && t.notNull[std::size_t(c)])
                        refuseNull(t.columns[c]);
                }
                added.push_back(std::move(row));
            }
            rows.insert(rows.end(), std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
            return n;
        }
        // The rows reached, by their place (from 1), and an UPDATE's new values.
        std::vector<std::pair<std::size_t, ClientRow>> reached;
        for (int i = 0; i < n; ++i) {
            const std::size_t at = std::strtoull(PQgetvalue(r, i, 0), nullptr, 10) - 1;
            if (at >= rows.size())
                continue;
            ClientRow changed = rows[at];
            for (int c = 0; c < int(w.columns.size()); ++c) {
                const auto column = std::size_t(t.columns.indexOf(w.columns[c]));
                changed[column] = value(i, c + 1);
                if (!changed[column] && t.notNull[column])
                    refuseNull(w.columns[c]);
            }
            reached.emplace_back(at, std::move(changed));
        }
        if (w.op == Op::Update) {
            for (auto& [at, row] : reached)
                rows[at] = std::move(row);
        } else {
            std::vector<bool> gone(rows.size(), false);
            for (const auto& one : reached)
                gone[one.first] = true;
            std::vector<ClientRow> kept;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!gone[i])
                    kept.push_back(std::move(rows[i]));
            rows = std::move(kept);
        }
        return qint64(reached.size());
    }

    postgres::Catalog catalog() {
        postgres::Catalog c;
        c.clientTable = [this](const QString& table) { return clientTable(table); };
        c.columnType = [this](const QString& table,
                              const QString& column) -> std::optional<QString> {
            if (const postgres::ClientTable* t = clientTable(table)) {
                const auto at = t->columns.indexOf(column);
                if (at < 0)
                    return std::nullopt;
                return t->types[at];
            }
            const auto& cols = tableColumns(table);
            auto it = cols.find(column);
            if (it == cols.end())
                return std::nullopt;
            return *it;
        };
        c.tableExists = [this](const QString& table) {
            return clientTable(table) || !tableColumns(table).isEmpty();
        };
        c.objectType = [this](const QString& name) { return objectType(name); };
        c.columnNames = [this](const QString& table) {
            if (const postgres::ClientTable* t = clientTable(table))
                return t->columns;
            return columnNames(table);
        };
        return c;
    }

    std::shared_ptr<CacheEntry> prepare(const QString& statement,
                                        const std::vector<Param>& params) {
        // The text depends on the kinds of the parameters (a date parameter
        // plus a number is a date): they are part of the key.
        QString key = statement;
        key += QChar(0);
        for (const Param& p : params)
            key += p.name.toLower() + QLatin1Char('=') + QString::number(int(p.type)) +
                   QLatin1Char(';');
        if (auto it = cache.find(key); it != cache.end())
            return *it;
        auto entry = std::make_shared<CacheEntry>();
        try {
            entry->translation = postgres::translateForPostgres(
                statement, catalog(), [&](const QString& name) -> std::optional<ParamType> {
                    const Param* p = findParam(params, name);
                    if (!p)
                        return std::nullopt;
                    return p->type;
                });
        } catch (const dialect::TranslateError& e) {
            throw DatabaseError(e.message());
        }
        for (const auto& c : entry->translation.columns)
            entry->named.insert(c.name);
        if (entry->translation.kind == postgres::PgTranslation::Kind::SetRole)
            return entry; // a role statement carries its password: it is never kept
        if (entry->translation.definesSchema)
            return entry; // its text depends on what exists now
        if (cache.size() >= 256)
            cache.clear();
        cache.insert(key, entry);
        return entry;
    }

    // Runs `work` so that a failure leaves the cursors of an open transaction
    // usable: inside a savepoint when a transaction is open.
    template <typename F> void guarded(F&& work) {
        if (!inTransaction) {
            work();
            return;
        }
        native(QStringLiteral("SAVEPOINT zelto_statement"));
        try {
            work();
        } catch (...) {
            if (conn && PQstatus(conn) == CONNECTION_OK && inTransaction) {
                try {
                    native(QStringLiteral("ROLLBACK TO SAVEPOINT zelto_statement; "
                                          "RELEASE SAVEPOINT zelto_statement"));
                } catch (const DatabaseError&) {
                }
            }
            throw;
        }
        native(QStringLiteral("RELEASE SAVEPOINT zelto_statement"));
    }

    // Commits the transaction that holds the cursors: they are held (their
    // remaining rows kept by the server) and go on reading.
    void commitHeld() {
        if (!inTransaction)
            return;
        native(QStringLiteral("COMMIT"));
        inTransaction = false;
        transactionCursors.clear();
    }

    // The cursors' transaction only reads: a statement of the session that
    // writes first commits it (the cursors are held and read on) and runs on
    // its own. A query reads one picture of the database, whatever other
    // sessions commit while its rows are fetched.
    void beginForCursor() {
        if (inTransaction)
            return;
        native(snapshotDepth > 0 ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                 : QStringLiteral("BEGIN READ ONLY"));
        inTransaction = true;
    }

    // A failed FETCH aborts the transaction: the cursors declared in it go with it.
    void abortTransaction() {
        if (!inTransaction)
            return;
        inTransaction = false;
        for (const QString& c : transactionCursors)
            liveCursors.remove(c);
        transactionCursors.clear();
        if (conn && PQstatus(conn) == CONNECTION_OK) {
            Result r(PQexec(conn, "ROLLBACK"));
        }
    }

    void closeCursor(const QString& name, int gen) {
        if (gen != generation || !liveCursors.contains(name))
            return;
        liveCursors.remove(name);
        transactionCursors.removeAll(name);
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            return;
        const QByteArray sql = "CLOSE " + name.toLatin1();
        Result r(PQexec(conn, sql.constData()));
        if (liveCursors.isEmpty() && inTransaction && snapshotDepth == 0) {
            Result c(PQexec(conn, "COMMIT"));
            inTransaction = false;
            transactionCursors.clear();
        }
    }
};

// The rows of a query on a server-side cursor, a batch per FETCH. The cursor
// is declared WITH HOLD in a transaction of its own: reading needs no
// transaction left open by the reader, and a write of the same session
// commits without closing it.
class PostgresConnection::ServerCursor : public Cursor {
public:
    ServerCursor(std::shared_ptr<Impl> impl, const Impl::CacheEntry& entry,
                 const std::vector<Param>& params)
        : impl_(std::move(impl)) {
        Impl& s = *impl_;
        name_ = QStringLiteral("zelto_c%1").arg(++s.cursorSeq);
        generation_ = s.generation;
        s.beginForCursor();
        try {
            s.guarded([&] {
                s.run(QLatin1String("DECLARE ") + name_ +
                          QLatin1String(" NO SCROLL CURSOR WITH HOLD FOR ") +
                          entry.translation.statements.front(),
                      entry.translation.params.front(), params);
            });
        } catch (...) {
            if (s.transactionCursors.isEmpty() && s.snapshotDepth == 0)
                s.abortTransaction();
            throw;
        }
        s.liveCursors.insert(name_);
        s.transactionCursors << name_;
        named_ = entry.named;
        // The first batch now: a failure of the statement is raised here.
        fetchBatch();
        columns_ = resultColumns(batch_.get(), named_);
        for (int i = 0; i < PQnfields(batch_.get()); ++i)
            types_.push_back(PQftype(batch_.get(), i));
    }
    ~ServerCursor() override {
        if (!done_ && !exhausted_)
            impl_->closeCursor(name_, generation_);
    }

    const std::vector<Column>& columns() const override { return columns_; }

    bool fetch(Row& row) override {
        if (done_)
            return false;
        if (next_ >= PQntuples(batch_.get())) {
            if (exhausted_) {
                done_ = true;
                return false;
            }
            fetchBatch();
            if (PQntuples(batch_.get()) == 0) {
                finish();
                return false;
            }
        }
        row.clear();
        row.reserve(types_.size());
        for (int c = 0; c < int(types_.size()); ++c)
            row.push_back(cellValue(batch_.get(), next_, c, types_[std::size_t(c)]));
        ++next_;
        return true;
    }

private:
    void fetchBatch() {
        Impl& s = *impl_;
        if (generation_ != s.generation || !s.conn || PQstatus(s.conn) != CONNECTION_OK) {
            done_ = true;
            throw DatabaseError(oraText(3114, QStringLiteral("not connected to the database "
                                                             "server: the connection was lost "
                                                             "while the rows were being read")));
        }
        if (!s.liveCursors.contains(name_)) {
            done_ = true;
            throw DatabaseError(oraText(1001, QStringLiteral("invalid cursor: an error in the "
                                                             "same session ended it")));
        }
        const QString sql = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(batchSize_).arg(name_);
        Result r;
        try {
            // A row that fails aborts the transaction: with other cursors in
            // it, the FETCH runs in a savepoint so that only this one ends.
            const bool others = s.inTransaction && (s.transactionCursors.size() > 1 ||
                                                    !s.transactionCursors.contains(name_));
            if (others)
                s.guarded([&] { r = s.run(sql); });
            else
                r = s.run(sql);
        } catch (...) {
            done_ = true;
            s.liveCursors.remove(name_);
            s.transactionCursors.removeAll(name_);
            if (s.inTransaction && s.transactionCursors.isEmpty())
                s.abortTransaction();
            throw;
        }
        batch_ = std::move(r);
        next_ = 0;
        if (PQntuples(batch_.get()) < batchSize_) {
            // The last rows are in hand: the server's cursor (and the
            // transaction holding it) need not wait for the reader.
            exhausted_ = true;
            impl_->closeCursor(name_, generation_);
        }
        // A reader that goes on reads on: fewer, larger batches.
        batchSize_ = std::min(batchSize_ * 2, kMaxFetchRows);
    }
    void finish() {
        done_ = true;
        impl_->closeCursor(name_, generation_);
    }

    std::shared_ptr<Impl> impl_;
    QString name_;
    int generation_ = 0;
    QSet<QString> named_;
    Result batch_;
    int next_ = 0;
    bool done_ = false;
    int batchSize_ = kFetchRows;
    bool exhausted_ = false; // the server has no more rows; the last ones are in batch_
    std::vector<Column> columns_;
    std::vector<Oid> types_;
};

PostgresConnection::PostgresConnection(const QString& connection, const QString& user,
                                       const QString& password)
    : impl_(std::make_shared<Impl>(connection)) {
    impl_->connect(user, password);
}

void registerPostgresConnector() {
    const Connector open = [](const QString& setting, const QString& user,
                              const QString& password) -> std::unique_ptr<Connection> {
        return std::make_unique<PostgresConnection>(setting, user, password);
    };
    registerConnector(QStringLiteral("postgresql"), open);
    registerConnector(QStringLiteral("postgres"), open);
}

PostgresConnection::~PostgresConnection() = default;

QString PostgresConnection::userName() const {
    return impl_->user;
}

void PostgresConnection::setAfterReconnect(std::function<void()> h) {
    impl_->afterReconnect = std::move(h);
}

void PostgresConnection::setClientTables(std::vector<postgres::ClientTable> tables) {
    impl_->clientTables = std::move(tables);
    impl_->clientRows->clear();
    impl_->cache.clear();
}

qsizetype PostgresConnection::clientRowCount(const QString& table) const {
    const auto rows = impl_->clientRows->constFind(table);
    return rows == impl_->clientRows->cend() ? 0 : qsizetype(rows->size());
}

void PostgresConnection::keepSettings(const QStringList& names) {
    impl_->keptSettings = names;
    impl_->keptValues.clear();
    impl_->ensureConnected();
    impl_->readKeptSettings();
}

void PostgresConnection::setRoleHandler(
    std::function<void(const QString& role, const QString& password)> h) {
    impl_->roleHandler = std::move(h);
}

void PostgresConnection::setLockWait(int milliseconds) {
    impl_->lockWaitMs = milliseconds;
    impl_->ensureConnected();
    impl_->native(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
}

int PostgresConnection::serverProcessId() const {
    return impl_->conn && PQstatus(impl_->conn) == CONNECTION_OK ? PQbackendPID(impl_->conn) : 0;
}

void PostgresConnection::cancel() {
    std::lock_guard lock(impl_->cancelMutex);
    if (!impl_->conn)
        return;
    PGcancel* c = PQgetCancel(impl_->conn);
    if (!c)
        return;
    char err[256];
    PQcancel(c, err, sizeof err);
    PQfreeCancel(c);
}

QString PostgresConnection::translate(const QString& statement) const {
    try {
        return postgres::translateForPostgres(statement, impl_->catalog(),
                                              [](const QString&) { return ParamType::Text; })
            .statements.join(QLatin1String(";\n"));
    } catch (const dialect::TranslateError& e) {
        throw DatabaseError(e.message());
    }
}

void PostgresConnection::executeNative(const QString& postgresText) {
    impl_->ensureConnected();
    impl_->commitHeld(); // the text may write: never inside the cursors' read-only transaction
    impl_->native(postgresText);
    impl_->cache.clear();
    impl_->columns.clear();
}

QStringList PostgresConnection::executeNativeRow(const QString& postgresText,
                                                 const std::vector<Param>& values) {
    impl_->ensureConnected();
    impl_->commitHeld(); // a setting it makes for the session outlives no transaction rolled back
    QStringList names;
    for (const Param& p : values)
        names << p.name;
    const Result r = impl_->run(postgresText, names, values);
    QStringList row;
    if (PQntuples(r.get()) > 0)
        for (int c = 0; c < PQnfields(r.get()); ++c)
            row << QString::fromUtf8(PQgetvalue(r.get(), 0, c));
    return row;
}

std::unique_ptr<Cursor> PostgresConnection::openCursor(const QString& statement,
                                                       const std::vector<Param>& params) {
    impl_->ensureConnected();
    const auto entry = impl_->prepare(statement, params);
    if (entry->translation.kind != postgres::PgTranslation::Kind::Query)
        return Connection::openCursor(statement, params);
    if (impl_->reports)
        return impl_->reportsReady().openCursor(statement, params);
    // A read the standby cancelled to replay its primary's changes runs
    // once more, unless it belongs to a snapshot (whose picture is gone).
    try {
        return std::make_unique<ServerCursor>(impl_, *entry, params);
    } catch (const DatabaseError& e) {
        if (e.oraCode() != kRecoveryConflict || impl_->snapshotDepth > 0)
            throw;
    }
    return std::make_unique<ServerCursor>(impl_, *entry, params);
}

PostgresConnection& PostgresConnection::setReportServer(const QString& setting) {
    Impl& s = *impl_;
    s.ensureConnected();
    // The same login as this session's: libpq keeps the user and password.
    const char* pass = PQpass(s.conn);
    QString password = pass ? QString::fromUtf8(pass) : QString();
    auto r =
        std::make_unique<PostgresConnection>(setting, QString::fromUtf8(PQuser(s.conn)), password);
    password.fill(QChar(0));
    r->impl_->clientTables = s.clientTables;
    r->impl_->clientRows = s.clientRows;
    r->setLockWait(s.lockWaitMs);
    s.reports = std::move(r);
    s.reportSettingsVersion = -1;
    return *s.reports;
}

PostgresConnection* PostgresConnection::reportConnection() const {
    return impl_->reports.get();
}

void PostgresConnection::beginSnapshot() {
    Impl& s = *impl_;
    if (s.reports) {
        s.reportsReady().beginSnapshot();
        return;
    }
    if (s.snapshotDepth++ > 0)
        return;
    try {
        s.ensureConnected();
        s.commitHeld(); // an older cursors' transaction: its picture is not this one's
        s.beginForCursor();
    } catch (...) {
        --s.snapshotDepth;
        throw;
    }
}

void PostgresConnection::endSnapshot() {
    Impl& s = *impl_;
    if (s.reports) {
        s.reports->endSnapshot();
        return;
    }
    if (s.snapshotDepth == 0 || --s.snapshotDepth > 0)
        return;
    // Cursors still open are held and read on after the commit.
    if (s.conn && PQstatus(s.conn) == CONNECTION_OK)
        s.commitHeld();
    s.inTransaction = false;
    s.transactionCursors.clear();
}

ResultSet PostgresConnection::runQuery(const std::shared_ptr<void>& prepared,
                                       const std::vector<Param>& params) {
    Impl& s = *impl_;
    const auto& entry = *std::static_pointer_cast<Impl::CacheEntry>(prepared);
    const postgres::PgTranslation& tr = entry.translation;
    ResultSet result;
    s.guarded([&] {
        const Result r = s.run(tr.statements.front(), tr.params.front(), params);
        result.columns = resultColumns(r.get(), entry.named);
        const int rows = PQntuples(r.get());
        result.rows.reserve(std::size_t(rows));
        for (int i = 0; i < rows; ++i) {
            Row row;
            row.reserve(result.columns.size());
            for (int c = 0; c < int(result.columns.size()); ++c)
                row.push_back(cellValue(r.get(), i, c, PQftype(r.get(), c)));
            settleColumnTypes(result.columns, row);
            result.rows.push_back(std::move(row));
        }
    });
    return result;
}

ResultSet PostgresConnection::execute(const QString& statement, const std::vector<Param>& params) {
    Impl& s = *impl_;
    s.ensureConnected();
    const auto entry = s.prepare(statement, params);
    const postgres::PgTranslation& tr = entry->translation;
    ResultSet result;

    if (tr.definesSchema && !(s.schemaRight && s.schemaRight()))
        throw DatabaseError(oraText(1031, QStringLiteral("insufficient privileges")));

    if (tr.kind == postgres::PgTranslation::Kind::SetRole) {
        if (!s.roleHandler)
            throw DatabaseError(oraText(
                1924, QStringLiteral("role '%1' not granted or does not exist").arg(tr.role)));
        struct Wipe {
            QString& password;
            ~Wipe() { password.fill(QChar(0)); }
        } wipe{entry->translation.password};
        s.roleHandler(tr.role, tr.password);
        return result;
    }

    if (tr.kind == postgres::PgTranslation::Kind::Query && s.reports)
        return s.reportsReady().execute(statement, params);
    if (tr.kind == postgres::PgTranslation::Kind::Query) {
        if (s.snapshotDepth > 0)
            s.beginForCursor(); // a snapshot lost to a write or an error starts again
        if (!s.inTransaction) {
            // A read that met a lost connection runs again on a new one: it
            // changed nothing, so nothing can happen twice (the rows of the
            // client's own tables are the client's, and still in hand).
            try {
                return runQuery(entry, params);
            } catch (const DatabaseError& e) {
                // A read the standby cancelled to replay its primary's
                // changes runs once more as well.
                if (e.oraCode() != 3113 && e.oraCode() != kRecoveryConflict)
                    throw;
            }
            s.ensureConnected();
        }
        return runQuery(entry, params);
    }

    if (tr.statements.isEmpty())
        return result;
    // A statement that writes only the client's own tables writes nothing on
    // the server: it reads, inside the cursors' transaction when one is
    // open (the picture they read stays whole), and changes the client's
    // copy only when every statement of it has run.
    const bool clientOnly = std::all_of(tr.clientWrites.begin(), tr.clientWrites.end(),
                                        [](const postgres::ClientWrite& w) {
                                            return w.op != postgres::ClientWrite::Op::None;
                                        }) &&
                            std::all_of(tr.immediate.begin(), tr.immediate.end(),
                                        [](const QString& t) { return t.isEmpty(); });
    if (clientOnly) {
        const auto before = *s.clientRows;
        try {
            s.guarded([&] { runStatements(tr, params, result, true); });
        } catch (...) {
            *s.clientRows = before;
            throw;
        }
        return result;
    }
    // Open cursors read on, held, outside the transaction that wrote.
    s.commitHeld();
    // A routine of the session may have set what the session keeps.
    bool callsRoutine = false;
    for (qsizetype i = 0; i < tr.statements.size() && !s.keptSettings.isEmpty(); ++i)
        callsRoutine =
            callsRoutine || (tr.statements[i].startsWith(QLatin1String("SELECT ")) &&
                             tr.clientWrites[std::size_t(i)].op == postgres::ClientWrite::Op::None);
    const auto before = *s.clientRows;
    try {
        runStatements(tr, params, result, false);
    } catch (...) {
        *s.clientRows = before; // a block runs whole or not at all, its client rows too
        throw;
    }
    s.noteWrite();
    if (callsRoutine) {
        try {
            s.readKeptSettings();
        } catch (const DatabaseError&) {
            // The statement has done its work; a connection lost just now
            // keeps the values read before.
        }
    }
    return result;
}

// A change of the schema commits what went before it and itself, as on the
// suite's server; the statements of a block after it run whole or not at all.
void PostgresConnection::runStatements(const postgres::PgTranslation& tr,
                                       const std::vector<Param>& params, ResultSet& result,
                                       bool inTransaction) {
    Impl& s = *impl_;
    auto runOne = [&](qsizetype i) {
        const Result r = s.run(tr.statements[i], tr.params[std::size_t(i)], params);
        const postgres::ClientWrite& w = tr.clientWrites[std::size_t(i)];
        if (w.op != postgres::ClientWrite::Op::None) {
            result.rowsAffected += s.applyClientWrite(w, r.get());
            return;
        }
        const char* n = PQcmdTuples(r.get());
        if (n && *n)
            result.rowsAffected += std::strtoll(n, nullptr, 10);
    };
    if (tr.immediate.isEmpty() && (tr.statements.size() == 1 || inTransaction)) {
        for (qsizetype i = 0; i < tr.statements.size(); ++i)
            runOne(i);
        if (tr.definition)
            s.forgetCatalog();
        return;
    }
    // A block runs whole or not at all.
    if (!inTransaction)
        s.native(QStringLiteral("BEGIN"));
    bool open = true;
    try {
        for (qsizetype i = 0; i < tr.statements.size(); ++i) {
            const QString immediate = tr.immediate.value(i);
            if (immediate.isEmpty()) {
                runOne(i);
                continue;
            }
            // The values of its USING, as the bind values of its text.
            std::vector<Param> bound;
            if (std::size_t(i) < tr.usingNames.size() && !tr.usingNames[std::size_t(i)].isEmpty()) {
                const QStringList& names = tr.usingNames[std::size_t(i)];
                const Result r = s.run(tr.statements[i], tr.params[std::size_t(i)], params);
                for (int c = 0; c < int(names.size()) && PQntuples(r.get()) == 1; ++c) {
                    const Oid type = PQftype(r.get(), c);
                    const Variant v = cellValue(r.get(), 0, c, type);
                    ParamType kind = ParamType::Text; // takes the type its place asks for
                    if (v.type() == VarType::Date)
                        kind = ParamType::DateTime;
                    else if (v.isIntegral())
                        kind = ParamType::Integer;
                    else if (v.isNumeric())
                        kind = ParamType::Float;
                    bound.push_back(Param{names[c], kind, v});
                }
            }
            const auto entry = s.prepare(immediate, bound);
            if (tr.immediateDefines[std::size_t(i)]) {
                s.native(QStringLiteral("COMMIT"));
                open = false;
                runStatements(entry->translation, bound, result, false);
                s.native(QStringLiteral("BEGIN"));
                open = true;
            } else {
                runStatements(entry->translation, bound, result, true);
            }
        }
    } catch (...) {
        if (open && !inTransaction && s.conn && PQstatus(s.conn) == CONNECTION_OK) {
            Result r(PQexec(s.conn, "ROLLBACK"));
        }
        throw;
    }
    if (tr.definition)
        s.forgetCatalog();
    if (!inTransaction)
        s.native(QStringLiteral("COMMIT"));
}

void PostgresConnection::setSchemaRight(std::function<bool()> mayChangeSchema) {
    impl_->schemaRight = std::move(mayChangeSchema);
}

} // namespace zelto::db
