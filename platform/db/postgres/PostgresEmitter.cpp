// The PostgreSQL text of a syntax tree. The kinds of expressions are worked
// out as the SQLite emitter does (from the catalog's column types, literals
// and built-ins), because the server's implicit conversions (text to number
// in a comparison, a date plus a number of days) have to be written out for
// PostgreSQL, which converts nothing it is not told to.
#include "PostgresEmitter.h"

#include "../dialect/OracleEmitter.h"
#include "../dialect/OracleFormat.h"
#include "../dialect/OracleFunctionList.h"
#include "../dialect/OracleParser.h"
#include "platform/core/DateTime.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace zelto::db::postgres {

using namespace dialect::syntax;
using dialect::Ex;
using dialect::fail;
using dialect::flatLogical;
using dialect::FunctionInfo;
using dialect::kindOfType;
using dialect::noSuchObject;
using dialect::quotedPiece;
using dialect::quoteIdent;
using dialect::ResultColumn;
using dialect::safePiece;
using dialect::Scope;
using dialect::Source;
using dialect::TableName;
using dialect::TextCast;
using dialect::textCast;
using dialect::ValueKind;
using dialect::variadic;

namespace {

QString quoteString(const QString& v) {
    if (v.contains(QChar(0)))
        fail(911, QStringLiteral("invalid character: a text with a NUL character"));
    QString q = v;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString pgCast(const QString& sql, const char* type) {
    return QLatin1String("CAST(") + sql + QLatin1String(" AS ") + QLatin1String(type) +
           QLatin1Char(')');
}

// TO_CHAR(n) without a format: no trailing zeros, "0.5" is ".5".
QString numberText(const QString& sql) {
    return QLatin1String("regexp_replace(CAST(trim_scale(CAST(") + sql +
           QLatin1String(" AS numeric)) AS text), '^(-?)0\\.', '\\1.')");
}

// A date as the session shows it without a format: the time only when it is not midnight.
QString dateText(const QString& sql) {
    return QLatin1String("to_char(") + sql + QLatin1String(", CASE WHEN CAST(") + sql +
           QLatin1String(" AS time) = '00:00' THEN 'DD/MM/YYYY' ELSE 'DD/MM/YYYY HH24:MI:SS' END)");
}

// A value where the server expects text: numbers and dates as TO_CHAR writes them.
QString asSelectItem(const Ex& e);
QString asText(const Ex& e) {
    switch (e.kind) {
    case ValueKind::Number:
        return numberText(e.sql);
    case ValueKind::Date:
        return dateText(e.sql);
    default:
        return e.untypedParam ? pgCast(e.sql, "text") : e.sql;
    }
}

// Text in arithmetic is read as a number, as the server does.
Ex numeric(Ex e) {
    if (e.kind == ValueKind::Text) {
        e.sql = pgCast(e.sql, "numeric");
        e.kind = ValueKind::Number;
    }
    return e;
}

// The one text of each error a translation raises by itself.
QString translationMessage(int code) {
    switch (code) {
    case 1841:
        return QStringLiteral("ORA-01841: (full) year must be between 1 and 9999, and not be 0");
    case 1861:
        return QStringLiteral("ORA-01861: literal does not match format string");
    case 1426:
        return QStringLiteral("ORA-01426: numeric overflow");
    case 1489:
        return QStringLiteral("ORA-01489: result of string concatenation is too long (over %1 "
                              "characters)")
            .arg(dialect::kMaxTextLength);
    default: // 6502
        return QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character string "
                              "buffer too small (a text of more than %1 characters)")
            .arg(dialect::kMaxTextLength);
    }
}

// Fails the statement with the suite's own message when `condition` holds:
// the text is no number, and the server's complaint quotes it (see
// PostgresConnection::oraTextFor). The message depends on the row, so the
// server never computes it for a branch no row takes.
QString raiseWhen(const QString& condition, const QString& messageSql, const QString& otherwise) {
    return QLatin1String("CASE WHEN ") + condition + QLatin1String(" THEN CAST(CAST(") +
           messageSql + QLatin1String(" AS numeric) AS text) ELSE ") + otherwise +
           QLatin1String(" END");
}

// A value of the given server type that fails the row with the suite's
// message for `code` (see raiseWhen and translationMessage). The message
// names the checked value (`value`, in a part that adds nothing to it): the
// planner works out a constant, even a stable concat(), while it estimates
// a condition (a join's date range), and would raise the error then, for
// rows that never meet the check. The value's text is only run in the
// branch that raises.
QString raised(int code, const char* type, const QString& value = QString()) {
    const QString depends = value.isEmpty() ? QString()
                                            : QLatin1String(", CASE WHEN (") + value +
                                                  QLatin1String(") IS NULL THEN '' END");
    return QLatin1String("CAST(CAST(CAST(concat(") + quoteString(translationMessage(code)) +
           depends + QLatin1String(") AS numeric) AS text) AS ") + QLatin1String(type) +
           QLatin1Char(')');
}

// Whether a value's text is cheap to work out twice: a literal, a column, a parameter.
bool simpleSql(const QString& sql) {
    static const QRegularExpression negative(QStringLiteral(R"(^\(-[0-9.eE+-]+\)$)"));
    return !sql.contains(QLatin1Char('(')) || negative.match(sql).hasMatch();
}

// The suite's limits, which the server's own types do not have: a DATE is of
// the years 1 to 9999 (ORA-01841), a NUMBER below 10^126 (ORA-01426), a text
// of a function at most dialect::kMaxTextLength characters (ORA-06502, a
// concatenation ORA-01489). What a statement reads is checked once more as it
// is read (PostgresConnection); these checks stop an out-of-range value in
// the middle of a statement too, as the suite's server does.
//
// Each check writes its value three times (the server has no other way to
// name a value once in an expression; the third, in its error's message, runs
// only when the check fails), so a value that holds a check of the same
// kind is not checked again: nested checks would double the text, and the
// work, at every level. The levels around the innermost check are left to
// the final read (dates and numbers; see PostgresConnection).
// Each check carries a comment naming it.
QString checkMark(int code) {
    return QStringLiteral("/* checks %1 */ ").arg(code);
}
bool holdsCheck(const QString& sql, int code) {
    return sql.contains(checkMark(code));
}

// A date read from a text is the text that does not match (ORA-01861), as there.
QString dateInRange(const QString& sql, int code = 1841) {
    if (holdsCheck(sql, code))
        return sql;
    return checkMark(code) + QLatin1String("CASE WHEN abs(date_part('year', ") + sql +
           QLatin1String(") - 5000) > 4999 THEN ") + raised(code, "timestamp(0)", sql) +
           QLatin1String(" ELSE ") + sql + QLatin1String(" END");
}

QString numberInRange(const QString& sql) {
    if (holdsCheck(sql, 1426))
        return sql;
    return checkMark(1426) + QLatin1String("CASE WHEN abs(") + sql +
           QLatin1String(") >= 1e126 THEN ") + raised(1426, "numeric", sql) +
           QLatin1String(" ELSE ") + sql + QLatin1String(" END");
}

QString textFits(const QString& sql, int code) {
    if (holdsCheck(sql, code))
        return sql;
    return checkMark(code) + QLatin1String("CASE WHEN length(") + sql + QLatin1String(") > ") +
           QString::number(dialect::kMaxTextLength) + QLatin1String(" THEN ") +
           raised(code, "text", sql) + QLatin1String(" ELSE ") + sql + QLatin1String(" END");
}

// The width of LPAD / RPAD as the suite's server takes it: the whole part,
// a negative one as 0, more than a text holds refused before any padding.
QString padWidth(const QString& sql) {
    const QString n = QLatin1String("CAST(") + sql + QLatin1String(" AS numeric)");
    return QLatin1String("CASE WHEN ") + n + QLatin1String(" >= ") +
           QString::number(dialect::kMaxTextLength + 1) + QLatin1String(" THEN ") +
           raised(6502, "integer", n) + QLatin1String(" WHEN ") + n +
           QLatin1String(" < 0 THEN 0 ELSE CAST(floor(") + n + QLatin1String(") AS integer) END");
}

// A select item: a text parameter alone has no place to take its type from.
QString asSelectItem(const Ex& e) {
    return e.untypedParam ? pgCast(e.sql, "text") : e.sql;
}

QString functionName(const Name& n) {
    // schema.package.routine is the function schema.package__routine.
    QStringList parts;
    for (const QString& p : n.parts)
        parts << p.toLower();
    if (parts.size() <= 2)
        return parts.join(QLatin1Char('.'));
    return parts[0] + QLatin1Char('.') + parts.mid(1).join(QLatin1String("__"));
}

// The date-part name of a TRUNC / ROUND format model.
QString datePart(const QString& fmt) {
    const QString f = fmt.toUpper();
    if (f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QStringLiteral("day");
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") ||
        f == QLatin1String("RM"))
        return QStringLiteral("month");
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("Y") ||
        f == QLatin1String("YY") || f == QLatin1String("YYY") || f == QLatin1String("RRRR") ||
        f == QLatin1String("RR") || f == QLatin1String("SYYYY"))
        return QStringLiteral("year");
    if (f == QLatin1String("Q"))
        return QStringLiteral("quarter");
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return QStringLiteral("hour");
    if (f == QLatin1String("MI"))
        return QStringLiteral("minute");
    return QString();
}

