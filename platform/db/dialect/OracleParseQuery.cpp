// The translator's parser, queries: WITH, compound queries, SELECT, FROM and
// joins, ORDER BY and window clauses.
#include "OracleParser.h"

#include <climits>

namespace zelto::db::dialect {

using namespace syntax;

// Parses a whole query, including nested ones: CTE bodies, parenthesised terms, derived tables and
// subqueries in expressions all come through here, so the Nesting counts each of them. Terms and
// operators are kept flat, setOps[i] standing between terms[i] and terms[i+1]; "a UNION b MINUS c"
// gives three terms and two operators, in written order.
QueryPtr Parser::query() {
    Nesting nest(*this);
    auto q = std::make_unique<Query>();
    if (acceptKw("WITH")) {
        do {
            if (!isIdentLike(peek()))
                unexpected(936, QStringLiteral("subquery name expected"));
            Cte cte;
            cte.name = peek().text.toLower();
            ++pos_;
            // Refused by name here; otherwise the parenthesis would only show up as a missing AS.
            if (isOp("("))
                unimplemented(QStringLiteral("column list in WITH clause"));
            expectKw("AS");
            expectOp("(");
            cte.query = query();
            expectOp(")");
            q->with.push_back(std::move(cte));
        } while (acceptOp(","));
    }
    q->terms.push_back(queryTerm());
    for (;;) {
        if (acceptKw("UNION"))
            q->setOps << (acceptKw("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
        else if (acceptKw("INTERSECT"))
            q->setOps << QStringLiteral("INTERSECT");
        else if (acceptKw("MINUS"))
            q->setOps << QStringLiteral("MINUS");
        else
            break;
        q->terms.push_back(queryTerm());
    }
    // Read once after the last term, so the ordering belongs to the whole compound query. A single
    // term can have its own only inside parentheses, where queryTerm() calls query() again.
    if (isKw("ORDER")) {
        ++pos_;
        expectKw("BY");
        q->orderBy = orderBy();
    }
    // These clauses are rejected explicitly, since left unread they would reach the caller as a
    // stray token.
    if (isKw("FOR"))
        unimplemented(QStringLiteral("FOR UPDATE"));
    if (isKw("FETCH") || isKw("OFFSET"))
        unimplemented(QStringLiteral("row limiting clause"));
    return q;
}

// Fills exactly one of parens and select. The lookahead starts one token on, past the parenthesis,
// which is consumed only if a query really follows.
QueryTerm Parser::queryTerm() {
    QueryTerm term;
    if (isOp("(") && startsQuery(1)) {
        ++pos_;
        term.parens = query();
        expectOp(")");
        return term;
    }
    term.select = select();
    return term;
}

// Reads the clauses in one fixed order: select list, FROM, WHERE, GROUP BY, HAVING. FROM is
// required. HAVING is accepted without GROUP BY.
std::unique_ptr<Select> Parser::select() {
    auto s = std::make_unique<Select>();
    s->line = peek().line;
    expectKw("SELECT");
    // UNIQUE is treated as another spelling of DISTINCT; ALL is the default and is not recorded.
    if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
        s->distinct = true;
    else
        acceptKw("ALL");
    selectList(*s);
    if (!acceptKw("FROM"))
        unexpected(923, QStringLiteral("FROM keyword not found where expected"));
    do {
        s->from.push_back(tableRef());
    } while (acceptOp(","));
    if (isOp("(") && isOp("+", 1))
        unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
    if (acceptKw("WHERE"))
        s->where = expr();
    // Tested after WHERE, so a hierarchical query is named in the error whether or not it has a
    // WHERE clause.
    if (isKw("CONNECT") || isKw("START"))
        unimplemented(QStringLiteral("CONNECT BY"));
    if (isKw("GROUP")) {
        ++pos_;
        expectKw("BY");
        s->groupBy = exprList();
    }
    if (acceptKw("HAVING"))
        s->having = expr();
    return s;
}

// Rebuilds the source text of tokens from up to, but not including, to. No blanks are put between
// tokens and unquoted text is upper-cased, so "a + 1" becomes "A+1" and "count( * )" becomes
// "COUNT(*)". Quoted identifiers keep their case and get their quotes back.
QString Parser::itemText(std::size_t from, std::size_t to) const {
    QString s;
    for (std::size_t i = from; i < to; ++i) {
        const Token& t = t_[i];
        switch (t.type) {
        case Tok::String:
            // Control characters of a literal are escaped in the name.
            s += QLatin1Char('\'') + safePiece(t.text.toUpper(), INT_MAX) + QLatin1Char('\'');
            break;
        case Tok::Quoted:
            s += QLatin1Char('"') + t.text + QLatin1Char('"');
            break;
        case Tok::Param:
            s += QLatin1Char(':') + t.text.toUpper();
            break;
        default:
            s += t.text.toUpper();
        }
    }
    return s;
}

void Parser::selectList(Select& s) {
    do {
        SelectItem item;
        if (isOp("*")) {
            ++pos_;
            item.kind = SelectItem::Kind::Star;
            s.items.push_back(std::move(item));
            // In a do-while loop, continue jumps to the condition, so the comma after this item is
            // still consumed there.
            continue;
        }
        // Both star forms have to be recognised by lookahead before expr() runs, because the
        // expression grammar has no name ending in a star.
        if (isIdentLike(peek()) && isOp(".", 1) && isOp("*", 2)) {
            item.kind = SelectItem::Kind::TableStar;
            item.table = peek().text;
            pos_ += 3;
            s.items.push_back(std::move(item));
            continue;
        }
        // The form schema.table.* is taken only for the suite's own schemas. The schema is dropped
        // and just the table part is kept.
        if (isIdentLike(peek()) && isOp(".", 1) && isIdentLike(peek(2)) && isOp(".", 3) &&
            isOp("*", 4) && isSuiteSchema(peek().text)) {
            item.kind = SelectItem::Kind::TableStar;
            item.table = peek(2).text;
            pos_ += 5;
            s.items.push_back(std::move(item));
            continue;
        }
        const std::size_t start = pos_;
        item.expr = expr();
        // The range is closed before the alias is read, so itemText covers the expression alone.
        const std::size_t stop = pos_;
        if (acceptKw("AS")) {
            if (!isIdentLike(peek()))
                unexpected(923, QStringLiteral("column alias expected"));
            item.alias = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
            ++pos_;
        } else if (peek().type == Tok::Quoted ||
                   (peek().type == Tok::Ident && !isReservedWord(peek().text.toUpper()))) {
            item.alias = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
            ++pos_;
        }
        item.itemText = itemText(start, stop);
        s.items.push_back(std::move(item));
    } while (acceptOp(","));
}

// Returns a null string when no alias follows. The reserved-word test keeps the keyword after a
// table from being swallowed as its alias.
QString Parser::optionalAlias() {
    if (acceptKw("AS")) {
        if (!isIdentLike(peek()))
            unexpected(933, QStringLiteral("alias expected"));
    }
    if (peek().type == Tok::Quoted ||
        (peek().type == Tok::Ident && !isReservedWord(peek().text.toUpper()))) {
        QString alias = peek().type == Tok::Quoted ? peek().text : peek().text.toLower();
        ++pos_;
        return alias;
    }
    return QString();
}

// Joins are collected on the first table in written order, not nested: "a JOIN b ON ... LEFT JOIN
// c ON ..." gives the reference a with two joins, b and c. Grouping the other way takes
// parentheses, which tablePrimary() handles.
TableRefPtr Parser::tableRef() {
    TableRefPtr ref = tablePrimary();
    for (;;) {
        Join join;
        if (isKw("JOIN") || (isKw("INNER") && isKw("JOIN", 1))) {
            acceptKw("INNER");
            ++pos_;
            join.type = QStringLiteral("JOIN");
        } else if (isKw("LEFT") || isKw("RIGHT") || isKw("FULL")) {
            // The side is saved before the position moves on. OUTER is optional and dropped, so
            // "left outer join" and "LEFT JOIN" both give "LEFT JOIN".
            const QString side = peek().text.toUpper();
            ++pos_;
            acceptKw("OUTER");
            expectKw("JOIN");
            join.type = side + QLatin1String(" JOIN");
        } else if (isKw("CROSS")) {
            ++pos_;
            expectKw("JOIN");
            join.type = QStringLiteral("CROSS JOIN");
        } else if (isKw("NATURAL")) {
            unimplemented(QStringLiteral("NATURAL JOIN"));
        } else {
            break;
        }
        join.right = tablePrimary();
        // A cross join takes no condition; every other type must have ON. The condition ends by
        // itself at the next join keyword, which is no operator of the expression grammar.
        if (join.type != QLatin1String("CROSS JOIN")) {
            if (acceptKw("ON"))
                join.on = expr();
            else if (isKw("USING"))
                unimplemented(QStringLiteral("JOIN ... USING"));
            else
                unexpected(905, QStringLiteral("missing keyword ON"));
        }
        ref->joins.push_back(std::move(join));
    }
    return ref;
}

TableRefPtr Parser::tablePrimary() {
    auto ref = std::make_unique<TableRef>();
    if (isOp("(")) {
        // Parenthesised joins recurse through tableRef() without passing query(), so their depth
        // has to be counted here.
        Nesting nest(*this);
        ++pos_;
        if (startsQuery()) {
            ref->kind = TableRef::Kind::Derived;
            ref->query = query();
            expectOp(")");
            ref->alias = optionalAlias();
            return ref;
        }
        // A parenthesised join takes no alias of its own; the tables inside carry theirs.
        ref->kind = TableRef::Kind::Parens;
        ref->inner = tableRef();
        expectOp(")");
        return ref;
    }
    ref->name = tableName();
    // A function in FROM is a table function: none is the suite's.
    if (isOp("("))
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(ref->name.joined().toUpper(), QLatin1Char('"'))));
    ref->alias = optionalAlias();
    return ref;
}

// Serves both the query's ORDER BY and the one inside a window. ASC is the default and leaves no
// mark, and nulls keeps its default value unless NULLS FIRST or NULLS LAST is written.
std::vector<OrderItem> Parser::orderBy() {
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = expr();
        if (acceptKw("DESC"))
            item.desc = true;
        else
            acceptKw("ASC");
        if (acceptKw("NULLS")) {
            if (acceptKw("FIRST"))
                item.nulls = OrderItem::Nulls::First;
            else if (acceptKw("LAST"))
                item.nulls = OrderItem::Nulls::Last;
            else
                unexpected(933, QStringLiteral("FIRST or LAST expected"));
        }
        items.push_back(std::move(item));
    } while (acceptOp(","));
    return items;
}

