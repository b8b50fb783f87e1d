#pragma once
// Tables whose rows a session keeps in the client (the suite's IN-list and
// hand-over rows on PostgreSQL): the statements name them as tables, but the
// server holds nothing of them. A statement that reads one reads its rows as
// arrays bound to the statement (unnest of one parameter per column); one
// that writes one is a query the server answers with the rows to add, change
// or remove, and the client applies the answer to its copy. So the rows live
// and die with the connection object, nothing of them grows on the server
// with the number of sessions, nothing reaches another client of a pooled
// server session, and a read-only standby answers them as the primary does.
#include <QString>
#include <QStringList>
#include <vector>

namespace zelto::db::postgres {

struct ClientTable {
    QString key;               // as the catalog knows it: "zelto.clausula_in"
    QStringList columns;       // lower case, in the table's order
    QStringList types;         // the server's type of each: "bigint", "character varying(4000)"
    std::vector<bool> notNull; // one per column
    // A condition every statement on the table asks of the server (the
    // application role's mark), empty for none.
    QString guard;
};

// What a statement does to a client table: nothing (it reads at most), or
// the query whose answer says which rows to add (Insert: the new rows, all
// columns in order), change (Update: the row's number, then the new values
// of `columns`) or remove (Delete: the row's number).
struct ClientWrite {
    enum class Op { None, Insert, Update, Delete };
    Op op = Op::None;
    QString table;       // ClientTable::key
    QStringList columns; // Update: the columns set, in the order of the answer
};

// The name under which the rows of one column of a client table are bound:
// no statement can name a parameter so (it starts with a space).
inline QString clientParamName(const QString& table, int column) {
    return QStringLiteral(" %1 %2").arg(table).arg(column);
}
inline bool isClientParamName(const QString& name) {
    return name.startsWith(QLatin1Char(' '));
}

} // namespace zelto::db::postgres
