// Writes the SQLite text of a syntax tree. The walk over the tree is the
// dialect's (OracleEmitter); here the server's semantics are spelled in the
// engine's terms (see OracleDialect.h): exact decimals through user
// functions, dates as day numbers, tables of the suite's schemas as
// schema__name.
#include "OracleSqliteEmitter.h"

#include "OracleBuiltins.h"
#include "platform/core/DateTime.h"
#include "platform/db/dialect/OracleEmitter.h"
#include "platform/db/dialect/OracleFunctionList.h"
#include "platform/db/dialect/OracleParser.h"

#include <QRegularExpression>

namespace zelto::db::sqlite {

using namespace dialect;
using namespace syntax;

namespace {

constexpr int kChunk = kEmitChunk;

QString sqliteString(const QString& v) {
    // SQLite reads a statement's text only up to a NUL: such a text goes as
    // the bytes of its UTF-8 form.
    if (v.contains(QChar(0)))
        return QLatin1String("CAST(X'") + QString::fromLatin1(v.toUtf8().toHex()) +
               QLatin1String("' AS TEXT)");
    QString q = v;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString variadic(const char* name, const QStringList& parts) {
    return dialect::variadic(QLatin1String(name), parts);
}

// A numeric literal. Up to 15 significant digits a double holds it exactly;
// a longer one goes through the exact decimal type as text.
Ex sqliteNumber(const QString& literal) {
    int digits = 0;
    bool leading = true;
    for (const QChar c : literal) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    bool integer = false;
    literal.toLongLong(&integer); // SQLite reads a whole number that fits exactly too
    if (digits <= 15 || integer)
        return Ex{literal, ValueKind::Number};
    return Ex{QLatin1String("ora_to_number('") + literal + QLatin1String("')"), ValueKind::Number};
}

// A column's declared type: its name and the precision, scale or length
// written with it (-1 when none).
struct Declared {
    QString name;
    int precision = -1, scale = -1;
};

Declared parseDeclared(const QString& decl) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_0-9]+)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?)"));
    const QRegularExpressionMatch m = re.match(decl);
    Declared d;
    if (!m.hasMatch())
        return d;
    d.name = m.captured(1).toUpper();
    if (m.capturedLength(2) > 0)
        d.precision = m.captured(2).toInt();
    if (m.capturedLength(3) > 0)
        d.scale = m.captured(3).toInt();
    return d;
}

// The type a column of a new table is declared with: the Oracle name the
// suite's own tables use, which is what values written to it are converted by.
QString declaredType(const TypeName& t) {
    const QString& n = t.name;
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL")) {
        if (t.precision < 0)
            return QStringLiteral("NUMBER");
        if (t.scale == -1)
            return QStringLiteral("NUMBER(%1)").arg(t.precision);
        return QStringLiteral("NUMBER(%1,%2)").arg(t.precision).arg(t.scale);
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return QStringLiteral("INTEGER");
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR"))
        return QStringLiteral("VARCHAR2(%1)").arg(t.precision);
    if (n == QLatin1String("CHAR"))
        return QStringLiteral("CHAR(%1)").arg(t.precision < 0 ? 1 : t.precision);
    return n; // DATE, CLOB, BLOB
}

// A value converted for a column of this declared type, as the server
// converts it: NUMBER(p,s) rounds to s places and refuses more than p - s
// digits before the point (ORA-01438), INTEGER rounds to a whole number,
// VARCHAR2(n) and CHAR(n) refuse a longer text (ORA-12899), CHAR(n) pads it.
QString convertFor(const QString& decl, const Ex& value) {
    const Declared d = parseDeclared(decl);
    switch (kindOfType(decl)) {
    case ValueKind::Number: {
        QString in = QLatin1String("ora_number_in(") + value.sql + QLatin1Char(')');
        if (d.name == QLatin1String("INTEGER") || d.name == QLatin1String("INT") ||
            d.name == QLatin1String("SMALLINT"))
            return QStringLiteral("ora_cast_number(%1, 38, 0)").arg(in);
        if ((d.name == QLatin1String("NUMBER") || d.name == QLatin1String("NUMERIC") ||
             d.name == QLatin1String("DECIMAL")) &&
            d.precision > 0)
            return QStringLiteral("ora_cast_number(%1, %2, %3)")
                .arg(in)
                .arg(d.precision)
                .arg(d.scale == -1 ? 0 : d.scale);
        return in;
    }
    case ValueKind::Date:
        return QLatin1String("ora_date_in(") + value.sql + QLatin1Char(')');
    case ValueKind::Text: {
        QString in = QLatin1String("ora_text_in(") + value.sql + QLatin1Char(')');
        const bool fixed = d.name == QLatin1String("CHAR") || d.name == QLatin1String("NCHAR");
        const bool varying = d.name == QLatin1String("VARCHAR2") ||
                             d.name == QLatin1String("VARCHAR") ||
                             d.name == QLatin1String("NVARCHAR2");
        if (fixed || (varying && d.precision > 0))
            return QStringLiteral("ora_cast_text(%1, %2, %3)")
                .arg(in)
                .arg(d.precision > 0 ? d.precision : 1)
                .arg(fixed ? 1 : 0);
        return in;
    }
    case ValueKind::Unknown:
        break;
    }
    return value.sql;
}

