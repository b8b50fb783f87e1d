// The translator's parser, expressions: conditions, arithmetic, literals,
// names, function calls and CASE. Chains of one operator become one node.
#include "OracleParser.h"

#include "OracleFunctionList.h"
#include "platform/core/Decimal.h"

namespace zelto::db::dialect {

using namespace syntax;

namespace {

ExprPtr node(ExprKind k, int line) {
    return std::make_unique<Expr>(k, line);
}

} // namespace

// Needs at least one expression: an empty list or a trailing comma ends in primary(), which
// reports a missing expression. Callers that allow an empty list, as call() does for "()", test
// for the closing parenthesis first.
std::vector<ExprPtr> Parser::exprList() {
    std::vector<ExprPtr> items;
    do {
        items.push_back(expr());
    } while (acceptOp(","));
    return items;
}

// Entry point for any full expression. Each level below parses its operands with the next tighter
// one: OR, AND, NOT, predicate, additive, multiplicative, unary, primary. Parentheses, CASE
// branches and call arguments come back in here, so the Nesting taken here counts their depth.
ExprPtr Parser::expr() {
    Nesting nest(*this);
    return orExpr();
}

// A lone operand is returned as it is, so an Or node has two or more args. "a OR b OR c" gives one
// node with three args, and "a OR b AND c" gives Or(a, And(b, c)), because andExpr() takes the AND
// before control returns here.
ExprPtr Parser::orExpr() {
    ExprPtr first = andExpr();
    if (!isKw("OR"))
        return first;
    ExprPtr e = node(ExprKind::Or, first->line);
    e->args.push_back(std::move(first));
    while (acceptKw("OR"))
        e->args.push_back(andExpr());
    return e;
}

ExprPtr Parser::andExpr() {
    ExprPtr first = notExpr();
    if (!isKw("AND"))
        return first;
    ExprPtr e = node(ExprKind::And, first->line);
    e->args.push_back(std::move(first));
    while (acceptKw("AND"))
        e->args.push_back(notExpr());
    return e;
}

ExprPtr Parser::notExpr() {
    if (isKw("NOT")) {
        // notExpr() calls itself without passing through expr(), so a run of NOTs has to count its
        // own levels.
        Nesting nest(*this);
        ExprPtr e = node(ExprKind::Not, peek().line);
        ++pos_;
        e->args.push_back(notExpr());
        return e;
    }
    return predicate();
}

// Reads one operand with additive() and then at most one test on it. Comparisons do not chain: in
// "a = b = c" the second "=" is left for the caller. With no test following, the bare operand is
// returned, which is how plain values pass through the condition levels.
ExprPtr Parser::predicate() {
    if (isKw("EXISTS")) {
        ExprPtr e = node(ExprKind::Exists, peek().line);
        ++pos_;
        expectOp("(");
        e->query = query();
        expectOp(")");
        return e;
    }
    ExprPtr l = additive();
    const Token& t = peek();
    if (t.type == Tok::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") ||
                              t.text == QLatin1String("!=") || t.text == QLatin1String("^=") ||
                              t.text == QLatin1String("<") || t.text == QLatin1String(">") ||
                              t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
        ExprPtr e = node(ExprKind::Compare, t.line);
        e->text = t.text;
        // The spellings "!=" and "^=" are folded into "<>", so later stages meet a single
        // not-equal operator.
        if (e->text == QLatin1String("!=") || e->text == QLatin1String("^="))
            e->text = QStringLiteral("<>");
        ++pos_;
        // ANY, SOME and ALL have to be caught before additive() reads the right side, where they
        // would be taken as the start of an ordinary operand.
        if (isKw("ANY") || isKw("SOME") || isKw("ALL"))
            unimplemented(QStringLiteral("comparison with ANY/ALL"));
        e->args.push_back(std::move(l));
        e->args.push_back(additive());
        if (isOp("(") && isOp("+", 1))
            unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
        return e;
    }
    if (isKw("IS")) {
        ExprPtr e = node(ExprKind::IsNull, peek().line);
        ++pos_;
        e->negated = acceptKw("NOT");
        expectKw("NULL");
        e->args.push_back(std::move(l));
        return e;
    }
    // NOT is consumed only when the word after it is BETWEEN, IN or LIKE. The flag is then stored
    // in the node as negated, so no separate Not node is built around it.
    const bool neg = isKw("NOT") && (isKw("BETWEEN", 1) || isKw("IN", 1) || isKw("LIKE", 1));
    if (neg)
        ++pos_;
    const int line = peek().line;
    if (acceptKw("BETWEEN")) {
        ExprPtr e = node(ExprKind::Between, line);
        e->negated = neg;
        e->args.push_back(std::move(l));
        // The bounds are read with additive(), not expr(), so that the AND between them is not
        // taken as a logical one. "a BETWEEN 1 AND 2 AND b = 3" gives args a, 1, 2 here, and the
        // second AND goes back to andExpr().
        e->args.push_back(additive());
        expectKw("AND");
        e->args.push_back(additive());
        return e;
    }
    if (acceptKw("IN")) {
        expectOp("(");
        ExprPtr e;
        // The lookahead runs after the parenthesis is consumed. In both forms args[0] is the
        // tested value; a subquery goes into query, while list items follow as args[1] onward.
        if (startsQuery()) {
            e = node(ExprKind::InQuery, line);
            e->args.push_back(std::move(l));
            e->query = query();
        } else {
            e = node(ExprKind::InList, line);
            e->args.push_back(std::move(l));
            for (ExprPtr& item : exprList())
                e->args.push_back(std::move(item));
        }
        e->negated = neg;
        expectOp(")");
        return e;
    }
    if (acceptKw("LIKE")) {
        ExprPtr e = node(ExprKind::Like, line);
        e->negated = neg;
        e->args.push_back(std::move(l));
        e->args.push_back(additive());
        // A third arg exists only when ESCAPE was written, so the arg count tells the two forms
        // apart.
        if (acceptKw("ESCAPE"))
            e->args.push_back(additive());
        return e;
    }
    if (neg)
        unexpected(933, QStringLiteral("BETWEEN, IN or LIKE expected after NOT"));
    return l;
}

// "||", "+" and "-" share one precedence level. ops[i] stands between args[i] and args[i+1], so
// there is always one operator fewer than operands: "a - b || c" gives args a, b, c and ops "-",
// "||". The order has to be kept, since subtraction must be read from left to right.
ExprPtr Parser::additive() {
    ExprPtr first = multiplicative();
    if (!isOp("||") && !isOp("+") && !isOp("-"))
        return first;
    ExprPtr e = node(ExprKind::Additive, first->line);
    e->args.push_back(std::move(first));
    while (isOp("||") || isOp("+") || isOp("-")) {
        e->ops << peek().text;
        ++pos_;
        e->args.push_back(multiplicative());
    }
    return e;
}

// Same layout as additive(), with unary() operands, so "a + b * c" reaches additive() as two
// operands, the second being this node.
ExprPtr Parser::multiplicative() {
    ExprPtr first = unary();
    if (!isOp("*") && !isOp("/"))
        return first;
    ExprPtr e = node(ExprKind::Multiplicative, first->line);
    e->args.push_back(std::move(first));
    while (isOp("*") || isOp("/")) {
        e->ops << peek().text;
        ++pos_;
        e->args.push_back(unary());
    }
    return e;
}

ExprPtr Parser::unary() {
    if (isOp("-")) {
        Nesting nest(*this);
        const int line = peek().line;
        ++pos_;
        // A minus directly before a number becomes part of the literal, so the range check sees
        // the signed value and no Negate node is built. In "- -5" the outer minus becomes Negate
        // over the literal -5.
        if (peek().type == Tok::Number) {
            ExprPtr e = node(ExprKind::Number, line);
            e->text = numberLiteral(QLatin1Char('-') + peek().text);
            ++pos_;
            return e;
        }
        ExprPtr e = node(ExprKind::Negate, line);
        e->args.push_back(unary());
        return e;
    }
    // A unary plus leaves no node behind, but it still counts as a level because unary() recurses.
    if (isOp("+")) {
        Nesting nest(*this);
        ++pos_;
        return unary();
    }
    return primary();
}

ExprPtr Parser::primary() {
    // Taken as a copy, so the token stays at hand while pos_ moves on and nested parses run.
    const Token t = peek();
    switch (t.type) {
    case Tok::Number: {
        ++pos_;
        ExprPtr e = node(ExprKind::Number, t.line);
        e->text = numberLiteral(t.text);
        return e;
    }
    case Tok::String: {
        // The size counts UTF-16 units of the token text; a literal of exactly kMaxTextLength
        // still passes.
        if (t.text.size() > kMaxTextLength)
            fail(1704, QStringLiteral("string literal too long (over %1 characters) at line %2")
                           .arg(kMaxTextLength)
                           .arg(t.line));
        ++pos_;
        ExprPtr e = node(ExprKind::String, t.line);
        e->text = t.text;
        return e;
    }
    case Tok::Param: {
        ++pos_;
        ExprPtr e = node(ExprKind::Param, t.line);
        e->text = t.text;
        return e;
    }
    case Tok::Op:
        if (t.text == QLatin1String("(")) {
            ++pos_; // the expression or query inside counts the level
            if (startsQuery()) {
                ExprPtr e = node(ExprKind::Subquery, t.line);
                e->query = query();
                expectOp(")");
                return e;
            }
            std::vector<ExprPtr> items = exprList();
            expectOp(")");
            // Parentheses around one expression only group it, and the
            // tree already does that.
            if (items.size() == 1) {
                // The flag is the only trace left of the written parentheses. Two or more items,
                // as in "(a, b)", become a Row instead.
                items.front()->grouped = true;
                return std::move(items.front());
            }
            ExprPtr e = node(ExprKind::Row, t.line);
            e->args = std::move(items);
            return e;
        }
        unexpected(936, QStringLiteral("missing expression"));
    case Tok::Ident:
    case Tok::Quoted:
        return nameExpr();
    case Tok::End:
        break;
    }
    unexpected(936, QStringLiteral("missing expression"));
}

// The caller has already consumed CASE. All parts go into one flat args list, and caseOperand and
// caseElse tell how to read it: "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x, 1, 'a', 'b' with
// both flags set. Without the flags the first and last args could not be told from WHEN/THEN
// pairs.
ExprPtr Parser::caseExpr() {
    ExprPtr e = node(ExprKind::Case, peek().line);
    if (!isKw("WHEN")) {
        e->caseOperand = true;
        e->args.push_back(expr());
    }
    bool any = false;
    while (acceptKw("WHEN")) {
        any = true;
        e->args.push_back(expr());
        expectKw("THEN");
        e->args.push_back(expr());
    }
    if (!any)
        unexpected(905, QStringLiteral("missing keyword WHEN"));
    if (acceptKw("ELSE")) {
        e->caseElse = true;
        e->args.push_back(expr());
    }
    expectKw("END");
    return e;
}

ExprPtr Parser::nameExpr() {
    const Token t = peek();
    // Only an unquoted word with no dot after it can be a keyword here. A quoted "NULL" or a
    // qualified name such as user.x goes straight to qualifiedName().
    if (t.type == Tok::Ident && !isOp(".", 1)) {
        const QString up = t.text.toUpper();
        if (up == QLatin1String("NULL")) {
            ++pos_;
            return node(ExprKind::Null, t.line);
        }
        if (up == QLatin1String("CASE")) {
            ++pos_;
            return caseExpr();
        }
        if (up == QLatin1String("SYSDATE") || up == QLatin1String("CURRENT_DATE")) {
            ++pos_;
            return node(ExprKind::Sysdate, t.line);
        }
        if (up == QLatin1String("USER")) {
            ++pos_;
            return node(ExprKind::User, t.line);
        }
        if (up == QLatin1String("CAST") && isOp("(", 1)) {
            ExprPtr e = node(ExprKind::Cast, t.line);
            pos_ += 2;
            e->args.push_back(expr());
            expectKw("AS");
            e->castType = typeName();
            expectOp(")");
            return e;
        }
        // DATE starts a literal only when a string follows. The text is stored as written; its
        // format is not checked at this point.
        if (up == QLatin1String("DATE") && peek(1).type == Tok::String) {
            ExprPtr e = node(ExprKind::DateLiteral, t.line);
            e->text = peek(1).text;
            pos_ += 2;
            return e;
        }
        // Tested before the reserved words so that the message names the construct instead of
        // reporting a missing expression.
        if (up == QLatin1String("ROWNUM") || up == QLatin1String("ROWID") ||
            up == QLatin1String("LEVEL") || up == QLatin1String("PRIOR") ||
            up == QLatin1String("SYSTIMESTAMP"))
            unimplemented(up);
        // LEFT, RIGHT and REPLACE are let through so that calls written with them can reach
        // call(). Any other reserved word in operand position means that the operand is missing.
        if (isReservedWord(up) && up != QLatin1String("LEFT") && up != QLatin1String("RIGHT") &&
            up != QLatin1String("REPLACE"))
            unexpected(936, QStringLiteral("missing expression"));
    }
    Name n = qualifiedName();
    // Has to come before the call test: call() would read the plus as a unary sign and then
    // complain about a missing expression at the closing parenthesis.
    if (isOp("(") && isOp("+", 1) && isOp(")", 2))
        unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
    if (isOp("("))
        return call(std::move(n));
    ExprPtr e = node(ExprKind::Name, n.line);
    e->name = std::move(n);
    return e;
}

// Reads a type such as NUMBER(10,2), giving precision 10 and scale 2. Without parentheses both
// fields keep their defaults.
TypeName Parser::typeName() {
    if (peek().type != Tok::Ident)
        unexpected(902, QStringLiteral("invalid datatype"));
    TypeName t;
    t.name = peek().text.toUpper();
    ++pos_;
    if (acceptOp("(")) {
        // Takes a whole number that fits an int. Another token, or a number such as 1.5, leaves ok
        // false and is refused as an invalid datatype.
        auto number = [&]() {
            bool ok = false;
            const int v = peek().type == Tok::Number ? peek().text.toInt(&ok) : 0;
            if (!ok)
                unexpected(902, QStringLiteral("invalid datatype"));
            ++pos_;
            return v;
        };
        t.precision = number();
        if (acceptOp(","))
            t.scale = number();
        // The length unit in a type like VARCHAR2(20 CHAR) is accepted and dropped; the TypeName
        // does not record it.
        if (!acceptKw("CHAR"))
            acceptKw("BYTE");
        expectOp(")");
    }
    return t;
}

ExprPtr Parser::call(Name n) {
    ExprPtr e = node(ExprKind::Call, n.line);
    e->name = std::move(n);
    e->hasParens = true;
    expectOp("(");
    if (acceptOp("*")) {
        e->star = true;
    } else if (!isOp(")")) {
        // ALL is the default and is read without being recorded; only DISTINCT changes the node.
        if (acceptKw("DISTINCT"))
            e->distinct = true;
        else
            acceptKw("ALL");
        e->args = exprList();
    }
    expectOp(")");
    // OVER has to be read before checkFunction(), which looks at e.over to refuse a window on a
    // scalar function.
    if (acceptKw("OVER"))
        e->over = window();
    checkFunction(*e);
    return e;
}

void Parser::checkFunction(const Expr& e) const {
    const Name& n = e.name;
    const auto unknown = [&]() {
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(n.joined().toUpper(), QLatin1Char('"'))));
    };
    // For a qualified name only the schema is checked: it must be one of the suite's and written
    // without quotes. The routine name is not looked up here.
    if (n.parts.size() > 1) {
        // schema.package.routine or schema.routine of the suite's own schemas
        if (!isSuiteSchema(n.parts[0]) || n.quoted[0])
            unknown();
        return;
    }
    const FunctionInfo* f = findFunction(n.parts[0]);
    if (!f)
        unknown();
    if (f && e.over && f->use == FunctionInfo::Use::Scalar)
        fail(30484,
             QStringLiteral("%1 is not an analytic function: OVER cannot follow it (line %2)")
                 .arg(QString::fromLatin1(f->name).toUpper())
                 .arg(e.line));
}

// Returns the text of a literal after bringing it into range: too large fails with 1426, too small
// becomes "0".
QString numberLiteral(const QString& written) {
    const auto d = Decimal::parse(written);
    // Only an exponent too large for any number gets here without a value.
    if (!d && (written.contains(QLatin1String("e-")) || written.contains(QLatin1String("E-"))))
        return QStringLiteral("0");
    if (!d)
        fail(1426, QStringLiteral("numeric overflow: %1").arg(safePiece(written)));
    // Exponent plus digit count gives the position of the leading digit. One digit with exponent
    // 125 gives 126 and passes; exponent 126 gives 127 and overflows. At the low end -129 is kept
    // and -130 turns into "0". Zero is tested separately because its magnitude says nothing about
    // its size.
    const int magnitude = d->exponent() + d->digitCount();
    if (!d->isZero() && magnitude > 126)
        fail(1426, QStringLiteral("numeric overflow: %1").arg(safePiece(written)));
    if (d->isZero() || magnitude < -129)
        return QStringLiteral("0");
    return d->toString();
}

} // namespace zelto::db::dialect
