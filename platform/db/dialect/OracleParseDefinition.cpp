// The translator's parser, data definition: CREATE TABLE / INDEX / VIEW,
// DROP, ALTER TABLE ... ADD, TRUNCATE TABLE and EXECUTE IMMEDIATE. Every name
// here is an identifier read by the lexer, never a piece of text: a
// statement cannot smuggle anything into the schema through a name.
#include "OracleFunctionList.h"
#include "OracleParser.h"

namespace zelto::db::dialect {

using namespace syntax;

namespace {

// The column types a table of the suite may declare, with their limits.
void checkColumnType(const TypeName& t) {
    // Type names are compared in upper case, and a negative precision means that none was written.
    // Each group checks its own limits and returns; whatever is left falls through to the refusal
    // at the end.
    const QString& n = t.name;
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL")) {
        // NUMBER alone passes and so does NUMBER(38), while NUMBER(0) and NUMBER(39) are refused.
        if (t.precision >= 0 && (t.precision < 1 || t.precision > 38))
            fail(1727, QStringLiteral("numeric precision specifier is out of range (1 to 38)"));
        // The scale is not measured against the precision: NUMBER(5,10) passes.
        if (t.scale != -1 && (t.scale < -84 || t.scale > 127))
            fail(1728, QStringLiteral("numeric scale specifier is out of range (-84 to 127)"));
        return;
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT") || n == QLatin1String("DATE") ||
        n == QLatin1String("CLOB") || n == QLatin1String("BLOB")) {
        // These types stand alone: DATE(7) or INTEGER(5) is refused.
        if (t.precision >= 0)
            fail(907, QStringLiteral("missing right parenthesis: %1 takes no length").arg(n));
        return;
    }
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") ||
        n == QLatin1String("CHAR")) {
        // CHAR may go without a length, VARCHAR2 and VARCHAR may not. The upper bound differs too:
        // CHAR(2001) is refused where VARCHAR2(2001) passes.
        const bool fixed = n == QLatin1String("CHAR");
        if (!fixed && t.precision < 0)
            fail(906, QStringLiteral("missing left parenthesis: %1 needs a length").arg(n));
        if (t.precision == 0 || t.precision > (fixed ? 2000 : 4000))
            fail(910, QStringLiteral("specified length too long for its datatype"));
        return;
    }
    fail(902, QStringLiteral("invalid datatype: %1").arg(safePiece(n)));
}

// What a DEFAULT or CHECK may not hold: the schema keeps the expression and
// computes it for each row written, alone, with no query around it.
void checkStoredExpr(const Expr& e, bool isDefault) {
    // Tests this node first, then its arguments, and throws at the first fault. isDefault chooses
    // the rules: a CHECK may name columns but not SYSDATE or USER, a DEFAULT the other way round.
    // Neither may hold a subquery.
    switch (e.kind) {
    case ExprKind::Name:
        if (isDefault)
            fail(984, QStringLiteral("column not allowed here (line %1)").arg(e.line));
        break;
    case ExprKind::Subquery:
    case ExprKind::Exists:
    case ExprKind::InQuery:
        if (isDefault)
            fail(22818,
                 QStringLiteral("subquery expressions not allowed here (line %1)").arg(e.line));
        // fail() throws, so control does not run on into the next case.
        fail(2251, QStringLiteral("subquery not allowed here (line %1)").arg(e.line));
    case ExprKind::Sysdate:
    case ExprKind::User:
        // The answer of a CHECK must depend on the row alone; these two change with the moment or
        // the session.
        if (!isDefault)
            fail(2436, QStringLiteral("date or system variable wrongly specified in CHECK "
                                      "constraint (line %1)")
                           .arg(e.line));
        break;
    case ExprKind::Call: {
        // More than one part means a routine written with its package or schema, not a built-in.
        if (e.name.parts.size() > 1)
            fail(3001, QStringLiteral("unimplemented feature: a routine of the suite in %1 "
                                      "(line %2)")
                           .arg(isDefault ? QStringLiteral("DEFAULT") : QStringLiteral("CHECK"))
                           .arg(e.line));
        // findFunction gives nullptr for a name outside the list, so f is tested before its use is
        // read. Aggregates and rankings need a set of rows, and so does any call with OVER.
        const FunctionInfo* f = findFunction(e.name.parts.front());
        if (e.over || (f && f->use != FunctionInfo::Use::Scalar))
            fail(934, QStringLiteral("group function is not allowed here (line %1)").arg(e.line));
        break;
    }
    default:
        break;
    }
    // The arguments follow the same rules, so the SYSDATE in CHECK (nvl(d, SYSDATE) > d) is found
    // however deep it sits. An empty slot is skipped.
    for (const ExprPtr& a : e.args)
        if (a)
            checkStoredExpr(*a, isDefault);
}

} // namespace