// Whether an expression holds a group function of its own query (not one
// of a subquery, not an analytic one).
bool holdsAggregate(const Expr& e) {
    if (e.kind == ExprKind::Call && e.name.parts.size() == 1 && !e.over) {
        const FunctionInfo* f = findFunction(e.name.parts[0]);
        if (f && f->use == FunctionInfo::Use::Aggregate)
            return true;
    }
    for (const ExprPtr& a : e.args)
        if (a && holdsAggregate(*a))
            return true;
    return false;
}

// Whether a query gives one row at most whatever the data: a grouping
// without GROUP BY, or a select from DUAL alone.
bool atMostOneRow(const Query& q) {
    if (q.terms.size() != 1)
        return false;
    const QueryTerm& t = q.terms.front();
    if (t.parens)
        return atMostOneRow(*t.parens);
    const Select& sel = *t.select;
    if (!sel.groupBy.empty())
        return false;
    if (sel.having)
        return true;
    for (const SelectItem& item : sel.items)
        if (item.kind == SelectItem::Kind::Expr && holdsAggregate(*item.expr))
            return true;
    if (sel.from.size() == 1 && sel.from.front()->kind == TableRef::Kind::Table &&
        sel.from.front()->joins.empty())
        return isDual(sel.from.front()->name);
    return false;
}

class Emitter : public OracleEmitter {
public:
    explicit Emitter(const SchemaLookup& schema) : schema_(schema) {}

    Translation statement(const Statement& st);

private:
    TableName tableName(const Name& n) const override;
    QString qualifiedKey(const QString& schema, const QString& table) const override {
        return schema + QLatin1String("__") + table;
    }
    bool writesDefaultAlias(const Name&, const TableName& t, const QString& a) const override {
        return a != t.key;
    }
    std::optional<QString> columnType(const QString& key, const QString& column) const override {
        if (!schema_.columnType)
            return std::nullopt;
        return schema_.columnType(key, column);
    }
    bool tableExists(const QString& key) const override { return schema_.tableExists(key); }
    bool knowsTables() const override { return bool(schema_.tableExists); }
    QString functionName(const Name& n) const override {
        return n.parts.join(QLatin1String("__")).toLower();
    }
    QString quoteString(const QString& v) const override { return sqliteString(v); }
    QString derivedAlias(const QString& alias) override {
        return alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoteIdent(alias);
    }
    QString dualTable(const QString& alias) const override {
        return QLatin1String("(SELECT 'X' AS \"DUMMY\") AS ") + quoteIdent(alias);
    }
    QString groupKey(const Expr& key, const Ex& e) const override {
        // GROUP BY 1 groups by the constant, as the server does; the engine
        // would read a bare whole number as the position of a column.
        return e.sql + (key.kind == ExprKind::Number ? QStringLiteral(" + 0") : QString());
    }
    QString selectItem(const Ex& e, const QString& name, bool, bool, Scope&) const override {
        return e.sql + QLatin1String(" AS ") + quoteIdent(name);
    }
    bool orderBySelectNames() const override { return false; }
    bool checksDeleteTable() const override { return false; }
    QString scalarSubquery(const Query& q, const QString& sql,
                           const std::vector<ResultColumn>& cols) const override {
        // The engine answers the first row of a subquery that gives more;
        // the server refuses the second (ora_single_row). A query that
        // cannot give two rows (the sums of the balance sheet's lines) runs
        // as it is.
        if (cols.size() != 1 || atMostOneRow(q))
            return QLatin1Char('(') + sql + QLatin1Char(')');
        return QLatin1String("(SELECT ora_single_row(") + quoteIdent(cols.front().name) +
               QLatin1String(") FROM (") + sql + QLatin1String("))");
    }

