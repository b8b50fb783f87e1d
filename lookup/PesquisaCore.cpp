/*
 * Builds and edits the SQL text behind the lookup dialogs and decides what a key or a row count
 * asks for, as free functions that keep no state between calls. A PesquisaLayout gives
 * buildStatement the frame for the statement's lines; applyFilter and applySort then rewrite the
 * part at the markers in place, so they need lines that still hold them. filterLine joins
 * caseColumn, caseWord and Predicado into one comparison. ordenaPorTitulo stands apart: it works
 * on the joined text without markers.
 */
#include "PesquisaCore.h"

#include <QtCore/qnamespace.h>
#include <stdexcept>

namespace zelto::lookup {

namespace {
// A substring counted from 1, as the first generation counts; nothing for a
// count of zero or less or a start outside the text.
QString copy(const QString& s, qsizetype start, qsizetype count) {
    if (count <= 0 || start < 1 || start > s.size())
        return QString();
    // mid counts from 0 and stops at the end of the text, so too large a count gives the rest.
    return s.mid(start - 1, count);
}
} // namespace

// The entries are both the texts shown and the operators Predicado receives: it tests for the
// three words by spelling and sends the other six to the database as they stand. A word respelled
// here must change there too.
QStringList comparisonsIniciadoFirst() {
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList comparisonsContendoFirst() {
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

PesquisaLayout layoutPesquisaGlobal5() {
    return PesquisaLayout{QStringLiteral("SELECT * FROM ("),
                          QStringLiteral(")"),
                          comparisonsIniciadoFirst(),
                          true,
                          true,
                          true};
}

// The inner statement gets the alias T. The three flags follow the struct's order: ROWID stays
// visible, one row confirms, and no sort is added at open.
PesquisaLayout layoutPesquisaGlobal5Report() {
    return PesquisaLayout{QStringLiteral("SELECT T.*  FROM ("),
                          QStringLiteral(") T "),
                          comparisonsIniciadoFirst(),
                          false,
                          true,
                          false};
}

PesquisaLayout layoutPesquisaGlobal2() {
    return PesquisaLayout{QStringLiteral("SELECT * FROM ("),
                          QStringLiteral(")"),
                          comparisonsContendoFirst(),
                          false,
                          false,
                          false};
}

PesquisaLayout layoutPesquisaGlobal() {
    PesquisaLayout layout{QString(), QString(), comparisonsIniciadoFirst(), false, false, false};
    layout.enterInPanelSearches = true;
    return layout;
}

// Enter depends on the focus, so the same key can search or confirm. F3 with the search disabled
// gives Ignore rather than Pass, which keeps the key from reaching other handlers.
KeyAction keyAction(int qtKey, KeyFocus focus, bool searchEnabled, const PesquisaLayout& layout) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focus == KeyFocus::SearchBox ||
            (focus == KeyFocus::SearchPanel && layout.enterInPanelSearches))
            return KeyAction::SearchThenGrid;
        return KeyAction::Confirm;
    case Qt::Key_Escape:
        return KeyAction::Cancel;
    case Qt::Key_F3:
        return searchEnabled ? KeyAction::Search : KeyAction::Ignore;
    default:
        return KeyAction::Pass;
    }
}

// The name a"b becomes "a""b". In standard SQL a quoted name is matched exactly, letter case
// included, so callers must pass the column as the result spells it.
QString quotedName(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {
// Codes 0 to 32 only: a no-break space (160) stays in the word, whereas QString::trimmed would
// strip it.
bool blank(QChar c) {
    return c.unicode() <= 32;
}

// b and e bound a half-open range. For a text of blanks alone the first loop brings b up to e and
// the result is empty.
QString trimmedControls(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}
} // namespace

// The word d'água with "Contendo" gives LIKE '%d''água%'. Quotes are doubled before the literal's
// own quotes and the % signs are added, so only those inside the word are affected.
QString Predicado(const QString& operador, const QString& valor) {
    QString v = trimmedControls(valor);
    // A NUL would end the statement's text inside the literal; nobody can
    // type one, so it is dropped rather than sent.
    v.remove(QChar(0));
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

QString caseWord(const QString& word, CaseOption option) {
    // The database's Upper and Lower convert every letter, accented ones
    // included, so the word is converted the same way to be comparable.
    switch (option) {
    case CaseOption::Maiuscula:
        return word.toUpper();
    case CaseOption::Minuscula:
        return word.toLower();
    case CaseOption::Identico:
        break;
    }
    return word;
}

QString caseColumn(const QString& column, CaseOption option) {
    switch (option) {
    case CaseOption::Maiuscula:
        return QStringLiteral("Upper(") + quotedName(column) + QLatin1Char(')');
    case CaseOption::Minuscula:
        return QStringLiteral("Lower(") + quotedName(column) + QLatin1Char(')');
    case CaseOption::Identico:
        break;
    }
    return quotedName(column);
}

// The same option goes to both sides, or the two could never match: NOME, "Iniciado", ana and
// Maiuscula give WHERE Upper("NOME") LIKE 'ANA%'.
QString filterLine(const QString& column, const QString& operador, const QString& word,
                   CaseOption option) {
    return QStringLiteral("WHERE ") + caseColumn(column, option) + QLatin1Char(' ') +
           Predicado(operador, caseWord(word, option));
}

// Searching from the end finds the dialog's own marker even if the caller's text, which stands
// earlier, holds the same comment.
int markerLine(const QStringList& lines, const QString& marker) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("WHERE ")) || line.startsWith(QLatin1String("ORDER BY ")))
            continue;
        if (line.contains(marker))
            return int(i);
    }
    return -1;
}