// TO_CHAR(date, format) for a format written in the statement. The server's
// FM switches padding off (and on again) for every element after it, where
// PostgreSQL's applies to one element; month and day names are the suite
// server's Portuguese names, whatever the PostgreSQL server's language.
QString dateToChar(const QString& x, const QString& fmt) {
    static const char* const elements[] = {"MONTH", "YYYY", "RRRR", "HH24", "HH12", "YEAR", "MON",
                                           "DAY",   "YY",   "RR",   "MM",   "DD",   "DY",   "HH",
                                           "MI",    "SS",   "AM",   "PM",   "D",    "Q"};
    static const QString months = QStringLiteral(
        "(ARRAY['JANEIRO','FEVEREIRO','MARÇO','ABRIL','MAIO','JUNHO','JULHO','AGOSTO',"
        "'SETEMBRO','OUTUBRO','NOVEMBRO','DEZEMBRO'])[CAST(extract(month FROM %1) AS integer)]");
    static const QString days = QStringLiteral(
        "(ARRAY['SEGUNDA-FEIRA','TERÇA-FEIRA','QUARTA-FEIRA','QUINTA-FEIRA','SEXTA-FEIRA',"
        "'SÁBADO','DOMINGO'])[CAST(extract(isodow FROM %1) AS integer)]");
    QStringList parts;
    QString run; // a PostgreSQL format for the elements since the last name
    auto flush = [&]() {
        if (!run.isEmpty())
            parts << QLatin1String("to_char(") + x + QLatin1String(", ") + quoteString(run) +
                         QLatin1Char(')');
        run.clear();
    };
    bool fm = false;
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = fmt.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                fail(1821, QStringLiteral("date format not recognized"));
            run += fmt.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (fmt.mid(i, 2).compare(QLatin1String("FM"), Qt::CaseInsensitive) == 0) {
            fm = !fm;
            i += 2;
            continue;
        }
        QString e;
        for (const char* el : elements) {
            if (fmt.mid(i, qsizetype(qstrlen(el)))
                    .compare(QLatin1String(el), Qt::CaseInsensitive) == 0) {
                e = QLatin1String(el);
                break;
            }
        }
        if (e.isEmpty()) {
            if (c.isLetterOrNumber())
                fail(1821, QStringLiteral("date format not recognized"));
            // Punctuation stays as written; a backslash or quote is text to PostgreSQL.
            run += c == QLatin1Char('\\') ? QStringLiteral("\"\\\\\"") : QString(c);
            ++i;
            continue;
        }
        const bool lower = c.isLower();
        i += e.size();
        QString name;
        if (e == QLatin1String("MONTH") || e == QLatin1String("MON"))
            name = months.arg(x);
        else if (e == QLatin1String("DAY") || e == QLatin1String("DY"))
            name = days.arg(x);
        if (name.isEmpty()) {
            QString pg = e;
            if (e == QLatin1String("RRRR") || e == QLatin1String("YEAR"))
                pg = QStringLiteral("YYYY");
            else if (e == QLatin1String("RR"))
                pg = QStringLiteral("YY");
            else if (e == QLatin1String("HH"))
                pg = QStringLiteral("HH12");
            else if (e == QLatin1String("PM"))
                pg = QStringLiteral("AM");
            if (lower && (e == QLatin1String("AM") || e == QLatin1String("PM")))
                pg = pg.toLower();
            run += (fm ? QLatin1String("FM") : QLatin1String("")) + pg;
            continue;
        }
        flush();
        if (e == QLatin1String("MON") || e == QLatin1String("DY"))
            name = QLatin1String("left(") + name + QLatin1String(", 3)");
        else if (e == QLatin1String("MONTH") && !fm)
            name = QLatin1String("rpad(") + name + QLatin1String(", 9)");
        parts << (lower ? QLatin1String("lower(") + name + QLatin1Char(')') : name);
    }
    flush();
    if (parts.isEmpty())
        return QStringLiteral("NULL");
    return QLatin1String("nullif(concat(") + parts.join(QLatin1String(", ")) +
           QLatin1String("), '')");
}

using ParamTypeOf = std::function<std::optional<ParamType>(const QString&)>;

class Emitter : public dialect::OracleEmitter {
public:
    Emitter(const Catalog& catalog, const ParamTypeOf& paramType)
        : catalog_(catalog), paramType_(paramType) {}

    PgTranslation statement(const Statement& st);

private:
    TableName tableName(const Name& n) const override;
    QString qualifiedKey(const QString& schema, const QString& table) const override {
        return schema + QLatin1Char('.') + table;
    }
    bool writesDefaultAlias(const Name&, const TableName&, const QString&) const override {
        return true; // the name is always written with its schema
    }
    std::optional<QString> columnType(const QString& key, const QString& column) const override {
        if (!catalog_.columnType)
            return std::nullopt;
        return catalog_.columnType(key, column.toLower());
    }
    bool tableExists(const QString& key) const override { return catalog_.tableExists(key); }
    bool knowsTables() const override { return bool(catalog_.tableExists); }
    QString functionName(const Name& n) const override { return postgres::functionName(n); }
    QString quoteString(const QString& v) const override { return postgres::quoteString(v); }
    QString derivedAlias(const QString& alias) override {
        // PostgreSQL wants a name for every derived table.
        return QLatin1String(" AS ") + (alias.isEmpty()
                                            ? QStringLiteral("\"zelto_q%1\"").arg(++derived_)
                                            : quoteIdent(alias));
    }
    QString dualTable(const QString& alias) const override {
        return QLatin1String("(SELECT CAST('X' AS varchar(1)) AS \"dummy\") AS ") +
               quoteIdent(alias);
    }
    QString groupKey(const Expr&, const Ex& e) const override { return e.sql; }
    QString selectItem(const Ex& e, const QString& name, bool quotedName, bool outer,
                       Scope& scope) const override {
        // The client sees the server's upper-case names; inside the statement
        // an unquoted name is the lower-case name PostgreSQL folds it to.
        const QString serverName = outer || quotedName ? name : name.toLower();
        scope.outputNames.insert(name.toUpper(), serverName);
        return asSelectItem(e) + QLatin1String(" AS ") + quoteIdent(serverName);
    }
    bool orderBySelectNames() const override { return true; }
    bool checksDeleteTable() const override { return true; }

