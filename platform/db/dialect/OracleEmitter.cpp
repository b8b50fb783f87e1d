/*
 * Writes a parsed Oracle statement as SQL text for the engine in use, asking engine questions such
 * as orderBySelectNames() or keyHoldsNoNull() where the forms differ. A query goes from query
 * through term to select, which reads the FROM clause first so that its Scope knows the sources
 * before any expression is written. expr returns the text together with a value kind, and the
 * kinds travel up through result columns to outer queries, sort keys and column conversions. ctes_
 * carries the WITH queries' columns to later table references, and checkNames_ keeps generated
 * constraint names apart within one definition. Errors leave through fail with the server's error
 * numbers, and the code after such a call counts on its not returning.
 */
#include "OracleEmitter.h"

#include "OracleParser.h"

namespace zelto::db::dialect {

using namespace syntax;

QString quoteIdent(const QString& id) {
    QString q = id;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Splits a long argument list into nested calls of at most kEmitChunk arguments. With a chunk of
// 3, seven arguments become f(f(a, b, c), f(d, e, f), f(g)). The function must therefore give the
// same result when nested, and return its argument unchanged when it has just one. The chunk has
// to be greater than 1, or the recursion would not shorten the list.
QString variadic(const QString& name, const QStringList& parts) {
    if (parts.size() <= kEmitChunk)
        return name + QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
    QStringList groups;
    for (qsizetype i = 0; i < parts.size(); i += kEmitChunk)
        groups << variadic(name, parts.mid(i, kEmitChunk));
    return variadic(name, groups);
}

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

// Joins conditions with AND or OR, and puts groups of kEmitChunk in their own parentheses when
// there are more. Regrouping leaves the result unchanged because both operators are associative,
// also with NULL operands. As in variadic, a chunk of 1 would never end.
QString flatLogical(const char* op, const QStringList& parts) {
    const QString sep = QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ');
    if (parts.size() <= kEmitChunk)
        return QLatin1Char('(') + parts.join(sep) + QLatin1Char(')');
    QStringList groups;
    for (qsizetype i = 0; i < parts.size(); i += kEmitChunk)
        groups << flatLogical(op, parts.mid(i, kEmitChunk));
    return flatLogical(op, groups);
}

// Finds the kind by pieces of the type's name, so lengths and precisions do no harm: VARCHAR2(20)
// holds CHAR and is text, TIMESTAMP(6) holds TIME and is a date. The first group that matches
// wins, so moving a test can change the kind of a type whose name holds pieces of two groups.
ValueKind kindOfType(const QString& type) {
    const QString d = type.toUpper();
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

// True for a bare DUAL in any case, or one qualified by a suite schema; under another schema the
// name is an ordinary table. The name must have at least one part.
bool isDual(const Name& n) {
    const QString last = n.parts.last();
    return last.compare(QLatin1String("dual"), Qt::CaseInsensitive) == 0 &&
           (n.parts.size() == 1 || (n.parts.size() == 2 && isSuiteSchema(n.parts[0])));
}

// ---- queries

QString OracleEmitter::query(const Query& q, const Scope* parent, std::vector<ResultColumn>* cols,
                             bool outer) {
    QString with;
    if (!q.with.empty()) {
        QStringList parts;
        for (const Cte& cte : q.with) {
            std::vector<ResultColumn> cteCols;
            // The columns are registered only after the body is written, so a later WITH query and
            // the main query see this one, while its own body does not find itself in ctes_
            // through this entry.
            const QString body = query(*cte.query, parent, &cteCols);
            ctes_.insert(cte.name, cteCols);
            parts << quoteIdent(cte.name) + QLatin1String(" AS (") + body + QLatin1Char(')');
        }
        with = QLatin1String("WITH ") + parts.join(QLatin1String(", ")) + QLatin1Char(' ');
    }
    std::vector<ResultColumn> firstCols;
    std::shared_ptr<Scope> firstScope;
    // The first term alone gives a compound query its column names and kinds. The later terms
    // still need somewhere to put theirs, but those are dropped.
    QString body = term(q.terms.front(), parent, &firstCols, &firstScope, outer);
    for (std::size_t i = 1; i < q.terms.size(); ++i) {
        const QString& op = q.setOps[qsizetype(i - 1)];
        std::vector<ResultColumn> ignored;
        std::shared_ptr<Scope> s;
        body += QLatin1Char(' ') + (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op) +
                QLatin1Char(' ') + term(q.terms[i], parent, &ignored, &s, outer);
    }
    if (!q.orderBy.empty()) {
        QString around;
        // An empty answer from compoundOrder means that no term needs a sort key, or that a term
        // could not be matched to a result column. The ORDER BY is then appended to the query as
        // usual, below.
        if (q.terms.size() > 1 && !orderBySelectNames())
            around = compoundOrder(q, with + body, firstCols, *firstScope);
        if (!around.isEmpty()) {
            if (cols)
                *cols = firstCols;
            return around;
        }
        if (q.terms.size() > 1 && orderBySelectNames()) {
            // The order of a compound query names its result columns.
            auto scope = std::make_shared<Scope>();
            scope->parent = parent;
            scope->outputNames = firstScope->outputNames;
            // The source has neither alias nor table key, so lookupColumn finds these result
            // columns by a bare name only; a qualified name passes it by and goes on to the parent
            // scope.
            scope->sources.push_back(Source{QString(), QString(), firstCols});
            body += QLatin1String(" ORDER BY ") + orderBy(q.orderBy, scope.get());
        } else {
            // A compound query's order names its result columns, left as
            // they are where compoundOrder found no key needed.
            body += QLatin1String(" ORDER BY ") +
                    orderBy(q.orderBy, firstScope.get(), true, q.terms.size() == 1);
        }
    }
    if (cols)
        *cols = firstCols;
    return with + body;
}

QString OracleEmitter::term(const QueryTerm& t, const Scope* parent,
                            std::vector<ResultColumn>* cols, std::shared_ptr<Scope>* scopeOut,
                            bool outer) {
    // A term in parentheses is a whole query, perhaps with its own ORDER BY, so it is wrapped as a
    // derived table that can stand beside EXCEPT or UNION. Its scope gets the inner result columns
    // as a source but no items, so namedItem finds nothing in it and compoundOrder gives up on
    // such a first term.
    if (t.parens) {
        std::vector<ResultColumn> inner;
        const QString sub = query(*t.parens, parent, &inner, outer);
        auto scope = std::make_shared<Scope>();
        scope->parent = parent;
        scope->sources.push_back(Source{QString(), QString(), inner});
        *scopeOut = scope;
        if (cols)
            *cols = inner;
        return QLatin1String("SELECT * FROM (") + sub + QLatin1Char(')') + derivedAlias(QString());
    }
    return select(*t.select, parent, cols, scopeOut, outer);
}

QString OracleEmitter::select(const Select& sel, const Scope* parent,
                              std::vector<ResultColumn>* cols, std::shared_ptr<Scope>* scopeOut,
                              bool outer) {
    // The select list refers to the FROM clause: that comes first.
    auto scope = std::make_shared<Scope>();
    scope->parent = parent;
    QStringList refs;
    // Each call adds its tables to the scope's sources. WHERE, GROUP BY, HAVING and the select
    // list look their columns up there, so none of them may be written before this loop has ended.
    for (const TableRefPtr& r : sel.from)
        refs << tableRef(*r, *scope);
    QString tail = QLatin1String(" FROM ") + refs.join(QLatin1String(", "));
    if (sel.where)
        tail += QLatin1String(" WHERE ") + expr(*sel.where, scope.get()).sql;
    if (!sel.groupBy.empty()) {
        QStringList keys;
        for (const ExprPtr& g : sel.groupBy)
            keys << groupKey(*g, expr(*g, scope.get()));
        tail += QLatin1String(" GROUP BY ") + keys.join(QLatin1String(", "));
    }
    if (sel.having)
        tail += QLatin1String(" HAVING ") + expr(*sel.having, scope.get()).sql;

    QStringList items;
    for (const SelectItem& item : sel.items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            items << QStringLiteral("*");
            // A star adds neither a result column nor an item, because its columns are not spelled
            // out here. The flag warns namedItem that positions no longer match the items: in
            // SELECT t.*, a the entry a is items[0], but not result column 1.
            scope->star = true;
            continue;
        case SelectItem::Kind::TableStar:
            items << quoteIdent(item.table.toLower()) + QLatin1String(".*");
            scope->star = true;
            continue;
        case SelectItem::Kind::Expr:
            break;
        }
        const Ex e = expr(*item.expr, scope.get());
        QString name = item.alias;
        // The result name follows the server's rules. An alias with lower-case letters, such as
        // "Total", must have been quoted; a plain column a is reported as A, a quoted one keeps
        // its case; anything else, such as a+1, is named by its own text. expr clears columnName
        // for a column in parentheses so that it takes this last way.
        bool quotedName = !name.isEmpty() && name != name.toUpper();
        if (name.isEmpty()) {
            if (!e.columnName.isEmpty()) {
                name = e.columnQuoted ? e.columnName : e.columnName.toUpper();
                quotedName = e.columnQuoted;
            } else {
                name = item.itemText;
                quotedName = true;
            }
        }
        if (cols)
            cols->push_back(ResultColumn{name, e.kind});
        // The item keeps its sort key as well as its name, so that ORDER BY 1 or ORDER BY alias
        // can later sort by the key. The keyed flag is set only when the key differs from the
        // item's own text; otherwise the position or alias can stay as written.
        const QString key = orderKey(*item.expr, e);
        scope->items.push_back(Scope::Item{name, quotedName, key, key != e.sql});
        items << selectItem(e, name, quotedName, outer, *scope);
    }
    *scopeOut = scope;
    return QLatin1String("SELECT ") + (sel.distinct ? QStringLiteral("DISTINCT ") : QString()) +
           items.join(QLatin1String(", ")) + tail;
}

QString OracleEmitter::tableRef(const TableRef& r, Scope& scope) {
    QString out = tablePrimary(r, scope);
    for (const Join& j : r.joins) {
        // The right-hand table enters the scope before its ON condition is written, so the
        // condition can name both sides of the join, and any table joined before it. Tables joined
        // later are not yet visible.
        out += QLatin1Char(' ') + j.type + QLatin1Char(' ') + tablePrimary(*j.right, scope);
        if (j.on)
            out += QLatin1String(" ON ") + expr(*j.on, &scope).sql;
    }
    return out;
}

QString OracleEmitter::tablePrimary(const TableRef& r, Scope& scope) {
    switch (r.kind) {
    case TableRef::Kind::Derived: {
        std::vector<ResultColumn> cols;
        // The subquery gets the enclosing query's parent, not this scope, so it cannot see its
        // neighbours in the same FROM clause but can still reach an outer query's columns.
        const QString sub = query(*r.query, scope.parent, &cols);
        // Aliases go into the sources in lower case, since lookupColumn lowers the qualifier
        // before it compares. The columns found inside carry their kinds outwards.
        scope.sources.push_back(Source{r.alias.toLower(), QString(), cols});
        return QLatin1Char('(') + sub + QLatin1Char(')') + derivedAlias(r.alias);
    }
    case TableRef::Kind::Parens:
        return QLatin1Char('(') + tableRef(*r.inner, scope) + QLatin1Char(')');
    case TableRef::Kind::Table:
        break;
    }
    const Name& n = r.name;
    const QString& alias = r.alias;
    // DUAL is tested before the WITH names and the stored tables, so it wins over either of that
    // name. Its one column, DUMMY, is registered as text.
    if (isDual(n)) {
        const QString a = alias.isEmpty() ? QStringLiteral("dual") : alias;
        scope.sources.push_back(Source{
            a.toLower(), QString(), {ResultColumn{QStringLiteral("DUMMY"), ValueKind::Text}}});
        return dualTable(a);
    }
    // Only an unqualified name can mean a WITH query, and it comes before a stored table of the
    // same name. The source keeps the columns recorded by query and no table key, so their kinds
    // come from there and not from the catalogue.
    if (n.parts.size() == 1 && ctes_.contains(n.parts[0].toLower())) {
        const QString name = n.parts[0].toLower();
        const QString a = alias.isEmpty() ? name : alias;
        scope.sources.push_back(Source{a.toLower(), QString(), ctes_.value(name)});
        return quoteIdent(name) +
               (alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoteIdent(alias));
    }
    const TableName t = tableName(n);
    const QString a = alias.isEmpty() ? t.defaultAlias : alias;
    // The columns stay empty for a stored table: its key makes lookupColumn ask columnType
    // instead. The default alias is registered even when it is not written out, so that columns
    // qualified by the table's name are found.
    scope.sources.push_back(Source{a.toLower(), t.key, {}});
    QString out = t.sql;
    if (!alias.isEmpty() || writesDefaultAlias(n, t, a))
        out += QLatin1String(" AS ") + quoteIdent(a);
    return out;
}

namespace {

// Where an ORDER BY term puts NULLs, said outright: the server sorts NULL as
// the greatest value, where the engines' defaults differ.
QString nullsPlace(const OrderItem& item) {
    switch (item.nulls) {
    case OrderItem::Nulls::First:
        return QStringLiteral(" NULLS FIRST");
    case OrderItem::Nulls::Last:
        return QStringLiteral(" NULLS LAST");
    case OrderItem::Nulls::Default:
        break;
    }
    // With NULL as the greatest value, 1, NULL, 3 sorts as 1, 3, NULL ascending and as NULL, 3, 1
    // descending.
    return item.desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
}

// The item of a select list an ORDER BY term names by its position or, a
// bare name, by its alias (as the engine reads such a term); nullptr when none.
const Scope::Item* namedItem(const Expr& e, const Scope& scope) {
    // Parentheses make an expression of a term: (1) is the constant 1 and no position, and (a) is
    // no alias.
    if (e.grouped)
        return nullptr;
    if (e.kind == ExprKind::Number) {
        bool whole = false;
        const int position = e.text.toInt(&whole);
        // A number that is not whole, such as 1.5, is no position, and neither is 0 or one past
        // the last item. After a star the items no longer line up with the result columns, so
        // positions are refused altogether.
        if (!whole || scope.star || position < 1 || std::size_t(position) > scope.items.size())
            return nullptr;
        return &scope.items[std::size_t(position - 1)];
    }
    if (e.kind != ExprKind::Name || e.name.parts.size() != 1)
        return nullptr;
    for (const Scope::Item& item : scope.items)
        if (item.name.compare(e.name.parts[0], Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

} // namespace

// Sorts a compound query by keys from outside: the query, WITH clause included, becomes a derived
// table, and the ORDER BY applies key expressions to its result columns. It returns an empty
// string when that is not needed or not possible, and the caller then orders the compound query
// itself.
QString OracleEmitter::compoundOrder(const Query& q, const QString& body,
                                     const std::vector<ResultColumn>& cols, const Scope& first) {
    QStringList out;
    bool anyKey = false;
    for (const OrderItem& item : q.orderBy) {
        const Scope::Item* named = namedItem(*item.expr, first);
        // One term that names no item stops the whole rewrite, since the terms must all be sorted
        // at the same level. A star stops it too, because the index taken below would then point
        // at the wrong column.
        if (!named || first.star)
            return {};
        // The pointer leads into first.items, so the difference is the item's index. It fits cols
        // because select adds one result column and one item for each expression, in step, as long
        // as there is no star.
        const auto at = std::size_t(named - first.items.data());
        const QString column = quoteIdent(named->name);
        const QString key = resultOrderKey(column, cols[at].kind);
        anyKey = anyKey || key != column;
        const QString nulls = nullsPlace(item);
        out << key + (item.desc ? QLatin1String(" DESC") : QLatin1String(" ASC")) + nulls;
    }
    // If every key is just the column itself, the extra query level would gain nothing.
    if (!anyKey)
        return {};
    return QLatin1String("SELECT * FROM (") + body + QLatin1Char(')') + derivedAlias(QString()) +
           QLatin1String(" ORDER BY ") + out.join(QLatin1String(", "));
}

// Writes the terms of an ORDER BY, trying three readings in turn: a select alias, where the engine
// orders by names; the key of an item named by position or alias; and last the term as an
// expression. With aliases false, as window passes it, the first two are skipped, because a
// window's order refers to the sources and not to the select list. With keyed false the last
// reading is written without its sort key.
QString OracleEmitter::orderBy(const std::vector<OrderItem>& items, const Scope* scope,
                               bool aliases, bool keyed) {
    QStringList out;
    for (const OrderItem& item : items) {
        const QString nulls = nullsPlace(item);
        QString key;
        const Expr& e = *item.expr;
        if (aliases && orderBySelectNames() && scope && e.kind == ExprKind::Name &&
            e.name.parts.size() == 1 && !e.grouped) {
            // A select alias comes before a column of the same name.
            const QString upper = e.name.quoted[0] ? e.name.parts[0] : e.name.parts[0].toUpper();
            const auto it = scope->outputNames.constFind(upper);
            if (it != scope->outputNames.constEnd())
                key = quoteIdent(*it);
        }
        if (key.isEmpty() && keyed && aliases && !orderBySelectNames() && scope) {
            // The engine reads a position or an alias as that item: it is
            // sorted by the item's key.
            if (const Scope::Item* named = namedItem(e, *scope); named && named->keyed)
                key = named->key;
        }
        if (key.isEmpty()) {
            const Ex x = expr(e, scope);
            key = keyed ? orderKey(e, x) : x.sql;
        }
        out << key + (item.desc ? QLatin1String(" DESC") : QLatin1String(" ASC")) + nulls;
    }
    return out.join(QLatin1String(", "));
}

namespace {

// A RANGE frame with an offset (RANGE 10 PRECEDING) counts on the values
// the window is ordered by themselves.
bool rangeOffset(const QString& frame) {
    // The UNBOUNDED bounds are taken out first, as they count no distance. RANGE BETWEEN UNBOUNDED
    // PRECEDING AND CURRENT ROW then holds neither word and gives false, while RANGE 10 PRECEDING
    // still holds PRECEDING and gives true.
    QString f = frame.toUpper();
    if (!f.contains(QLatin1String("RANGE")))
        return false;
    f.remove(QLatin1String("UNBOUNDED PRECEDING"));
    f.remove(QLatin1String("UNBOUNDED FOLLOWING"));
    return f.contains(QLatin1String("PRECEDING")) || f.contains(QLatin1String("FOLLOWING"));
}

} // namespace

QString OracleEmitter::window(const Window& w, const Scope* scope) {
    QString out;
    if (!w.partitionBy.empty())
        out += QLatin1String("PARTITION BY ") + list(w.partitionBy, scope);
    // A frame with an offset adds to or subtracts from the ordering value, so the order must be
    // the plain value: a sort key in its place would make the distance meaningless. Other frames
    // and plain windows are sorted by keys.
    if (!w.orderBy.empty())
        out += QLatin1String(out.isEmpty() ? "" : " ") + QLatin1String("ORDER BY ") +
               orderBy(w.orderBy, scope, false, !rangeOffset(w.frame));
    if (!w.frame.isEmpty())
        out += QLatin1Char(' ') + w.frame;
    return QLatin1String(" OVER (") + out + QLatin1Char(')');
}

// ---- expressions

QString OracleEmitter::list(const std::vector<ExprPtr>& items, const Scope* s, std::size_t from) {
    QStringList parts;
    for (std::size_t i = from; i < items.size(); ++i)
        parts << expr(*items[i], s).sql;
    return parts.join(QLatin1String(", "));
}

// Writes one expression and tells its kind; the recursion runs over e.args, and over e.query for
// subqueries, which get s as their parent and so can refer to the columns around them. Conditions
// are reported as Number. Most are also put in parentheses, so that they can be set into NOT, AND
// or a comparison without the engine's precedence regrouping them.
Ex OracleEmitter::expr(const Expr& e, const Scope* s) {
    auto boolean = [](const QString& sql) {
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
        return param(e);
    case ExprKind::DateLiteral:
        return dateLiteral(e.text);
    case ExprKind::Sysdate:
        return sysdate();
    case ExprKind::User:
        return user();
    case ExprKind::Name: {
        Ex r = name(e, s);
        if (e.grouped)
            r.columnName.clear(); // "(a)" names its column "(A)"
        return r;
    }
    case ExprKind::Call:
        return call(e, s);
    case ExprKind::Negate:
        return negate(expr(*e.args[0], s));
    case ExprKind::Not:
        return boolean(QLatin1String("NOT ") + expr(*e.args[0], s).sql);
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
        return compare(e, s);
    case ExprKind::IsNull:
        return boolean(expr(*e.args[0], s).sql +
                       (e.negated ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL")));
    case ExprKind::Between:
        return between(e, s);
    case ExprKind::InList:
        return boolean(expr(*e.args[0], s).sql + notText + QLatin1String(" IN (") +
                       list(e.args, s, 1) + QLatin1Char(')'));
    case ExprKind::InQuery:
        return boolean(expr(*e.args[0], s).sql + notText + QLatin1String(" IN (") +
                       query(*e.query, s, nullptr) + QLatin1Char(')'));
    case ExprKind::Like:
        return like(e, s);
    case ExprKind::Exists:
        return Ex{QLatin1String("EXISTS (") + query(*e.query, s, nullptr) + QLatin1Char(')'),
                  ValueKind::Number};
    case ExprKind::Subquery: {
        std::vector<ResultColumn> cols;
        const QString sub = query(*e.query, s, &cols);
        // The value of a scalar subquery has the kind of its first result column. A select list of
        // a star alone reports no columns, and the kind is then Unknown.
        return Ex{scalarSubquery(*e.query, sub, cols),
                  cols.empty() ? ValueKind::Unknown : cols.front().kind};
    }
    case ExprKind::Row:
        return Ex{QLatin1Char('(') + list(e.args, s) + QLatin1Char(')'), ValueKind::Unknown};
    case ExprKind::Case: {
        QString out = QStringLiteral("CASE");
        std::size_t i = 0;
        if (e.caseOperand)
            out += QLatin1Char(' ') + expr(*e.args[i++], s).sql;
        // The arguments lie in one row: the operand if there is one, then WHEN and THEN in pairs,
        // then the ELSE value. For CASE x WHEN 1 THEN 'a' ELSE 'b' END they are x, 1, 'a', 'b', so
        // i starts at 1, whenEnd is 3 and the loop runs once.
        const std::size_t whenEnd = e.args.size() - (e.caseElse ? 1 : 0);
        ValueKind kind = ValueKind::Unknown;
        for (; i < whenEnd; i += 2) {
            out += QLatin1String(" WHEN ") + expr(*e.args[i], s).sql;
            const Ex r = expr(*e.args[i + 1], s);
            // The first branch with a known kind decides for the whole CASE, so a leading THEN
            // NULL does not hide the kind of the branches after it.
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

Ex OracleEmitter::name(const Expr& e, const Scope* s) {
    const Name& n = e.name;
    // A routine of a suite schema may be called without parentheses.
    if (isSuiteSchema(n.parts[0]) && !n.quoted[0]) {
        // In three parts, schema.table.column is tried first, since a routine in a package is
        // written the same way. Only if the catalogue knows such a table is it a column, written
        // with the table as its qualifier; otherwise the name becomes a call with empty
        // parentheses.
        if (n.parts.size() == 3 && knowsTables() &&
            tableExists(qualifiedKey(n.parts[0].toLower(), n.parts[1].toLower())))
            return columnRef(s, n.parts[1], n.quoted[1], n.parts[2], n.quoted[2]);
        if (n.parts.size() >= 2)
            return Ex{functionName(n) + QLatin1String("()"), ValueKind::Unknown};
    }
    // Three parts are accepted only under an unquoted suite schema, handled above. Any other name
    // that long is refused with the server's error 904.
    if (n.parts.size() > 2)
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(n.joined().toUpper(), QLatin1Char('"'))));
    if (n.parts.size() == 1)
        return columnRef(s, QString(), false, n.parts[0], n.quoted[0]);
    return columnRef(s, n.parts[0], n.quoted[0], n.parts[1], n.quoted[1]);
}

Ex OracleEmitter::between(const Expr& e, const Scope* s) {
    const QString notText = e.negated ? QStringLiteral(" NOT") : QString();
    return Ex{QLatin1Char('(') + expr(*e.args[0], s).sql + notText + QLatin1String(" BETWEEN ") +
                  expr(*e.args[1], s).sql + QLatin1String(" AND ") + expr(*e.args[2], s).sql +
                  QLatin1Char(')'),
              ValueKind::Number};
}

// Searches the sources from the innermost scope outwards, and the first one that knows the column
// gives its kind. Stored tables are asked through columnType, and only they set the stored flag;
// derived tables and WITH queries answer from their recorded columns. Unknown means that no kind
// was found and is not an error.
ValueKind OracleEmitter::lookupColumn(const Scope* s, const QString& qualifier,
                                      const QString& column, bool* stored) const {
    for (const Scope* sc = s; sc; sc = sc->parent) {
        for (const Source& src : sc->sources) {
            if (!qualifier.isEmpty() && src.alias != qualifier.toLower())
                continue;
            if (!src.table.isEmpty()) {
                if (auto type = columnType(src.table, column)) {
                    if (stored)
                        *stored = true;
                    return kindOfType(*type);
                }
            } else {
                for (const ResultColumn& c : src.columns)
                    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                        return c.kind;
            }
            // A source whose alias matches the qualifier settles the search, even if it does not
            // know the column. Going on could take the kind from an outer table that happens to
            // have the same alias.
            if (!qualifier.isEmpty())
                return ValueKind::Unknown;
        }
    }
    return ValueKind::Unknown;
}

Ex OracleEmitter::columnRef(const Scope* s, const QString& qualifier, bool qualifierQuoted,
                            const QString& column, bool columnQuoted) const {
    // An unquoted name is written in lower case and quoted, so the engine takes it literally. The
    // name as the statement gave it goes into columnName, from which select makes the reported
    // column name.
    const QString col = quoteIdent(columnQuoted ? column : column.toLower());
    Ex e;
    bool stored = false;
    if (qualifier.isEmpty()) {
        e = Ex{col, lookupColumn(s, QString(), column, &stored)};
    } else {
        const QString qual = qualifierQuoted ? qualifier : qualifier.toLower();
        e = Ex{quoteIdent(qual) + QLatin1Char('.') + col, lookupColumn(s, qual, column, &stored)};
    }
    e.storedColumn = stored;
    e.columnName = column;
    e.columnQuoted = columnQuoted;
    return e;
}

// ---- statements

void OracleEmitter::checkTable(const QString& key, const Name& n) const {
    // Without a catalogue nothing can be said about the table, so the check passes and the name
    // goes out as it is.
    if (knowsTables() && !tableExists(key))
        fail(942, QStringLiteral("table or view does not exist: %1")
                      .arg(safePiece(n.joined().toUpper())));
}

QString OracleEmitter::insert(const Statement& st) {
    const TableName t = tableName(st.table);
    checkTable(t.key, st.table);
    // Without a column list the values go to every column in order, and are
    // converted for them all the same.
    const QStringList columns =
        st.columns.isEmpty() && st.hasValues ? columnNames(t.key) : st.columns;
    QStringList quotedCols;
    for (const QString& c : columns)
        quotedCols << quoteIdent(c);
    QString out = QLatin1String("INSERT INTO ") + t.sql +
                  (columns.isEmpty() ? QString()
                                     : QLatin1String(" (") + quotedCols.join(QLatin1String(", ")) +
                                           QLatin1Char(')'));
    if (st.hasValues) {
        // The empty scope gives the values no columns to refer to, so any name among them has the
        // kind Unknown.
        const Scope scope;
        std::vector<Ex> values;
        for (const ExprPtr& v : st.values)
            values.push_back(expr(*v, &scope));
        const int nValues = int(values.size());
        // The count is checked before forColumn pairs values with columns by index. Three columns
        // with two values give error 947, and two columns with three values give 913.
        if (!columns.isEmpty() && nValues != columns.size())
            fail(columns.size() > nValues ? 947 : 913, columns.size() > nValues
                                                           ? QStringLiteral("not enough values")
                                                           : QStringLiteral("too many values"));
        QStringList vals;
        for (std::size_t i = 0; i < values.size(); ++i)
            vals << (columns.isEmpty() ? values[i].sql
                                       : forColumn(t.key, columns[int(i)], values[i]));
        return out + QLatin1String(" VALUES (") + vals.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    // INSERT ... SELECT: the rows' values are converted for their columns as
    // the VALUES are, where the engine converts them itself (a select list of
    // "*" goes as it is).
    const QStringList targets = st.columns.isEmpty() ? columnNames(t.key) : st.columns;
    // The rows can be converted one by one only if the target columns are known and the first term
    // is a plain select whose items are all expressions. With a star the result columns are not
    // all listed, so they could not be paired with the targets.
    bool plain = targets.isEmpty() || st.query->terms.empty() || !st.query->terms[0].select;
    if (!plain)
        for (const SelectItem& item : st.query->terms[0].select->items)
            plain = plain || item.kind != SelectItem::Kind::Expr;
    if (plain)
        return out + QLatin1Char(' ') + query(*st.query, nullptr, nullptr);
    std::vector<ResultColumn> cols;
    // The query is written once, and its result kinds tell forColumn what each value is converted
    // from. Only the text of the rows is wrapped; nothing inside it changes.
    const QString rows = query(*st.query, nullptr, &cols);
    const auto nItems = qsizetype(cols.size());
    if (nItems != targets.size())
        fail(targets.size() > nItems ? 947 : 913, targets.size() > nItems
                                                      ? QStringLiteral("not enough values")
                                                      : QStringLiteral("too many values"));
    QStringList names, converted, quotedTargets;
    for (qsizetype i = 0; i < nItems; ++i) {
        // The result columns are renamed by position, since the select list may hold duplicate
        // names or unnamed expressions. For INSERT INTO t (a, b) SELECT x, x FROM s the rows
        // become "zelto_rows"("z1", "z2"), and the outer select converts "z1" for a and "z2" for
        // b.
        const QString name = quoteIdent(QStringLiteral("z%1").arg(i + 1));
        names << name;
        converted << forColumn(t.key, targets[i], Ex{name, cols[std::size_t(i)].kind});
        quotedTargets << quoteIdent(targets[i]);
    }
    return QLatin1String("INSERT INTO ") + t.sql + QLatin1String(" (") +
           quotedTargets.join(QLatin1String(", ")) + QLatin1String(") SELECT ") +
           converted.join(QLatin1String(", ")) + QLatin1String(" FROM (WITH \"zelto_rows\"(") +
           names.join(QLatin1String(", ")) + QLatin1String(") AS (") + rows +
           QLatin1String(") SELECT * FROM \"zelto_rows\") AS \"zelto_rows\"");
}

QString OracleEmitter::update(const Statement& st) {
    const TableName t = tableName(st.table);
    checkTable(t.key, st.table);
    const QString a = st.alias.isEmpty() ? t.defaultAlias : st.alias;
    Scope scope;
    // The table being updated is the only source, with its key, so that SET a = a + 1 and the
    // WHERE clause find the kinds of its columns, and subqueries can refer to them as an outer
    // scope.
    scope.sources.push_back(Source{a.toLower(), t.key, {}});
    QStringList sets;
    for (qsizetype i = 0; i < st.columns.size(); ++i) {
        const Ex v = expr(*st.values[std::size_t(i)], &scope);
        // The column to the left of the equals sign is written without the alias, though the
        // statement gives the table one. The value is converted for that column as in an INSERT.
        sets << quoteIdent(st.columns[i]) + QLatin1String(" = ") +
                    forColumn(t.key, st.columns[i], v);
    }
    QString out = QLatin1String("UPDATE ") + t.sql + QLatin1String(" AS ") + quoteIdent(a) +
                  QLatin1String(" SET ") + sets.join(QLatin1String(", "));
    if (st.where)
        out += QLatin1String(" WHERE ") + expr(*st.where, &scope).sql;
    return out;
}

QString OracleEmitter::del(const Statement& st) {
    const TableName t = tableName(st.table);
    // Whether a missing table is reported here, before the statement is sent, depends on the
    // engine. The source below is registered in either case.
    if (checksDeleteTable())
        checkTable(t.key, st.table);
    const QString a = st.alias.isEmpty() ? t.defaultAlias : st.alias;
    Scope scope;
    scope.sources.push_back(Source{a.toLower(), t.key, {}});
    QString out = QLatin1String("DELETE FROM ") + t.sql + QLatin1String(" AS ") + quoteIdent(a);
    if (st.where)
        out += QLatin1String(" WHERE ") + expr(*st.where, &scope).sql;
    return out;
}

// A CALL becomes a SELECT of the function, so the routine runs as the query is evaluated. The
// arguments see no columns, as there is no FROM clause.
QString OracleEmitter::callStatement(const Statement& st) {
    QStringList args;
    const Scope none;
    for (const ExprPtr& a : st.args)
        args << expr(*a, &none).sql;
    return QLatin1String("SELECT ") + functionName(st.routine) + QLatin1Char('(') +
           args.join(QLatin1String(", ")) + QLatin1Char(')');
}

// Reads the length of a text type and returns nullopt for any other type, so that the caller can
// treat that its own way. A negative precision means none was given: CHAR then has length 1, while
// VARCHAR2 fails with error 906. Lengths outside 1 to 32767 fail with 910, so a returned TextCast
// holds a length in that range.
std::optional<TextCast> textCast(const TypeName& t) {
    const QString& n = t.name;
    if (n != QLatin1String("VARCHAR2") && n != QLatin1String("VARCHAR") &&
        n != QLatin1String("NVARCHAR2") && n != QLatin1String("CHAR") &&
        n != QLatin1String("NCHAR"))
        return std::nullopt;
    const bool fixed = n == QLatin1String("CHAR") || n == QLatin1String("NCHAR");
    const int length = t.precision < 0 ? (fixed ? 1 : -1) : t.precision;
    if (length == -1)
        fail(906, QStringLiteral("missing left parenthesis: %1 needs a length").arg(n));
    if (length < 1 || length > 32767)
        fail(910, QStringLiteral("specified length too long for its datatype"));
    return TextCast{length, fixed};
}

// ---- data definition

void noSuchObject(const Name& n) {
    fail(942,
         QStringLiteral("table or view does not exist: %1").arg(safePiece(n.joined().toUpper())));
}

// Checks that a name is free before something is created under it: a schema outside the suite's is
// refused first, then a name already in use. The result carries definedName in its sql, the form
// for the statement that defines the object, so callers must use this result and not the one from
// tableName.
TableName OracleEmitter::newObject(const Name& n) const {
    if (n.parts.size() == 2 && !isSuiteSchema(n.parts[0]))
        fail(1918, QStringLiteral("user %1 does not exist")
                       .arg(quotedPiece(n.parts[0].toUpper(), QLatin1Char('\''))));
    TableName t = tableName(n);
    // DUAL is read as the one-row table wherever it is named, so a table of
    // that name could be neither read nor dropped.
    if (!objectType(t.key).isEmpty() || isDual(n))
        fail(955, QStringLiteral("name is already used by an existing object: %1")
                      .arg(safePiece(n.joined().toUpper())));
    t.sql = definedName(t);
    return t;
}

// Begins a named CHECK and leaves its parenthesis open; the caller adds the condition and closes
// it. A nameless check is called after the table and, if it has one, the column. With the default
// alias orders, two such checks on qty become orders_qty_check and orders_qty_check1. A name given
// in the statement is recorded as well, so that generated names after it keep clear of it.
QString OracleEmitter::checkClause(const TableName& t, const QString& given,
                                   const QString& column) {
    QString name = given;
    if (name.isEmpty()) {
        const QString base = t.defaultAlias + (column.isEmpty() ? QString() : u'_' + column) +
                             QLatin1String("_check");
        name = base;
        for (int n = 1; checkNames_.contains(name); ++n)
            name = base + QString::number(n);
    }
    checkNames_ << name;
    return QLatin1String("CONSTRAINT ") + constraintName(t, name) + QLatin1String(" CHECK (");
}

// Writes one column definition. A caller that has worked out the default itself passes it as
// defaultSql, which then goes before the one in the statement, and notNull or unique set to false
// holds back that constraint, except that a primary key still gets NOT NULL where the engine does
// not keep NULL out.
QString OracleEmitter::columnSql(const ColumnDef& c, const TableName& t, const Scope& scope,
                                 const QString& defaultSql, bool notNull, bool unique) {
    const QString type = newColumnType(c.type);
    QString out = quoteIdent(c.name) + QLatin1Char(' ') + type;
    if (!defaultSql.isEmpty()) {
        out += QLatin1String(" DEFAULT ") + defaultSql;
    } else if (c.defaultValue) {
        // A default is evaluated without a row, so it gets an empty scope, and it is converted for
        // the new column's type as written for the engine.
        const Scope none;
        const Ex v = expr(*c.defaultValue, &none);
        out += QLatin1String(" DEFAULT (") + convertForType(type, v) + QLatin1Char(')');
    }
    // A primary key holds no NULL on the server; not every engine keeps one out.
    if ((c.notNull && notNull) || (c.primaryKey && !keyHoldsNoNull()))
        out += QLatin1String(" NOT NULL");
    if (c.primaryKey)
        out += QLatin1String(" PRIMARY KEY");
    if (c.unique && unique)
        out += QLatin1String(" UNIQUE");
    for (std::size_t i = 0; i < c.checks.size(); ++i)
        out += u' ' + checkClause(t, c.checkNames.value(qsizetype(i)), c.name) +
               expr(*c.checks[i], &scope).sql + QLatin1Char(')');
    if (!c.references.parts.isEmpty()) {
        const TableName parent = tableName(c.references);
        checkTable(parent.key, c.references);
        out += QLatin1String(" REFERENCES ") + referencedTable(parent);
        if (!c.referencedColumn.isEmpty())
            out += QLatin1Char('(') + quoteIdent(c.referencedColumn) + QLatin1Char(')');
        if (!c.onDelete.isEmpty())
            out += QLatin1String(" ON DELETE ") + c.onDelete;
    }
    return out;
}

void tooManyColumns() {
    fail(1792,
         QStringLiteral("maximum number of columns in a table or view is %1").arg(kMaxColumns));
}

namespace {

void checkColumnCount(qsizetype count) {
    if (count > kMaxColumns)
        tooManyColumns();
}

} // namespace

QStringList OracleEmitter::createTable(const Statement& st) {
    const TableName t = newObject(st.table);
    checkColumnCount(qsizetype(st.columnDefs.size()));
    // CHECK reads the new row's columns, with their kinds.
    Scope scope;
    // The table is not in the catalogue yet, so the source has no key and carries the columns
    // itself. All of them are collected before the first definition is written, so a CHECK on one
    // column may also name a later one.
    Source row{t.defaultAlias, QString(), {}};
    QStringList seen;
    for (const ColumnDef& c : st.columnDefs) {
        if (seen.contains(c.name))
            fail(957, QStringLiteral("duplicate column name: %1")
                          .arg(quotedPiece(c.name.toUpper(), QLatin1Char('"'))));
        seen << c.name;
        row.columns.push_back(ResultColumn{c.name, kindOfType(newColumnType(c.type))});
    }
    scope.sources.push_back(row);
    // Counts the keys declared on columns and those declared for the table together. The error
    // waits until after the loops, so a faulty column or constraint is reported before a second
    // primary key.
    int keys = 0;
    QStringList parts;
    for (const ColumnDef& c : st.columnDefs) {
        keys += c.primaryKey ? 1 : 0;
        parts << columnSql(c, t, scope);
    }
    // Writes the column list of a key or constraint and fails with 904 on a name the table does
    // not define. The comparison is exact in case, against the names collected above.
    auto columnsOf = [&](const QStringList& cols) {
        QStringList out;
        for (const QString& c : cols) {
            if (!seen.contains(c))
                fail(904, QStringLiteral("%1: invalid identifier")
                              .arg(quotedPiece(c.toUpper(), QLatin1Char('"'))));
            out << quoteIdent(c);
        }
        return out.join(QLatin1String(", "));
    };
    for (const TableConstraint& k : st.constraints) {
        switch (k.kind) {
        case TableConstraint::Kind::PrimaryKey:
            ++keys;
            parts << QLatin1String("PRIMARY KEY (") + columnsOf(k.columns) + QLatin1Char(')');
            // Every column of the key holds a value.
            if (!keyHoldsNoNull())
                for (const QString& c : k.columns)
                    parts << QLatin1String("CHECK (") + quoteIdent(c) +
                                 QLatin1String(" IS NOT NULL)");
            break;
        case TableConstraint::Kind::Unique:
            parts << QLatin1String("UNIQUE (") + columnsOf(k.columns) + QLatin1Char(')');
            break;
        case TableConstraint::Kind::Check:
            parts << checkClause(t, k.name, QString()) + expr(*k.check, &scope).sql +
                         QLatin1Char(')');
            break;
        case TableConstraint::Kind::ForeignKey: {
            const TableName parent = tableName(k.references);
            // The parent table must be known before anything is written, while the columns it is
            // referenced by are passed on without a check here.
            checkTable(parent.key, k.references);
            QString fk = QLatin1String("FOREIGN KEY (") + columnsOf(k.columns) +
                         QLatin1String(") REFERENCES ") + referencedTable(parent);
            if (!k.referencedColumns.isEmpty()) {
                QStringList refs;
                for (const QString& c : k.referencedColumns)
                    refs << quoteIdent(c);
                fk += QLatin1Char('(') + refs.join(QLatin1String(", ")) + QLatin1Char(')');
            }
            if (!k.onDelete.isEmpty())
                fk += QLatin1String(" ON DELETE ") + k.onDelete;
            parts << fk;
            break;
        }
        }
    }
    if (keys > 1)
        fail(2260, QStringLiteral("table can have only one primary key"));
    return {QLatin1String("CREATE TABLE ") + t.sql + QLatin1String(" (") +
            parts.join(QLatin1String(", ")) + QLatin1Char(')')};
}

// Each index term must be a bare column name, since its first name part is read without looking at
// the kind of expression. Columns the table does not have fail with 904, and only DESC is written,
// as ascending is the default.
QString OracleEmitter::indexColumns(const Statement& st, const QString& tableKey) const {
    QStringList cols;
    for (const OrderItem& item : st.indexColumns) {
        const QString c = item.expr->name.parts.front();
        if (!columnType(tableKey, c))
            fail(904, QStringLiteral("%1: invalid identifier")
                          .arg(quotedPiece(c.toUpper(), QLatin1Char('"'))));
        cols << quoteIdent(c) + (item.desc ? QStringLiteral(" DESC") : QString());
    }
    return cols.join(QLatin1String(", "));
}

QStringList OracleEmitter::createView(const Statement& st) {
    QStringList out;
    TableName t = tableName(st.table);
    // The server's OR REPLACE keeps the old columns; the suite's server takes
    // any new query, so the old view goes first (in the same transaction).
    if (st.orReplace && objectType(t.key) == QLatin1String("view")) {
        t.sql = definedName(t);
        out << QLatin1String("DROP VIEW ") + t.sql;
    } else {
        t = newObject(st.table);
    }
    std::vector<ResultColumn> cols;
    // The query is written before the checks, because its result columns give the view's column
    // names and their number.
    const QString text = query(*st.query, nullptr, &cols, viewQueryOuter());
    // A column list names the query's columns, one name each.
    if (!st.columns.isEmpty() && st.columns.size() != qsizetype(cols.size()))
        fail(1730, QStringLiteral("invalid number of column names specified"));
    checkColumnCount(qsizetype(cols.size()));
    QStringList names;
    QStringList given;
    for (qsizetype i = 0; i < qsizetype(cols.size()); ++i) {
        const QString name = st.columns.isEmpty() ? cols[std::size_t(i)].name : st.columns[i];
        // Names are compared without regard to case, as result names come in upper case where they
        // were not quoted. So SELECT a, a is refused, and a column list with two different names
        // lets the same query through.
        if (names.contains(name, Qt::CaseInsensitive))
            fail(957, QStringLiteral("duplicate column name: %1")
                          .arg(quotedPiece(name, QLatin1Char('"'))));
        names << name;
        given << quoteIdent(name);
    }
    const QString columnList =
        st.columns.isEmpty()
            ? QString()
            : QLatin1String(" (") + given.join(QLatin1String(", ")) + QLatin1Char(')');
    // The statements must be run in the order of the list, since the name is free for CREATE VIEW
    // only after the DROP VIEW.
    out << QLatin1String("CREATE VIEW ") + t.sql + columnList + QLatin1String(" AS ") + text;
    return out;
}

QStringList OracleEmitter::drop(const Statement& st) {
    const QString wanted = st.objectType.toLower();
    checkDropName(st);
    const TableName t = tableName(st.table);
    // The kind must match as well as the name, so DROP TABLE on a view is refused as a table that
    // does not exist. An object missing from the catalogue fails the same way, and an index has
    // its own error, 1418.
    if (objectType(t.key) != wanted) {
        if (wanted == QLatin1String("index"))
            fail(1418, QStringLiteral("specified index does not exist: %1")
                           .arg(safePiece(st.table.joined().toUpper())));
        noSuchObject(st.table);
    }
    return {QLatin1String("DROP ") + st.objectType + QLatin1Char(' ') + definedName(t)};
}

// Finds the object of a grant, which must be an existing table or view. Anything else, an index
// for instance, is reported as not existing.
TableName OracleEmitter::grantedObject(const Statement& st) const {
    // A schema outside the suite's holds nothing a session may grant.
    if (st.table.parts.size() == 2 && !isSuiteSchema(st.table.parts[0]))
        noSuchObject(st.table);
    TableName t = tableName(st.table);
    const QString type = objectType(t.key);
    if (type != QLatin1String("table") && type != QLatin1String("view"))
        noSuchObject(st.table);
    return t;
}

QStringList OracleEmitter::alterAdd(const Statement& st) {
    const TableName t = tableName(st.table);
    if (objectType(t.key) != QLatin1String("table"))
        noSuchObject(st.table);
    Scope scope;
    // The source has the table's key, so a CHECK on an added column finds the kinds of the columns
    // the table already has.
    scope.sources.push_back(Source{t.defaultAlias, t.key, {}});
    QStringList added, out;
    for (const ColumnDef& c : st.columnDefs) {
        // The catalogue knows only the stored columns, so the list catches a name that is added
        // twice in one statement.
        if (columnType(t.key, c.name) || added.contains(c.name))
            fail(1430, QStringLiteral("column being added already exists in table: %1")
                           .arg(quotedPiece(c.name.toUpper(), QLatin1Char('"'))));
        added << c.name;
        // No engine makes a key of a column it adds to a table.
        if (c.primaryKey)
            fail(3001, QStringLiteral("unimplemented feature: PRIMARY KEY in ALTER TABLE ... ADD; "
                                      "add the column NOT NULL UNIQUE"));
        // Each column adds what it needs to out, and alterStatements turns the whole collection
        // into the statements to run. As a failing column leaves through fail before that, none of
        // the columns is added unless all pass the checks.
        addColumn(c, t, scope, out);
    }
    return alterStatements(t, out);
}

// Entry point for data definition; returns the statements to run, in order. The check names start
// afresh for each definition, or a second table written by the same emitter could get numbered
// names for no reason. A statement of another kind gives an empty list, and no error.
QStringList OracleEmitter::definition(const Statement& st) {
    definition_ = true;
    checkNames_.clear();
    using K = Statement::Kind;
    switch (st.kind) {
    case K::CreateTable:
        return createTable(st);
    case K::CreateIndex:
        return createIndex(st);
    case K::CreateView:
        return createView(st);
    case K::Drop:
        return drop(st);
    case K::AlterAdd:
        return alterAdd(st);
    case K::Truncate: {
        const TableName t = tableName(st.table);
        if (objectType(t.key) != QLatin1String("table"))
            noSuchObject(st.table);
        return {truncateSql(t)};
    }
    default:
        break;
    }
    return {};
}

} // namespace zelto::db::dialect
