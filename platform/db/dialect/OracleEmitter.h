#pragma once
// What every engine's emitter shares: the walk over the syntax tree of one
// statement (queries, joins, the scopes names are looked up in, the plain
// predicates, INSERT / UPDATE / DELETE), the data definition's checks and
// clauses, and the bookkeeping of what kind of value each expression yields.
// An engine derives from OracleEmitter and writes only what its text spells
// differently: literals, parameters, arithmetic, the built-ins, CAST, names
// of tables and routines, the types of new columns, and how a value is
// converted for the column it is written to.
#include "OracleSyntax.h"
#include "OracleValues.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zelto::db::dialect {

// Operands per call of an n-ary function or per flat AND/OR group: well
// inside both engines' limits on function arguments, and the grouping keeps
// the nesting to a handful of levels for any length.
constexpr int kEmitChunk = 50;

QString quoteIdent(const QString& id);

// f(a, b, c, ...) for an associative function, grouped as f(f(a..), f(..), ...)
// when there are more operands than one call takes.
QString variadic(const QString& name, const QStringList& parts);
// (a AND b AND ...), grouped the same way.
QString flatLogical(const char* op, const QStringList& parts);

// The operands of a chain of * and /, with the operator before each (the
// first has "*"); a chain in parentheses inside another is one chain with it:
// a / (b * c) is a / b / c. Every engine takes a chain with a division whole
// (the product of the factors over the product of the divisors, rounded once).
void flattenProduct(const syntax::Expr& e, bool divided, std::vector<const syntax::Expr*>& operands,
                    QString& ops);

// The kind of value a column of this declared type holds.
ValueKind kindOfType(const QString& type);

// DUAL, alone or in a suite schema.
bool isDual(const syntax::Name& n);

// A CAST to VARCHAR2, VARCHAR, NVARCHAR2, CHAR or NCHAR: the length of the
// text (CHAR alone is one character, the others need one: ORA-00906; at
// most 32767: ORA-00910) and whether it is padded to it (CHAR, NCHAR).
// nullopt for another type.
struct TextCast {
    int length = 0;
    bool fixed = false;
};
std::optional<TextCast> textCast(const syntax::TypeName& t);

// ORA-00942 for a table or view named `n` that is not there.
[[noreturn]] void noSuchObject(const syntax::Name& n);

struct Source {
    QString alias;                     // lower case
    QString table;                     // the engine's key for the table; empty for a derived table
    std::vector<ResultColumn> columns; // derived tables and CTEs
};

struct Scope {
    std::vector<Source> sources;
    const Scope* parent = nullptr;
    // The select list's output names (as the engine knows them) by upper-case
    // name, for engines whose ORDER BY reads a select alias first.
    QHash<QString, QString> outputNames;
    // The select list's items in their order, for an ORDER BY that names
    // one by its alias or position: its name, and the key it is sorted by
    // (see orderKey). `star`: the list has a * (positions unknown).
    struct Item {
        QString name;
        bool quoted = false;
        QString key;
        bool keyed = false;
    };
    std::vector<Item> items;
    bool star = false;
};

struct Ex {
    Ex() = default;
    Ex(QString s, ValueKind k) : sql(std::move(s)), kind(k) {}
    QString sql;
    ValueKind kind = ValueKind::Unknown;
    QString columnName; // set for a plain column reference
    bool columnQuoted = false;
    bool untypedParam = false; // a text parameter whose type the engine infers from its place
    bool storedColumn = false; // a column of a table, with its declared type
};

// A table a statement names, as the engine writes it.
struct TableName {
    QString sql;          // the text in the statement
    QString key;          // the name the catalog knows it by (Source::table)
    QString defaultAlias; // lower case: the bare name
};

class OracleEmitter {
public:
    virtual ~OracleEmitter() = default;

protected:
    OracleEmitter() = default;
    OracleEmitter(const OracleEmitter&) = delete;
    OracleEmitter& operator=(const OracleEmitter&) = delete;