    Ex number(const QString& literal) override {
        return Ex{literal.startsWith(QLatin1Char('-'))
                      ? QLatin1Char('(') + literal + QLatin1Char(')')
                      : literal,
                  ValueKind::Number};
    }
    Ex param(const Expr& e) override;
    Ex dateLiteral(const QString& isoDate) override {
        const auto d = DateTime::fromIsoString(isoDate);
        if (!d)
            fail(1861, QStringLiteral("literal does not match format string"));
        return Ex{pgCast(postgres::quoteString(d->toIsoString()), "timestamp(0)"), ValueKind::Date};
    }
    Ex sysdate() override {
        return Ex{QStringLiteral("CAST(statement_timestamp() AS timestamp(0))"), ValueKind::Date};
    }
    Ex user() override {
        return Ex{QStringLiteral("upper(CAST(session_user AS text))"), ValueKind::Text};
    }
    Ex negate(const Ex& a) override {
        return Ex{QLatin1String("(- ") + a.sql + QLatin1Char(')'), a.kind};
    }
    Ex compare(const Expr& e, const Scope* s) override;
    Ex like(const Expr& e, const Scope* s) override;
    Ex additive(const Expr& e, const Scope* s) override;
    Ex multiplicative(const Expr& e, const Scope* s) override;
    Ex call(const Expr& e, const Scope* s) override;
    Ex cast(const Expr& e, const Scope* s) override;
    QString forColumn(const QString& table, const QString& column, const Ex& value) const override;
    QStringList columnNames(const QString& key) const override {
        return catalog_.columnNames ? catalog_.columnNames(key) : QStringList();
    }

    // ---- data definition
    QString objectType(const QString& key) const override {
        return catalog_.objectType ? catalog_.objectType(key) : QString();
    }
    QString newColumnType(const TypeName& t) const override;
    QString convertForType(const QString& type, const Ex& value) const override;
    QString referencedTable(const TableName& parent) const override { return parent.sql; }
    bool keyHoldsNoNull() const override { return true; }
    // Inside the server the view's columns keep its own folding (lower case
    // unless quoted), so that statements reading the view find them.
    bool viewQueryOuter() const override { return false; }
    void checkDropName(const Statement& st) const override;
    QStringList createIndex(const Statement& st) override;
    // A mandatory column without a default: the server takes it on an
    // empty table only (ORA-01758 otherwise, see the driver's error map).
    void addColumn(const ColumnDef& c, const TableName& t, const Scope& scope,
                   QStringList& out) override {
        out << QLatin1String("ADD COLUMN ") + columnSql(c, t, scope);
    }
    QStringList alterStatements(const TableName& t, const QStringList& parts) const override {
        return {QLatin1String("ALTER TABLE ") + t.sql + QLatin1Char(' ') +
                parts.join(QLatin1String(", "))};
    }
    QString truncateSql(const TableName& t) const override {
        return QLatin1String("TRUNCATE TABLE ") + t.sql;
    }

    // ---- tables the client keeps (ClientTables.h)
    const ClientTable* clientTableOf(const Name& n) const;
    QString clientParam(const QString& table, int column) const;
    QString clientRows(const ClientTable& t, bool numbered) const;
    QString clientInsert(const Statement& st, const ClientTable& t);
    QString clientChange(const Statement& st, const ClientTable& t, ClientWrite& w);

    const Catalog& catalog_;
    const ParamTypeOf& paramType_;
    // Mutable: naming a client table binds its rows (tableName is const).
    mutable QStringList params_;
    int derived_ = 0;
};

const ClientTable* Emitter::clientTableOf(const Name& n) const {
    if (!catalog_.clientTable || n.parts.size() != 2 || !dialect::isSuiteSchema(n.parts[0]))
        return nullptr;
    return catalog_.clientTable(n.parts[0].toLower() + QLatin1Char('.') +
                                (n.quoted[1] ? n.parts[1] : n.parts[1].toLower()));
}

QString Emitter::clientParam(const QString& table, int column) const {
    const QString key = clientParamName(table, column);
    qsizetype index = params_.indexOf(key);
    if (index < 0) {
        params_ << key;
        index = params_.size() - 1;
    }
    return QLatin1Char('$') + QString::number(index + 1);
}

// The rows of a client table as the server reads them: one array parameter
// per column, unnested side by side; `numbered` adds each row's place in the
// client's copy ("zelto_linha", from 1), for a change or a removal.
QString Emitter::clientRows(const ClientTable& t, bool numbered) const {
    if (definition_)
        fail(942, QStringLiteral("table or view does not exist: %1 (a session's own rows, "
                                 "which the server does not keep)")
                      .arg(safePiece(t.key.toUpper())));
    QStringList arrays, names;
    for (int i = 0; i < int(t.columns.size()); ++i) {
        arrays << QLatin1String("CAST(") + clientParam(t.key, i) + QLatin1String(" AS ") +
                      t.types[i] + QLatin1String("[])");
        names << quoteIdent(t.columns[i]);
    }
    QStringList all = names;
    if (numbered)
        all << QStringLiteral("\"zelto_linha\"");
    QString out = QLatin1String("(SELECT ") + all.join(QLatin1String(", ")) +
                  QLatin1String(" FROM unnest(") + arrays.join(QLatin1String(", ")) +
                  QLatin1Char(')') + (numbered ? QLatin1String(" WITH ORDINALITY") : QString()) +
                  QLatin1String(" AS \"zelto_lista\"(") + all.join(QLatin1String(", ")) +
                  QLatin1Char(')');
    if (!t.guard.isEmpty())
        out += QLatin1String(" WHERE ") + t.guard;
    return out + QLatin1Char(')');
}

// INSERT into a client table: the query of the new rows, every column of the
// table in its order, each converted for its column as an INSERT converts it.
QString Emitter::clientInsert(const Statement& st, const ClientTable& t) {
    const QStringList columns = st.columns.isEmpty() ? t.columns : st.columns;
    std::vector<QString> given(std::size_t(t.columns.size()));
    std::vector<int> place;
    for (const QString& c : columns) {
        const auto at = t.columns.indexOf(c.toLower());
        if (at < 0)
            fail(904, QStringLiteral("%1: invalid identifier")
                          .arg(quotedPiece(c.toUpper(), QLatin1Char('"'))));
        if (std::find(place.begin(), place.end(), int(at)) != place.end())
            fail(957, QStringLiteral("duplicate column name"));
        place.push_back(int(at));
    }
    QString from;
    if (st.hasValues) {
        const Scope scope;
        std::vector<Ex> values;
        for (const ExprPtr& v : st.values)
            values.push_back(expr(*v, &scope));
        const auto nValues = qsizetype(values.size());
        if (nValues != columns.size())
            fail(columns.size() > nValues ? 947 : 913, columns.size() > nValues
                                                           ? QStringLiteral("not enough values")
                                                           : QStringLiteral("too many values"));
        for (qsizetype i = 0; i < nValues; ++i)
            given[std::size_t(place[std::size_t(i)])] =
                forColumn(t.key, columns[i], values[std::size_t(i)]);
    } else {
        bool plain = st.query->terms.empty() || !st.query->terms[0].select;
        if (!plain)
            for (const SelectItem& item : st.query->terms[0].select->items)
                plain = plain || item.kind != SelectItem::Kind::Expr;
        std::vector<ResultColumn> cols;
        const QString rows = query(*st.query, nullptr, plain ? nullptr : &cols);
        if (!plain && qsizetype(cols.size()) != columns.size())
            fail(columns.size() > qsizetype(cols.size()) ? 947 : 913,
                 columns.size() > qsizetype(cols.size()) ? QStringLiteral("not enough values")
                                                         : QStringLiteral("too many values"));
        QStringList names;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString name = quoteIdent(QStringLiteral("z%1").arg(i + 1));
            names << name;
            const ValueKind kind = plain ? ValueKind::Unknown : cols[std::size_t(i)].kind;
            given[std::size_t(place[std::size_t(i)])] =
                forColumn(t.key, columns[i], Ex{QStringLiteral("\"zelto_rows\".") + name, kind});
        }
        from = QLatin1String(" FROM (") + rows + QLatin1String(") AS \"zelto_rows\"(") +
               names.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    QStringList items;
    for (std::size_t i = 0; i < given.size(); ++i)
        items << QLatin1String("CAST(") + (given[i].isEmpty() ? QStringLiteral("NULL") : given[i]) +
                     QLatin1String(" AS ") + t.types[qsizetype(i)] + QLatin1Char(')');
    QString out = QLatin1String("SELECT ") + items.join(QLatin1String(", ")) + from;
    if (!t.guard.isEmpty())
        out += QLatin1String(" WHERE ") + t.guard;
    return out;
}