    Ex number(const QString& literal) override { return sqliteNumber(literal); }
    Ex param(const Expr& e) override {
        if (definition_)
            fail(1027, QStringLiteral("bind variables not allowed for data definition operations"));
        // A date bound to the statement stays a date.
        return Ex{QLatin1Char(':') + e.text.toLower(),
                  schema_.isDateParam && schema_.isDateParam(e.text) ? ValueKind::Date
                                                                     : ValueKind::Unknown};
    }
    Ex dateLiteral(const QString& isoDate) override {
        const auto d = DateTime::fromIsoString(isoDate);
        if (!d)
            fail(1861, QStringLiteral("literal does not match format string"));
        return Ex{QString::number(d->days(), 'f', 0), ValueKind::Date};
    }
    Ex sysdate() override { return Ex{QStringLiteral("ora_sysdate()"), ValueKind::Date}; }
    Ex user() override { return Ex{QStringLiteral("ora_user()"), ValueKind::Text}; }
    Ex negate(const Ex& a) override {
        return Ex{QLatin1String("ora_neg(") + a.sql + QLatin1Char(')'), a.kind};
    }
    // A number of more digits than a double keeps travels between the
    // functions as its text (see resultDecimal), and the engine puts any text
    // after every number: 1/3 - 1 > 0 would hold, and 1/3 would sort after
    // 0.5. Comparisons and orderings with a computed number are made on the
    // exact values instead. A table's own columns hold what a double keeps,
    // and keep their indexes; so do literals and parameters.
    static bool mayBeLongNumber(const Expr& e, const Ex& x) {
        if (x.kind != ValueKind::Number || x.storedColumn)
            return false;
        switch (e.kind) {
        case ExprKind::Number:
        case ExprKind::Param:
        case ExprKind::Null:
        case ExprKind::String:
            return false;
        case ExprKind::Call:
            return !wholeNumberCall(e);
        default:
            return true;
        }
    }
    // A call that always gives a whole number (a count, a rank, a length).
    static bool wholeNumberCall(const Expr& e) {
        if (e.name.parts.size() != 1)
            return false;
        static const QStringList whole{QStringLiteral("count"),  QStringLiteral("row_number"),
                                       QStringLiteral("rank"),   QStringLiteral("dense_rank"),
                                       QStringLiteral("length"), QStringLiteral("instr"),
                                       QStringLiteral("sign"),   QStringLiteral("ascii")};
        return whole.contains(e.name.parts[0], Qt::CaseInsensitive);
    }
    // A computed value whose kind is not known here (a routine of the
    // suite's schemas, a CASE or COALESCE of NULLs and parameters, a
    // subquery of such): it may be such a number too. A name of unknown
    // kind is a column the catalog does not describe, left as it is.
    static bool mayBeAnything(const Expr& e, const Ex& x) {
        if (x.kind != ValueKind::Unknown || x.storedColumn)
            return false;
        switch (e.kind) {
        case ExprKind::Call:
        case ExprKind::Case:
        case ExprKind::Subquery:
            return true;
        default:
            return false;
        }
    }
    static bool needsKey(const Expr& e, const Ex& x) {
        return mayBeLongNumber(e, x) || mayBeAnything(e, x);
    }
    static QString key(const QString& sql) {
        return QLatin1String("ora_order_key(") + sql + QLatin1Char(')');
    }
    QString orderKey(const Expr& e, const Ex& x) const override {
        return needsKey(e, x) ? key(x.sql) : x.sql;
    }
    QString resultOrderKey(const QString& column, ValueKind kind) const override {
        return kind == ValueKind::Number || kind == ValueKind::Unknown ? key(column) : column;
    }
    // How two values are ordered: "ora_cmp(a, b)" on the exact numbers,
    // "ora_cmp_any(a, b)" where one may be a text, empty for the engine's
    // own comparison.
    static QString exactCompare(const Expr& a, const Ex& x, const Expr& b, const Ex& y) {
        if (mayBeLongNumber(a, x) || mayBeLongNumber(b, y))
            return QStringLiteral("ora_cmp");
        const auto plainKind = [](const Ex& v) {
            return v.kind == ValueKind::Text || v.kind == ValueKind::Date;
        };
        if ((mayBeAnything(a, x) && !plainKind(y)) || (mayBeAnything(b, y) && !plainKind(x)))
            return QStringLiteral("ora_cmp_any");
        return {};
    }
    Ex compare(const Expr& e, const Scope* s) override {
        const Ex left = expr(*e.args[0], s);
        const Ex right = expr(*e.args[1], s);
        const bool ordering = e.text == QLatin1String("<") || e.text == QLatin1String("<=") ||
                              e.text == QLatin1String(">") || e.text == QLatin1String(">=");
        const QString exact =
            ordering ? exactCompare(*e.args[0], left, *e.args[1], right) : QString();
        if (!exact.isEmpty())
            return Ex{QLatin1Char('(') + exact + QLatin1Char('(') + left.sql + QLatin1String(", ") +
                          right.sql + QLatin1String(") ") + e.text + QLatin1String(" 0)"),
                      ValueKind::Number};
        return Ex{QLatin1Char('(') + left.sql + QLatin1Char(' ') + e.text + QLatin1Char(' ') +
                      right.sql + QLatin1Char(')'),
                  ValueKind::Number};
    }
    Ex between(const Expr& e, const Scope* s) override {
        const Ex value = expr(*e.args[0], s);
        const Ex low = expr(*e.args[1], s);
        const Ex high = expr(*e.args[2], s);
        QString exact = exactCompare(*e.args[0], value, *e.args[1], low);
        if (exact.isEmpty())
            exact = exactCompare(*e.args[0], value, *e.args[2], high);
        if (exact.isEmpty())
            return OracleEmitter::between(e, s);
        const QString within = exact + QLatin1Char('(') + value.sql + QLatin1String(", ") +
                               low.sql + QLatin1String(") >= 0 AND ") + exact + QLatin1Char('(') +
                               value.sql + QLatin1String(", ") + high.sql + QLatin1String(") <= 0");
        return Ex{(e.negated ? QLatin1String("(NOT (") : QLatin1String("((")) + within +
                      QLatin1String("))"),
                  ValueKind::Number};
    }
    Ex like(const Expr& e, const Scope* s) override;
    Ex additive(const Expr& e, const Scope* s) override;
    Ex multiplicative(const Expr& e, const Scope* s) override;
    Ex call(const Expr& e, const Scope* s) override;
    Ex cast(const Expr& e, const Scope* s) override;
    QString forColumn(const QString& table, const QString& column, const Ex& value) const override;
    QStringList columnNames(const QString& key) const override {
        return schema_.columnNames ? schema_.columnNames(key) : QStringList();
    }