    // ---- the shared walk
    // `outer`: the statement's own query, whose result names the client sees.
    QString query(const syntax::Query& q, const Scope* parent, std::vector<ResultColumn>* cols,
                  bool outer = false);
    QString term(const syntax::QueryTerm& t, const Scope* parent, std::vector<ResultColumn>* cols,
                 std::shared_ptr<Scope>* scopeOut, bool outer);
    QString select(const syntax::Select& s, const Scope* parent, std::vector<ResultColumn>* cols,
                   std::shared_ptr<Scope>* scopeOut, bool outer);
    QString tableRef(const syntax::TableRef& r, Scope& scope);
    QString tablePrimary(const syntax::TableRef& r, Scope& scope);
    // `keyed`: each value sorted by orderKey (false where the engine needs
    // the plain values, a window's RANGE with an offset).
    QString orderBy(const std::vector<syntax::OrderItem>& items, const Scope* scope,
                    bool aliases = true, bool keyed = true);
    // The ORDER BY of a compound query on an engine whose compound order
    // names result columns only: a query around the compound, sorted by the
    // columns' keys; empty when no column the order names needs a key.
    QString compoundOrder(const syntax::Query& q, const QString& body,
                          const std::vector<ResultColumn>& cols, const Scope& first);
    QString window(const syntax::Window& w, const Scope* scope);

    Ex expr(const syntax::Expr& e, const Scope* s);
    QString list(const std::vector<syntax::ExprPtr>& items, const Scope* s, std::size_t from = 0);
    Ex name(const syntax::Expr& e, const Scope* s);
    Ex columnRef(const Scope* s, const QString& qualifier, bool qualifierQuoted,
                 const QString& column, bool columnQuoted) const;
    // `stored`, when given, tells whether the column is a table's own (with
    // its declared type) rather than an item of a derived table.
    ValueKind lookupColumn(const Scope* s, const QString& qualifier, const QString& column,
                           bool* stored = nullptr) const;

    QString insert(const syntax::Statement& st);
    QString update(const syntax::Statement& st);
    QString del(const syntax::Statement& st);
    // A procedure called in a block: SELECT routine(args).
    QString callStatement(const syntax::Statement& st);
    void checkTable(const QString& key, const syntax::Name& n) const;

    // ---- what each engine spells its own way
    virtual TableName tableName(const syntax::Name& n) const = 0;
    // The catalog's key for schema.table named without quotes.
    virtual QString qualifiedKey(const QString& schema, const QString& table) const = 0;
    // Whether a table without an alias is written with its bare name as alias.
    virtual bool writesDefaultAlias(const syntax::Name& n, const TableName& t,
                                    const QString& alias) const = 0;
    // The declared type of a column, nullopt when there is none.
    virtual std::optional<QString> columnType(const QString& key, const QString& column) const = 0;
    virtual bool tableExists(const QString& key) const = 0;
    virtual bool knowsTables() const = 0;
    // The engine's function for a routine of a suite schema.
    virtual QString functionName(const syntax::Name& n) const = 0;
    virtual QString quoteString(const QString& value) const = 0;
    // The text of a derived table with this alias (empty when none was written).
    virtual QString derivedAlias(const QString& alias) = 0;
    virtual QString dualTable(const QString& alias) const = 0;
    virtual QString groupKey(const syntax::Expr& key, const Ex& e) const = 0;
    // One item of a select list named `name`.
    virtual QString selectItem(const Ex& e, const QString& name, bool quotedName, bool outer,
                               Scope& scope) const = 0;
    // Whether ORDER BY reads a name of the select list before a column.
    virtual bool orderBySelectNames() const = 0;
    // What ORDER BY sorts a value by: on an engine whose own order misplaces
    // some values, an order-keeping key of them; the value itself otherwise.
    virtual QString orderKey(const syntax::Expr&, const Ex& x) const { return x.sql; }
    // The same for a column of a compound query's result, by its name.
    virtual QString resultOrderKey(const QString& column, ValueKind) const { return column; }
    // Whether DELETE checks its table before the engine sees the text.
    virtual bool checksDeleteTable() const = 0;
    // A scalar subquery of this text: on an engine that would answer the
    // first of several rows, one that refuses a second row (ORA-01427).
    virtual QString scalarSubquery(const syntax::Query&, const QString& sql,
                                   const std::vector<ResultColumn>&) const {
        return QLatin1Char('(') + sql + QLatin1Char(')');
    }