// UPDATE or DELETE of a client table: the query of the rows it reaches, by
// their place in the client's copy, with the new values of an UPDATE.
QString Emitter::clientChange(const Statement& st, const ClientTable& t, ClientWrite& w) {
    const QString a = st.alias.isEmpty() ? t.key.section(QLatin1Char('.'), 1) : st.alias;
    Scope scope;
    scope.sources.push_back(Source{a.toLower(), t.key, {}});
    QStringList items{quoteIdent(a) + QLatin1String(".\"zelto_linha\"")};
    if (st.kind == Statement::Kind::Update)
        for (qsizetype i = 0; i < st.columns.size(); ++i) {
            const QString column = st.columns[i].toLower();
            const auto at = t.columns.indexOf(column);
            const Ex v = expr(*st.values[std::size_t(i)], &scope);
            const QString value = forColumn(t.key, st.columns[i], v);
            items << QLatin1String("CAST(") + value + QLatin1String(" AS ") + t.types[at] +
                         QLatin1Char(')');
            w.columns << column;
        }
    QString out = QLatin1String("SELECT ") + items.join(QLatin1String(", ")) +
                  QLatin1String(" FROM ") + clientRows(t, true) + QLatin1String(" AS ") +
                  quoteIdent(a);
    if (st.where)
        out += QLatin1String(" WHERE ") + expr(*st.where, &scope).sql;
    return out;
}

TableName Emitter::tableName(const Name& n) const {
    if (n.parts.size() > 2)
        fail(903, QStringLiteral("invalid table name: %1")
                      .arg(quotedPiece(n.joined(), QLatin1Char('"'))));
    if (n.parts.size() == 2) {
        if (!dialect::isSuiteSchema(n.parts[0]))
            fail(942,
                 QStringLiteral("table or view does not exist: %1").arg(safePiece(n.joined())));
        const QString schema = n.parts[0].toLower();
        const QString table = n.quoted[1] ? n.parts[1] : n.parts[1].toLower();
        TableName t{quoteIdent(schema) + QLatin1Char('.') + quoteIdent(table),
                    schema + QLatin1Char('.') + table, n.parts[1].toLower()};
        if (const ClientTable* rows = clientTableOf(n))
            t.sql = clientRows(*rows, false);
        return t;
    }
    // An unqualified name is the public schema's, written so: the server
    // would look first in its catalogue and in any schema of the
    // database's search path.
    const QString table = n.quoted[0] ? n.parts[0] : n.parts[0].toLower();
    return TableName{QLatin1String("public.") + quoteIdent(table), QLatin1String("public.") + table,
                     n.parts[0].toLower()};
}

Ex Emitter::like(const Expr& e, const Scope* s) {
    // Only an ESCAPE clause makes a character an escape, as on the server.
    const QString notText = e.negated ? QStringLiteral(" NOT") : QString();
    const Ex subject = expr(*e.args[0], s);
    QString out = (subject.kind == ValueKind::Text ? subject.sql : asText(subject)) + notText +
                  QLatin1String(" LIKE ") + expr(*e.args[1], s).sql;
    out += QLatin1String(" ESCAPE ") +
           (e.args.size() > 2 ? expr(*e.args[2], s).sql : QStringLiteral("''"));
    return Ex{QLatin1Char('(') + out + QLatin1Char(')'), ValueKind::Number};
}

Ex Emitter::param(const Expr& e) {
    if (definition_)
        fail(1027, QStringLiteral("bind variables not allowed for data definition operations"));
    const QString key = e.text.toLower();
    const std::optional<ParamType> type = paramType_(key);
    if (!type)
        fail(1008, QStringLiteral("not all variables bound (:%1)").arg(e.text.toUpper()));
    qsizetype index = params_.indexOf(key);
    if (index < 0) {
        params_ << key;
        index = params_.size() - 1;
    }
    const QString ref = QLatin1Char('$') + QString::number(index + 1);
    switch (*type) {
    case ParamType::Integer:
    case ParamType::Float:
        return Ex{ref, ValueKind::Number};
    case ParamType::DateTime:
        return Ex{ref, ValueKind::Date};
    case ParamType::Text:
        break;
    }
    // A text parameter takes the type its place asks for (a number column
    // compared with '12' reads 12), as the server converts text.
    Ex out{ref, ValueKind::Unknown};
    out.untypedParam = true;
    return out;
}

// The server compares text with a number as numbers, and text with a date as dates.
Ex Emitter::compare(const Expr& e, const Scope* s) {
    Ex a = expr(*e.args[0], s);
    Ex b = expr(*e.args[1], s);
    auto convert = [](Ex& x, const Ex& other) {
        if (x.kind != ValueKind::Text)
            return;
        if (other.kind == ValueKind::Number)
            x.sql = pgCast(x.sql, "numeric");
        else if (other.kind == ValueKind::Date)
            x.sql = pgCast(x.sql, "timestamp(0)");
    };
    convert(a, b);
    convert(b, a);
    return Ex{QLatin1Char('(') + a.sql + QLatin1Char(' ') + e.text + QLatin1Char(' ') + b.sql +
                  QLatin1Char(')'),
              ValueKind::Number};
}

