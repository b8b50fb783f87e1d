// The translator's parser, statements: the token helpers and error texts,
// names, DML, anonymous blocks and SET ROLE (data definition: OracleParseDefinition.cpp).
#include "OracleFunctionList.h"
#include "OracleParser.h"

namespace zelto::db::dialect {

using namespace syntax;

// Reads statements by recursive descent over one token vector, with pos_ as the shared cursor.
// statement() picks a method from the leading keyword, and that method fills a Statement node,
// leaving names to qualifiedName() and expressions and subqueries to the parser's other methods. A
// block loops over blockStatement(), which reuses the same INSERT, UPDATE and DELETE methods.
// Those methods, like block(), expect their first keyword to be consumed already. Errors leave
// through fail(), which does not return, so no half-built tree reaches a caller.
Parser::Nesting::Nesting(Parser& p) : p_(p) {
    if (++p_.depth_ > kMaxNesting) {
        // A destructor does not run for an object whose constructor throws, so the level is given
        // back by hand. With the limit at 200, the 201st level raises depth_ to 201, restores 200
        // and fails.
        --p_.depth_;
        fail(36, QStringLiteral("maximum nesting of %1 levels exceeded in the statement (line %2)")
                     .arg(kMaxNesting)
                     .arg(p_.peek().line));
    }
}

QString Parser::describe(const Token& t) const {
    if (t.type == Tok::End)
        return QStringLiteral("end of statement");
    // Tested before the token's type, so that once secret_ is set no kind of token is quoted; only
    // the end of the statement is still named as such.
    if (secret_)
        return QStringLiteral("the password");
    switch (t.type) {
    case Tok::String:
        return quotedPiece(t.text, QLatin1Char('\''));
    case Tok::Param:
        return QLatin1Char(':') + safePiece(t.text);
    default:
        return quotedPiece(t.text, QLatin1Char('"'));
    }
}

void Parser::unexpected(int code, const QString& what) const {
    fail(code,
         QStringLiteral("%1: found %2 at line %3").arg(what, describe(peek())).arg(peek().line));
}

void Parser::expectKw(const char* kw) {
    if (!acceptKw(kw))
        unexpected(933, QStringLiteral("%1 expected").arg(QLatin1String(kw)));
}

void Parser::expectOp(const char* op) {
    if (!acceptOp(op)) {
        // A missing ")" has an error code of its own, 907; any other operator is reported under
        // 933.
        if (QLatin1String(op) == QLatin1String(")"))
            unexpected(907, QStringLiteral("missing right parenthesis"));
        unexpected(933, QStringLiteral("'%1' expected").arg(QLatin1String(op)));
    }
}

void Parser::unimplemented(const QString& what) const {
    fail(3001, QStringLiteral("unimplemented feature: %1 (line %2)").arg(what).arg(peek().line));
}

// Reads a name and refuses one outside the suite with ORA-00942. With `created` only the schema
// test is skipped; the reserved prefixes are refused for new tables too. The last part is compared
// in lower case, so quoting or capitals do not get a name such as "PG_Class" through.
Name Parser::tableName(bool created) {
    Name n = qualifiedName();
    // Only the suite's tables are the dialect's: an engine's catalogue is
    // not. PostgreSQL finds an unqualified name in its catalogue (pg_*)
    // before the suite's tables, and keeps it in schemas of its own
    // (pg_catalog, information_schema); the embedded engine's are sqlite_*
    // and pragma_*.
    const QString last = n.parts.last().toLower();
    const bool foreignSchema = !created && n.parts.size() > 1 && !isSuiteSchema(n.parts.first());
    if (foreignSchema || last.startsWith(QLatin1String("sqlite_")) ||
        last.startsWith(QLatin1String("pragma_")) || last.startsWith(QLatin1String("pg_")))
        fail(942, QStringLiteral("table or view does not exist: %1")
                      .arg(safePiece(n.joined().toUpper())));
    return n;
}

// Collects parts separated by dots, keeping parts and quoted the same length, which callers rely
// on when they index both.
Name Parser::qualifiedName() {
    Name n;
    n.line = peek().line;
    for (;;) {
        const Token& t = peek();
        if (!isIdentLike(t))
            unexpected(936, QStringLiteral("missing expression"));
        n.parts << t.text;
        n.quoted.push_back(t.type == Tok::Quoted);
        ++pos_;
        // The dot is taken only when an identifier follows. In `t.*` the name ends after t and the
        // dot stays for the caller to deal with.
        if (isOp(".") && isIdentLike(peek(1))) {
            ++pos_;
            continue;
        }
        break;
    }
    return n;
}

StatementPtr Parser::insert() {
    auto st = std::make_unique<Statement>(Statement::Kind::Insert, peek().line);
    expectKw("INTO");
    st->table = tableName();
    st->alias = optionalAlias();
    if (acceptOp("(")) {
        do {
            if (!isIdentLike(peek()))
                unexpected(928, QStringLiteral("column name expected"));
            // Unquoted names are folded to lower case, quoted ones kept as written: (Id, "Id")
            // gives id and Id.
            st->columns << (peek().type == Tok::Quoted ? peek().text : peek().text.toLower());
            ++pos_;
        } while (acceptOp(","));
        expectOp(")");
    }
    // hasValues tells the two forms apart: either values is filled or query is set. The number of
    // values is not compared with the column list here.
    if (acceptKw("VALUES")) {
        st->hasValues = true;
        expectOp("(");
        st->values = exprList();
        expectOp(")");
    } else if (startsQuery()) {
        st->query = query();
    } else {
        unexpected(926, QStringLiteral("missing VALUES keyword"));
    }
    return st;
}

StatementPtr Parser::update() {
    auto st = std::make_unique<Statement>(Statement::Kind::Update, peek().line);
    st->table = tableName();
    st->alias = optionalAlias();
    expectKw("SET");
    do {
        // Tested before the name is read, since qualifiedName() would reject "(" as a missing
        // expression.
        if (isOp("("))
            unimplemented(QStringLiteral("SET (columns) = (subquery)"));
        const Name col = qualifiedName();
        // Only the last part of the target is kept, so SET e.Sal = 1 stores sal. Each pass adds
        // one column and one value, so columns[i] belongs to values[i].
        st->columns << (col.quoted.back() ? col.parts.last() : col.parts.last().toLower());
        expectOp("=");
        st->values.push_back(expr());
    } while (acceptOp(","));
    if (acceptKw("WHERE"))
        st->where = expr();
    return st;
}

StatementPtr Parser::del() {
    auto st = std::make_unique<Statement>(Statement::Kind::Delete, peek().line);
    acceptKw("FROM"); // the server accepts DELETE table WHERE ...
    st->table = tableName();
    st->alias = optionalAlias();
    if (acceptKw("WHERE"))
        st->where = expr();
    return st;
}

// Returns null for the NULL statement, which block() leaves out of the body. The closing ";" is
// left for block() to check.
StatementPtr Parser::blockStatement() {
    if (acceptKw("NULL"))
        return nullptr;
    if (acceptKw("INSERT"))
        return insert();
    if (acceptKw("UPDATE"))
        return update();
    if (acceptKw("DELETE"))
        return del();
    // Must come before the refusals below, where EXECUTE without IMMEDIATE ends up.
    if (isKw("EXECUTE") && isKw("IMMEDIATE", 1)) {
        pos_ += 2;
        return executeImmediate();
    }
    if (isKw("SELECT") || isKw("COMMIT") || isKw("ROLLBACK") || isKw("DECLARE") || isKw("IF") ||
        isKw("FOR") || isKw("LOOP") || isKw("BEGIN") || isKw("EXECUTE"))
        unimplemented(QStringLiteral("%1 inside an anonymous block").arg(peek().text.toUpper()));
    // A procedure call: only a routine of the suite's schemas is a
    // procedure. A name of the dialect's own functions is a function, and
    // any other name would reach an engine's own routine, which no
    // statement may call.
    auto st = std::make_unique<Statement>(Statement::Kind::Call, peek().line);
    st->routine = qualifiedName();
    const Name& n = st->routine;
    if (n.parts.size() == 1 && findFunction(n.parts[0]))
        fail(6550, QStringLiteral("line %1: PLS-00221: %2 is not a procedure or is undefined")
                       .arg(n.line)
                       .arg(quotedPiece(n.parts[0].toUpper(), QLatin1Char('\''))));
    // A call needs a suite schema, unquoted, in front: a single name or a quoted first part is
    // refused even if it spells a suite schema.
    if (n.parts.size() == 1 || n.quoted[0] || !isSuiteSchema(n.parts[0]))
        fail(904, QStringLiteral("%1: invalid identifier")
                      .arg(quotedPiece(n.joined().toUpper(), QLatin1Char('"'))));
    if (isOp(":="))
        unimplemented(QStringLiteral("assignment inside an anonymous block"));
    if (acceptOp("(")) {
        // Empty parentheses leave args empty, the same as a call written without them.
        if (!isOp(")"))
            st->args = exprList();
        expectOp(")");
    }
    return st;
}

StatementPtr Parser::block() {
    auto st = std::make_unique<Statement>(Statement::Kind::Block, peek().line);
    while (!isKw("END")) {
        // Without this test, text that stops before END would be reported as a missing expression
        // by the name reader.
        if (peek().type == Tok::End)
            unexpected(6550, QStringLiteral("END expected"));
        if (StatementPtr s = blockStatement())
            st->body.push_back(std::move(s));
        // Every statement needs its ";", including the last one before END.
        if (!acceptOp(";"))
            unexpected(6550, QStringLiteral("';' expected"));
    }
    ++pos_;
    acceptOp(";");
    return st;
}

StatementPtr Parser::setRole() {
    auto st = std::make_unique<Statement>(Statement::Kind::SetRole, peek().line);
    if (!isIdentLike(peek()))
        unexpected(1919, QStringLiteral("role expected"));
    st->role = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
    ++pos_;
    if (acceptKw("IDENTIFIED")) {
        // Set before BY is read, so an error at that point already hides the token found. It is
        // never cleared, so text after the password is hidden as well.
        secret_ = true;
        expectKw("BY");
        if (!isIdentLike(peek()) && peek().type != Tok::Number)
            unexpected(988, QStringLiteral("missing or invalid password"));
        st->password = peek().text;
        ++pos_;
    }
    return st;
}

StatementPtr Parser::statement() {
    StatementPtr st;
    if (startsQuery() || (isOp("(") && startsQuery(1))) {
        st = std::make_unique<Statement>(Statement::Kind::Query, peek().line);
        st->query = query();
    } else if (acceptKw("INSERT")) {
        st = insert();
    } else if (acceptKw("UPDATE")) {
        st = update();
    } else if (acceptKw("DELETE")) {
        st = del();
    } else if (acceptKw("BEGIN")) {
        st = block();
        // A lone "/" may follow the block, as in SQL*Plus scripts.
        if (peek().type == Tok::Op && peek().text == QLatin1String("/"))
            ++pos_;
        if (peek().type != Tok::End)
            unexpected(6550, QStringLiteral("text after END"));
        // Returns early because block() has already taken the optional ";" after END; the shared
        // ending below would accept a second one.
        return st;
    } else if (isKw("SET") && isKw("ROLE", 1)) {
        pos_ += 2;
        st = setRole();
    } else if (isKw("COMMIT")) {
        st = std::make_unique<Statement>(Statement::Kind::Commit, peek().line);
        ++pos_;
    } else if (isKw("DECLARE")) {
        unimplemented(QStringLiteral("DECLARE section"));
    } else if (isKw("CREATE") || isKw("DROP") || isKw("ALTER") || isKw("TRUNCATE")) {
        // The keyword is left in place for definition() to read, whereas GRANT and REVOKE are
        // consumed and passed on as a flag.
        st = definition();
    } else if (acceptKw("GRANT")) {
        st = grant(false);
    } else if (acceptKw("REVOKE")) {
        st = grant(true);
    } else if (isKw("MERGE") || isKw("ROLLBACK") || isKw("SAVEPOINT") || isKw("LOCK") ||
               isKw("CALL")) {
        unimplemented(peek().text.toUpper());
    } else if (peek().type == Tok::End) {
        fail(900, QStringLiteral("invalid SQL statement: empty statement"));
    } else {
        fail(900, QStringLiteral("invalid SQL statement: %1").arg(describe(peek())));
    }
    acceptOp(";");
    // One statement per text: after the optional ";" anything left is an error, so a second
    // statement cannot ride along.
    if (peek().type != Tok::End)
        unexpected(933, QStringLiteral("SQL command not properly ended"));
    return st;
}

StatementPtr parseOracle(const QString& statement) {
    // A new parser for each statement, so the cursor, nesting depth and secret_ start afresh.
    Parser p(tokenize(statement));
    return p.statement();
}

} // namespace zelto::db::dialect