// Called after OVER has been consumed. All three parts are optional, so "OVER ()" gives an empty
// Window, but they must come in this order.
std::unique_ptr<Window> Parser::window() {
    auto w = std::make_unique<Window>();
    expectOp("(");
    if (isKw("PARTITION")) {
        ++pos_;
        expectKw("BY");
        w->partitionBy = exprList();
    }
    if (isKw("ORDER")) {
        ++pos_;
        expectKw("BY");
        w->orderBy = orderBy();
    }
    if (isKw("ROWS") || isKw("RANGE")) {
        // The frame is kept as normalised text instead of a tree: "rows between 1 preceding and
        // current row" becomes "ROWS BETWEEN 1 PRECEDING AND CURRENT ROW".
        QString frame = peek().text.toUpper();
        ++pos_;
        // Each returned piece begins with a blank, so the pieces can be appended directly. An
        // offset has to be a plain number token; an expression is refused.
        auto bound = [&]() {
            if (acceptKw("UNBOUNDED")) {
                if (acceptKw("PRECEDING"))
                    return QStringLiteral(" UNBOUNDED PRECEDING");
                expectKw("FOLLOWING");
                return QStringLiteral(" UNBOUNDED FOLLOWING");
            }
            if (acceptKw("CURRENT")) {
                expectKw("ROW");
                return QStringLiteral(" CURRENT ROW");
            }
            if (peek().type != Tok::Number)
                unexpected(933, QStringLiteral("window frame bound expected"));
            QString n = QLatin1Char(' ') + peek().text;
            ++pos_;
            if (acceptKw("PRECEDING"))
                return n + QLatin1String(" PRECEDING");
            expectKw("FOLLOWING");
            return n + QLatin1String(" FOLLOWING");
        };
        if (acceptKw("BETWEEN")) {
            frame += QLatin1String(" BETWEEN") + bound();
            expectKw("AND");
            frame += QLatin1String(" AND") + bound();
        } else {
            // The short form has a single bound, as in "ROWS UNBOUNDED PRECEDING", and is passed
            // on without adding a second one.
            frame += bound();
        }
        w->frame = frame;
    }
    expectOp(")");
    return w;
}

} // namespace zelto::db::dialect