// Looks through what wraps a statement: a block whose only statement is EXECUTE IMMEDIATE 'CREATE
// TABLE ...' counts as defining the schema. One such statement at any depth is enough, and an
// empty block gives false.
bool syntax::definesSchema(const Statement& st) {
    if (st.isDefinition())
        return true;
    if (st.kind == Statement::Kind::ExecuteImmediate)
        return st.dynamic && definesSchema(*st.dynamic);
    for (const StatementPtr& s : st.body)
        if (s && definesSchema(*s))
            return true;
    return false;
}

// Reads one name and folds it: Abc becomes abc, "Abc" stays as typed. Reserved words are refused
// only without quotes, so "ORDER" in double quotes can name a column. The word in what serves the
// error message alone.
QString Parser::identifier(const char* what) {
    if (!isIdentLike(peek()) ||
        (peek().type == Tok::Ident && isReservedWord(peek().text.toUpper())))
        unexpected(904, QStringLiteral("%1 expected").arg(QLatin1String(what)));
    QString name = peek().type == Tok::Quoted ? peek().text : peek().text.toLower();
    ++pos_;
    return name;
}

// Needs at least one name: "()" fails, because a name is read before any comma or closing
// parenthesis is looked for.
QStringList Parser::columnList() {
    QStringList out;
    expectOp("(");
    do {
        out << identifier("column name");
    } while (acceptOp(","));
    expectOp(")");
    return out;
}

// Reads the leading words and hands over to the method for the rest, which therefore starts after
// them, at the object's name. What is neither CREATE, DROP nor ALTER must be TRUNCATE TABLE.
StatementPtr Parser::definition() {
    const int line = peek().line;
    if (acceptKw("CREATE")) {
        // OR REPLACE goes with views only.
        if (acceptKw("OR")) {
            expectKw("REPLACE");
            if (!acceptKw("VIEW"))
                unimplemented(QStringLiteral("CREATE OR REPLACE %1").arg(describe(peek())));
            return createView(true);
        }
        if (acceptKw("TABLE"))
            return createTable();
        if (acceptKw("VIEW"))
            return createView(false);
        if (acceptKw("INDEX"))
            return createIndex(false);
        // Both words are checked before either is taken, so that a refusal still describes the
        // word UNIQUE.
        if (isKw("UNIQUE") && isKw("INDEX", 1)) {
            pos_ += 2;
            return createIndex(true);
        }
        unimplemented(QStringLiteral("CREATE %1").arg(describe(peek())));
    }
    if (acceptKw("DROP")) {
        auto st = std::make_unique<Statement>(Statement::Kind::Drop, line);
        // The kind is copied from the token before the step past it, as the table test below
        // relies on it.
        if (isKw("TABLE") || isKw("INDEX") || isKw("VIEW"))
            st->objectType = peek().text.toUpper();
        else
            unimplemented(QStringLiteral("DROP %1").arg(describe(peek())));
        ++pos_;
        st->table = tableName();
        // CASCADE and PURGE are looked for after a table only; behind an index or a view they are
        // left unread.
        if (st->objectType == QLatin1String("TABLE")) {
            if (isKw("CASCADE"))
                unimplemented(QStringLiteral("DROP TABLE ... CASCADE CONSTRAINTS"));
            acceptKw("PURGE"); // there is no recycle bin: a dropped table is gone
        }
        return st;
    }
    if (acceptKw("ALTER")) {
        if (!acceptKw("TABLE"))
            unimplemented(QStringLiteral("ALTER %1").arg(describe(peek())));
        return alterTable();
    }
    // The last choice: any other word fails here.
    expectKw("TRUNCATE");
    expectKw("TABLE");
    auto st = std::make_unique<Statement>(Statement::Kind::Truncate, line);
    st->table = tableName();
    return st;
}