    // ---- data definition
    QString objectType(const QString& key) const override {
        return schema_.objectType ? schema_.objectType(key) : QString();
    }
    QString newColumnType(const TypeName& t) const override { return declaredType(t); }
    QString convertForType(const QString& type, const Ex& value) const override {
        return convertFor(type, value);
    }
    QString referencedTable(const TableName& parent) const override {
        return quoteIdent(parent.key);
    }
    // New objects go to the main database, never to an attached one.
    QString definedName(const TableName& t) const override {
        return QLatin1String("main.") + t.sql;
    }
    // The engine's message names a violated check by its name alone: the
    // name carries the table's schema ("zelto_fin__rateio_peso_check") so
    // that the message can name it as the server does (ZELTO_FIN.RATEIO_PESO_CHECK).
    QString constraintName(const TableName& t, const QString& name) const override {
        const QString schema =
            t.key.endsWith(t.defaultAlias) ? t.key.chopped(t.defaultAlias.size()) : QString();
        return quoteIdent(schema + name);
    }
    // The engine would let a NULL into a key's column.
    bool keyHoldsNoNull() const override { return false; }
    bool viewQueryOuter() const override { return true; }
    QStringList createIndex(const Statement& st) override;
    void addColumn(const ColumnDef& c, const TableName& t, const Scope& scope,
                   QStringList& out) override;
    QStringList alterStatements(const TableName&, const QStringList& parts) const override {
        return parts;
    }
    QString truncateSql(const TableName& t) const override {
        return QLatin1String("DELETE FROM ") + definedName(t);
    }

    const SchemaLookup& schema_;
    // Every table or view a statement names, as it is translated: what it
    // reads, and writes, is what its rights are asked for.
    mutable QStringList named_;
    // `reads` as read, and `target` (when given) with `right`.
    static void addUses(Translation& tr, const QStringList& reads, const QString& target = {},
                        const QString& right = {});
};

void Emitter::addUses(Translation& tr, const QStringList& reads, const QString& target,
                      const QString& right) {
    auto add = [&tr](const QString& object, const QString& r) {
        for (const ObjectUse& u : tr.uses)
            if (u.object == object && u.right == r)
                return;
        tr.uses.push_back(ObjectUse{object, r});
    };
    if (!target.isEmpty())
        add(target, right);
    for (const QString& key : reads)
        if (key != target)
            add(key, QStringLiteral("SELECT"));
}

TableName Emitter::tableName(const Name& n) const {
    if (n.parts.size() > 2)
        fail(903, QStringLiteral("invalid table name: %1")
                      .arg(quotedPiece(n.joined(), QLatin1Char('"'))));
    if (n.parts.size() == 2) {
        if (!isSuiteSchema(n.parts[0]))
            fail(942,
                 QStringLiteral("table or view does not exist: %1").arg(safePiece(n.joined())));
        const QString key = (n.parts[0] + QLatin1String("__") + n.parts[1]).toLower();
        named_ << key;
        return TableName{quoteIdent(key), key, n.parts[1].toLower()};
    }
    const QString key = n.quoted[0] ? n.parts[0] : n.parts[0].toLower();
    named_ << key;
    return TableName{quoteIdent(key), key, n.parts[0].toLower()};
}