Ex Emitter::additive(const Expr& e, const Scope* s) {
    Ex acc = expr(*e.args[0], s);
    acc.columnName.clear();
    // A run of date arithmetic is checked once, at its end.
    bool dateMoved = false;
    const auto settle = [&] {
        if (dateMoved && acc.kind == ValueKind::Date)
            acc.sql = dateInRange(acc.sql);
        dateMoved = false;
    };
    qsizetype i = 0;
    while (i < e.ops.size()) {
        if (e.ops[i] == QLatin1String("||")) {
            settle();
            QStringList parts{asText(acc)};
            // A concatenation inside another is one list of parts: its
            // length is checked once, at the end.
            std::function<void(const Expr&)> add = [&](const Expr& part) {
                if (part.kind == ExprKind::Additive &&
                    std::all_of(part.ops.begin(), part.ops.end(),
                                [](const QString& op) { return op == QLatin1String("||"); })) {
                    for (const ExprPtr& a : part.args)
                        add(*a);
                    return;
                }
                parts << asText(expr(part, s));
            };
            for (; i < e.ops.size() && e.ops[i] == QLatin1String("||"); ++i)
                add(*e.args[std::size_t(i + 1)]);
            // concat() skips NULLs as ||; nothing at all is NULL, not ''.
            acc = Ex{textFits(QLatin1String("nullif(") + variadic(QStringLiteral("concat"), parts) +
                                  QLatin1String(", '')"),
                              1489),
                     ValueKind::Text};
            continue;
        }
        const bool plus = e.ops[i] == QLatin1String("+");
        const Ex r = numeric(expr(*e.args[std::size_t(i + 1)], s));
        acc = numeric(acc);
        ++i;
        const QString days = QLatin1String(" * interval '1 day'");
        if (acc.kind == ValueKind::Date && r.kind == ValueKind::Date && !plus) {
            settle();
            // The difference of two dates is a number of days.
            acc = Ex{QLatin1String("(CAST(extract(epoch FROM (") + acc.sql + QLatin1String(" - ") +
                         r.sql + QLatin1String(")) AS numeric) / 86400)"),
                     ValueKind::Number};
        } else if (acc.kind == ValueKind::Date) {
            acc = Ex{QLatin1Char('(') + acc.sql +
                         (plus ? QLatin1String(" + ") : QLatin1String(" - ")) + QLatin1Char('(') +
                         r.sql + QLatin1Char(')') + days + QLatin1Char(')'),
                     ValueKind::Date};
            dateMoved = true;
        } else if (r.kind == ValueKind::Date && plus) {
            acc = Ex{QLatin1Char('(') + r.sql + QLatin1String(" + (") + acc.sql + QLatin1Char(')') +
                         days + QLatin1Char(')'),
                     ValueKind::Date};
            dateMoved = true;
        } else {
            acc = Ex{QLatin1Char('(') + acc.sql +
                         (plus ? QLatin1String(" + ") : QLatin1String(" - ")) + r.sql +
                         QLatin1Char(')'),
                     ValueKind::Number};
        }
    }
    settle();
    return acc;
}

// A quotient as the server's NUMBER keeps it: the exact quotient rounded
// once, half away from zero, to 38 significant digits, where PostgreSQL's own
// division stops at about 20 for a quotient that never ends. div() truncates
// the dividend, shifted by enough places that any quotient a NUMBER can hold
// (down to 1e-130) keeps its 38 digits and the next; TO_CHAR's scientific form
// rounds that to 38 digits, and the shift is taken back. Each operand is
// written once, so it is worked out once per row; div() by zero is the
// server's ORA-01476.
QString quotient(const QString& dividend, const QString& divisor) {
    return QLatin1String("trim_scale(CAST(to_char(div((") + dividend +
           QLatin1String(") * 1e170, ") + divisor +
           QLatin1String("), '9.9999999999999999999999999999999999999EEEE') AS numeric) * "
                         "1e-170)");
}

Ex Emitter::multiplicative(const Expr& e, const Scope* s) {
    std::vector<const Expr*> operands;
    QString ops;
    dialect::flattenProduct(e, false, operands, ops);
    // The first operand as NUMERIC: products never overflow a 32-bit integer.
    const auto operand = [&](std::size_t i) {
        const Ex x = expr(*operands[i], s);
        return i == 0 ? pgCast(x.sql, "numeric") : numeric(x).sql;
    };
    if (!ops.contains(QLatin1Char('/'))) {
        QString acc = operand(0);
        for (std::size_t i = 1; i < operands.size(); ++i)
            acc = QLatin1Char('(') + acc + QLatin1String(" * ") + operand(i) + QLatin1Char(')');
        return Ex{acc, ValueKind::Number};
    }
    // As on the embedded engine, a chain is taken whole, 58 / 3 * 3 being 58:
    // the exact product of the factors over the exact product of the divisors,
    // one run of dialect::kEmitChunk operands at a time, a longer chain going
    // on from the rounded value of the run before it.
    QString acc;
    std::size_t i = 0;
    while (i < operands.size()) {
        QStringList factors, divisors;
        int taken = 0;
        factors << (acc.isEmpty() ? operand(i++) : acc);
        ++taken;
        for (; i < operands.size() && taken < dialect::kEmitChunk; ++i, ++taken)
            (ops[qsizetype(i)] == QLatin1Char('/') ? divisors : factors) << operand(i);
        if (taken == 1)
            break;
        // The first of several as NUMERIC: the product of integer divisors
        // never overflows a 32-bit integer either.
        const auto product = [](const QStringList& parts) {
            if (parts.size() == 1)
                return parts[0];
            return QLatin1Char('(') + pgCast(parts[0], "numeric") + QLatin1String(" * ") +
                   parts.mid(1).join(QLatin1String(" * ")) + QLatin1Char(')');
        };
        // A run with no division is rounded all the same, as there.
        acc = quotient(product(factors),
                       divisors.isEmpty() ? QStringLiteral("1") : product(divisors));
    }
    return Ex{acc, ValueKind::Number};
}