// GRANT privileges ON object TO grantees, REVOKE ... FROM: the rights on
// one table or view, given to users, roles or PUBLIC. Only the rights on
// rows; a system right, a role, a column list or a grant option are beyond
// what the suite's administrators give through here.
StatementPtr Parser::grant(bool revoke) {
    // Starts after the word GRANT or REVOKE, which the caller has taken; revoke only changes the
    // kind of statement, the wording and whether FROM or TO is expected.
    auto st = std::make_unique<Statement>(revoke ? Statement::Kind::Revoke : Statement::Kind::Grant,
                                          peek().line);
    static const QStringList kRowRights = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                           QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    // ALL is spelled out as the four rights, so the statement holds the same list as if each had
    // been written.
    if (acceptKw("ALL")) {
        acceptKw("PRIVILEGES");
        st->privileges = kRowRights;
    } else {
        do {
            // A token that is not a plain word gives an empty text, which is not in the list and
            // is refused with the rest.
            const QString right = peek().type == Tok::Ident ? peek().text.toUpper() : QString();
            if (!kRowRights.contains(right))
                unimplemented(QStringLiteral("%1 %2").arg(
                    QLatin1String(revoke ? "REVOKE" : "GRANT"),
                    peek().type == Tok::Ident ? peek().text.toUpper() : describe(peek())));
            ++pos_;
            // A right named twice is kept once.
            if (!st->privileges.contains(right))
                st->privileges << right;
        } while (acceptOp(","));
    }
    // A column list would stand right after a right, as in UPDATE (price), where the loop above
    // stops for want of a comma.
    if (isOp("("))
        unimplemented(QStringLiteral("a column list in GRANT or REVOKE"));
    expectKw("ON");
    st->table = tableName();
    expectKw(revoke ? "FROM" : "TO");
    do {
        if (!isIdentLike(peek()))
            unexpected(987, QStringLiteral("missing or invalid username(s)"));
        // Grantees fold to upper case, unlike the names read by identifier(): ana and ANA are one
        // grantee, "ana" in quotes is another.
        const QString name = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
        ++pos_;
        if (!st->grantees.contains(name))
            st->grantees << name;
    } while (acceptOp(","));
    if (isKw("WITH"))
        unimplemented(QStringLiteral("WITH GRANT OPTION"));
    return st;
}

// Reads a name and a type, then clauses in any order until a token starts none of them, as in: id
// NUMBER(10) DEFAULT 0 NOT NULL CHECK (id > 0).
ColumnDef Parser::columnDef() {
    ColumnDef c;
    c.name = identifier("column name");
    c.type = typeName();
    checkColumnType(c.type);
    for (;;) {
        if (acceptKw("DEFAULT")) {
            // The value alone: NOT NULL after it is the next constraint.
            c.defaultValue = additive();
            checkStoredExpr(*c.defaultValue, true);
            continue;
        }
        // A check keeps its name for the messages; the engines name the
        // other constraints by their columns.
        const QString named = acceptKw("CONSTRAINT") ? identifier("constraint name") : QString();
        // NOT is taken only together with the NULL after it.
        if (isKw("NOT") && isKw("NULL", 1)) {
            pos_ += 2;
            c.notNull = true;
        } else if (acceptKw("NULL")) {
            c.notNull = false;
        } else if (isKw("PRIMARY")) {
            ++pos_;
            expectKw("KEY");
            c.primaryKey = true;
        } else if (acceptKw("UNIQUE")) {
            c.unique = true;
        } else if (acceptKw("CHECK")) {
            expectOp("(");
            c.checks.push_back(expr());
            checkStoredExpr(*c.checks.back(), false);
            expectOp(")");
            // One name is added per check, empty when none was given, so checks and checkNames
            // match by position.
            c.checkNames << named;
        } else if (acceptKw("REFERENCES")) {
            c.references = tableName();
            if (isOp("(")) {
                const QStringList cols = columnList();
                // A single column can refer to one column only: REFERENCES t (a, b) is refused.
                // Without a list referencedColumn stays empty.
                if (cols.size() != 1)
                    fail(2256, QStringLiteral("number of referencing columns must match "
                                              "referenced columns"));
                c.referencedColumn = cols.front();
            }
            c.onDelete = onDelete();
        } else {
            // The token is left for the caller, which looks for a comma or a closing parenthesis.
            break;
        }
    }
    return c;
}

