// Writes the SQLite text of a syntax tree. This is where the schema is
// consulted (tables, column types, common table expressions), the kind of
// each expression is worked out, and the server's semantics are spelled in
// the engine's terms (see OracleDialect.h).
#include "OracleSqliteEmitter.h"

#include "OracleBuiltins.h"
#include "platform/core/DateTime.h"
#include "platform/db/dialect/OracleParser.h"

#include <QHash>

namespace zelto::db::sqlite {

using namespace dialect;
using namespace syntax;

namespace {

// How many operands one n-ary call or flat AND/OR group takes before the
// emitter groups them: well inside SQLite's limit on function arguments, and
// the grouping keeps the nesting to a handful of levels for any length.
constexpr int kChunk = 50;

QString quoteIdent(const QString& id) {
    QString q = id;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteString(const QString& v) {
    // SQLite reads a statement's text only up to a NUL: such a text goes as
    // the bytes of its UTF-8 form.
    if (v.contains(QChar(0)))
        return QLatin1String("CAST(X'") + QString::fromLatin1(v.toUtf8().toHex()) +
               QLatin1String("' AS TEXT)");
    QString q = v;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

ValueKind kindOfDecl(const QString& decl) {
    const QString d = decl.toUpper();
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return ValueKind::Date;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return ValueKind::Text;
    if (d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("INT")) ||
        d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("DEC")))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

// f(a, b, c, ...) for an associative user function, grouped as
// f(f(a..), f(..), ...) when there are more operands than one call takes.
QString variadic(const char* name, const QStringList& parts) {
    if (parts.size() <= kChunk)
        return QLatin1String(name) + QLatin1Char('(') + parts.join(QLatin1String(", ")) +
               QLatin1Char(')');
    QStringList groups;
    for (qsizetype i = 0; i < parts.size(); i += kChunk)
        groups << variadic(name, parts.mid(i, kChunk));
    return variadic(name, groups);
}

// (a AND b AND ...), grouped the same way.
QString flatLogical(const char* op, const QStringList& parts) {
    const QString sep = QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ');
    if (parts.size() <= kChunk)
        return QLatin1Char('(') + parts.join(sep) + QLatin1Char(')');
    QStringList groups;
    for (qsizetype i = 0; i < parts.size(); i += kChunk)
        groups << flatLogical(op, parts.mid(i, kChunk));
    return flatLogical(op, groups);
}

struct Source {
    QString alias;                     // lower case
    QString table;                     // SQLite table, empty for a derived table
    std::vector<ResultColumn> columns; // derived tables and CTEs
};

struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
};

struct Ex {
    Ex() = default;
    Ex(QString s, ValueKind k) : sql(std::move(s)), kind(k) {}
    QString sql;
    ValueKind kind = ValueKind::Unknown;
    QString columnName; // set for a plain column reference
    bool columnQuoted = false;
};

// A numeric literal. Up to 15 significant digits a double holds it exactly;
// a longer one goes through the exact decimal type as text.
Ex number(const QString& literal) {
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

class Emitter {
public:
    explicit Emitter(const SchemaLookup& schema) : schema_(schema) {}

    Translation statement(const Statement& st);

private:
    // queries
    QString query(const Query& q, const Scope* parent, std::vector<ResultColumn>* cols);
    QString term(const QueryTerm& t, const Scope* parent, std::vector<ResultColumn>* cols,
                 std::shared_ptr<Scope>* scopeOut);
    QString select(const Select& s, const Scope* parent, std::vector<ResultColumn>* cols,
                   std::shared_ptr<Scope>* scopeOut);
    QString tableRef(const TableRef& r, Scope& scope);
    QString tablePrimary(const TableRef& r, Scope& scope);
    QString orderBy(const std::vector<OrderItem>& items, const Scope* scope);
    QString window(const Window& w, const Scope* scope);
    QString tableName(const Name& n, QString* defaultAlias) const;

    // expressions
    Ex expr(const Expr& e, const Scope* s);
    QString list(const std::vector<ExprPtr>& items, const Scope* s, std::size_t from = 0);
    Ex additive(const Expr& e, const Scope* s);
    Ex multiplicative(const Expr& e, const Scope* s);
    Ex name(const Expr& e, const Scope* s);
    Ex columnRef(const Scope* s, const QString& qualifier, bool qualifierQuoted,
                 const QString& column, bool columnQuoted) const;
    Ex call(const Expr& e, const Scope* s);
    Ex cast(const Expr& e, const Scope* s);
    ValueKind lookupColumn(const Scope* s, const QString& qualifier, const QString& column) const;

    // statements
    QString insert(const Statement& st);
    QString update(const Statement& st);
    QString del(const Statement& st);
    QString wrapForColumn(const QString& table, const QString& column, const Ex& value) const;

    const SchemaLookup& schema_;
    QHash<QString, std::vector<ResultColumn>> ctes_;
};

QString functionName(const Name& n) {
    return n.parts.join(QLatin1String("__")).toLower();
}

bool isDual(const Name& n) {
    const QString last = n.parts.last();
    return last.compare(QLatin1String("dual"), Qt::CaseInsensitive) == 0 &&
           (n.parts.size() == 1 || (n.parts.size() == 2 && isSuiteSchema(n.parts[0])));
}

QString Emitter::tableName(const Name& n, QString* defaultAlias) const {
    if (n.parts.size() > 2)
        fail(903, QStringLiteral("invalid table name: %1")
                      .arg(quotedPiece(n.joined(), QLatin1Char('"'))));
    if (n.parts.size() == 2) {
        if (!isSuiteSchema(n.parts[0]))
            fail(942,
                 QStringLiteral("table or view does not exist: %1").arg(safePiece(n.joined())));
        *defaultAlias = n.parts[1].toLower();
        return (n.parts[0] + QLatin1String("__") + n.parts[1]).toLower();
    }
    *defaultAlias = n.parts[0].toLower();
    return n.quoted[0] ? n.parts[0] : n.parts[0].toLower();
}

// ---- queries

QString Emitter::query(const Query& q, const Scope* parent, std::vector<ResultColumn>* cols) {
    QString with;
    if (!q.with.empty()) {
        QStringList parts;
        for (const Cte& cte : q.with) {
            std::vector<ResultColumn> cteCols;
            const QString body = query(*cte.query, parent, &cteCols);
            ctes_.insert(cte.name, cteCols);
            parts << quoteIdent(cte.name) + QLatin1String(" AS (") + body + QLatin1Char(')');
        }
        with = QLatin1String("WITH ") + parts.join(QLatin1String(", ")) + QLatin1Char(' ');
    }
    std::shared_ptr<Scope> firstScope;
    QString body = term(q.terms.front(), parent, cols, &firstScope);
    for (std::size_t i = 1; i < q.terms.size(); ++i) {
        const QString& op = q.setOps[qsizetype(i - 1)];
        std::vector<ResultColumn> ignored;
        std::shared_ptr<Scope> s;
        body += QLatin1Char(' ') + (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op) +
                QLatin1Char(' ') + term(q.terms[i], parent, &ignored, &s);
    }
    if (!q.orderBy.empty())
        body += QLatin1String(" ORDER BY ") + orderBy(q.orderBy, firstScope.get());
    return with + body;
}

QString Emitter::term(const QueryTerm& t, const Scope* parent, std::vector<ResultColumn>* cols,
                      std::shared_ptr<Scope>* scopeOut) {
    if (t.parens) {
        std::vector<ResultColumn> inner;
        const QString sub = query(*t.parens, parent, &inner);
        auto scope = std::make_shared<Scope>();
        scope->parent = parent;
        scope->sources.push_back(Source{QString(), QString(), inner});
        *scopeOut = scope;
        if (cols)
            *cols = inner;
        return QLatin1String("SELECT * FROM (") + sub + QLatin1Char(')');
    }
    return select(*t.select, parent, cols, scopeOut);
}

QString Emitter::select(const Select& sel, const Scope* parent, std::vector<ResultColumn>* cols,
                        std::shared_ptr<Scope>* scopeOut) {
    // The select list refers to the FROM clause: that comes first.
    auto scope = std::make_shared<Scope>();
    scope->parent = parent;
    QStringList refs;
    for (const TableRefPtr& r : sel.from)
        refs << tableRef(*r, *scope);
    QString tail = QLatin1String(" FROM ") + refs.join(QLatin1String(", "));
    if (sel.where)
        tail += QLatin1String(" WHERE ") + expr(*sel.where, scope.get()).sql;
    if (!sel.groupBy.empty())
        tail += QLatin1String(" GROUP BY ") + list(sel.groupBy, scope.get());
    if (sel.having)
        tail += QLatin1String(" HAVING ") + expr(*sel.having, scope.get()).sql;

    QStringList items;
    for (const SelectItem& item : sel.items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            items << QStringLiteral("*");
            continue;
        case SelectItem::Kind::TableStar:
            items << quoteIdent(item.table.toLower()) + QLatin1String(".*");
            continue;
        case SelectItem::Kind::Expr:
            break;
        }
        const Ex e = expr(*item.expr, scope.get());
        QString name = item.alias;
        if (name.isEmpty()) {
            if (!e.columnName.isEmpty())
                name = e.columnQuoted ? e.columnName : e.columnName.toUpper();
            else
                name = item.itemText;
        }
        if (cols)
            cols->push_back(ResultColumn{name, e.kind});
        items << e.sql + QLatin1String(" AS ") + quoteIdent(name);
    }
    *scopeOut = scope;
    return QLatin1String("SELECT ") + (sel.distinct ? QStringLiteral("DISTINCT ") : QString()) +
           items.join(QLatin1String(", ")) + tail;
}

QString Emitter::tableRef(const TableRef& r, Scope& scope) {
    QString out = tablePrimary(r, scope);
    for (const Join& j : r.joins) {
        out += QLatin1Char(' ') + j.type + QLatin1Char(' ') + tablePrimary(*j.right, scope);
        if (j.on)
            out += QLatin1String(" ON ") + expr(*j.on, &scope).sql;
    }
    return out;
}

QString Emitter::tablePrimary(const TableRef& r, Scope& scope) {
    switch (r.kind) {
    case TableRef::Kind::Derived: {
        std::vector<ResultColumn> cols;
        const QString sub = query(*r.query, scope.parent, &cols);
        scope.sources.push_back(Source{r.alias.toLower(), QString(), cols});
        return QLatin1Char('(') + sub + QLatin1Char(')') +
               (r.alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoteIdent(r.alias));
    }
    case TableRef::Kind::Parens:
        return QLatin1Char('(') + tableRef(*r.inner, scope) + QLatin1Char(')');
    case TableRef::Kind::Table:
        break;
    }
    const Name& n = r.name;
    const QString& alias = r.alias;
    if (isDual(n)) {
        const QString a = alias.isEmpty() ? QStringLiteral("dual") : alias;
        scope.sources.push_back(Source{
            a.toLower(), QString(), {ResultColumn{QStringLiteral("DUMMY"), ValueKind::Text}}});
        return QLatin1String("(SELECT 'X' AS \"DUMMY\") AS ") + quoteIdent(a);
    }
    if (n.parts.size() == 1 && ctes_.contains(n.parts[0].toLower())) {
        const QString name = n.parts[0].toLower();
        const QString a = alias.isEmpty() ? name : alias;
        scope.sources.push_back(Source{a.toLower(), QString(), ctes_.value(name)});
        return quoteIdent(name) +
               (alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoteIdent(alias));
    }
    QString defaultAlias;
    const QString table = tableName(n, &defaultAlias);
    const QString a = alias.isEmpty() ? defaultAlias : alias;
    scope.sources.push_back(Source{a.toLower(), table, {}});
    QString out = quoteIdent(table);
    if (!alias.isEmpty() || a != table)
        out += QLatin1String(" AS ") + quoteIdent(a);
    return out;
}

QString Emitter::orderBy(const std::vector<OrderItem>& items, const Scope* scope) {
    QStringList out;
    for (const OrderItem& item : items) {
        QString nulls;
        switch (item.nulls) {
        case OrderItem::Nulls::First:
            nulls = QStringLiteral(" NULLS FIRST");
            break;
        case OrderItem::Nulls::Last:
            nulls = QStringLiteral(" NULLS LAST");
            break;
        case OrderItem::Nulls::Default:
            // The server sorts NULL as the greatest value.
            nulls = item.desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            break;
        }
        out << expr(*item.expr, scope).sql +
                   (item.desc ? QLatin1String(" DESC") : QLatin1String(" ASC")) + nulls;
    }
    return out.join(QLatin1String(", "));
}

QString Emitter::window(const Window& w, const Scope* scope) {
    QString out;
    if (!w.partitionBy.empty())
        out += QLatin1String("PARTITION BY ") + list(w.partitionBy, scope);
    if (!w.orderBy.empty())
        out += QLatin1String(out.isEmpty() ? "" : " ") + QLatin1String("ORDER BY ") +
               orderBy(w.orderBy, scope);
    if (!w.frame.isEmpty())
        out += QLatin1Char(' ') + w.frame;
    return QLatin1String(" OVER (") + out + QLatin1Char(')');
}

// ---- expressions

QString Emitter::list(const std::vector<ExprPtr>& items, const Scope* s, std::size_t from) {
    QStringList parts;
    for (std::size_t i = from; i < items.size(); ++i)
        parts << expr(*items[i], s).sql;
    return parts.join(QLatin1String(", "));
}

Ex Emitter::expr(const Expr& e, const Scope* s) {
    auto wrap = [](const QString& sql) {
        return Ex{QLatin1Char('(') + sql + QLatin1Char(')'), ValueKind::Number};
    };
    const QString notText = e.negated ? QStringLiteral(" NOT") : QString();
    switch (e.kind) {
    case ExprKind::Number:
        return number(e.text);
    case ExprKind::String:
        // The server treats the empty string as NULL.
        return Ex{e.text.isEmpty() ? QStringLiteral("NULL") : quoteString(e.text), ValueKind::Text};
    case ExprKind::Null:
        return Ex{QStringLiteral("NULL"), ValueKind::Unknown};
    case ExprKind::Param:
        // A date bound to the statement stays a date.
        return Ex{QLatin1Char(':') + e.text.toLower(),
                  schema_.isDateParam && schema_.isDateParam(e.text) ? ValueKind::Date
                                                                     : ValueKind::Unknown};
    case ExprKind::DateLiteral: {
        const auto d = DateTime::fromIsoString(e.text);
        if (!d)
            fail(1861, QStringLiteral("literal does not match format string"));
        return Ex{QString::number(d->days(), 'f', 0), ValueKind::Date};
    }
    case ExprKind::Sysdate:
        return Ex{QStringLiteral("ora_sysdate()"), ValueKind::Date};
    case ExprKind::User:
        return Ex{QStringLiteral("ora_user()"), ValueKind::Text};
    case ExprKind::Name: {
        Ex r = name(e, s);
        if (e.grouped)
            r.columnName.clear(); // "(a)" names its column "(A)"
        return r;
    }
    case ExprKind::Call:
        return call(e, s);
    case ExprKind::Negate: {
        const Ex a = expr(*e.args[0], s);
        return Ex{QLatin1String("ora_neg(") + a.sql + QLatin1Char(')'), a.kind};
    }
    case ExprKind::Not:
        return Ex{QLatin1String("(NOT ") + expr(*e.args[0], s).sql + QLatin1Char(')'),
                  ValueKind::Number};
    case ExprKind::And:
    case ExprKind::Or: {
        QStringList parts;
        for (const ExprPtr& a : e.args)
            parts << expr(*a, s).sql;
        return Ex{flatLogical(e.kind == ExprKind::And ? "AND" : "OR", parts), ValueKind::Number};
    }
    case ExprKind::Additive:
        return additive(e, s);
    case ExprKind::Multiplicative:
        return multiplicative(e, s);
    case ExprKind::Compare:
        return wrap(expr(*e.args[0], s).sql + QLatin1Char(' ') + e.text + QLatin1Char(' ') +
                    expr(*e.args[1], s).sql);
    case ExprKind::IsNull:
        return wrap(expr(*e.args[0], s).sql +
                    (e.negated ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL")));
    case ExprKind::Between:
        return wrap(expr(*e.args[0], s).sql + notText + QLatin1String(" BETWEEN ") +
                    expr(*e.args[1], s).sql + QLatin1String(" AND ") + expr(*e.args[2], s).sql);
    case ExprKind::InList:
        return wrap(expr(*e.args[0], s).sql + notText + QLatin1String(" IN (") +
                    list(e.args, s, 1) + QLatin1Char(')'));
    case ExprKind::InQuery:
        return wrap(expr(*e.args[0], s).sql + notText + QLatin1String(" IN (") +
                    query(*e.query, s, nullptr) + QLatin1Char(')'));
    case ExprKind::Like: {
        QString out =
            expr(*e.args[0], s).sql + notText + QLatin1String(" LIKE ") + expr(*e.args[1], s).sql;
        if (e.args.size() > 2)
            out += QLatin1String(" ESCAPE ") + expr(*e.args[2], s).sql;
        return wrap(out);
    }
    case ExprKind::Exists:
        return Ex{QLatin1String("EXISTS (") + query(*e.query, s, nullptr) + QLatin1Char(')'),
                  ValueKind::Number};
    case ExprKind::Subquery: {
        std::vector<ResultColumn> cols;
        const QString sub = query(*e.query, s, &cols);
        return Ex{QLatin1Char('(') + sub + QLatin1Char(')'),
                  cols.empty() ? ValueKind::Unknown : cols.front().kind};
    }
    case ExprKind::Row:
        return Ex{QLatin1Char('(') + list(e.args, s) + QLatin1Char(')'), ValueKind::Unknown};
    case ExprKind::Case: {
        QString out = QStringLiteral("CASE");
        std::size_t i = 0;
        if (e.caseOperand)
            out += QLatin1Char(' ') + expr(*e.args[i++], s).sql;
        const std::size_t whenEnd = e.args.size() - (e.caseElse ? 1 : 0);
        ValueKind kind = ValueKind::Unknown;
        for (; i < whenEnd; i += 2) {
            out += QLatin1String(" WHEN ") + expr(*e.args[i], s).sql;
            const Ex r = expr(*e.args[i + 1], s);
            if (kind == ValueKind::Unknown)
                kind = r.kind;
            out += QLatin1String(" THEN ") + r.sql;
        }
        if (e.caseElse) {
            const Ex r = expr(*e.args.back(), s);
            if (kind == ValueKind::Unknown)
                kind = r.kind;
            out += QLatin1String(" ELSE ") + r.sql;
        }
        return Ex{out + QLatin1String(" END"), kind};
    }
    case ExprKind::Cast:
        return cast(e, s);
    }
    fail(600, QStringLiteral("internal error code, arguments: [translator], [expression kind %1]")
                  .arg(int(e.kind)));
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

// The operands of a chain of * and /, with the operator before each (the
// first has "*"); a chain in parentheses inside another is one chain with it:
// a / (b * c) is a / b / c.
void flattenProduct(const Expr& e, bool divided, std::vector<const Expr*>& operands, QString& ops) {
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        const bool div = i > 0 && e.ops[qsizetype(i - 1)] == QLatin1String("/");
        const Expr& a = *e.args[i];
        if (a.kind == ExprKind::Multiplicative) {
            flattenProduct(a, divided != div, operands, ops);
            continue;
        }
        operands.push_back(&a);
        ops += (divided != div) ? QLatin1Char('/') : QLatin1Char('*');
    }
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

Ex Emitter::name(const Expr& e, const Scope* s) {
    const Name& n = e.name;
    // A routine of a suite schema may be called without parentheses.
    if (isSuiteSchema(n.parts[0]) && !n.quoted[0]) {
        if (n.parts.size() == 3 && schema_.tableExists &&
            schema_.tableExists((n.parts[0] + QLatin1String("__") + n.parts[1]).toLower()))
            return columnRef(s, n.parts[1], n.quoted[1], n.parts[2], n.quoted[2]);
        if (n.parts.size() >= 2)
            return Ex{functionName(n) + QLatin1String("()"), ValueKind::Unknown};
    }
    if (n.parts.size() > 2)
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(n.joined().toUpper(), QLatin1Char('"'))));
    if (n.parts.size() == 1)
        return columnRef(s, QString(), false, n.parts[0], n.quoted[0]);
    return columnRef(s, n.parts[0], n.quoted[0], n.parts[1], n.quoted[1]);
}

ValueKind Emitter::lookupColumn(const Scope* s, const QString& qualifier,
                                const QString& column) const {
    for (const Scope* sc = s; sc; sc = sc->parent) {
        for (const Source& src : sc->sources) {
            if (!qualifier.isEmpty() && src.alias != qualifier.toLower())
                continue;
            if (!src.table.isEmpty()) {
                if (schema_.columnType) {
                    if (auto decl = schema_.columnType(src.table, column))
                        return kindOfDecl(*decl);
                }
            } else {
                for (const ResultColumn& c : src.columns)
                    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                        return c.kind;
            }
            if (!qualifier.isEmpty())
                return ValueKind::Unknown;
        }
    }
    return ValueKind::Unknown;
}

Ex Emitter::columnRef(const Scope* s, const QString& qualifier, bool qualifierQuoted,
                      const QString& column, bool columnQuoted) const {
    const QString col = quoteIdent(columnQuoted ? column : column.toLower());
    Ex e;
    if (qualifier.isEmpty()) {
        e = Ex{col, lookupColumn(s, QString(), column)};
    } else {
        const QString qual = qualifierQuoted ? qualifier : qualifier.toLower();
        e = Ex{quoteIdent(qual) + QLatin1Char('.') + col, lookupColumn(s, qual, column)};
    }
    e.columnName = column;
    e.columnQuoted = columnQuoted;
    return e;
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
    auto kindOr = [&](ValueKind k) { return b->kind != ValueKind::Unknown ? b->kind : k; };
    using F = Builtin::Form;
    switch (b->form) {
    case F::Native:
        if (!e.star)
            checkArity();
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
        checkArity();
        return Ex{QLatin1String("coalesce(") + argText + QLatin1Char(')'),
                  argKind(0) != ValueKind::Unknown ? argKind(0) : argKind(1)};
    case F::Coalesce:
        checkArity();
        return Ex{QLatin1String("coalesce(") + argText + QLatin1Char(')'), argKind(0)};
    case F::Nvl2:
        checkArity();
        return Ex{QLatin1String("CASE WHEN ") + args[0].sql + QLatin1String(" IS NOT NULL THEN ") +
                      args[1].sql + QLatin1String(" ELSE ") + args[2].sql + QLatin1String(" END"),
                  argKind(1)};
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
        return Ex{out + QLatin1String(" END"), argKind(2)};
    }
    case F::GreatestLeast:
        if (args.empty())
            fail(938, QStringLiteral("not enough arguments for function %1").arg(lower.toUpper()));
        if (args.size() == 1)
            return args[0];
        return Ex{QLatin1String(lower == QLatin1String("greatest") ? "max(" : "min(") + argText +
                      QLatin1Char(')'),
                  argKind(0)};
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
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") ||
        n == QLatin1String("NVARCHAR2") || n == QLatin1String("CHAR") ||
        n == QLatin1String("NCHAR")) {
        const bool fixed = n == QLatin1String("CHAR") || n == QLatin1String("NCHAR");
        const int length = t.precision < 0 ? (fixed ? 1 : -1) : t.precision;
        if (length == -1)
            fail(906, QStringLiteral("missing left parenthesis: %1 needs a length").arg(n));
        if (length < 1 || length > 32767)
            fail(910, QStringLiteral("specified length too long for its datatype"));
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

QString Emitter::wrapForColumn(const QString& table, const QString& column, const Ex& value) const {
    if (!schema_.columnType)
        return value.sql;
    const auto decl = schema_.columnType(table, column);
    if (!decl)
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(column.toUpper(), QLatin1Char('"'))));
    switch (kindOfDecl(*decl)) {
    case ValueKind::Number:
        return QLatin1String("ora_number_in(") + value.sql + QLatin1Char(')');
    case ValueKind::Date:
        return QLatin1String("ora_date_in(") + value.sql + QLatin1Char(')');
    case ValueKind::Text:
        return QLatin1String("ora_text_in(") + value.sql + QLatin1Char(')');
    case ValueKind::Unknown:
        break;
    }
    return value.sql;
}

QString Emitter::insert(const Statement& st) {
    QString defaultAlias;
    const QString table = tableName(st.table, &defaultAlias);
    if (schema_.tableExists && !schema_.tableExists(table))
        fail(942, QStringLiteral("table or view does not exist: %1")
                      .arg(safePiece(st.table.joined().toUpper())));
    QStringList quotedCols;
    for (const QString& c : st.columns)
        quotedCols << quoteIdent(c);
    QString out =
        QLatin1String("INSERT INTO ") + quoteIdent(table) +
        (st.columns.isEmpty()
             ? QString()
             : QLatin1String(" (") + quotedCols.join(QLatin1String(", ")) + QLatin1Char(')'));
    if (st.hasValues) {
        const Scope scope;
        std::vector<Ex> values;
        for (const ExprPtr& v : st.values)
            values.push_back(expr(*v, &scope));
        const int nValues = int(values.size());
        if (!st.columns.isEmpty() && nValues != st.columns.size())
            fail(st.columns.size() > nValues ? 947 : 913, st.columns.size() > nValues
                                                              ? QStringLiteral("not enough values")
                                                              : QStringLiteral("too many values"));
        QStringList vals;
        for (std::size_t i = 0; i < values.size(); ++i)
            vals << (st.columns.isEmpty() ? values[i].sql
                                          : wrapForColumn(table, st.columns[int(i)], values[i]));
        return out + QLatin1String(" VALUES (") + vals.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return out + QLatin1Char(' ') + query(*st.query, nullptr, nullptr);
}

QString Emitter::update(const Statement& st) {
    QString defaultAlias;
    const QString table = tableName(st.table, &defaultAlias);
    if (schema_.tableExists && !schema_.tableExists(table))
        fail(942, QStringLiteral("table or view does not exist: %1")
                      .arg(safePiece(st.table.joined().toUpper())));
    const QString a = st.alias.isEmpty() ? defaultAlias : st.alias;
    Scope scope;
    scope.sources.push_back(Source{a, table, {}});
    QStringList sets;
    for (qsizetype i = 0; i < st.columns.size(); ++i) {
        const Ex v = expr(*st.values[std::size_t(i)], &scope);
        sets << quoteIdent(st.columns[i]) + QLatin1String(" = ") +
                    wrapForColumn(table, st.columns[i], v);
    }
    QString out = QLatin1String("UPDATE ") + quoteIdent(table) + QLatin1String(" AS ") +
                  quoteIdent(a) + QLatin1String(" SET ") + sets.join(QLatin1String(", "));
    if (st.where)
        out += QLatin1String(" WHERE ") + expr(*st.where, &scope).sql;
    return out;
}

QString Emitter::del(const Statement& st) {
    QString defaultAlias;
    const QString table = tableName(st.table, &defaultAlias);
    const QString a = st.alias.isEmpty() ? defaultAlias : st.alias;
    Scope scope;
    scope.sources.push_back(Source{a, table, {}});
    QString out =
        QLatin1String("DELETE FROM ") + quoteIdent(table) + QLatin1String(" AS ") + quoteIdent(a);
    if (st.where)
        out += QLatin1String(" WHERE ") + expr(*st.where, &scope).sql;
    return out;
}

Translation Emitter::statement(const Statement& st) {
    Translation tr;
    using K = Statement::Kind;
    switch (st.kind) {
    case K::Query:
        tr.kind = Translation::Kind::Query;
        tr.statements << query(*st.query, nullptr, &tr.columns);
        break;
    case K::Insert:
        tr.statements << insert(st);
        break;
    case K::Update:
        tr.statements << update(st);
        break;
    case K::Delete:
        tr.statements << del(st);
        break;
    case K::Call: {
        QStringList args;
        const Scope none;
        for (const ExprPtr& a : st.args)
            args << expr(*a, &none).sql;
        tr.statements << QLatin1String("SELECT ") + functionName(st.routine) + QLatin1Char('(') +
                             args.join(QLatin1String(", ")) + QLatin1Char(')');
        break;
    }
    case K::Block:
        tr.kind = Translation::Kind::Block;
        for (const StatementPtr& s : st.body)
            tr.statements << statement(*s).statements;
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
