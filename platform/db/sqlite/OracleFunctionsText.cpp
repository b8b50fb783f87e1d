// The built-in functions on text: concatenation, TO_CHAR of numbers, SUBSTR
// and the other string functions.
#include "OracleFunctionsImpl.h"

#include "platform/db/dialect/OracleFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelto::db::sqlite::fn {

using namespace dialect;
// ---- text

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL arguments are skipped, so 'a', NULL, 'b' gives 'ab'. When every argument is NULL, the
    // joined text stays empty and resultText turns it into NULL.
    std::vector<QString> parts;
    qint64 length = 0;
    for (int i = 0; i < argc; ++i)
        if (auto t = text(argv[i])) {
            length += t->size();
            parts.push_back(std::move(*t));
        }
    // Measured before it is built, as the server refuses it.
    if (length > kMaxText) {
        // This check comes before the one in resultText, so a long concatenation is reported as
        // ORA-01489 and not as ORA-06502.
        error(ctx, 1489,
              QStringLiteral("result of string concatenation is too long (over %1 characters)")
                  .arg(kMaxText));
        return;
    }
    QString out;
    out.reserve(length);
    for (const QString& p : parts)
        out += p;
    resultText(ctx, out);
}
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        if (argc > 1) { // a NULL format gives NULL
            sqlite3_result_null(ctx);
            return;
        }
        // text() already writes a number in the server's form, so no format model is involved
        // here. An empty text comes back as nullopt and ends as NULL.
        resultText(ctx, text(argv[0]).value_or(QString()));
        return;
    }
    bool ok;
    // When the conversion fails, number() has already set the error on ctx. The return below must
    // not set another result over it.
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    const auto out = formatNumber(*n, textOf(argv[1]));
    if (!out) {
        error(ctx, 1481, QStringLiteral("invalid number format model"));
        return;
    }
    resultText(ctx, *out);
}
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s || anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 len = s->size();
    // Clamping to one place beyond either end keeps the sums below from overflowing on a huge
    // position, and such a position still falls out of range and gives NULL.
    qint64 pos = std::clamp<qint64>(sqlite3_value_int64(argv[1]), -len - 1, len + 1);
    if (pos == 0)
        pos = 1;
    // A negative position counts from the end: with 6 characters, -3 becomes 6 - 3 + 1 = 4, so
    // SUBSTR('abcdef', -3, 2) gives 'de'.
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len) {
        sqlite3_result_null(ctx);
        return;
    }
    const double wanted = argc > 2 ? std::floor(doubleOf(argv[2])) : double(len);
    // The length is compared as a double before it is cast, because a value beyond the range of
    // qint64 has no defined conversion. A count running past the end is cut by mid().
    const qint64 count = wanted < 1 ? 0 : (wanted >= double(len) ? len : qint64(wanted));
    if (count < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, s->mid(pos - 1, count));
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    const auto sub = text(argv[1]);
    if (!s || !sub) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 size = s->size();
    // The bounds reach one place past either end, where no match is found and the answer is 0. The
    // occurrence is capped too, since a text cannot hold more matches than that.
    qint64 pos =
        argc > 2 ? std::clamp<qint64>(sqlite3_value_int64(argv[2]), -size - 1, size + 1) : 1;
    qint64 occurrence = argc > 3 ? std::min<qint64>(sqlite3_value_int64(argv[3]), size + 1) : 1;
    if (pos == 0 || occurrence < 1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    qint64 found = -1;
    if (pos > 0) {
        qint64 from = pos - 1;
        for (qint64 k = 0; k < occurrence; ++k) {
            found = s->indexOf(*sub, from);
            if (found < 0)
                break;
            // The next search starts one character after the match, not after its end, so
            // overlapping matches count: the second 'ana' in 'banana' is at 4.
            from = found + 1;
        }
    } else {
        // A negative position searches backwards: for 'banana' and -1 the start is index 5, and
        // the second 'a' from there is at index 3, which gives 4.
        qint64 from = s->size() + pos;
        for (qint64 k = 0; k < occurrence; ++k) {
            // lastIndexOf reads a negative start as counted from the end, so after a match at
            // index 0 the search has to stop here or it would begin again at the last character.
            found = from < 0 ? -1 : s->lastIndexOf(*sub, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    sqlite3_result_int64(ctx, found < 0 ? 0 : found + 1);
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    // An empty text is NULL to text(), so its length is NULL and not 0. Code points are counted: a
    // surrogate pair is one character.
    if (!s)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s->toUcs4().size());
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto from = text(argv[1]);
    // NULL or empty search text leaves the input as it is, which also keeps an empty pattern away
    // from the count and replace below.
    if (!from) {
        resultText(ctx, *s);
        return;
    }
    const auto to = argc > 2 ? text(argv[2]) : std::nullopt;
    // The length of the result, known before it is built.
    const qint64 grow = qint64(to ? to->size() : 0) - from->size();
    if (grow > 0 && !textFits(ctx, s->size() + grow * s->count(*from)))
        return;
    QString out = *s;
    out.replace(*from, to.value_or(QString()));
    resultText(ctx, out);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    // Upper-casing can lengthen a text ('ß' becomes 'SS'), so the limit is checked by resultText
    // on the converted text.
    s ? resultText(ctx, s->toUpper()) : sqlite3_result_null(ctx);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    s ? resultText(ctx, s->toLower()) : sqlite3_result_null(ctx);
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    // Lower-casing everything first leaves only the word starts to change. A digit also begins a
    // word, so '3RD floor' gives '3rd Floor'.
    QString out = s->toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, out);
}

namespace {

// The second argument is a set of characters, not a prefix or suffix: LTRIM('xyxab', 'xy') gives
// 'ab'. A text trimmed away entirely ends as NULL.
void trimImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right) {
    const auto s = text(argv[0]);
    if (!s) {
        sqlite3_result_null(ctx);
        return;
    }
    QString set = QStringLiteral(" ");
    if (argc > 1) {
        const auto t = text(argv[1]);
        if (!t) {
            sqlite3_result_null(ctx);
            return;
        }
        set = *t;
    }
    qsizetype b = 0, e = s->size();
    if (left)
        while (b < e && set.contains(s->at(b)))
            ++b;
    if (right)
        while (e > b && set.contains(s->at(e - 1)))
            --e;
    resultText(ctx, s->mid(b, e - b));
}

} // namespace

void fnTrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, true, true);
}
void fnLtrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, true, false);
}
void fnRtrim(sqlite3_context* c, int n, sqlite3_value** v) {
    trimImpl(c, n, v, false, true);
}

namespace {

void padImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    const auto s = text(argv[0]);
    if (!s || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The width stays a double until it has passed the limit, so a huge one cannot overflow the
    // cast to qint64.
    const double wanted = std::floor(doubleOf(argv[1]));
    // The width is checked before any padding is built.
    if (!textFits(ctx, wanted > kMaxText ? qint64(kMaxText) + 1 : 0))
        return;
    const qint64 width = wanted < 0 ? 0 : qint64(wanted);
    QString fill = QStringLiteral(" ");
    if (argc > 2) {
        const auto f = text(argv[2]);
        // text() gives nullopt for an empty fill as well. The padding loop below relies on this,
        // as it would never end with nothing to append.
        if (!f) {
            sqlite3_result_null(ctx);
            return;
        }
        fill = *f;
    }
    if (width <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Both LPAD and RPAD keep the leftmost characters of a text that is too long: width 4 makes
    // 'abcdef' into 'abcd'.
    if (s->size() >= width) {
        resultText(ctx, s->left(width));
        return;
    }
    QString padding;
    // Whole copies of the fill are added and the excess is cut: LPAD('7', 6, 'ab') needs 5
    // characters, builds 'ababab', cuts it to 'ababa' and gives 'ababa7'.
    while (padding.size() < width - s->size())
        padding += fill;
    padding.truncate(width - s->size());
    resultText(ctx, left ? padding + *s : *s + padding);
}

} // namespace

void fnLpad(sqlite3_context* c, int n, sqlite3_value** v) {
    padImpl(c, n, v, true);
}
void fnRpad(sqlite3_context* c, int n, sqlite3_value** v) {
    padImpl(c, n, v, false);
}
void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The engine reads NULL as the integer 0, so without this check the result would be the
    // character U+0000 instead of NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, QString(QChar(char16_t(sqlite3_value_int(argv[0])))));
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = text(argv[0]);
    // text() never passes on an empty stored text, which is what lets at(0) be read without a
    // length check.
    s ? sqlite3_result_int(ctx, s->at(0).unicode()) : sqlite3_result_null(ctx);
}

} // namespace zelto::db::sqlite::fn