Ex Emitter::call(const Expr& e, const Scope* s) {
    const Name& n = e.name;
    std::vector<Ex> args;
    QStringList argSql;
    for (const ExprPtr& a : e.args) {
        args.push_back(expr(*a, s));
        argSql << args.back().sql;
    }
    const QString argText = e.star ? QStringLiteral("*") : argSql.join(QLatin1String(", "));
    const QString dist = e.distinct ? QStringLiteral("DISTINCT ") : QString();
    const QString over = e.over ? window(*e.over, s) : QString();
    if (n.parts.size() > 1) {
        if (e.over)
            fail(3001, QStringLiteral("unimplemented feature: OVER on %1 (line %2)")
                           .arg(n.joined().toUpper())
                           .arg(e.line));
        return Ex{functionName(n) + QLatin1Char('(') + argText + QLatin1Char(')'),
                  ValueKind::Unknown};
    }
    const QString lower = n.parts[0].toLower();
    auto argKind = [&](std::size_t i) {
        return i < args.size() ? args[i].kind : ValueKind::Unknown;
    };
    // The parser lets through only the dialect's functions; a server's own
    // function is never called by a name from a statement.
    auto unknown = [&]() -> Ex {
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(lower.toUpper(), QLatin1Char('"'))));
    };
    const FunctionInfo* b = dialect::findFunction(lower);
    if (!b)
        return unknown();
    const int count = int(args.size());
    auto checkArity = [&]() {
        if (count < b->minArgs || (b->maxArgs >= 0 && count > b->maxArgs))
            fail(909, QStringLiteral("invalid number of arguments for %1").arg(lower.toUpper()));
    };
    auto text = [](const QString& sql) {
        return QLatin1String("nullif(") + sql + QLatin1String(", '')");
    };
    auto argText_ = [&](std::size_t i) { return asText(args[i]); };
    auto argInt = [&](std::size_t i) { return pgCast(args[i].sql, "integer"); };
    auto argNum = [&](std::size_t i) { return pgCast(args[i].sql, "numeric"); };
    using U = FunctionInfo::Use;
    using F = FunctionInfo::Shape;
    switch (b->use) {
    case U::Aggregate:
        if (!e.star)
            checkArity();
        return Ex{lower + QLatin1Char('(') + dist + argText + QLatin1Char(')') + over,
                  b->kind != ValueKind::Unknown ? b->kind : argKind(0)};
    case U::Ranking:
        if (!e.over)
            fail(30484, QStringLiteral("missing OVER clause for this function"));
        checkArity();
        return Ex{lower + QLatin1Char('(') + argText + QLatin1Char(')') + over, b->kind};
    case U::Scalar:
        break;
    }
    if (e.over)
        return unknown();
    checkArity();
    auto when = [&](const QString& sql, ValueKind k) { return Ex{sql, k}; };
    switch (b->shape) {
    case F::Nvl:
    case F::Coalesce:
        return when(QLatin1String("coalesce(") + argText + QLatin1Char(')'),
                    argKind(0) != ValueKind::Unknown ? argKind(0) : argKind(1));
    case F::Nvl2:
        return when(QLatin1String("CASE WHEN ") + args[0].sql +
                        QLatin1String(" IS NOT NULL THEN ") + args[1].sql +
                        QLatin1String(" ELSE ") + args[2].sql + QLatin1String(" END"),
                    argKind(1));
    case F::Decode: {
        // DECODE matches NULL with NULL.
        QString out = QStringLiteral("CASE");
        std::size_t i = 1;
        for (; i + 1 < args.size(); i += 2)
            out += QLatin1String(" WHEN ") + args[0].sql + QLatin1String(" IS NOT DISTINCT FROM ") +
                   args[i].sql + QLatin1String(" THEN ") + args[i + 1].sql;
        if (i < args.size())
            out += QLatin1String(" ELSE ") + args[i].sql;
        return when(out + QLatin1String(" END"), argKind(2));
    }
    case F::GreatestLeast: {
        if (args.size() == 1)
            return args[0];
        // NULL when any argument is NULL; PostgreSQL's own GREATEST skips them.
        QStringList nulls;
        for (const Ex& a : args)
            nulls << a.sql + QLatin1String(" IS NULL");
        return when(QLatin1String("CASE WHEN ") + nulls.join(QLatin1String(" OR ")) +
                        QLatin1String(" THEN NULL ELSE ") + lower + QLatin1Char('(') + argText +
                        QLatin1String(") END"),
                    argKind(0));
    }
    default:
        break;
    }
    const bool dateArg = argKind(0) == ValueKind::Date;
    if (lower == QLatin1String("to_date")) {
        if (dateArg)
            return when(QLatin1String("date_trunc('day', ") + args[0].sql + QLatin1Char(')'),
                        ValueKind::Date);
        if (count == 1)
            return when(dateInRange(pgCast(args[0].sql, "timestamp(0)"), 1861), ValueKind::Date);
        // A model with an element TO_DATE does not read matches no text (the
        // server's to_timestamp would take a sign or a name as a literal).
        if (e.args[1]->kind == ExprKind::String && !dialect::dateFormatReadable(e.args[1]->text))
            return when(QLatin1String("CASE WHEN ") + args[0].sql +
                            QLatin1String(" IS NULL THEN NULL ELSE ") +
                            raised(1861, "timestamp(0)", args[0].sql) + QLatin1String(" END"),
                        ValueKind::Date);
        return when(dateInRange(pgCast(QLatin1String("to_timestamp(") + args[0].sql +
                                           QLatin1String(", ") + args[1].sql + QLatin1Char(')'),
                                       "timestamp(0)"),
                                1861),
                    ValueKind::Date);
    }
    if (lower == QLatin1String("to_char")) {
        if (count == 1)
            return when(argKind(0) == ValueKind::Unknown ? text(pgCast(args[0].sql, "text"))
                                                         : argText_(0),
                        ValueKind::Text);
        if (argKind(0) == ValueKind::Number || args[0].untypedParam) {
            // A number too wide for its format is all "#", the sign position included.
            const QString formatted = QLatin1String("to_char(") + argNum(0) + QLatin1String(", ") +
                                      args[1].sql + QLatin1Char(')');
            return when(QLatin1String("CASE WHEN strpos(") + formatted +
                            QLatin1String(", '#') > 0 THEN repeat('#', length(") + formatted +
                            QLatin1String(")) ELSE ") + text(formatted) + QLatin1String(" END"),
                        ValueKind::Text);
        }
        if (dateArg && e.args[1]->kind == ExprKind::String)
            return when(dateToChar(args[0].sql, e.args[1]->text), ValueKind::Text);
        return when(text(QLatin1String("to_char(") + args[0].sql + QLatin1String(", ") +
                         args[1].sql + QLatin1Char(')')),
                    ValueKind::Text);
    }
    if (lower == QLatin1String("trunc") || lower == QLatin1String("round")) {
        const bool round = lower == QLatin1String("round");
        if (dateArg) {
            QString part = QStringLiteral("day");
            if (count == 2) {
                if (e.args[1]->kind != ExprKind::String ||
                    (part = datePart(e.args[1]->text)).isEmpty())
                    fail(1898, QStringLiteral("too many precision specifiers"));
            }
            if (!round)
                return when(QLatin1String("date_trunc('") + part + QLatin1String("', ") +
                                args[0].sql + QLatin1Char(')'),
                            ValueKind::Date);
            if (part != QLatin1String("day"))
                fail(3001, QStringLiteral("unimplemented feature: ROUND of a date to %1")
                               .arg(safePiece(e.args[1]->text)));
            return when(dateInRange(QLatin1String("date_trunc('day', ") + args[0].sql +
                                    QLatin1String(" + interval '12 hours')")),
                        ValueKind::Date);
        }
        return when(lower + QLatin1Char('(') + argNum(0) +
                        (count == 2 ? QLatin1String(", ") + argInt(1) : QString()) +
                        QLatin1Char(')'),
                    ValueKind::Number);
    }
    if (lower == QLatin1String("to_number")) {
        if (count == 2)
            return when(QLatin1String("to_number(") + args[0].sql + QLatin1String(", ") +
                            args[1].sql + QLatin1Char(')'),
                        ValueKind::Number);
        return when(argKind(0) == ValueKind::Number ? args[0].sql : argNum(0), ValueKind::Number);
    }
    if (lower == QLatin1String("substr"))
        return when(text(QLatin1String("oracle.substr(") + pgCast(argText_(0), "text") +
                         QLatin1String(", ") + argInt(1) +
                         (count == 3 ? QLatin1String(", ") + argInt(2) : QString()) +
                         QLatin1Char(')')),
                    ValueKind::Text);
    if (lower == QLatin1String("instr")) {
        QString out = QLatin1String("oracle.instr(") + pgCast(argText_(0), "text") +
                      QLatin1String(", ") + pgCast(argText_(1), "text");
        for (std::size_t i = 2; i < args.size(); ++i)
            out += QLatin1String(", ") + argInt(i);
        return when(out + QLatin1Char(')'), ValueKind::Number);
    }
    if (lower == QLatin1String("length"))
        return when(QLatin1String("length(") + pgCast(argText_(0), "text") + QLatin1Char(')'),
                    ValueKind::Number);
    if (lower == QLatin1String("replace"))
        return when(
            textFits(text(QLatin1String("replace(") + pgCast(argText_(0), "text") +
                          QLatin1String(", coalesce(") + pgCast(argText_(1), "text") +
                          QLatin1String(", ''), coalesce(") +
                          (count == 3 ? pgCast(argText_(2), "text") : QStringLiteral("NULL")) +
                          QLatin1String(", ''))")),
                     6502),
            ValueKind::Text);
    if (lower == QLatin1String("upper") || lower == QLatin1String("lower") ||
        lower == QLatin1String("initcap"))
        return when(lower + QLatin1Char('(') + pgCast(argText_(0), "text") + QLatin1Char(')'),
                    ValueKind::Text);
    if (lower == QLatin1String("trim") || lower == QLatin1String("ltrim") ||
        lower == QLatin1String("rtrim")) {
        const QString fn = lower == QLatin1String("trim") ? QStringLiteral("btrim") : lower;
        return when(
            text(fn + QLatin1Char('(') + pgCast(argText_(0), "text") +
                 (count == 2 ? QLatin1String(", ") + pgCast(argText_(1), "text") : QString()) +
                 QLatin1Char(')')),
            ValueKind::Text);
    }
    if (lower == QLatin1String("lpad") || lower == QLatin1String("rpad"))
        return when(
            text(lower + QLatin1Char('(') + pgCast(argText_(0), "text") + QLatin1String(", ") +
                 padWidth(args[1].sql) +
                 (count == 3 ? QLatin1String(", ") + pgCast(argText_(2), "text") : QString()) +
                 QLatin1Char(')')),
            ValueKind::Text);
    if (lower == QLatin1String("mod"))
        // MOD(n, 0) is n on the server.
        return when(QLatin1String("CASE WHEN ") + args[1].sql + QLatin1String(" = 0 THEN ") +
                        argNum(0) + QLatin1String(" ELSE mod(") + argNum(0) + QLatin1String(", ") +
                        argNum(1) + QLatin1String(") END"),
                    ValueKind::Number);
    if (lower == QLatin1String("abs") || lower == QLatin1String("sign") ||
        lower == QLatin1String("floor") || lower == QLatin1String("ceil") ||
        lower == QLatin1String("sqrt"))
        return when(lower + QLatin1Char('(') + argNum(0) + QLatin1Char(')'), ValueKind::Number);
    if (lower == QLatin1String("power") || lower == QLatin1String("exp")) {
        // Past NUMBER's range the suite's server fails where the server's
        // NUMERIC goes on (worked out twice, so only for plain arguments).
        const QString out = lower + QLatin1Char('(') + argNum(0) +
                            (count == 2 ? QLatin1String(", ") + argNum(1) : QString()) +
                            QLatin1Char(')');
        const bool plain =
            std::all_of(args.begin(), args.end(), [](const Ex& a) { return simpleSql(a.sql); });
        return when(plain ? numberInRange(out) : out, ValueKind::Number);
    }
    if (lower == QLatin1String("add_months"))
        return when(dateInRange(QLatin1String("(oracle.add_months(CAST(") + args[0].sql +
                                QLatin1String(" AS date), ") + argInt(1) +
                                QLatin1String(") + CAST(") + args[0].sql +
                                QLatin1String(" AS time))")),
                    ValueKind::Date);
    if (lower == QLatin1String("last_day"))
        return when(QLatin1String("(oracle.last_day(CAST(") + args[0].sql +
                        QLatin1String(" AS date)) + CAST(") + args[0].sql +
                        QLatin1String(" AS time))"),
                    ValueKind::Date);
    if (lower == QLatin1String("months_between"))
        return when(QLatin1String("oracle.months_between(CAST(") + args[0].sql +
                        QLatin1String(" AS date), CAST(") + args[1].sql +
                        QLatin1String(" AS date))"),
                    ValueKind::Number);
    if (lower == QLatin1String("chr"))
        return when(QLatin1String("chr(") + argInt(0) + QLatin1Char(')'), ValueKind::Text);
    if (lower == QLatin1String("ascii"))
        return when(QLatin1String("ascii(") + pgCast(argText_(0), "text") + QLatin1Char(')'),
                    ValueKind::Number);
    // The rest of the list (exp, ln) is the server's function of that name.
    return Ex{lower + QLatin1Char('(') + argText + QLatin1Char(')'), ValueKind::Unknown};
}