Ex Emitter::like(const Expr& e, const Scope* s) {
    const QString notText = e.negated ? QStringLiteral(" NOT") : QString();
    QString out =
        expr(*e.args[0], s).sql + notText + QLatin1String(" LIKE ") + expr(*e.args[1], s).sql;
    if (e.args.size() > 2)
        out += QLatin1String(" ESCAPE ") + expr(*e.args[2], s).sql;
    return Ex{QLatin1Char('(') + out + QLatin1Char(')'), ValueKind::Number};
}

Ex Emitter::additive(const Expr& e, const Scope* s) {
    auto concatArg = [](const Ex& x) {
        return x.kind == ValueKind::Date
                   ? QLatin1String("ora_to_char_date(") + x.sql + QLatin1Char(')')
                   : x.sql;
    };
    Ex acc = expr(*e.args[0], s);
    acc.columnName.clear();
    qsizetype i = 0;
    while (i < e.ops.size()) {
        if (e.ops[i] == QLatin1String("||")) {
            QStringList parts{concatArg(acc)};
            for (; i < e.ops.size() && e.ops[i] == QLatin1String("||"); ++i)
                parts << concatArg(expr(*e.args[std::size_t(i + 1)], s));
            acc = Ex{variadic("ora_concat", parts), ValueKind::Text};
            continue;
        }
        // A run of + and -: one n-ary sum, the subtracted terms negated.
        QStringList terms{acc.sql};
        ValueKind kind = acc.kind;
        const qsizetype start = i;
        for (; i < e.ops.size() && e.ops[i] != QLatin1String("||"); ++i) {
            const bool plus = e.ops[i] == QLatin1String("+");
            const Ex r = expr(*e.args[std::size_t(i + 1)], s);
            ValueKind k = ValueKind::Number;
            if (plus && (kind == ValueKind::Date || r.kind == ValueKind::Date))
                k = ValueKind::Date;
            if (!plus && kind == ValueKind::Date && r.kind != ValueKind::Date)
                k = ValueKind::Date;
            kind = k;
            terms << (plus ? r.sql : QLatin1String("ora_neg(") + r.sql + QLatin1Char(')'));
        }
        if (i - start == 1 && e.ops[start] == QLatin1String("-"))
            acc = Ex{QLatin1String("ora_sub(") + acc.sql + QLatin1String(", ") +
                         expr(*e.args[std::size_t(start + 1)], s).sql + QLatin1Char(')'),
                     kind};
        else
            acc = Ex{variadic("ora_add", terms), kind};
        // Date arithmetic stays inside the calendar's years 1 to 9999.
        if (kind == ValueKind::Date)
            acc.sql = QLatin1String("ora_date_out(") + acc.sql + QLatin1Char(')');
    }
    return acc;
}

