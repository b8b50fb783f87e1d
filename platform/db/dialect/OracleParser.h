#pragma once
// The tokens, the lexer and the parser that turns a statement into the
// syntax tree of OracleSyntax.h, for every engine's emitter. The parser follows the
// grammar in three files: queries (OracleParseQuery.cpp), expressions
// (OracleParseExpr.cpp) and statements (OracleParseStatement.cpp).
#include "OracleSyntax.h"
#include "TranslateError.h"

#include <QString>
#include <vector>

namespace zelto::db::dialect {

// How deep statements may nest (parentheses, subqueries, NOT and unary signs
// each count a level). Deeper text is refused with ORA-00036 before it can
// exhaust the stack.
constexpr int kMaxNesting = 200;

enum class Tok { End, Ident, Quoted, String, Number, Param, Op };

struct Token {
    Tok type = Tok::End;
    QString text; // identifiers as written; strings without quotes; params without ':'
    int line = 1;
};

[[noreturn]] void fail(int code, const QString& text);

// A piece of the statement quoted in an error: control characters escaped,
// cut to a length that fits a message line.
QString safePiece(const QString& text, int maxLength = 40);
// The same in quotes.
QString quotedPiece(const QString& text, QChar quote);

std::vector<Token> tokenize(const QString& statement);

// The Oracle schemas whose objects live in the suite's database.
bool isSuiteSchema(const QString& name);

// Words that end an expression or a table reference, so they are never aliases.
bool isReservedWord(const QString& upper);

// A numeric literal as the server reads it, in plain digits: rounded to
// NUMBER's 38 significant digits, zero below its range, ORA-01426 above it.
QString numberLiteral(const QString& written);

// The longest text a VARCHAR2 value or a string literal may hold.
constexpr int kMaxTextLength = 32767;

// The most columns a table or a view may have, the server's limit on every
// engine so that a database moves between them (ORA-01792 past it).
constexpr int kMaxColumns = 1000;
[[noreturn]] void tooManyColumns();

// The longest name, in bytes of UTF-8: what PostgreSQL keeps of a name
// (Oracle's own bound, 128, is larger), on every engine alike.
constexpr int kMaxIdentifierBytes = 63;

// The syntax tree of one statement; throws TranslateError.
syntax::StatementPtr parseOracle(const QString& statement);

class Parser {
public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    syntax::StatementPtr statement();

private:
    // tokens
    const Token& peek(int k = 0) const {
        const std::size_t i = std::min(pos_ + std::size_t(k), t_.size() - 1);
        return t_[i];
    }
    bool isKw(const Token& t, const char* kw) const {
        return t.type == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isKw(const char* kw, int k = 0) const { return isKw(peek(k), kw); }
    bool isOp(const char* op, int k = 0) const {
        return peek(k).type == Tok::Op && peek(k).text == QLatin1String(op);
    }
    bool acceptKw(const char* kw) {
        if (isKw(kw)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool acceptOp(const char* op) {
        if (isOp(op)) {
            ++pos_;
            return true;
        }
        return false;
    }
    QString describe(const Token& t) const;
    [[noreturn]] void unexpected(int code, const QString& what) const;
    void expectKw(const char* kw);
    void expectOp(const char* op);
    [[noreturn]] void unimplemented(const QString& what) const;
    bool isIdentLike(const Token& t) const { return t.type == Tok::Ident || t.type == Tok::Quoted; }
    bool startsQuery(int k = 0) const { return isKw("SELECT", k) || isKw("WITH", k); }

    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(Parser& p);
        ~Nesting() { --p_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };

    // names
    syntax::Name qualifiedName();
    // A table a statement names: the engine's own tables are not the suite's.
    // A table's name; `created`: a new one, whose schema the emitter checks
    // (ORA-01918).
    syntax::Name tableName(bool created = false);
    QString optionalAlias();
    QString itemText(std::size_t from, std::size_t to) const;

    // queries (OracleParseQuery.cpp)
    syntax::QueryPtr query();
    syntax::QueryTerm queryTerm();
    std::unique_ptr<syntax::Select> select();
    void selectList(syntax::Select& s);
    syntax::TableRefPtr tableRef();
    syntax::TableRefPtr tablePrimary();
    std::vector<syntax::OrderItem> orderBy();
    std::unique_ptr<syntax::Window> window();

    // expressions (OracleParseExpr.cpp)
    syntax::ExprPtr expr();
    syntax::ExprPtr orExpr();
    syntax::ExprPtr andExpr();
    syntax::ExprPtr notExpr();
    syntax::ExprPtr predicate();
    syntax::ExprPtr additive();
    syntax::ExprPtr multiplicative();
    syntax::ExprPtr unary();
    syntax::ExprPtr primary();
    syntax::ExprPtr caseExpr();
    syntax::ExprPtr nameExpr();
    syntax::ExprPtr call(syntax::Name n);
    // Only the closed list of functions (OracleFunctionList.h) may be called.
    void checkFunction(const syntax::Expr& call) const;
    syntax::TypeName typeName();
    std::vector<syntax::ExprPtr> exprList();

    // statements (OracleParseStatement.cpp)
    syntax::StatementPtr insert();
    syntax::StatementPtr update();
    syntax::StatementPtr del();
    syntax::StatementPtr block();
    syntax::StatementPtr blockStatement();
    syntax::StatementPtr setRole();

    // data definition (OracleParseDefinition.cpp)
    syntax::StatementPtr definition();
    syntax::StatementPtr grant(bool revoke);
    syntax::StatementPtr createTable();
    syntax::StatementPtr createIndex(bool unique);
    syntax::StatementPtr createView(bool orReplace);
    syntax::StatementPtr alterTable();
    syntax::StatementPtr executeImmediate();
    syntax::ColumnDef columnDef();
    syntax::TableConstraint tableConstraint();
    QString onDelete();
    // A column, index or constraint name: an identifier, never text.
    QString identifier(const char* what);
    QStringList columnList();

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    // Set once the parser has passed IDENTIFIED BY: from there on no error
    // quotes the statement's text, so a password never shows in a message.
    bool secret_ = false;
};

} // namespace zelto::db::dialect