Ex Emitter::cast(const Expr& e, const Scope* s) {
    const Ex v = expr(*e.args[0], s);
    const TypeName& t = e.castType;
    const QString& n = t.name;
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL") || n == QLatin1String("DEC")) {
        if (t.precision < 0)
            return Ex{pgCast(v.sql, "numeric"), ValueKind::Number};
        if (t.precision < 1 || t.precision > 38 || t.scale < -84 || t.scale > 127)
            fail(1727, QStringLiteral("numeric precision specifier is out of range (1 to 38)"));
        const int scale = std::max(t.scale, 0);
        return Ex{
            QStringLiteral("CAST(%1 AS numeric(%2, %3))").arg(v.sql).arg(t.precision).arg(scale),
            ValueKind::Number};
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return Ex{pgCast(v.sql, "numeric(38, 0)"), ValueKind::Number};
    if (n == QLatin1String("FLOAT") || n == QLatin1String("REAL") ||
        n == QLatin1String("BINARY_DOUBLE") || n == QLatin1String("BINARY_FLOAT"))
        return Ex{pgCast(v.sql, "numeric"), ValueKind::Number};
    if (const std::optional<TextCast> textType = textCast(t)) {
        const bool fixed = textType->fixed;
        const int length = textType->length;
        // A text longer than the type is refused, never cut.
        const QString textSql = asText(v);
        const QString maxText = QString::number(length);
        return Ex{
            raiseWhen(QLatin1String("length(") + textSql + QLatin1String(") > ") + maxText,
                      QLatin1String("concat('ORA-12899: value too large for column "
                                    "(actual: ', length(") +
                          textSql + QLatin1String("), ', maximum: ") + maxText +
                          QLatin1String(")')"),
                      QStringLiteral("CAST(%1 AS %2(%3))")
                          .arg(textSql, fixed ? QStringLiteral("char") : QStringLiteral("varchar"))
                          .arg(length)),
            ValueKind::Text};
    }
    if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB"))
        return Ex{pgCast(asText(v), "text"), ValueKind::Text};
    if (n == QLatin1String("DATE"))
        return Ex{v.kind == ValueKind::Date ? v.sql
                                            : dateInRange(pgCast(v.sql, "timestamp(0)"), 1861),
                  ValueKind::Date};
    fail(902, QStringLiteral("invalid datatype: %1").arg(safePiece(n)));
}

// ---- statements

// A value written to a column of this type (as the catalog spells it), as the
// server converts it. PostgreSQL cuts a text in a CAST to varchar(n) and names
// no sizes when it refuses one in a write, so the length is checked here and
// refused with the server's message.
QString convertFor(const QString& type, const Ex& value) {
    switch (kindOfType(type)) {
    case ValueKind::Number:
        return value.kind == ValueKind::Text ? pgCast(value.sql, "numeric") : value.sql;
    case ValueKind::Date:
        return value.kind == ValueKind::Text ? pgCast(value.sql, "timestamp(0)") : value.sql;
    case ValueKind::Text: {
        QString sql = value.kind == ValueKind::Number || value.kind == ValueKind::Date
                          ? asText(value)
                          : value.sql;
        static const QRegularExpression sized(
            QStringLiteral(R"(^(?:character varying|character|varchar|char|bpchar)\((\d+)\)$)"));
        const QRegularExpressionMatch m = sized.match(type);
        if (!m.hasMatch())
            return sql;
        const QString textSql = pgCast(sql, "text");
        const QString maxText = m.captured(1);
        return raiseWhen(QLatin1String("length(") + textSql + QLatin1String(") > ") + maxText,
                         QLatin1String("concat('ORA-12899: value too large for column "
                                       "(actual: ', length(") +
                             textSql + QLatin1String("), ', maximum: ") + maxText +
                             QLatin1String(")')"),
                         sql);
    }
    case ValueKind::Unknown:
        break;
    }
    return value.sql;
}

QString Emitter::forColumn(const QString& table, const QString& column, const Ex& value) const {
    if (!catalog_.columnType)
        return value.sql;
    const auto type = catalog_.columnType(table, column.toLower());
    if (!type)
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(column.toUpper(), QLatin1Char('"'))));
    return convertFor(*type, value);
}

// ---- data definition

// The server type of a column of a new table: what the suite's own tables use.
QString pgType(const TypeName& t) {
    const QString& n = t.name;
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL")) {
        if (t.precision < 0)
            return QStringLiteral("numeric");
        return QStringLiteral("numeric(%1,%2)").arg(t.precision).arg(t.scale == -1 ? 0 : t.scale);
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return QStringLiteral("numeric(38,0)");
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR"))
        return QStringLiteral("character varying(%1)").arg(t.precision);
    if (n == QLatin1String("CHAR"))
        return QStringLiteral("character(%1)").arg(t.precision < 0 ? 1 : t.precision);
    if (n == QLatin1String("DATE"))
        return QStringLiteral("timestamp(0) without time zone");
    if (n == QLatin1String("CLOB"))
        return QStringLiteral("text");
    if (n == QLatin1String("BLOB"))
        return QStringLiteral("bytea");
    fail(902, QStringLiteral("invalid datatype: %1").arg(safePiece(n)));
}