// What becomes of the referring rows when their parent goes: ON DELETE
// CASCADE removes them, ON DELETE SET NULL empties their reference; without
// the clause the parent's row cannot go while they are there.
QString Parser::onDelete() {
    // A null string means that the clause is absent. Once ON is read, the rest has to follow.
    if (!acceptKw("ON"))
        return QString();
    expectKw("DELETE");
    if (acceptKw("CASCADE"))
        return QStringLiteral("CASCADE");
    if (isKw("SET") && isKw("NULL", 1)) {
        pos_ += 2;
        return QStringLiteral("SET NULL");
    }
    unexpected(905, QStringLiteral("missing keyword: CASCADE or SET NULL expected"));
}

// Reads one constraint of the table itself, with or without a name. The keyword sets the kind, and
// the kind tells which of the other fields are filled.
TableConstraint Parser::tableConstraint() {
    TableConstraint k;
    if (acceptKw("CONSTRAINT"))
        k.name = identifier("constraint name");
    if (isKw("PRIMARY")) {
        ++pos_;
        expectKw("KEY");
        k.kind = TableConstraint::Kind::PrimaryKey;
        k.columns = columnList();
    } else if (acceptKw("UNIQUE")) {
        k.kind = TableConstraint::Kind::Unique;
        k.columns = columnList();
    } else if (acceptKw("CHECK")) {
        k.kind = TableConstraint::Kind::Check;
        expectOp("(");
        k.check = expr();
        checkStoredExpr(*k.check, false);
        expectOp(")");
    } else if (acceptKw("FOREIGN")) {
        expectKw("KEY");
        k.kind = TableConstraint::Kind::ForeignKey;
        k.columns = columnList();
        expectKw("REFERENCES");
        k.references = tableName();
        if (isOp("("))
            k.referencedColumns = columnList();
        // The lists pair up by position, so (a, b) needs two columns on the other side. With no
        // list after the table there is nothing to compare, and the list stays empty.
        if (!k.referencedColumns.isEmpty() && k.referencedColumns.size() != k.columns.size())
            fail(2256, QStringLiteral("number of referencing columns must match referenced "
                                      "columns"));
        k.onDelete = onDelete();
    } else {
        unexpected(2253, QStringLiteral("constraint clause not allowed here"));
    }
    return k;
}

StatementPtr Parser::createTable() {
    auto st = std::make_unique<Statement>(Statement::Kind::CreateTable, peek().line);
    st->table = tableName(true);
    if (isKw("AS"))
        unimplemented(QStringLiteral("CREATE TABLE ... AS SELECT"));
    expectOp("(");
    do {
        // These five words open a constraint of the table; anything else is read as a column. Both
        // may come mixed, and each goes to its own list.
        if (isKw("CONSTRAINT") || isKw("PRIMARY") || isKw("UNIQUE") || isKw("CHECK") ||
            isKw("FOREIGN"))
            st->constraints.push_back(tableConstraint());
        else
            st->columnDefs.push_back(columnDef());
    } while (acceptOp(","));
    expectOp(")");
    // The list may have held nothing but constraints.
    if (st->columnDefs.empty())
        fail(904, QStringLiteral("a table needs at least one column"));
    return st;
}

StatementPtr Parser::createIndex(bool unique) {
    auto st = std::make_unique<Statement>(Statement::Kind::CreateIndex, peek().line);
    st->unique = unique;
    // Here table holds the name of the index; the table it is built on goes to onTable.
    st->table = tableName(true);
    expectKw("ON");
    st->onTable = tableName();
    expectOp("(");
    do {
        OrderItem item;
        // Each column is wrapped as a name expression in an order item, which can also carry DESC.
        // The name's parts and quoted lists must grow together.
        auto e = std::make_unique<Expr>(ExprKind::Name, peek().line);
        e->name.parts << identifier("column name");
        e->name.quoted.push_back(false);
        item.expr = std::move(e);
        if (acceptKw("DESC"))
            item.desc = true;
        else
            acceptKw("ASC");
        // After upper(name) the word upper has been read as a column and "(" comes next, neither a
        // comma nor the end, so the expression is refused here.
        if (!isOp(",") && !isOp(")"))
            unimplemented(QStringLiteral("an index on an expression"));
        st->indexColumns.push_back(std::move(item));
    } while (acceptOp(","));
    expectOp(")");
    return st;
}

