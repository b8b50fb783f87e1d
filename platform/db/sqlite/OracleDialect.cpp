#include "OracleDialect.h"

#include "platform/core/DateTime.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace zelto::db::sqlite {

namespace {

// ---------------------------------------------------------------- tokens

enum class Tok { End, Ident, Quoted, String, Number, Param, Op };

struct Token {
    Tok type = Tok::End;
    QString text; // identifiers as written; strings without quotes; params without ':'
    int line = 1;
};

[[noreturn]] void fail(int code, const QString& text) {
    throw TranslateError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text));
}

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0, line = 1;
    const int n = int(s.size());
    auto at = [&](int k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                fail(1756, QStringLiteral("quoted string not properly terminated (comment)"));
            line += int(s.mid(i, end - i).count(QLatin1Char('\n')));
            i = end + 2;
            continue;
        }
        Token t;
        t.line = line;
        if (c == QLatin1Char('\'') ||
            ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(i + 1) == QLatin1Char('\''))) {
            if (c != QLatin1Char('\''))
                ++i;
            ++i;
            QString v;
            for (;;) {
                if (i >= n)
                    fail(1756, QStringLiteral("quoted string not properly terminated"));
                if (s[i] == QLatin1Char('\'')) {
                    if (at(i + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (s[i] == QLatin1Char('\n'))
                    ++line;
                v += s[i++];
            }
            t.type = Tok::String;
            t.text = v;
        } else if (c == QLatin1Char('"')) {
            const int end = int(s.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                fail(1740, QStringLiteral("missing double quote in identifier"));
            t.type = Tok::Quoted;
            t.text = s.mid(i + 1, end - i - 1);
            if (t.text.isEmpty())
                fail(1741, QStringLiteral("illegal zero-length identifier"));
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.type = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') &&
                   (at(i + 1).isLetterOrNumber() || at(i + 1) == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') ||
                             s[j] == QLatin1Char('$') || s[j] == QLatin1Char('#')))
                ++j;
            t.type = Tok::Param;
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') ||
                             s[j] == QLatin1Char('$') || s[j] == QLatin1Char('#')))
                ++j;
            t.type = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            static const char* two[] = {"||", "<>", "!=", "^=", "<=", ">=", "=>", ":="};
            t.type = Tok::Op;
            for (const char* op : two) {
                if (c == QLatin1Char(op[0]) && at(i + 1) == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    break;
                }
            }
            if (t.text.isEmpty()) {
                if (QStringLiteral("(),.;+-*/=<>%").contains(c))
                    t.text = QString(c);
                else
                    fail(911, QStringLiteral("invalid character '%1' at line %2").arg(c).arg(line));
            }
            i += int(t.text.size());
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.line = line;
    out.push_back(end);
    return out;
}

// Words that end an expression or a table reference, so they are never aliases.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),   QStringLiteral("HAVING"),    QStringLiteral("ORDER"),
        QStringLiteral("UNION"),   QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"),  QStringLiteral("ON"),        QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),    QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),
        QStringLiteral("OUTER"),   QStringLiteral("USING"),     QStringLiteral("AND"),
        QStringLiteral("OR"),      QStringLiteral("NOT"),       QStringLiteral("AS"),
        QStringLiteral("CONNECT"), QStringLiteral("START"),     QStringLiteral("FOR"),
        QStringLiteral("WHEN"),    QStringLiteral("THEN"),      QStringLiteral("ELSE"),
        QStringLiteral("END"),     QStringLiteral("IS"),        QStringLiteral("IN"),
        QStringLiteral("LIKE"),    QStringLiteral("BETWEEN"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("INTO"),      QStringLiteral("WITH"),
        QStringLiteral("FETCH"),   QStringLiteral("OFFSET"),    QStringLiteral("MODEL"),
        QStringLiteral("PIVOT"),   QStringLiteral("UNPIVOT"),   QStringLiteral("RETURNING"),
        QStringLiteral("LIMIT"),   QStringLiteral("WINDOW")};
    return words;
}

