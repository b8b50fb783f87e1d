/*
 * Presents a query's records as a table model and rewrites statements for sorting. A new order
 * takes effect in two steps: the lines from ordenaPorCampo go into statement(), then reopen() runs
 * them inside a model reset. Cells are read from the query on demand, not copied.
 */
#include "ConsultaModel.h"

namespace zelto::forms {

QStringList ordenaPorCampo(QStringList statement, const QString& field) {
    const QString orderBy = QString::fromLatin1(kMarcadorOrderBy);
    qsizetype last = -1;
    for (qsizetype i = 0; i < statement.size(); ++i)
        if (statement[i].contains(orderBy, Qt::CaseSensitive))
            last = i;
    if (last >= 0)
        statement.erase(statement.begin() + last, statement.end());
    else
        statement.append(QString::fromLatin1(kMarcadorWhere));
    statement.append(orderBy);
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    statement.append(QStringLiteral("ORDER BY \"%1\"").arg(quoted));
    return statement;
}

QueryTableModel::QueryTableModel(db::Query* query, QObject* parent)
    : ConsultaModel(parent), query_(query) {}

QString QueryTableModel::fieldName(int column) const {
    if (column < 0 || column >= query_->fieldCount())
        return QString();
    return query_->field(column).fieldName();
}

void QueryTableModel::reopen() {
    beginResetModel();
    try {
        query_->close();
        query_->open();
    } catch (...) {
        // The reset must be ended on failure too, or attached views would stay in the middle of
        // it.
        endResetModel();
        throw;
    }
    endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_->isActive() ? 0 : query_->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_->isActive() ? 0 : query_->fieldCount();
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || !query_->isActive())
        return QVariant();
    // Model rows count from 0 and records from 1, so row 0 reads record 1. Painting thus moves the
    // query's current record; code sharing the query must not rely on its position.
    query_->moveTo(index.row() + 1);
    return query_->field(index.column()).asString();
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !query_->isActive() ||
        section < 0 || section >= query_->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const db::Field& f = query_->field(section);
    return f.displayName().isEmpty() ? f.fieldName() : f.displayName();
}

} // namespace zelto::forms