Ex Emitter::multiplicative(const Expr& e, const Scope* s) {
    std::vector<const Expr*> operands;
    QString ops;
    flattenProduct(e, false, operands, ops);
    if (!ops.contains(QLatin1Char('/'))) {
        QStringList factors;
        for (const Expr* a : operands)
            factors << expr(*a, s).sql;
        return Ex{variadic("ora_mul", factors), ValueKind::Number};
    }
    // One exact ratio for each run of kChunk operands; a longer chain goes on
    // from the value of the run before it.
    QString acc;
    std::size_t i = 0;
    while (i < operands.size()) {
        QStringList args;
        QString runOps;
        if (!acc.isEmpty())
            args << acc;
        else
            args << expr(*operands[i++], s).sql;
        for (; i < operands.size() && args.size() < kChunk; ++i) {
            args << expr(*operands[i], s).sql;
            runOps += ops[qsizetype(i)];
        }
        if (runOps.isEmpty())
            break;
        acc = QLatin1String("ora_ratio('") + runOps + QLatin1String("', ") +
              args.join(QLatin1String(", ")) + QLatin1Char(')');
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
        // A routine of the suite's schemas.
        if (e.over)
            fail(3001, QStringLiteral("unimplemented feature: OVER on %1 (line %2)")
                           .arg(functionName(n).toUpper())
                           .arg(e.line));
        return Ex{functionName(n) + QLatin1Char('(') + argText + QLatin1Char(')'),
                  ValueKind::Unknown};
    }
    const QString lower = n.parts[0].toLower();
    auto argKind = [&](std::size_t i) {
        return i < args.size() ? args[i].kind : ValueKind::Unknown;
    };
    auto generic = [&]() -> Ex {
        // The parser lets through only the dialect's functions; an engine's
        // own function is never called by a name from a statement.
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(lower.toUpper(), QLatin1Char('"'))));
    };
    const Builtin* b = findBuiltin(lower);
    if (!b)
        return generic();
    auto checkArity = [&]() {
        const int count = int(args.size());
        if (count < b->minArgs || (b->maxArgs >= 0 && count > b->maxArgs))
            fail(909, QStringLiteral("invalid number of arguments for %1").arg(lower.toUpper()));
    };
    // The kind of the first argument from `from` (every `step`) whose kind is known.
    auto firstKnownKind = [&](std::size_t from, std::size_t step) {
        for (std::size_t i = from; i < args.size(); i += step)
            if (args[i].kind != ValueKind::Unknown)
                return args[i].kind;
        return ValueKind::Unknown;
    };
    auto kindOr = [&](ValueKind k) { return b->kind != ValueKind::Unknown ? b->kind : k; };
    using F = Builtin::Form;
    switch (b->form) {
    case F::Native:
        if (!e.star)
            checkArity();
        if ((lower == QLatin1String("max") || lower == QLatin1String("min")) && args.size() == 1 &&
            needsKey(*e.args[0], args[0]))
            // The greatest key, back to its value.
            return Ex{QLatin1String("ora_order_value(") + lower + QLatin1Char('(') + dist +
                          key(args[0].sql) + QLatin1Char(')') + over + QLatin1Char(')'),
                      kindOr(argKind(0))};
        return Ex{lower + QLatin1Char('(') + dist + argText + QLatin1Char(')') + over,
                  kindOr(argKind(0))};
    case F::Aggregate:
        checkArity();
        return Ex{QLatin1String(b->sqlite) + QLatin1Char('(') + dist + argText + QLatin1Char(')') +
                      over,
                  b->kind};
    case F::Ranking:
        if (!e.over)
            fail(30484, QStringLiteral("missing OVER clause for this function"));
        checkArity();
        return Ex{lower + QLatin1Char('(') + argText + QLatin1Char(')') + over, b->kind};
    default:
        break;
    }
    // A built-in used as an analytic function is the engine's.
    if (e.over)
        return generic();
    switch (b->form) {
    case F::Nvl:
    case F::Coalesce:
        checkArity();
        return Ex{QLatin1String("coalesce(") + argText + QLatin1Char(')'), firstKnownKind(0, 1)};
    case F::Nvl2:
        checkArity();
        return Ex{QLatin1String("CASE WHEN ") + args[0].sql + QLatin1String(" IS NOT NULL THEN ") +
                      args[1].sql + QLatin1String(" ELSE ") + args[2].sql + QLatin1String(" END"),
                  firstKnownKind(1, 1)};
    case F::Decode: {
        if (int(args.size()) < b->minArgs)
            fail(938, QStringLiteral("not enough arguments for function DECODE"));
        // DECODE matches NULL with NULL.
        QString out = QStringLiteral("CASE");
        std::size_t i = 1;
        for (; i + 1 < args.size(); i += 2)
            out += QLatin1String(" WHEN ") + args[0].sql + QLatin1String(" IS ") + args[i].sql +
                   QLatin1String(" THEN ") + args[i + 1].sql;
        if (i < args.size())
            out += QLatin1String(" ELSE ") + args[i].sql;
        // the results: every second argument from the third, and the default
        ValueKind kind = firstKnownKind(2, 2);
        if (kind == ValueKind::Unknown && args.size() % 2 == 0)
            kind = argKind(args.size() - 1);
        return Ex{out + QLatin1String(" END"), kind};
    }
    case F::GreatestLeast: {
        if (args.empty())
            fail(938, QStringLiteral("not enough arguments for function %1").arg(lower.toUpper()));
        if (args.size() == 1)
            return args[0];
        const QString engine = QLatin1String(lower == QLatin1String("greatest") ? "max(" : "min(");
        const ValueKind kind = firstKnownKind(0, 1);
        bool keyed = false;
        for (std::size_t i = 0; i < args.size(); ++i)
            keyed = keyed || needsKey(*e.args[i], args[i]);
        if (keyed && kind != ValueKind::Text && kind != ValueKind::Date) {
            // The greatest key, back to its value.
            QStringList keys;
            for (const Ex& a : args)
                keys << key(a.sql);
            return Ex{QLatin1String("ora_order_value(") + engine + keys.join(QLatin1String(", ")) +
                          QLatin1String("))"),
                      kind};
        }
        return Ex{engine + argText + QLatin1Char(')'), kind};
    }
    case F::ToDate:
        checkArity();
        if (argKind(0) == ValueKind::Date)
            return Ex{QLatin1String("ora_trunc_date(") + args[0].sql + QLatin1Char(')'),
                      ValueKind::Date};
        return Ex{QLatin1String(b->sqlite) + QLatin1Char('(') + argText + QLatin1Char(')'),
                  b->kind};
    case F::Function: {
        checkArity();
        const Builtin* use = b;
        if (b->dateForm && argKind(0) == ValueKind::Date)
            use = findUserFunction(b->dateForm);
        return Ex{QLatin1String(use->sqlite) + QLatin1Char('(') + argText + QLatin1Char(')'),
                  use->kind};
    }
    default:
        return generic();
    }
}