QString quoteIdent(const QString& id) {
    QString q = id;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteString(const QString& v) {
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

// ---------------------------------------------------------------- scopes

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

// ---------------------------------------------------------------- parser

class Parser {
public:
    Parser(std::vector<Token> toks, const SchemaLookup& schema)
        : t_(std::move(toks)), schema_(schema) {}

    Translation statement();

private:
    // token helpers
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
    QString describe(const Token& t) const {
        switch (t.type) {
        case Tok::End:
            return QStringLiteral("end of statement");
        case Tok::String:
            return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Tok::Quoted:
            return QLatin1Char('"') + t.text + QLatin1Char('"');
        case Tok::Param:
            return QLatin1Char(':') + t.text;
        default:
            return QLatin1Char('"') + t.text + QLatin1Char('"');
        }
    }
    [[noreturn]] void unexpected(int code, const QString& what) const {
        fail(
            code,
            QStringLiteral("%1: found %2 at line %3").arg(what, describe(peek())).arg(peek().line));
    }
    void expectKw(const char* kw) {
        if (!acceptKw(kw))
            unexpected(933, QStringLiteral("%1 expected").arg(QLatin1String(kw)));
    }
    void expectOp(const char* op) {
        if (!acceptOp(op)) {
            if (QLatin1String(op) == QLatin1String(")"))
                unexpected(907, QStringLiteral("missing right parenthesis"));
            unexpected(933, QStringLiteral("'%1' expected").arg(QLatin1String(op)));
        }
    }
    [[noreturn]] void unimplemented(const QString& what) const {
        fail(3001,
             QStringLiteral("unimplemented feature: %1 (line %2)").arg(what).arg(peek().line));
    }
    bool isIdentLike(const Token& t) const { return t.type == Tok::Ident || t.type == Tok::Quoted; }
    bool startsQuery(int k = 0) const { return isKw("SELECT", k) || isKw("WITH", k); }

    // names
    struct Name {
        QStringList parts; // as written
        std::vector<bool> quoted;
    };
    Name qualifiedName();
    QString tableName(const Name& n, QString* defaultAlias);
    QString functionName(const Name& n) const;
    bool isDual(const Name& n) const;

    // queries
    QString selectStatement(const Scope* parent, std::vector<ResultColumn>* cols);
    QString compound(const Scope* parent, std::vector<ResultColumn>* cols,
                     std::shared_ptr<Scope>* firstScope);
    QString queryTerm(const Scope* parent, std::vector<ResultColumn>* cols,
                      std::shared_ptr<Scope>* scopeOut);
    QString selectList(const Scope& scope, std::vector<ResultColumn>* cols);
    QString fromList(Scope& scope);
    QString tableRef(Scope& scope);
    QString tablePrimary(Scope& scope);
    QString optionalAlias(QString* alias);
    QString orderBy(const Scope* scope);
    QString windowSpec(const Scope* scope);

    // expressions
    Ex expr(const Scope* s);
    Ex logical(const Scope* s, const char* keyword, Ex (Parser::*operand)(const Scope*));
    Ex orExpr(const Scope* s);
    Ex andExpr(const Scope* s);
    Ex notExpr(const Scope* s);
    Ex predicate(const Scope* s);
    Ex additive(const Scope* s);
    Ex multiplicative(const Scope* s);
    Ex unary(const Scope* s);
    Ex primary(const Scope* s);
    Ex caseExpr(const Scope* s);
    Ex nameExpr(const Scope* s);
    Ex functionCall(const Scope* s, const Name& n);
    Ex columnRef(const Scope* s, const Name& n);
    QString exprList(const Scope* s, std::vector<Ex>* items = nullptr);
    ValueKind lookupColumn(const Scope* s, const QString& qualifier, const QString& column) const;
    QString itemText(std::size_t from, std::size_t to) const;

    // statements
    Translation insert();
    Translation update();
    Translation del();
    Translation block();
    Translation setRole();
    QString blockStatement();
    QString wrapForColumn(const QString& table, const QString& column, const Ex& value) const;

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    const SchemaLookup& schema_;
    QHash<QString, std::vector<ResultColumn>> ctes_;
};

bool isSchemaName(const QString& s) {
    return isSuiteSchema(s);
}

Parser::Name Parser::qualifiedName() {
    Name n;
    for (;;) {
        const Token& t = peek();
        if (!isIdentLike(t))
            unexpected(936, QStringLiteral("missing expression"));
        n.parts << t.text;
        n.quoted.push_back(t.type == Tok::Quoted);
        ++pos_;
        if (isOp(".") && isIdentLike(peek(1))) {
            ++pos_;
            continue;
        }
        break;
    }
    return n;
}

bool Parser::isDual(const Name& n) const {
    const QString last = n.parts.last();
    return last.compare(QLatin1String("dual"), Qt::CaseInsensitive) == 0 &&
           (n.parts.size() == 1 || (n.parts.size() == 2 && isSchemaName(n.parts[0])));
}

QString Parser::tableName(const Name& n, QString* defaultAlias) {
    if (n.parts.size() > 2)
        fail(903, QStringLiteral("invalid table name: %1").arg(n.parts.join(QLatin1Char('.'))));
    if (n.parts.size() == 2) {
        if (!isSchemaName(n.parts[0]))
            fail(942, QStringLiteral("table or view does not exist: %1")
                          .arg(n.parts.join(QLatin1Char('.'))));
        *defaultAlias = n.parts[1].toLower();
        return (n.parts[0] + QLatin1String("__") + n.parts[1]).toLower();
    }
    *defaultAlias = n.parts[0].toLower();
    return n.quoted[0] ? n.parts[0] : n.parts[0].toLower();
}

QString Parser::functionName(const Name& n) const {
    return n.parts.join(QLatin1String("__")).toLower();
}

// ---- queries

QString Parser::selectStatement(const Scope* parent, std::vector<ResultColumn>* cols) {
    QString with;
    if (acceptKw("WITH")) {
        QStringList parts;
        do {
            if (!isIdentLike(peek()))
                unexpected(936, QStringLiteral("subquery name expected"));
            const QString name = peek().text.toLower();
            ++pos_;
            if (isOp("("))
                unimplemented(QStringLiteral("column list in WITH clause"));
            expectKw("AS");
            expectOp("(");
            std::vector<ResultColumn> cteCols;
            const QString body = selectStatement(parent, &cteCols);
            expectOp(")");
            ctes_.insert(name, cteCols);
            parts << quoteIdent(name) + QLatin1String(" AS (") + body + QLatin1Char(')');
        } while (acceptOp(","));
        with = QLatin1String("WITH ") + parts.join(QLatin1String(", ")) + QLatin1Char(' ');
    }
    std::shared_ptr<Scope> firstScope;
    QString body = compound(parent, cols, &firstScope);
    if (isKw("ORDER")) {
        ++pos_;
        expectKw("BY");
        body += QLatin1String(" ORDER BY ") + orderBy(firstScope.get());
    }
    if (isKw("FOR"))
        unimplemented(QStringLiteral("FOR UPDATE"));
    if (isKw("FETCH") || isKw("OFFSET"))
        unimplemented(QStringLiteral("row limiting clause"));
    return with + body;
}

QString Parser::compound(const Scope* parent, std::vector<ResultColumn>* cols,
                         std::shared_ptr<Scope>* firstScope) {
    QString out = queryTerm(parent, cols, firstScope);
    for (;;) {
        QString op;
        if (acceptKw("UNION"))
            op = acceptKw("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        else if (acceptKw("INTERSECT"))
            op = QStringLiteral(" INTERSECT ");
        else if (acceptKw("MINUS"))
            op = QStringLiteral(" EXCEPT ");
        else
            break;
        std::vector<ResultColumn> ignored;
        std::shared_ptr<Scope> s;
        out += op + queryTerm(parent, &ignored, &s);
    }
    return out;
}

QString Parser::queryTerm(const Scope* parent, std::vector<ResultColumn>* cols,
                          std::shared_ptr<Scope>* scopeOut) {
    if (isOp("(") && startsQuery(1)) {
        ++pos_;
        std::vector<ResultColumn> inner;
        const QString sub = selectStatement(parent, &inner);
        expectOp(")");
        auto scope = std::make_shared<Scope>();
        scope->parent = parent;
        scope->sources.push_back(Source{QString(), QString(), inner});
        *scopeOut = scope;
        if (cols)
            *cols = inner;
        return QLatin1String("SELECT * FROM (") + sub + QLatin1Char(')');
    }
    expectKw("SELECT");
    QString distinct;
    if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
        distinct = QStringLiteral("DISTINCT ");
    else
        acceptKw("ALL");

    // The select list refers to the FROM clause, which comes after it: skip
    // ahead, read the FROM clause first, then come back for the list.
    const std::size_t listStart = pos_;
    int depth = 0;
    while (peek().type != Tok::End) {
        if (isOp("("))
            ++depth;
        else if (isOp(")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && isKw("FROM"))
            break;
        ++pos_;
    }
    if (!isKw("FROM"))
        unexpected(923, QStringLiteral("FROM keyword not found where expected"));
    const std::size_t fromPos = pos_;
    ++pos_;
    auto scope = std::make_shared<Scope>();
    scope->parent = parent;
    QString tail = QLatin1String(" FROM ") + fromList(*scope);
    if (isOp("(") && isOp("+", 1))
        unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
    if (acceptKw("WHERE"))
        tail += QLatin1String(" WHERE ") + expr(scope.get()).sql;
    if (isKw("CONNECT") || isKw("START"))
        unimplemented(QStringLiteral("CONNECT BY"));
    if (isKw("GROUP")) {
        ++pos_;
        expectKw("BY");
        tail += QLatin1String(" GROUP BY ") + exprList(scope.get());
    }
    if (acceptKw("HAVING"))
        tail += QLatin1String(" HAVING ") + expr(scope.get()).sql;
    const std::size_t end = pos_;

    pos_ = listStart;
    const QString list = selectList(*scope, cols);
    if (pos_ != fromPos)
        unexpected(923, QStringLiteral("FROM keyword not found where expected"));
    pos_ = end;
    *scopeOut = scope;
    return QLatin1String("SELECT ") + distinct + list + tail;
}

QString Parser::itemText(std::size_t from, std::size_t to) const {
    QString s;
    for (std::size_t i = from; i < to; ++i) {
        const Token& t = t_[i];
        switch (t.type) {
        case Tok::String:
            s += QLatin1Char('\'') + t.text.toUpper() + QLatin1Char('\'');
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

QString Parser::selectList(const Scope& scope, std::vector<ResultColumn>* cols) {
    QStringList items;
    do {
        if (isOp("*")) {
            ++pos_;
            items << QStringLiteral("*");
            continue;
        }
        if (isIdentLike(peek()) && isOp(".", 1) && isOp("*", 2)) {
            items << quoteIdent(peek().text.toLower()) + QLatin1String(".*");
            pos_ += 3;
            continue;
        }
        if (isIdentLike(peek()) && isOp(".", 1) && isIdentLike(peek(2)) && isOp(".", 3) &&
            isOp("*", 4) && isSchemaName(peek().text)) {
            items << quoteIdent(peek(2).text.toLower()) + QLatin1String(".*");
            pos_ += 5;
            continue;
        }
        const std::size_t start = pos_;
        const Ex e = expr(&scope);
        const std::size_t stop = pos_;
        QString name;
        if (acceptKw("AS")) {
            if (!isIdentLike(peek()))
                unexpected(923, QStringLiteral("column alias expected"));
            name = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
            ++pos_;
        } else if (peek().type == Tok::Quoted ||
                   (peek().type == Tok::Ident &&
                    !reservedWords().contains(peek().text.toUpper()))) {
            name = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
            ++pos_;
        } else if (!e.columnName.isEmpty()) {
            name = e.columnQuoted ? e.columnName : e.columnName.toUpper();
        } else {
            name = itemText(start, stop);
        }
        if (cols)
            cols->push_back(ResultColumn{name, e.kind});
        items << e.sql + QLatin1String(" AS ") + quoteIdent(name);
    } while (acceptOp(","));
    return items.join(QLatin1String(", "));
}

QString Parser::optionalAlias(QString* alias) {
    if (acceptKw("AS")) {
        if (!isIdentLike(peek()))
            unexpected(933, QStringLiteral("alias expected"));
    }
    if (peek().type == Tok::Quoted ||
        (peek().type == Tok::Ident && !reservedWords().contains(peek().text.toUpper()))) {
        *alias = peek().type == Tok::Quoted ? peek().text : peek().text.toLower();
        ++pos_;
        return *alias;
    }
    return QString();
}

QString Parser::fromList(Scope& scope) {
    QStringList refs;
    do {
        refs << tableRef(scope);
    } while (acceptOp(","));
    return refs.join(QLatin1String(", "));
}

QString Parser::tableRef(Scope& scope) {
    QString out = tablePrimary(scope);
    for (;;) {
        QString join;
        if (isKw("JOIN") || (isKw("INNER") && isKw("JOIN", 1))) {
            acceptKw("INNER");
            ++pos_;
            join = QStringLiteral(" JOIN ");
        } else if (isKw("LEFT") || isKw("RIGHT") || isKw("FULL")) {
            const QString side = peek().text.toUpper();
            ++pos_;
            acceptKw("OUTER");
            expectKw("JOIN");
            join = QLatin1Char(' ') + side + QLatin1String(" JOIN ");
        } else if (isKw("CROSS")) {
            ++pos_;
            expectKw("JOIN");
            join = QStringLiteral(" CROSS JOIN ");
        } else if (isKw("NATURAL")) {
            unimplemented(QStringLiteral("NATURAL JOIN"));
        } else {
            break;
        }
        out += join + tablePrimary(scope);
        if (join != QLatin1String(" CROSS JOIN ")) {
            if (acceptKw("ON"))
                out += QLatin1String(" ON ") + expr(&scope).sql;
            else if (isKw("USING"))
                unimplemented(QStringLiteral("JOIN ... USING"));
            else
                unexpected(905, QStringLiteral("missing keyword ON"));
        }
    }
    return out;
}

QString Parser::tablePrimary(Scope& scope) {
    if (isOp("(")) {
        ++pos_;
        if (startsQuery()) {
            std::vector<ResultColumn> cols;
            const QString sub = selectStatement(scope.parent, &cols);
            expectOp(")");
            QString alias;
            optionalAlias(&alias);
            scope.sources.push_back(Source{alias.toLower(), QString(), cols});
            return QLatin1Char('(') + sub + QLatin1Char(')') +
                   (alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoteIdent(alias));
        }
        const QString inner = tableRef(scope);
        expectOp(")");
        return QLatin1Char('(') + inner + QLatin1Char(')');
    }
    const Name n = qualifiedName();
    if (isOp("("))
        unimplemented(QStringLiteral("table function %1").arg(n.parts.join(QLatin1Char('.'))));
    QString alias;
    optionalAlias(&alias);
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

QString Parser::orderBy(const Scope* scope) {
    QStringList items;
    do {
        QString item = expr(scope).sql;
        bool desc = false;
        if (acceptKw("DESC"))
            desc = true;
        else
            acceptKw("ASC");
        QString nulls;
        if (acceptKw("NULLS")) {
            if (acceptKw("FIRST"))
                nulls = QStringLiteral(" NULLS FIRST");
            else if (acceptKw("LAST"))
                nulls = QStringLiteral(" NULLS LAST");
            else
                unexpected(933, QStringLiteral("FIRST or LAST expected"));
        } else {
            // The server sorts NULL as the greatest value.
            nulls = desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        }
        items << item + (desc ? QLatin1String(" DESC") : QLatin1String(" ASC")) + nulls;
    } while (acceptOp(","));
    return items.join(QLatin1String(", "));
}

QString Parser::windowSpec(const Scope* scope) {
    expectOp("(");
    QString out;
    if (isKw("PARTITION")) {
        ++pos_;
        expectKw("BY");
        out += QLatin1String("PARTITION BY ") + exprList(scope);
    }
    if (isKw("ORDER")) {
        ++pos_;
        expectKw("BY");
        out +=
            QLatin1String(out.isEmpty() ? "" : " ") + QLatin1String("ORDER BY ") + orderBy(scope);
    }
    if (isKw("ROWS") || isKw("RANGE")) {
        QString frame = QLatin1Char(' ') + peek().text.toUpper();
        ++pos_;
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
            frame += bound();
        }
        out += frame;
    }
    expectOp(")");
    return QLatin1String(" OVER (") + out + QLatin1Char(')');
}

// ---- expressions

QString Parser::exprList(const Scope* s, std::vector<Ex>* items) {
    QStringList parts;
    do {
        Ex e = expr(s);
        parts << e.sql;
        if (items)
            items->push_back(std::move(e));
    } while (acceptOp(","));
    return parts.join(QLatin1String(", "));
}

Ex Parser::expr(const Scope* s) {
    return orExpr(s);
}

Ex Parser::logical(const Scope* s, const char* keyword, Ex (Parser::*operand)(const Scope*)) {
    Ex l = (this->*operand)(s);
    while (acceptKw(keyword)) {
        const Ex r = (this->*operand)(s);
        l = Ex{QLatin1Char('(') + l.sql + QLatin1Char(' ') + QLatin1String(keyword) +
                   QLatin1Char(' ') + r.sql + QLatin1Char(')'),
               ValueKind::Number};
    }
    return l;
}

Ex Parser::orExpr(const Scope* s) {
    return logical(s, "OR", &Parser::andExpr);
}
Ex Parser::andExpr(const Scope* s) {
    return logical(s, "AND", &Parser::notExpr);
}

Ex Parser::notExpr(const Scope* s) {
    if (acceptKw("NOT")) {
        const Ex e = notExpr(s);
        return Ex{QLatin1String("(NOT ") + e.sql + QLatin1Char(')'), ValueKind::Number};
    }
    return predicate(s);
}

Ex Parser::predicate(const Scope* s) {
    if (isKw("EXISTS")) {
        ++pos_;
        expectOp("(");
        const QString sub = selectStatement(s, nullptr);
        expectOp(")");
        return Ex{QLatin1String("EXISTS (") + sub + QLatin1Char(')'), ValueKind::Number};
    }
    Ex l = additive(s);
    const Token& t = peek();
    if (t.type == Tok::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") ||
                              t.text == QLatin1String("!=") || t.text == QLatin1String("^=") ||
                              t.text == QLatin1String("<") || t.text == QLatin1String(">") ||
                              t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
        QString op = t.text;
        if (op == QLatin1String("!=") || op == QLatin1String("^="))
            op = QStringLiteral("<>");
        ++pos_;
        if (isKw("ANY") || isKw("SOME") || isKw("ALL"))
            unimplemented(QStringLiteral("comparison with ANY/ALL"));
        const Ex r = additive(s);
        if (isOp("(") && isOp("+", 1))
            unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
        return Ex{QLatin1Char('(') + l.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + r.sql +
                      QLatin1Char(')'),
                  ValueKind::Number};
    }
    if (acceptKw("IS")) {
        const bool neg = acceptKw("NOT");
        expectKw("NULL");
        return Ex{QLatin1Char('(') + l.sql +
                      (neg ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)")),
                  ValueKind::Number};
    }
    const bool neg = isKw("NOT") && (isKw("BETWEEN", 1) || isKw("IN", 1) || isKw("LIKE", 1));
    if (neg)
        ++pos_;
    const QString notText = neg ? QStringLiteral(" NOT") : QString();
    if (acceptKw("BETWEEN")) {
        const Ex a = additive(s);
        expectKw("AND");
        const Ex b = additive(s);
        return Ex{QLatin1Char('(') + l.sql + notText + QLatin1String(" BETWEEN ") + a.sql +
                      QLatin1String(" AND ") + b.sql + QLatin1Char(')'),
                  ValueKind::Number};
    }
    if (acceptKw("IN")) {
        expectOp("(");
        QString list;
        if (startsQuery())
            list = selectStatement(s, nullptr);
        else
            list = exprList(s);
        expectOp(")");
        return Ex{QLatin1Char('(') + l.sql + notText + QLatin1String(" IN (") + list +
                      QLatin1String("))"),
                  ValueKind::Number};
    }
    if (acceptKw("LIKE")) {
        const Ex p = additive(s);
        QString esc;
        if (acceptKw("ESCAPE"))
            esc = QLatin1String(" ESCAPE ") + additive(s).sql;
        return Ex{QLatin1Char('(') + l.sql + notText + QLatin1String(" LIKE ") + p.sql + esc +
                      QLatin1Char(')'),
                  ValueKind::Number};
    }
    if (neg)
        unexpected(933, QStringLiteral("BETWEEN, IN or LIKE expected after NOT"));
    return l;
}

Ex Parser::additive(const Scope* s) {
    Ex l = multiplicative(s);
    QStringList concatParts;
    auto concatArg = [](const Ex& e) {
        return e.kind == ValueKind::Date
                   ? QLatin1String("ora_to_char_date(") + e.sql + QLatin1Char(')')
                   : e.sql;
    };
    auto flush = [&]() {
        if (!concatParts.isEmpty()) {
            l = Ex{QLatin1String("ora_concat(") + concatParts.join(QLatin1String(", ")) +
                       QLatin1Char(')'),
                   ValueKind::Text};
            concatParts.clear();
        }
    };
    for (;;) {
        if (acceptOp("||")) {
            const Ex r = multiplicative(s);
            if (concatParts.isEmpty())
                concatParts << concatArg(l);
            concatParts << concatArg(r);
            continue;
        }
        const bool plus = isOp("+"), minus = isOp("-");
        if (!plus && !minus)
            break;
        ++pos_;
        flush();
        const Ex r = multiplicative(s);
        ValueKind k = ValueKind::Number;
        if (plus && (l.kind == ValueKind::Date || r.kind == ValueKind::Date))
            k = ValueKind::Date;
        if (minus && l.kind == ValueKind::Date && r.kind != ValueKind::Date)
            k = ValueKind::Date;
        l = Ex{QLatin1String(plus ? "ora_add(" : "ora_sub(") + l.sql + QLatin1String(", ") + r.sql +
                   QLatin1Char(')'),
               k};
    }
    flush();
    return l;
}

Ex Parser::multiplicative(const Scope* s) {
    Ex l = unary(s);
    for (;;) {
        const bool mul = isOp("*"), div = isOp("/");
        if (!mul && !div)
            break;
        ++pos_;
        const Ex r = unary(s);
        l = Ex{QLatin1String(mul ? "ora_mul(" : "ora_div(") + l.sql + QLatin1String(", ") + r.sql +
                   QLatin1Char(')'),
               ValueKind::Number};
    }
    return l;
}

Ex Parser::unary(const Scope* s) {
    if (acceptOp("-")) {
        if (peek().type == Tok::Number) {
            Ex e{QLatin1Char('-') + peek().text, ValueKind::Number};
            ++pos_;
            return e;
        }
        const Ex e = unary(s);
        return Ex{QLatin1String("ora_neg(") + e.sql + QLatin1Char(')'), e.kind};
    }
    if (acceptOp("+"))
        return unary(s);
    return primary(s);
}

Ex Parser::primary(const Scope* s) {
    const Token t = peek();
    switch (t.type) {
    case Tok::Number:
        ++pos_;
        return Ex{t.text, ValueKind::Number};
    case Tok::String:
        ++pos_;
        // The server treats the empty string as NULL.
        return Ex{t.text.isEmpty() ? QStringLiteral("NULL") : quoteString(t.text), ValueKind::Text};
    case Tok::Param:
        ++pos_;
        return Ex{QLatin1Char(':') + t.text.toLower(), ValueKind::Unknown};
    case Tok::Op:
        if (t.text == QLatin1String("(")) {
            ++pos_;
            if (startsQuery()) {
                std::vector<ResultColumn> cols;
                const QString sub = selectStatement(s, &cols);
                expectOp(")");
                return Ex{QLatin1Char('(') + sub + QLatin1Char(')'),
                          cols.empty() ? ValueKind::Unknown : cols.front().kind};
            }
            std::vector<Ex> items;
            const QString list = exprList(s, &items);
            expectOp(")");
            return Ex{QLatin1Char('(') + list + QLatin1Char(')'),
                      items.size() == 1 ? items.front().kind : ValueKind::Unknown};
        }
        unexpected(936, QStringLiteral("missing expression"));
    case Tok::Ident:
    case Tok::Quoted:
        return nameExpr(s);
    case Tok::End:
        break;
    }
    unexpected(936, QStringLiteral("missing expression"));
}

Ex Parser::caseExpr(const Scope* s) {
    QString out = QStringLiteral("CASE");
    if (!isKw("WHEN"))
        out += QLatin1Char(' ') + expr(s).sql;
    ValueKind kind = ValueKind::Unknown;
    bool any = false;
    while (acceptKw("WHEN")) {
        any = true;
        out += QLatin1String(" WHEN ") + expr(s).sql;
        expectKw("THEN");
        const Ex r = expr(s);
        if (kind == ValueKind::Unknown)
            kind = r.kind;
        out += QLatin1String(" THEN ") + r.sql;
    }
    if (!any)
        unexpected(905, QStringLiteral("missing keyword WHEN"));
    if (acceptKw("ELSE")) {
        const Ex r = expr(s);
        if (kind == ValueKind::Unknown)
            kind = r.kind;
        out += QLatin1String(" ELSE ") + r.sql;
    }
    expectKw("END");
    return Ex{out + QLatin1String(" END"), kind};
}

Ex Parser::nameExpr(const Scope* s) {
    const Token t = peek();
    if (t.type == Tok::Ident && !isOp(".", 1)) {
        const QString up = t.text.toUpper();
        if (up == QLatin1String("NULL")) {
            ++pos_;
            return Ex{QStringLiteral("NULL"), ValueKind::Unknown};
        }
        if (up == QLatin1String("CASE")) {
            ++pos_;
            return caseExpr(s);
        }
        if (up == QLatin1String("SYSDATE") || up == QLatin1String("CURRENT_DATE")) {
            ++pos_;
            return Ex{QStringLiteral("ora_sysdate()"), ValueKind::Date};
        }
        if (up == QLatin1String("USER")) {
            ++pos_;
            return Ex{QStringLiteral("ora_user()"), ValueKind::Text};
        }
        if (up == QLatin1String("DATE") && peek(1).type == Tok::String) {
            const auto d = DateTime::fromIsoString(peek(1).text);
            if (!d)
                fail(1861, QStringLiteral("literal does not match format string"));
            pos_ += 2;
            return Ex{QString::number(d->days(), 'f', 0), ValueKind::Date};
        }
        if (up == QLatin1String("ROWNUM") || up == QLatin1String("ROWID") ||
            up == QLatin1String("LEVEL") || up == QLatin1String("PRIOR") ||
            up == QLatin1String("SYSTIMESTAMP"))
            unimplemented(up);
        if (reservedWords().contains(up) && up != QLatin1String("LEFT") &&
            up != QLatin1String("RIGHT") && up != QLatin1String("REPLACE"))
            unexpected(936, QStringLiteral("missing expression"));
    }
    const Name n = qualifiedName();
    if (isOp("(") && isOp("+", 1) && isOp(")", 2))
        unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
    if (isOp("("))
        return functionCall(s, n);
    // A routine of a suite schema may be called without parentheses.
    if (isSchemaName(n.parts[0]) && !n.quoted[0]) {
        if (n.parts.size() == 3 && schema_.tableExists &&
            schema_.tableExists((n.parts[0] + QLatin1String("__") + n.parts[1]).toLower())) {
            Name col;
            col.parts = QStringList{n.parts[1], n.parts[2]};
            col.quoted = {n.quoted[1], n.quoted[2]};
            return columnRef(s, col);
        }
        if (n.parts.size() >= 2)
            return functionCall(s, n);
    }
    if (n.parts.size() > 2)
        fail(904, QStringLiteral("\"%1\": invalid identifier")
                      .arg(n.parts.join(QLatin1Char('.')).toUpper()));
    return columnRef(s, n);
}

ValueKind Parser::lookupColumn(const Scope* s, const QString& qualifier,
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

Ex Parser::columnRef(const Scope* s, const Name& n) {
    if (isOp("(") && isOp("+", 1))
        unimplemented(QStringLiteral("(+) outer join; write LEFT JOIN"));
    if (n.parts.size() == 1) {
        Ex e{quoteIdent(n.quoted[0] ? n.parts[0] : n.parts[0].toLower()),
             lookupColumn(s, QString(), n.parts[0])};
        e.columnName = n.parts[0];
        e.columnQuoted = n.quoted[0];
        return e;
    }
    const QString qual = n.quoted[0] ? n.parts[0] : n.parts[0].toLower();
    Ex e{quoteIdent(qual) + QLatin1Char('.') +
             quoteIdent(n.quoted[1] ? n.parts[1] : n.parts[1].toLower()),
         lookupColumn(s, qual, n.parts[1])};
    e.columnName = n.parts[1];
    e.columnQuoted = n.quoted[1];
    return e;
}

Ex Parser::functionCall(const Scope* s, const Name& n) {
    const bool qualified = n.parts.size() > 1;
    const QString lower = n.parts.last().toLower();
    std::vector<Ex> args;
    QString argText;
    bool distinct = false;
    if (acceptOp("(")) {
        if (acceptOp("*")) {
            argText = QStringLiteral("*");
        } else if (!isOp(")")) {
            if (acceptKw("DISTINCT"))
                distinct = true;
            else
                acceptKw("ALL");
            argText = exprList(s, &args);
        }
        expectOp(")");
    }
    auto over = [&]() { return isKw("OVER") ? (++pos_, windowSpec(s)) : QString(); };
    if (qualified) {
        // A routine of the suite's schemas.
        return Ex{functionName(n) + QLatin1Char('(') + argText + QLatin1Char(')'),
                  ValueKind::Unknown};
    }
    auto argKind = [&](std::size_t i) {
        return i < args.size() ? args[i].kind : ValueKind::Unknown;
    };
    auto call = [&](const char* name, ValueKind k) {
        return Ex{QLatin1String(name) + QLatin1Char('(') + argText + QLatin1Char(')') + over(), k};
    };
    auto needArgs = [&](std::size_t lo, std::size_t hi) {
        if (args.size() < lo || args.size() > hi)
            fail(909, QStringLiteral("invalid number of arguments for %1").arg(lower.toUpper()));
    };
    const QString dist = distinct ? QStringLiteral("DISTINCT ") : QString();

    if (lower == QLatin1String("count"))
        return Ex{QLatin1String("count(") + dist + argText + QLatin1Char(')') + over(),
                  ValueKind::Number};
    if (lower == QLatin1String("sum"))
        return Ex{QLatin1String("ora_sum(") + dist + argText + QLatin1Char(')') + over(),
                  ValueKind::Number};
    if (lower == QLatin1String("avg"))
        return Ex{QLatin1String("ora_avg(") + dist + argText + QLatin1Char(')') + over(),
                  ValueKind::Number};
    if (lower == QLatin1String("max") || lower == QLatin1String("min"))
        return Ex{lower + QLatin1Char('(') + dist + argText + QLatin1Char(')') + over(),
                  argKind(0)};
    if (lower == QLatin1String("row_number") || lower == QLatin1String("rank") ||
        lower == QLatin1String("dense_rank")) {
        if (!isKw("OVER"))
            fail(30484, QStringLiteral("missing OVER clause for this function"));
        return call(lower.toLatin1().constData(), ValueKind::Number);
    }
    if (!isKw("OVER")) {
        if (lower == QLatin1String("nvl")) {
            needArgs(2, 2);
            return Ex{QLatin1String("coalesce(") + argText + QLatin1Char(')'),
                      argKind(0) != ValueKind::Unknown ? argKind(0) : argKind(1)};
        }
        if (lower == QLatin1String("coalesce"))
            return Ex{QLatin1String("coalesce(") + argText + QLatin1Char(')'), argKind(0)};
        if (lower == QLatin1String("nvl2")) {
            needArgs(3, 3);
            return Ex{QLatin1String("CASE WHEN ") + args[0].sql +
                          QLatin1String(" IS NOT NULL THEN ") + args[1].sql +
                          QLatin1String(" ELSE ") + args[2].sql + QLatin1String(" END"),
                      argKind(1)};
        }
        if (lower == QLatin1String("decode")) {
            if (args.size() < 3)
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
        if (lower == QLatin1String("greatest") || lower == QLatin1String("least")) {
            if (args.empty())
                fail(938, QStringLiteral("not enough arguments for function"));
            if (args.size() == 1)
                return args[0];
            return Ex{QLatin1String(lower == QLatin1String("greatest") ? "max(" : "min(") +
                          argText + QLatin1Char(')'),
                      argKind(0)};
        }
        if (lower == QLatin1String("to_char")) {
            needArgs(1, 3);
            if (argKind(0) == ValueKind::Date)
                return call("ora_to_char_date", ValueKind::Text);
            return call("ora_to_char", ValueKind::Text);
        }
        if (lower == QLatin1String("to_date")) {
            needArgs(1, 3);
            if (argKind(0) == ValueKind::Date)
                return Ex{QLatin1String("ora_trunc_date(") + args[0].sql + QLatin1Char(')'),
                          ValueKind::Date};
            return call("ora_to_date", ValueKind::Date);
        }
        if (lower == QLatin1String("trunc") || lower == QLatin1String("round")) {
            needArgs(1, 2);
            if (argKind(0) == ValueKind::Date)
                return call(lower == QLatin1String("trunc") ? "ora_trunc_date" : "ora_round_date",
                            ValueKind::Date);
            return call(lower == QLatin1String("trunc") ? "ora_trunc" : "ora_round",
                        ValueKind::Number);
        }
        struct Simple {
            const char* oracle;
            const char* sqlite;
            ValueKind kind;
            std::size_t lo, hi;
        };
        static const Simple simple[] = {
            {"to_number", "ora_to_number", ValueKind::Number, 1, 2},
            {"substr", "ora_substr", ValueKind::Text, 2, 3},
            {"instr", "ora_instr", ValueKind::Number, 2, 4},
            {"length", "ora_length", ValueKind::Number, 1, 1},
            {"replace", "ora_replace", ValueKind::Text, 2, 3},
            {"upper", "ora_upper", ValueKind::Text, 1, 1},
            {"lower", "ora_lower", ValueKind::Text, 1, 1},
            {"initcap", "ora_initcap", ValueKind::Text, 1, 1},
            {"trim", "ora_trim", ValueKind::Text, 1, 1},
            {"ltrim", "ora_ltrim", ValueKind::Text, 1, 2},
            {"rtrim", "ora_rtrim", ValueKind::Text, 1, 2},
            {"lpad", "ora_lpad", ValueKind::Text, 2, 3},
            {"rpad", "ora_rpad", ValueKind::Text, 2, 3},
            {"abs", "ora_abs", ValueKind::Number, 1, 1},
            {"sign", "ora_sign", ValueKind::Number, 1, 1},
            {"mod", "ora_mod", ValueKind::Number, 2, 2},
            {"floor", "ora_floor", ValueKind::Number, 1, 1},
            {"ceil", "ora_ceil", ValueKind::Number, 1, 1},
            {"power", "ora_power", ValueKind::Number, 2, 2},
            {"sqrt", "ora_sqrt", ValueKind::Number, 1, 1},
            {"add_months", "ora_add_months", ValueKind::Date, 2, 2},
            {"last_day", "ora_last_day", ValueKind::Date, 1, 1},
            {"months_between", "ora_months_between", ValueKind::Number, 2, 2},
            {"chr", "ora_chr", ValueKind::Text, 1, 1},
            {"ascii", "ora_ascii", ValueKind::Number, 1, 1},
        };
        for (const Simple& f : simple) {
            if (lower == QLatin1String(f.oracle)) {
                needArgs(f.lo, f.hi);
                return call(f.sqlite, f.kind);
            }
        }
    }
    // Anything else is the server's to resolve (an unknown name fails there).
    return Ex{lower + QLatin1Char('(') + dist + argText + QLatin1Char(')') + over(),
              ValueKind::Unknown};
}

// ---- statements

QString Parser::wrapForColumn(const QString& table, const QString& column, const Ex& value) const {
    if (!schema_.columnType)
        return value.sql;
    const auto decl = schema_.columnType(table, column);
    if (!decl)
        fail(904, QStringLiteral("\"%1\": invalid identifier").arg(column.toUpper()));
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

Translation Parser::insert() {
    expectKw("INTO");
    const Name n = qualifiedName();
    QString defaultAlias;
    const QString table = tableName(n, &defaultAlias);
    if (schema_.tableExists && !schema_.tableExists(table))
        fail(942, QStringLiteral("table or view does not exist: %1")
                      .arg(n.parts.join(QLatin1Char('.')).toUpper()));
    QString alias;
    optionalAlias(&alias);
    QStringList columns;
    if (acceptOp("(")) {
        do {
            if (!isIdentLike(peek()))
                unexpected(928, QStringLiteral("column name expected"));
            columns << (peek().type == Tok::Quoted ? peek().text : peek().text.toLower());
            ++pos_;
        } while (acceptOp(","));
        expectOp(")");
    }
    QStringList quotedCols;
    for (const QString& c : columns)
        quotedCols << quoteIdent(c);
    QString out = QLatin1String("INSERT INTO ") + quoteIdent(table) +
                  (columns.isEmpty() ? QString()
                                     : QLatin1String(" (") + quotedCols.join(QLatin1String(", ")) +
                                           QLatin1Char(')'));
    Scope scope;
    if (acceptKw("VALUES")) {
        expectOp("(");
        std::vector<Ex> values;
        exprList(&scope, &values);
        expectOp(")");
        if (!columns.isEmpty() && int(values.size()) != columns.size())
            fail(columns.size() > int(values.size()) ? 947 : 913,
                 columns.size() > int(values.size()) ? QStringLiteral("not enough values")
                                                     : QStringLiteral("too many values"));
        QStringList vals;
        for (std::size_t i = 0; i < values.size(); ++i)
            vals << (columns.isEmpty() ? values[i].sql
                                       : wrapForColumn(table, columns[int(i)], values[i]));
        out += QLatin1String(" VALUES (") + vals.join(QLatin1String(", ")) + QLatin1Char(')');
    } else if (startsQuery()) {
        out += QLatin1Char(' ') + selectStatement(nullptr, nullptr);
    } else {
        unexpected(926, QStringLiteral("missing VALUES keyword"));
    }
    Translation tr;
    tr.kind = Translation::Kind::Command;
    tr.statements << out;
    return tr;
}

Translation Parser::update() {
    const Name n = qualifiedName();
    QString defaultAlias;
    const QString table = tableName(n, &defaultAlias);
    QString alias;
    optionalAlias(&alias);
    const QString a = alias.isEmpty() ? defaultAlias : alias;
    Scope scope;
    scope.sources.push_back(Source{a, table, {}});
    expectKw("SET");
    QStringList sets;
    do {
        if (isOp("("))
            unimplemented(QStringLiteral("SET (columns) = (subquery)"));
        Name col = qualifiedName();
        const QString c = col.quoted.back() ? col.parts.last() : col.parts.last().toLower();
        expectOp("=");
        const Ex v = expr(&scope);
        sets << quoteIdent(c) + QLatin1String(" = ") + wrapForColumn(table, c, v);
    } while (acceptOp(","));
    QString out = QLatin1String("UPDATE ") + quoteIdent(table) + QLatin1String(" AS ") +
                  quoteIdent(a) + QLatin1String(" SET ") + sets.join(QLatin1String(", "));
    if (acceptKw("WHERE"))
        out += QLatin1String(" WHERE ") + expr(&scope).sql;
    Translation tr;
    tr.statements << out;
    return tr;
}

Translation Parser::del() {
    acceptKw("FROM"); // the server accepts DELETE table WHERE ...
    const Name n = qualifiedName();
    QString defaultAlias;
    const QString table = tableName(n, &defaultAlias);
    QString alias;
    optionalAlias(&alias);
    const QString a = alias.isEmpty() ? defaultAlias : alias;
    Scope scope;
    scope.sources.push_back(Source{a, table, {}});
    QString out =
        QLatin1String("DELETE FROM ") + quoteIdent(table) + QLatin1String(" AS ") + quoteIdent(a);
    if (acceptKw("WHERE"))
        out += QLatin1String(" WHERE ") + expr(&scope).sql;
    Translation tr;
    tr.statements << out;
    return tr;
}

QString Parser::blockStatement() {
    if (acceptKw("NULL"))
        return QString();
    if (isKw("INSERT")) {
        ++pos_;
        return insert().statements.join(QString());
    }
    if (isKw("UPDATE")) {
        ++pos_;
        return update().statements.join(QString());
    }
    if (isKw("DELETE")) {
        ++pos_;
        return del().statements.join(QString());
    }
    if (isKw("SELECT") || isKw("COMMIT") || isKw("ROLLBACK") || isKw("DECLARE") || isKw("IF") ||
        isKw("FOR") || isKw("LOOP") || isKw("BEGIN") || isKw("EXECUTE"))
        unimplemented(QStringLiteral("%1 inside an anonymous block").arg(peek().text.toUpper()));
    // A procedure call.
    const Name n = qualifiedName();
    if (isOp(":="))
        unimplemented(QStringLiteral("assignment inside an anonymous block"));
    QString args;
    if (acceptOp("(")) {
        if (!isOp(")"))
            args = exprList(nullptr);
        expectOp(")");
    }
    return QLatin1String("SELECT ") + functionName(n) + QLatin1Char('(') + args + QLatin1Char(')');
}

Translation Parser::block() {
    Translation tr;
    tr.kind = Translation::Kind::Block;
    while (!isKw("END")) {
        if (peek().type == Tok::End)
            unexpected(6550, QStringLiteral("END expected"));
        const QString st = blockStatement();
        if (!st.isEmpty())
            tr.statements << st;
        if (!acceptOp(";"))
            unexpected(6550, QStringLiteral("';' expected"));
    }
    ++pos_;
    acceptOp(";");
    return tr;
}

Translation Parser::setRole() {
    Translation tr;
    tr.kind = Translation::Kind::SetRole;
    if (!isIdentLike(peek()))
        unexpected(1919, QStringLiteral("role expected"));
    tr.role = peek().type == Tok::Quoted ? peek().text : peek().text.toUpper();
    ++pos_;
    if (acceptKw("IDENTIFIED")) {
        expectKw("BY");
        if (!isIdentLike(peek()) && peek().type != Tok::Number)
            unexpected(988, QStringLiteral("missing or invalid password"));
        tr.password = peek().text;
        ++pos_;
    }
    return tr;
}

Translation Parser::statement() {
    Translation tr;
    if (startsQuery() || (isOp("(") && startsQuery(1))) {
        tr.kind = Translation::Kind::Query;
        tr.statements << selectStatement(nullptr, &tr.columns);
    } else if (acceptKw("INSERT")) {
        tr = insert();
    } else if (acceptKw("UPDATE")) {
        tr = update();
    } else if (acceptKw("DELETE")) {
        tr = del();
    } else if (acceptKw("BEGIN")) {
        tr = block();
        if (peek().type == Tok::Op && peek().text == QLatin1String("/"))
            ++pos_;
        if (peek().type != Tok::End)
            unexpected(6550, QStringLiteral("text after END"));
        return tr;
    } else if (isKw("SET") && isKw("ROLE", 1)) {
        pos_ += 2;
        tr = setRole();
    } else if (acceptKw("COMMIT")) {
        tr.kind = Translation::Kind::Command; // every statement commits by itself
    } else if (isKw("DECLARE")) {
        unimplemented(QStringLiteral("DECLARE section"));
    } else if (isKw("MERGE") || isKw("CREATE") || isKw("DROP") || isKw("ALTER") ||
               isKw("TRUNCATE") || isKw("GRANT") || isKw("ROLLBACK") || isKw("SAVEPOINT") ||
               isKw("LOCK") || isKw("CALL")) {
        unimplemented(peek().text.toUpper());
    } else if (peek().type == Tok::End) {
        fail(900, QStringLiteral("invalid SQL statement: empty statement"));
    } else {
        fail(900, QStringLiteral("invalid SQL statement: %1").arg(describe(peek())));
    }
    acceptOp(";");
    if (peek().type != Tok::End)
        unexpected(933, QStringLiteral("SQL command not properly ended"));
    return tr;
}

} // namespace

bool isSuiteSchema(const QString& name) {
    static const QSet<QString> schemas = {QStringLiteral("zelto"),     QStringLiteral("zelto_fin"),
                                          QStringLiteral("zelto_fis"), QStringLiteral("zelto_ger"),
                                          QStringLiteral("zelto_mat"), QStringLiteral("zelto_ven")};
    return schemas.contains(name.toLower());
}

Translation translateOracle(const QString& statement, const SchemaLookup& schema) {
    Parser p(tokenize(statement), schema);
    return p.statement();
}

} // namespace zelto::db::sqlite