QString Emitter::newColumnType(const TypeName& t) const {
    return pgType(t);
}

QString Emitter::convertForType(const QString& type, const Ex& value) const {
    return convertFor(type, value);
}

void Emitter::checkDropName(const Statement& st) const {
    // A schema outside the suite's is the server's "no such object".
    if (st.table.parts.size() == 2 && !dialect::isSuiteSchema(st.table.parts[0])) {
        if (st.objectType == QLatin1String("INDEX"))
            fail(1418, QStringLiteral("specified index does not exist: %1")
                           .arg(safePiece(st.table.joined().toUpper())));
        noSuchObject(st.table);
    }
}

QStringList Emitter::createIndex(const Statement& st) {
    const TableName table = tableName(st.onTable);
    if (objectType(table.key) != QLatin1String("table"))
        noSuchObject(st.onTable);
    // The server keeps an index in its table's schema.
    const QString tableSchema = table.key.section(QLatin1Char('.'), 0, 0);
    if (st.table.parts.size() == 2 && !dialect::isSuiteSchema(st.table.parts[0]))
        fail(1918, QStringLiteral("user %1 does not exist")
                       .arg(quotedPiece(st.table.parts[0].toUpper(), QLatin1Char('\''))));
    if (st.table.parts.size() == 2 && st.table.parts[0].toLower() != tableSchema)
        fail(3001, QStringLiteral("unimplemented feature: an index in another schema than its "
                                  "table (%1)")
                       .arg(safePiece(st.table.joined().toUpper())));
    if (st.table.parts.size() > 2)
        fail(903, QStringLiteral("invalid table name: %1")
                      .arg(quotedPiece(st.table.joined(), QLatin1Char('"'))));
    const QString bare =
        st.table.quoted.back() ? st.table.parts.back() : st.table.parts.back().toLower();
    if (!objectType(tableSchema + QLatin1Char('.') + bare).isEmpty())
        fail(955, QStringLiteral("name is already used by an existing object: %1")
                      .arg(safePiece(st.table.joined().toUpper())));
    const QString cols = indexColumns(st, table.key);
    return {QLatin1String(st.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoteIdent(bare) +
            QLatin1String(" ON ") + table.sql + QLatin1String(" (") + cols + QLatin1Char(')')};
}

PgTranslation Emitter::statement(const Statement& st) {
    PgTranslation tr;
    using K = Statement::Kind;
    switch (st.kind) {
    case K::Query:
        tr.kind = PgTranslation::Kind::Query;
        tr.statements << query(*st.query, nullptr, &tr.columns, true);
        break;
    case K::Insert:
        if (const ClientTable* t = clientTableOf(st.table)) {
            tr.statements << clientInsert(st, *t);
            tr.clientWrites.push_back(ClientWrite{ClientWrite::Op::Insert, t->key, {}});
            break;
        }
        tr.statements << insert(st);
        tr.writes << tableName(st.table).key;
        break;
    case K::Update:
    case K::Delete:
        if (const ClientTable* t = clientTableOf(st.table)) {
            ClientWrite w{st.kind == K::Update ? ClientWrite::Op::Update : ClientWrite::Op::Delete,
                          t->key,
                          {}};
            tr.statements << clientChange(st, *t, w);
            tr.clientWrites.push_back(w);
            break;
        }
        tr.statements << (st.kind == K::Update ? update(st) : del(st));
        tr.writes << tableName(st.table).key;
        break;
    case K::Call:
        tr.statements << callStatement(st);
        break;
    case K::Block:
        tr.kind = PgTranslation::Kind::Block;
        tr.definesSchema = definesSchema(st);
        // Each statement of a block runs by itself, with its own parameters.
        for (const StatementPtr& s : st.body) {
            if (s->kind == K::ExecuteImmediate) {
                // Its text is written when its turn comes, against the
                // schema the statements before it have left; the values of
                // its USING are read then, by a query of them.
                Emitter values(catalog_, paramType_);
                tr.statements << (s->query ? values.query(*s->query, nullptr, nullptr, false)
                                           : QString());
                tr.params.push_back(values.params_);
                tr.immediate << s->dynamicText;
                tr.immediateDefines.push_back(definesSchema(*s));
                tr.usingNames.push_back(s->query ? s->columns : QStringList());
                tr.clientWrites.emplace_back();
                continue;
            }
            PgTranslation one = Emitter(catalog_, paramType_).statement(*s);
            tr.statements << one.statements;
            tr.params.insert(tr.params.end(), one.params.begin(), one.params.end());
            tr.writes << one.writes;
            one.clientWrites.resize(std::size_t(one.statements.size()));
            tr.clientWrites.insert(tr.clientWrites.end(), one.clientWrites.begin(),
                                   one.clientWrites.end());
            for (qsizetype i = 0; i < one.statements.size(); ++i) {
                tr.immediate << QString();
                tr.immediateDefines.push_back(false);
                tr.usingNames.emplace_back();
            }
        }
        return tr;
    case K::SetRole:
        tr.kind = PgTranslation::Kind::SetRole;
        tr.role = st.role;
        tr.password = st.password;
        break;
    case K::Commit:           // every statement commits by itself
    case K::ExecuteImmediate: // only inside a block, above
        break;
    case K::CreateTable:
    case K::CreateIndex:
    case K::CreateView:
    case K::Drop:
    case K::AlterAdd:
    case K::Truncate:
        tr.definesSchema = true;
        tr.definition = true;
        tr.statements << definition(st);
        break;
    case K::Grant:
    case K::Revoke: {
        // The server keeps the rights: its owner check and its roles decide.
        tr.definesSchema = true;
        tr.definition = true;
        const TableName t = grantedObject(st);
        QStringList to;
        for (const QString& g : st.grantees)
            to << (g == QLatin1String("PUBLIC") ? g : quoteIdent(g));
        const bool revoke = st.kind == K::Revoke;
        tr.statements << QLatin1String(revoke ? "REVOKE " : "GRANT ") +
                             st.privileges.join(QLatin1String(", ")) + QLatin1String(" ON ") +
                             definedName(t) + QLatin1String(revoke ? " FROM " : " TO ") +
                             to.join(QLatin1String(", "));
        break;
    }
    }
    while (tr.params.size() < std::size_t(tr.statements.size()))
        tr.params.push_back(params_);
    tr.clientWrites.resize(std::size_t(tr.statements.size()));
    return tr;
}

} // namespace

PgTranslation translateForPostgres(const QString& statement, const Catalog& catalog,
                                   const ParamTypeOf& paramType) {
    const StatementPtr tree = dialect::parseOracle(statement);
    PgTranslation tr = Emitter(catalog, paramType).statement(*tree);
    // libpq sends a text only up to a NUL: a name holding one would leave a
    // statement cut short.
    for (const QString& text : tr.statements)
        if (text.contains(QChar(0)))
            fail(911, QStringLiteral("invalid character in a name"));
    return tr;
}

QString oracleRoutineName(const QString& postgresName) {
    QString out = postgresName;
    out.replace(QLatin1String("__"), QLatin1String("."));
    return out.toUpper();
}

bool isTranslationMessage(const QString& text) {
    for (const int code : {1841, 1861, 1426, 1489, 6502})
        if (text == translationMessage(code))
            return true;
    static const QRegularExpression tooLarge(QStringLiteral(
        R"(^ORA-12899: value too large for column \(actual: \d{1,10}, maximum: \d{1,5}\)$)"));
    return tooLarge.match(text).hasMatch();
}

} // namespace zelto::db::postgres
