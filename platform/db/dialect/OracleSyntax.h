#pragma once
// The syntax tree of one Oracle-dialect statement, as the parser reads it and
// before any engine is chosen. Names are kept as written (with whether they
// were quoted), literals as their text; nothing here knows the schema. An
// emitter walks the tree and writes the text its engine runs.
//
// Long chains of one operator (a + b - c, a || b, x AND y AND z) are a single
// node with all their operands, so a statement of thousands of terms is a
// flat list, never a deep tree; the nesting the parser accepts is bounded.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelto::db::dialect::syntax {

struct Expr;
struct Query;
struct TableRef;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;
using TableRefPtr = std::unique_ptr<TableRef>;

// A possibly qualified name: schema.table.column, package.routine, alias.
struct Name {
    QStringList parts;        // as written
    std::vector<bool> quoted; // one per part
    int line = 1;
    QString joined() const { return parts.join(QLatin1Char('.')); }
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

struct Window {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW", or empty
};

enum class ExprKind {
    Number,         // text: the literal as written, a leading "-" folded in
    String,         // text: the value without quotes ('' is NULL)
    Null,           // NULL
    Param,          // text: the name without ':'
    DateLiteral,    // DATE 'YYYY-MM-DD'; text: the string
    Sysdate,        // SYSDATE, CURRENT_DATE
    User,           // USER
    Name,           // name: a column, or a routine of a suite schema called without parentheses
    Call,           // name(args) [OVER (...)]; star: count(*); distinct: f(DISTINCT x)
    Negate,         // - args[0]
    Not,            // NOT args[0]
    And,            // args[0] AND args[1] AND ...
    Or,             // args[0] OR args[1] OR ...
    Additive,       // args[0] ops[0] args[1] ops[1] ...: ops are "+", "-", "||"
    Multiplicative, // as Additive with "*" and "/"
    Compare,        // args[0] text args[1]: text is = <> < > <= >=
    IsNull,         // args[0] IS [NOT] NULL
    Between,        // args[0] [NOT] BETWEEN args[1] AND args[2]
    InList,         // args[0] [NOT] IN (args[1], ...)
    InQuery,        // args[0] [NOT] IN (query)
    Like,           // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
    Exists,         // EXISTS (query)
    Subquery,       // (query)
    Row,            // (args[0], args[1], ...)
    Case,           // CASE [operand] WHEN .. THEN .. [ELSE ..] END
    Cast,           // CAST(args[0] AS type): type in castType
};

struct TypeName {
    QString name;       // upper case: NUMBER, INTEGER, VARCHAR2, CHAR, DATE, CLOB, BLOB, ...
    int precision = -1; // NUMBER(p,s), VARCHAR2(n), CHAR(n); -1 when not given
    int scale = -1;
};

struct Expr {
    explicit Expr(ExprKind k, int l = 1) : kind(k), line(l) {}
    ExprKind kind;
    int line = 1;
    QString text;
    Name name;
    std::vector<ExprPtr> args;
    QStringList ops; // Additive, Multiplicative: the operator before args[i + 1]
    QueryPtr query;
    std::unique_ptr<Window> over;
    bool negated = false;   // NOT BETWEEN / IN / LIKE, IS NOT NULL
    bool distinct = false;  // count(DISTINCT x)
    bool star = false;      // count(*)
    bool hasParens = false; // Call: written with an argument list
    bool grouped = false;   // written in parentheses of its own: (a)
    // Case: whether an operand comes first and an ELSE last; the WHEN/THEN
    // pairs sit between them in args.
    bool caseOperand = false, caseElse = false;
    TypeName castType;
};

struct SelectItem {
    enum class Kind { Expr, Star, TableStar } kind = Kind::Expr;
    ExprPtr expr;
    QString table;    // TableStar: the qualifier (a schema.table.* keeps the table)
    QString alias;    // as the client sees it; empty when none was written
    QString itemText; // the expression as written, upper case: the name of an unnamed item
};

struct Join {
    QString type; // "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"
    TableRefPtr right;
    ExprPtr on; // empty for CROSS JOIN
};

// A FROM item: a table, a derived table, or a parenthesized join, followed
// by its joins (kept as a list, not nested).
struct TableRef {
    enum class Kind { Table, Derived, Parens } kind = Kind::Table;
    Name name;         // Table
    QueryPtr query;    // Derived
    TableRefPtr inner; // Parens
    QString alias;     // as written: lower case unless quoted; empty when none
    std::vector<Join> joins;
};

struct Select {
    int line = 1;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// One operand of a compound query: a SELECT, or a whole query in parentheses.
struct QueryTerm {
    std::unique_ptr<Select> select;
    QueryPtr parens;
};

struct Cte {
    QString name; // lower case
    QueryPtr query;
};

struct Query {
    std::vector<Cte> with;
    std::vector<QueryTerm> terms;
    QStringList setOps; // "UNION", "UNION ALL", "INTERSECT", "MINUS": before terms[i + 1]
    std::vector<OrderItem> orderBy;
};

struct Statement;
using StatementPtr = std::unique_ptr<Statement>;

// One column of CREATE TABLE or ALTER TABLE ... ADD, with the constraints
// written on it.
struct ColumnDef {
    QString name; // lower case unless quoted
    TypeName type;
    ExprPtr defaultValue;
    bool notNull = false, primaryKey = false, unique = false;
    std::vector<ExprPtr> checks;
    QStringList checkNames; // one per check, as named by CONSTRAINT (empty: unnamed)
    Name references;        // empty parts when none
    QString referencedColumn;
    QString onDelete; // "CASCADE", "SET NULL", or empty: the parent's row cannot go
};

// A constraint of CREATE TABLE written after the columns.
struct TableConstraint {
    enum class Kind { PrimaryKey, Unique, Check, ForeignKey } kind = Kind::Check;
    QStringList columns; // lower case unless quoted
    QString name;        // as named by CONSTRAINT; empty when unnamed
    ExprPtr check;
    Name references;
    QStringList referencedColumns;
    QString onDelete; // as ColumnDef::onDelete
};

struct Statement {
    enum class Kind {
        Query,
        Insert,
        Update,
        Delete,
        Block,
        SetRole,
        Commit,
        Call, // a procedure call inside a block
        // Data definition: runs by itself, committed before and after, and
        // only for a session allowed to change the schema.
        CreateTable,
        CreateIndex,
        CreateView,
        Drop,     // objectType: TABLE, INDEX or VIEW
        AlterAdd, // ALTER TABLE ... ADD (columns)
        Truncate,
        Grant,            // GRANT privileges ON object TO grantees
        Revoke,           // REVOKE privileges ON object FROM grantees
        ExecuteImmediate, // inside a block: the statement its text holds
    };
    explicit Statement(Kind k, int l = 1) : kind(k), line(l) {}
    Kind kind;
    int line = 1;