Ex Emitter::cast(const Expr& e, const Scope* s) {
    const Ex v = expr(*e.args[0], s);
    const TypeName& t = e.castType;
    const QString& n = t.name;
    auto number = [&](int precision, int scale) {
        return Ex{
            QStringLiteral("ora_cast_number(%1, %2, %3)").arg(v.sql).arg(precision).arg(scale),
            ValueKind::Number};
    };
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL") || n == QLatin1String("DEC")) {
        if (t.precision < 0)
            return Ex{QLatin1String("ora_to_number(") + v.sql + QLatin1Char(')'),
                      ValueKind::Number};
        if (t.precision < 1 || t.precision > 38 || t.scale < -84 || t.scale > 127)
            fail(1727, QStringLiteral("numeric precision specifier is out of range (1 to 38)"));
        return number(t.precision, t.scale < 0 && t.scale != -1 ? t.scale : std::max(t.scale, 0));
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return number(38, 0);
    if (n == QLatin1String("FLOAT") || n == QLatin1String("REAL") ||
        n == QLatin1String("BINARY_DOUBLE") || n == QLatin1String("BINARY_FLOAT"))
        return Ex{QLatin1String("ora_to_number(") + v.sql + QLatin1Char(')'), ValueKind::Number};
    const QString text = v.kind == ValueKind::Date
                             ? QLatin1String("ora_to_char_date(") + v.sql + QLatin1Char(')')
                             : v.sql;
    if (const std::optional<TextCast> textType = textCast(t)) {
        const bool fixed = textType->fixed;
        const int length = textType->length;
        return Ex{
            QStringLiteral("ora_cast_text(%1, %2, %3)").arg(text).arg(length).arg(fixed ? 1 : 0),
            ValueKind::Text};
    }
    if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB"))
        return Ex{QStringLiteral("ora_cast_text(%1, 0, 0)").arg(text), ValueKind::Text};
    if (n == QLatin1String("DATE")) {
        if (v.kind == ValueKind::Date)
            return Ex{v.sql, ValueKind::Date};
        return Ex{QLatin1String("ora_date_in(") + v.sql + QLatin1Char(')'), ValueKind::Date};
    }
    fail(902, QStringLiteral("invalid datatype: %1").arg(safePiece(n)));
}

// ---- statements

QString Emitter::forColumn(const QString& table, const QString& column, const Ex& value) const {
    if (!schema_.columnType)
        return value.sql;
    const auto decl = schema_.columnType(table, column);
    if (!decl)
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(column.toUpper(), QLatin1Char('"'))));
    return convertFor(*decl, value);
}