QStringList buildStatement(const PesquisaLayout& layout, const QString& sql,
                           const QString& orderField) {
    // The entries are 0 head, 1 caller's text, 2 tail, 3 WHERE marker, 4 ORDER BY marker; a sort
    // line becomes entry 5.
    QStringList lines{layout.head, sql, layout.tail, kWhereMarker, kOrderByMarker};
    const QString order = orderField.trimmed();
    if (layout.sortsAtOpen && !order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedName(order);
    return lines;
}

void applyFilter(QStringList& lines, const QString& line) {
    const int where = markerLine(lines, kWhereMarker);
    const int order = markerLine(lines, kOrderByMarker);
    if (where < 0 || order < 0 || where > order)
        throw std::runtime_error("The lookup statement lost its WHERE or ORDER BY marker");
    // The range leaves out the ORDER BY marker. On the first search it is just the WHERE marker (3
    // to 4); on the next it is 3 to 5 and takes the old filter too, so filters replace each other
    // and never pile up.
    lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(where, kWhereMarker);
    lines.insert(where + 1, line);
}

void applySort(QStringList& lines, const QString& column) {
    const int order = markerLine(lines, kOrderByMarker);
    if (order < 0)
        throw std::runtime_error("The lookup statement lost its ORDER BY marker");
    // Erasing to the end removes an earlier sort as well, so one ORDER BY line at most follows the
    // marker.
    lines.erase(lines.begin() + order, lines.end());
    lines << kOrderByMarker << QStringLiteral("ORDER BY ") + quotedName(column);
}

QString ordenaPorTitulo(const QStringList& linhas, const QString& coluna) {
    QString s;
    for (const QString& line : linhas)
        s += line + QStringLiteral("\r\n");
    const QString lower = s.toLower();
    // Adding 1 makes the positions count from 1 and turns "not found" (-1) into 0, which the
    // branches below test for.
    const qsizetype w = lower.indexOf(QLatin1String("where")) + 1;
    const qsizetype o = lower.indexOf(QLatin1String("order by")) + 1;
    QString head = s;
    QString filter;
    QString order;
    // The order runs to the end less the final line break.
    if (w > 0 && o == 0) {
        // w + 6 skips "where" and one separator; the last 2 drop the closing CR LF. In "select 1",
        // "where a=1" the text has 21 characters and w is 11, so 3 characters from 17 on give a=1.
        filter = copy(s, w + 6, s.size() - (w + 6) + 1 - 2);
        head = s.left(w - 1);
    } else if (o > 0 && w == 0) {
        order = copy(s, o + 9, s.size() - (o + 9) + 1 - 2);
        head = s.left(o - 1);
    } else if (w > 0 && o > 0) {
        filter = copy(s, w + 6, o - (w + 6));
        order = copy(s, o + 9, s.size() - (o + 9) + 1 - 2);
        head = s.left(w - 1);
    }
    QString text = head;
    if (!filter.isEmpty())
        text += QStringLiteral(" where ") + filter.trimmed();
    const QString q = quotedName(coluna);
    // The comment written with the direction is what the next click recognises, so clicks on one
    // column alternate: ASC, DESC, ASC.
    const QString direction =
        s.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (order != q)
        text += QStringLiteral(" order by ") + q + direction;
    return text;
}

// A count of 2 stands for "two or more"; zero or less leaves the dialog open and empty.
AfterSearch afterSearch(int rowsUpToTwo) {
    if (rowsUpToTwo == 1)
        return AfterSearch::Confirm;
    return rowsUpToTwo >= 2 ? AfterSearch::StayOnFirst : AfterSearch::StayEmpty;
}

} // namespace zelto::lookup
