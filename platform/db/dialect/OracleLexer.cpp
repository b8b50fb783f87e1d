// The translator's lexer: statement text to tokens.
#include "OracleParser.h"

#include "platform/db/DatabaseError.h"

#include <QSet>

namespace zelto::db::dialect {

// Always throws, so callers carry on after it as if the refused case could not occur. The code is
// padded to five digits: 911 becomes "ORA-00911: ...". The text is put in last, so a "%1" inside
// it stays as it is.
void fail(int code, const QString& text) {
    throw TranslateError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text));
}

// Makes a piece of statement text fit for a one-line message: control characters and those that
// would turn the reading direction come out as visible escapes, the rest unchanged.
QString safePiece(const QString& text, int kMax) {
    // Long literals are cut: the message names the place, it does not repeat it.
    QString out;
    // The limit counts characters read, not written: an escape such as \x07 makes the result
    // longer than kMax.
    const int n = int(std::min<qsizetype>(text.size(), kMax));
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (breaksTextDirection(u))
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // The dots appear only when something was cut: with a limit of 5, "abcdef" gives "abcde..."
    // and "abcde" stays whole.
    if (text.size() > kMax)
        out += QStringLiteral("...");
    return out;
}

// The quotes go on after the cut, so a shortened piece still has its closing quote.
QString quotedPiece(const QString& text, QChar quote) {
    return quote + safePiece(text) + quote;
}

// Matches the whole name in any case: "ZELTO_FIN" is a schema of the suite, a longer name that
// merely starts that way is not.
bool isSuiteSchema(const QString& name) {
    static const QSet<QString> schemas = {QStringLiteral("zelto"),     QStringLiteral("zelto_fin"),
                                          QStringLiteral("zelto_fis"), QStringLiteral("zelto_ger"),
                                          QStringLiteral("zelto_mat"), QStringLiteral("zelto_ven")};
    return schemas.contains(name.toLower());
}

// The word must come in upper case, as the set is compared exactly. TABLE, KEY and CHECK are not
// in it, so this test does not stop them from being names.
bool isReservedWord(const QString& upper) {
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
    return words.contains(upper);
}

// Reads the text once from left to right; every branch moves i forward, and blanks and comments
// leave no token. Names are bounded in UTF-8 bytes: a UTF-16 unit takes at most three, so size
// times three is a cheap first test that spares short names the conversion. An empty text gives
// the closing token alone.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0, line = 1;
    const int n = int(s.size());
    // Past the end this gives a null character, which equals none of those looked for, so looking
    // ahead needs no bounds test.
    auto at = [&](int k) { return k < n ? s[k] : QChar(); };
    // After IDENTIFIED BY no error names what it found: it may be a password.
    auto secret = [&]() {
        // Looks for the two words side by side among the tokens already stored. Once they are
        // there the answer stays true for the rest of the text.
        for (std::size_t k = 1; k < out.size(); ++k)
            if (out[k - 1].type == Tok::Ident && out[k].type == Tok::Ident &&
                out[k - 1].text.compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) == 0 &&
                out[k].text.compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    while (i < n) {
        const QChar c = s[i];
        // Comes before the test for blanks, which would also accept a newline but not count it.
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Stops at the newline without taking it, so that the branch above counts the line.
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                fail(1756, QStringLiteral("quoted string not properly terminated (comment)"));
            // The lines skipped must still be counted, or later messages would name the wrong one.
            line += int(s.mid(i, end - i).count(QLatin1Char('\n')));
            i = end + 2;
            continue;
        }
        Token t;
        // The line where the token starts: a literal that runs over several lines keeps its first.
        t.line = line;
        // The N prefix has to be caught before names are, or N'abc' would be read as the name N
        // and a string. It gives the same token as 'abc'.
        if (c == QLatin1Char('\'') ||
            ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(i + 1) == QLatin1Char('\''))) {
            if (c != QLatin1Char('\''))
                ++i;
            ++i;
            QString v;
            for (;;) {
                if (i >= n)
                    fail(1756, QStringLiteral("quoted string not properly terminated"));
                // Two quotes in a row stand for one and the literal goes on: 'it''s' gives it's,
                // while '' alone gives an empty string.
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
            // A quoted name ends at the very next double quote; there is no doubling as in
            // strings. Its case is kept.
            const int end = int(s.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                fail(1740, QStringLiteral("missing double quote in identifier"));
            t.type = Tok::Quoted;
            t.text = s.mid(i + 1, end - i - 1);
            if (t.text.isEmpty())
                fail(1741, QStringLiteral("illegal zero-length identifier"));
            // A newline is refused here as well, which is why this branch has no lines to count.
            for (const QChar ch : t.text)
                if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
                    fail(911,
                         QStringLiteral("invalid character in a quoted name at line %1").arg(line));
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            // A dot followed by another dot is not part of the number, so "1..5" stops after the
            // 1.
            if (j < n && s[j] == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            // The exponent is taken only if a digit follows it: "1e5" is one number, but "1em" is
            // the number 1 and the name em.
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
            // The token's text leaves out the colon. ":=" does not come this way, as "=" cannot
            // start a name.
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') ||
                             s[j] == QLatin1Char('$') || s[j] == QLatin1Char('#')))
                ++j;
            t.type = Tok::Param;
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // The text keeps the case as typed; folding it is left to the parser.
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') ||
                             s[j] == QLatin1Char('$') || s[j] == QLatin1Char('#')))
                ++j;
            t.type = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
            static const char* two[] = {"||", "<>", "!=", "^=", "<=", ">=", "=>", ":="};
            t.type = Tok::Op;
            for (const char* op : two) {
                if (c == QLatin1Char(op[0]) && at(i + 1) == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    break;
                }
            }
            // No pair matched. Characters that only work in a pair, such as "|" or "!", are
            // refused when they stand alone.
            if (t.text.isEmpty()) {
                if (QStringLiteral("(),.;+-*/=<>%").contains(c))
                    t.text = QString(c);
                else if (secret())
                    fail(911, QStringLiteral("invalid character at line %1").arg(line));
                else
                    fail(911, QStringLiteral("invalid character %1 at line %2")
                                  .arg(quotedPiece(QString(c), QLatin1Char('\'')))
                                  .arg(line));
            }
            i += int(t.text.size());
        }
        // A longer name would be cut by PostgreSQL and name another object
        // there; the same bound on every engine keeps a database movable.
        // A password after IDENTIFIED BY is not a name.
        if ((t.type == Tok::Ident || t.type == Tok::Quoted) &&
            t.text.size() * 3 > kMaxIdentifierBytes &&
            t.text.toUtf8().size() > kMaxIdentifierBytes && !secret())
            fail(972, QStringLiteral("identifier is too long: %1")
                          .arg(quotedPiece(t.type == Tok::Ident ? t.text.toUpper() : t.text,
                                           QLatin1Char('"'))));
        out.push_back(std::move(t));
    }
    // Closes the list with a default token on the last line, so that an error at the end of the
    // text still has a line to name.
    Token end;
    end.line = line;
    out.push_back(end);
    return out;
}

} // namespace zelto::db::dialect
