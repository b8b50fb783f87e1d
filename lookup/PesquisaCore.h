#pragma once
// What the lookup dialogs share, without any window: the statement held as
// lines around the two marker comments, the search and sort edits of those
// lines, the predicate of one comparison and the case options. Each generation
// of the dialog differs only in the data of its PesquisaLayout.
#include <QString>
#include <QStringList>

namespace zelto::lookup {

enum class pgStyle { pgSingle, pgWordSearch };

// The search box's case options ("&Maiúsculas", "Mi&núsculas", "&Idêntico").
enum class CaseOption { Maiuscula, Minuscula, Identico };

// What the row count after a search asks of the dialog.
enum class AfterSearch { Confirm, StayOnFirst, StayEmpty };

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The comparisons in the order of the generations since the second.
QStringList comparisonsIniciadoFirst(); // "Iniciado", "Finalizado", "Contendo", "=", ...
QStringList comparisonsContendoFirst(); // "Contendo", "Iniciado", "Finalizado", "=", ...

// The differences between the generations, as data.
struct PesquisaLayout {
    QString head;               // the line before the caller's statement
    QString tail;               // the line after it
    QStringList comparisons;    // cbxComparacao, position 1 first
    bool hidesRowId = true;     // "ROWID" neither shown nor offered
    bool confirmsOneRow = true; // one row after a search confirms, several stop silently
    bool sortsAtOpen = true;    // Open may add an ORDER BY line
    // Enter on any control of the search panel searches and focuses the grid
    // (the first generation); otherwise only Enter in the search box does,
    // and Enter elsewhere on the panel confirms.
    bool enterInPanelSearches = false;
};

PesquisaLayout layoutPesquisaGlobal5();
PesquisaLayout layoutPesquisaGlobal5Report();
PesquisaLayout layoutPesquisaGlobal2();
// The first generation frames nothing (its title click edits the text as a
// whole); only its keys read the layout.
PesquisaLayout layoutPesquisaGlobal();

// Where the focus is when a key reaches a lookup dialog.
enum class KeyFocus { SearchBox, SearchPanel, Elsewhere };
// What the key does: nothing of the dialog's own (the key passes on), taken
// and nothing done, confirm (OK1), cancel (Cancela1), search (Pesquisar1), or
// search and focus the grid.
enum class KeyAction { Pass, Ignore, Confirm, Cancel, Search, SearchThenGrid };
// The keys of every generation: Enter as the focus and the layout say, Esc
// cancels, F3 searches while the search is enabled (and is taken with no
// effect while it is not); any other key passes.
KeyAction keyAction(int qtKey, KeyFocus focus, bool searchEnabled, const PesquisaLayout& layout);

// A name between double quotes, any double quote in it doubled.
QString quotedName(const QString& name);

// The predicate of one comparison: the value stays inside one string literal.
QString Predicado(const QString& operador, const QString& valor);

// The search word as the comparison needs it: upper-cased or lower-cased the
// way the database converts the column (accented letters included), or as typed.
QString caseWord(const QString& word, CaseOption option);
// The column as the comparison reads it: Upper("c"), Lower("c") or "c".
QString caseColumn(const QString& column, CaseOption option);

// The filter line: "WHERE " + column expression + " " + Predicado.
QString filterLine(const QString& column, const QString& operador, const QString& word,
                   CaseOption option);

// The index of the last marker line, -1 when none. The filter and ORDER BY
// lines that the dialog writes carry words of the user and never count.
int markerLine(const QStringList& lines, const QString& marker);

// The statement of a call: head, the caller's text as one entry, tail, the two
// markers and, when the layout allows it and orderField is not blank, the
// ORDER BY line.
QStringList buildStatement(const PesquisaLayout& layout, const QString& sql,
                           const QString& orderField = QString());

// The search edit: the old filter goes, the WHERE marker and the new filter
// line stand just before the ORDER BY marker; sort and anything after the
// ORDER BY marker stay. Throws std::runtime_error when a marker is missing.
void applyFilter(QStringList& lines, const QString& line);
// The sort edit: everything from the ORDER BY marker on is replaced by the
// marker and "ORDER BY " + the quoted column; the filter stays.
void applySort(QStringList& lines, const QString& column);

// The title click of the first generation (TF_PesquisaGlobal), which edits
// the statement's text as a whole, without markers: the lines are joined with
// CR LF, split at the first "where" and the first "order by" (any case), and
// rebuilt as the head, " where " + the filter, and " order by " + the quoted
// column with " ASC /* ORDER ASC */", or " DESC /* ORDER DESC */" when the
// text was already sorted ascending by that column. When the text's own order
// is exactly the quoted column, the new text has no ordering. A "where" inside
// a name splits there too: the result then fails at the database, and the
// caller puts the old text back.
QString ordenaPorTitulo(const QStringList& linhas, const QString& coluna);

// The row count rule of a search (rows counted up to two).
AfterSearch afterSearch(int rowsUpToTwo);

} // namespace zelto::lookup