    virtual Ex number(const QString& literal) = 0;
    virtual Ex param(const syntax::Expr& e) = 0;
    virtual Ex dateLiteral(const QString& isoDate) = 0;
    virtual Ex sysdate() = 0;
    virtual Ex user() = 0;
    virtual Ex negate(const Ex& operand) = 0;
    virtual Ex compare(const syntax::Expr& e, const Scope* s) = 0;
    virtual Ex between(const syntax::Expr& e, const Scope* s);
    virtual Ex like(const syntax::Expr& e, const Scope* s) = 0;
    virtual Ex additive(const syntax::Expr& e, const Scope* s) = 0;
    virtual Ex multiplicative(const syntax::Expr& e, const Scope* s) = 0;
    virtual Ex call(const syntax::Expr& e, const Scope* s) = 0;
    virtual Ex cast(const syntax::Expr& e, const Scope* s) = 0;
    // A value written to a column of the table `key`, as the server converts it.
    virtual QString forColumn(const QString& key, const QString& column, const Ex& value) const = 0;
    // The columns of a table in their order, for an INSERT without a column
    // list whose values the engine converts itself; empty otherwise.
    virtual QStringList columnNames(const QString&) const { return {}; }

    // ---- data definition: the checks and the clauses every engine writes
    // alike; the hooks below hold what one engine writes its own way.
    // The statements of a CREATE, DROP, ALTER TABLE ... ADD or TRUNCATE.
    QStringList definition(const syntax::Statement& st);
    // The name of a new object: free in its schema (ORA-00955).
    TableName newObject(const syntax::Name& n) const;
    // `defaultSql`: the column's DEFAULT as written into the text (empty: from c).
    // `notNull` / `unique` false: that clause is written otherwise, by the engine.
    QString columnSql(const syntax::ColumnDef& c, const TableName& t, const Scope& scope,
                      const QString& defaultSql = {}, bool notNull = true, bool unique = true);
    // "CONSTRAINT name CHECK (": the name given, or the server's own choice
    // (table_column_check, table_check, numbered when taken), so that a
    // violated check is named alike on every engine, never by its text.
    QString checkClause(const TableName& t, const QString& given, const QString& column);
    QStringList createTable(const syntax::Statement& st);
    QStringList createView(const syntax::Statement& st);
    QStringList drop(const syntax::Statement& st);
    QStringList alterAdd(const syntax::Statement& st);
    // The table or view a GRANT or REVOKE names, as it exists (ORA-00942).
    TableName grantedObject(const syntax::Statement& st) const;
    // The column list of CREATE INDEX, each column checked in `tableKey`.
    QString indexColumns(const syntax::Statement& st, const QString& tableKey) const;

    // What schema.name is: "table", "view", "index", ..., empty when nothing.
    virtual QString objectType(const QString& key) const = 0;
    // The type a column of a new table is declared with.
    virtual QString newColumnType(const syntax::TypeName& t) const = 0;
    // A value converted for a column of that declared type (its DEFAULT).
    virtual QString convertForType(const QString& type, const Ex& value) const = 0;
    // The table a REFERENCES clause names.
    virtual QString referencedTable(const TableName& parent) const = 0;
    // The name as a definition writes it, for an object that exists or is new.
    virtual QString definedName(const TableName& t) const { return t.sql; }
    // A check constraint's name as the engine keeps it.
    virtual QString constraintName(const TableName&, const QString& name) const {
        return quoteIdent(name);
    }
    // Whether the engine itself keeps NULL out of a primary key's columns;
    // where it does not, the definition says so with NOT NULL and checks.
    virtual bool keyHoldsNoNull() const = 0;
    // Whether a view's query is written as the statement's own query.
    virtual bool viewQueryOuter() const = 0;
    // Checks of a DROP's name made before the name is looked up.
    virtual void checkDropName(const syntax::Statement&) const {}
    virtual QStringList createIndex(const syntax::Statement& st) = 0;
    // One column of ALTER TABLE ... ADD, checked already: its text into `out`.
    virtual void addColumn(const syntax::ColumnDef& c, const TableName& t, const Scope& scope,
                           QStringList& out) = 0;
    // The statements of ALTER TABLE ... ADD from what addColumn wrote.
    virtual QStringList alterStatements(const TableName& t, const QStringList& parts) const = 0;
    virtual QString truncateSql(const TableName& t) const = 0;

    QHash<QString, std::vector<ResultColumn>> ctes_;
    // Set while writing a definition: a stored text has no parameters.
    bool definition_ = false;
    QStringList checkNames_; // the check names of the definition being written
};

} // namespace zelto::db::dialect