    QueryPtr query; // Query; Insert ... SELECT

    // Insert, Update, Delete
    Name table;
    QString alias; // lower case unless quoted; empty when none
    // Insert: lower case unless quoted; Update: the SET targets; CreateView:
    // the names given to the query's columns (empty: the query's own)
    QStringList columns;
    std::vector<ExprPtr> values; // Insert VALUES; Update: one per column
    bool hasValues = false;
    ExprPtr where;

    // Call
    Name routine;
    std::vector<ExprPtr> args;

    // Block
    std::vector<StatementPtr> body;

    // SetRole
    QString role, password;

    // Data definition: `table` names the object (the table of CREATE INDEX
    // is `onTable`)
    QString objectType;
    bool unique = false, orReplace = false;
    std::vector<ColumnDef> columnDefs;
    std::vector<TableConstraint> constraints;
    Name onTable;
    std::vector<OrderItem> indexColumns; // CREATE INDEX: plain columns

    // Grant, Revoke (the object in `table`): SELECT, INSERT, UPDATE and
    // DELETE, each once; the grantees upper case unless quoted, PUBLIC as such
    QStringList privileges, grantees;

    // ExecuteImmediate: the text as written, and its statement as parsed;
    // with USING, `query` selects the values (one row) and `columns` holds
    // the text's bind names in the order they take them
    QString dynamicText;
    StatementPtr dynamic;

    bool isDefinition() const {
        return kind == Kind::CreateTable || kind == Kind::CreateIndex || kind == Kind::CreateView ||
               kind == Kind::Drop || kind == Kind::AlterAdd || kind == Kind::Truncate ||
               kind == Kind::Grant || kind == Kind::Revoke;
    }
};

// Whether the statement, or any statement of its block or of the text of its
// EXECUTE IMMEDIATE, changes the schema.
bool definesSchema(const Statement& st);

} // namespace zelto::db::dialect::syntax