QStringList Emitter::createIndex(const Statement& st) {
    const TableName index = newObject(st.table);
    const TableName table = tableName(st.onTable);
    if (objectType(table.key) != QLatin1String("table"))
        noSuchObject(st.onTable);
    const QString cols = indexColumns(st, table.key);
    return {QLatin1String(st.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + index.sql +
            QLatin1String(" ON ") + quoteIdent(table.key) + QLatin1String(" (") + cols +
            QLatin1Char(')')};
}

void Emitter::addColumn(const ColumnDef& c, const TableName& t, const Scope& scope,
                        QStringList& out) {
    QString defaultSql;
    if (c.defaultValue) {
        // The engine adds a column only with a constant default: the
        // value, converted for the column as any value written to it, is
        // worked out first and written into the text as a literal.
        const ExprKind k = c.defaultValue->kind;
        if (k != ExprKind::Number && k != ExprKind::String && k != ExprKind::Null &&
            k != ExprKind::DateLiteral)
            fail(3001, QStringLiteral("unimplemented feature: a DEFAULT other than a literal in "
                                      "ALTER TABLE ... ADD (line %1)")
                           .arg(c.defaultValue->line));
        const Scope none;
        out << QLatin1String(kDefaultValueQuery) +
                   convertFor(declaredType(c.type), expr(*c.defaultValue, &none)) +
                   QLatin1Char(')');
        defaultSql = QString(QChar(0));
    }
    // The engine fills the rows there are with the default; without one
    // it adds no NOT NULL column, so the column is held by a check of its
    // own, which the engine also tries on the rows there are: only an
    // empty table takes it, as on the server. Nor does it add a UNIQUE
    // column: a unique index on it follows.
    const bool mandatory = c.notNull && !c.defaultValue;
    QString text = QLatin1String("ALTER TABLE ") + definedName(t) + QLatin1String(" ADD COLUMN ") +
                   columnSql(c, t, scope, defaultSql, !mandatory, false);
    if (mandatory)
        text += QLatin1String(" CONSTRAINT ") +
                quoteIdent(QLatin1String(kMandatoryColumnCheck) + t.defaultAlias.toUpper() +
                           QLatin1Char('.') + c.name.toUpper()) +
                QLatin1String(" CHECK (") + quoteIdent(c.name) + QLatin1String(" IS NOT NULL)");
    // The place of the default is the text's one NUL: a name holding
    // another is refused, so the value can go nowhere else.
    if (text.count(QChar(0)) != (c.defaultValue ? 1 : 0))
        fail(911, QStringLiteral("invalid character in a name"));
    out << text;
    if (c.unique)
        out << QLatin1String("CREATE UNIQUE INDEX main.") +
                   quoteIdent(t.key + QLatin1String("__") + c.name + QLatin1String("__uk")) +
                   QLatin1String(" ON ") + quoteIdent(t.key) + QLatin1String(" (") +
                   quoteIdent(c.name) + QLatin1Char(')');
}

Translation Emitter::statement(const Statement& st) {
    Translation tr;
    using K = Statement::Kind;
    switch (st.kind) {
    case K::Query:
        tr.kind = Translation::Kind::Query;
        named_.clear();
        tr.statements << query(*st.query, nullptr, &tr.columns);
        addUses(tr, named_);
        break;
    case K::Insert:
    case K::Update:
    case K::Delete: {
        named_.clear();
        tr.statements << (st.kind == K::Insert   ? insert(st)
                          : st.kind == K::Update ? update(st)
                                                 : del(st));
        const QString target = tableName(st.table).key;
        addUses(tr, named_, target,
                QLatin1String(st.kind == K::Insert   ? "INSERT"
                              : st.kind == K::Update ? "UPDATE"
                                                     : "DELETE"));
        // Choosing the rows to change reads the table, as the server asks.
        if (st.where)
            addUses(tr, {}, target, QStringLiteral("SELECT"));
        // The rights themselves are the administrator's to change.
        tr.definesSchema = schema_.administered && schema_.administered(target);
        break;
    }
    case K::Call:
        tr.statements << callStatement(st);
        break;
    case K::Block:
        tr.kind = Translation::Kind::Block;
        tr.definesSchema = definesSchema(st);
        for (const StatementPtr& s : st.body) {
            if (s->kind == K::ExecuteImmediate) {
                // Its text is written when its turn comes, against the
                // schema the statements before it have left; the values of
                // its USING are read then, by a query of them.
                QStringList names;
                std::vector<ValueKind> kinds;
                QString values;
                if (s->query) {
                    std::vector<ResultColumn> cols;
                    named_.clear();
                    values = query(*s->query, nullptr, &cols);
                    addUses(tr, named_);
                    names = s->columns;
                    for (const ResultColumn& c : cols)
                        kinds.push_back(c.kind);
                }
                tr.statements << values;
                tr.immediate << s->dynamicText;
                tr.immediateDefines.push_back(definesSchema(*s));
                tr.usingNames.push_back(names);
                tr.usingKinds.push_back(kinds);
                continue;
            }
            const Translation one = statement(*s);
            tr.definesSchema = tr.definesSchema || one.definesSchema;
            for (const ObjectUse& u : one.uses)
                addUses(tr, {}, u.object, u.right);
            for (const QString& text : one.statements) {
                tr.statements << text;
                tr.immediate << QString();
                tr.immediateDefines.push_back(false);
                tr.usingNames.emplace_back();
                tr.usingKinds.emplace_back();
            }
        }
        break;
    case K::ExecuteImmediate:
        break; // only inside a block, above
    case K::CreateTable:
    case K::CreateIndex:
    case K::CreateView:
    case K::Drop:
    case K::AlterAdd:
    case K::Truncate:
        tr.kind = Translation::Kind::Definition;
        tr.definesSchema = true;
        tr.statements << definition(st);
        // Who made a table or view keeps the rights on it.
        if (st.kind == K::CreateTable || st.kind == K::CreateView ||
            (st.kind == K::Drop && st.objectType != QLatin1String("INDEX"))) {
            tr.definedObject = tableName(st.table).key;
            tr.made = st.kind != K::Drop;
        }
        break;
    case K::Grant:
    case K::Revoke:
        // The rights on the file's tables are the session's to keep.
        tr.kind = Translation::Kind::Grant;
        tr.definesSchema = true;
        tr.grantObject = grantedObject(st).key;
        tr.privileges = st.privileges;
        tr.grantees = st.grantees;
        tr.revoke = st.kind == K::Revoke;
        break;
    case K::SetRole:
        tr.kind = Translation::Kind::SetRole;
        tr.role = st.role;
        tr.password = st.password;
        break;
    case K::Commit:
        break; // every statement commits by itself
    }
    return tr;
}

} // namespace

Translation emitSqlite(const Statement& statement, const SchemaLookup& schema) {
    return Emitter(schema).statement(statement);
}

} // namespace zelto::db::sqlite