// Reads the name, the optional column names and the query, which is kept as a parsed tree and not
// as text.
StatementPtr Parser::createView(bool orReplace) {
    auto st = std::make_unique<Statement>(Statement::Kind::CreateView, peek().line);
    st->orReplace = orReplace;
    st->table = tableName(true);
    if (isOp("("))
        st->columns = columnList();
    expectKw("AS");
    if (!startsQuery())
        unexpected(928, QStringLiteral("missing SELECT keyword"));
    st->query = query();
    return st;
}

StatementPtr Parser::alterTable() {
    auto st = std::make_unique<Statement>(Statement::Kind::AlterAdd, peek().line);
    st->table = tableName();
    if (!acceptKw("ADD"))
        unimplemented(QStringLiteral("ALTER TABLE ... %1").arg(describe(peek())));
    // Tested before a column is read, or the word CONSTRAINT would be taken for a column's name.
    if (isKw("CONSTRAINT") || isKw("PRIMARY") || isKw("UNIQUE") || isKw("CHECK") || isKw("FOREIGN"))
        unimplemented(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT"));
    // ADD (a NUMBER, b DATE) gives two columns; without parentheses just one is read.
    if (acceptOp("(")) {
        do {
            st->columnDefs.push_back(columnDef());
        } while (acceptOp(","));
        expectOp(")");
    } else {
        st->columnDefs.push_back(columnDef());
    }
    return st;
}

// Reads the literal, then the USING values, and last parses the literal's own text into
// st->dynamic.
StatementPtr Parser::executeImmediate() {
    auto st = std::make_unique<Statement>(Statement::Kind::ExecuteImmediate, peek().line);
    if (peek().type != Tok::String)
        unimplemented(QStringLiteral("EXECUTE IMMEDIATE of anything but a string literal"));
    st->dynamicText = peek().text;
    ++pos_;
    if (acceptKw("USING")) {
        // The values travel as the text's bind values, never into its text:
        // they are worked out when the statement's turn comes (a query of
        // them), then bound by position, the first to the first name that
        // appears in the text, and so on.
        auto select = std::make_unique<Select>();
        // Builds the query SELECT v1 Z1, v2 Z2, ... FROM dual, which works out all the values in
        // one row.
        select->line = st->line;
        do {
            acceptKw("IN");
            if (isKw("OUT"))
                unimplemented(QStringLiteral("EXECUTE IMMEDIATE ... USING OUT"));
            SelectItem item;
            // The size is read before the item is added, so the first alias is Z1.
            item.alias = QStringLiteral("Z%1").arg(select->items.size() + 1);
            item.expr = expr();
            select->items.push_back(std::move(item));
        } while (acceptOp(","));
        auto dual = std::make_unique<TableRef>();
        dual->name.parts << QStringLiteral("dual");
        dual->name.quoted.push_back(false);
        select->from.push_back(std::move(dual));
        st->query = std::make_unique<Query>();
        st->query->terms.emplace_back();
        st->query->terms.back().select = std::move(select);
        // The lexer finds the names, so a colon inside a string or a comment does not count. A
        // name is listed once, where it first appears: ":a + :b + :A" needs two values.
        for (const Token& t : tokenize(st->dynamicText))
            if (t.type == Tok::Param && !st->columns.contains(t.text, Qt::CaseInsensitive))
                st->columns << t.text;
        const auto values = qsizetype(st->query->terms.back().select->items.size());
        // With :a and :b in the text and one value given, columns[1] is the first name left
        // without one, and the message says :B.
        if (values < st->columns.size())
            fail(1008, QStringLiteral("not all variables bound (:%1)")
                           .arg(safePiece(st->columns[values].toUpper())));
        if (values > st->columns.size())
            fail(1006, QStringLiteral("bind variable does not exist"));
    }
    // Whatever follows the values, or the text when there are none, is refused by name.
    if (isKw("USING") || isKw("INTO") || isKw("RETURNING"))
        unimplemented(QStringLiteral("EXECUTE IMMEDIATE ... %1").arg(peek().text.toUpper()));
    // The text is a statement like any other: the same parser reads it now,
    // so a fault in it stops the block before anything runs.
    st->dynamic = parseOracle(st->dynamicText);
    // The kind is known only once the text has been parsed, so this test has to come last.
    if (st->dynamic->kind == Statement::Kind::SetRole)
        unimplemented(QStringLiteral("SET ROLE inside EXECUTE IMMEDIATE"));
    return st;
}

} // namespace zelto::db::dialect
