/*
 * Presents the rows a query has fetched so far as a table, reading each cell from the query on
 * demand. rows_ and columns_ record what the view has been told, which may lag behind the query:
 * reload resets both, while fetchMore and syncRows only add rows, announcing them before the count
 * changes. The query is held by reference and must outlive the model. Ticks go out through
 * onCheck; the model stores none itself.
 */
#include "QueryGridModel.h"

#include "platform/core/Decimal.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Formats.h"

#include <QColor>
#include <QFont>

namespace zelto::lookup {

QueryGridModel::QueryGridModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {}

void QueryGridModel::reload() {
    beginResetModel();
    columns_ = query_.isActive() ? query_.fieldCount() : 0;
    rows_ = query_.isActive() ? query_.fetchedCount() : 0;
    endResetModel();
}

void QueryGridModel::rowChanged(int row) {
    if (row >= 0 && row < rows_)
        emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

int QueryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int QueryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QString QueryGridModel::cellText(const Variant& value, db::FieldType type) {
    if (value.isNull())
        return QString();
    // A date is recognised by the column or by the value, so one in a column of another type is
    // formatted too. Midnight counts as no time: 14:30 adds " 14:30:00", 00:00 adds nothing.
    if (type == db::FieldType::DateTime || value.type() == VarType::Date) {
        const DateTime dt = value.toDateTime();
        const QDateTime q = dt.toQDateTime();
        QString text = ui::formatShortDate(q.date());
        if (q.time() != QTime(0, 0))
            text += q.time().toString(QStringLiteral(" HH:mm:ss"));
        return text;
    }
    if (value.type() == VarType::Double || value.type() == VarType::Single)
        return formatShortest(value.toDouble());
    return value.toString();
}

QVariant QueryGridModel::data(const QModelIndex& index, int role) const {
    // The query may have closed since the last reload, so being within rows_ does not prove that
    // the cell can be read.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_ ||
        !query_.isActive())
        return QVariant();
    const Variant& v = query_.valueAt(index.row(), index.column());
    // The tick column answers only the check state; returning here keeps the raw 0/1 from showing
    // beside the box.
    if (index.column() == checkColumn_) {
        if (role == Qt::CheckStateRole)
            return v.toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return cellText(v, query_.field(index.column()).dataType());
    if (role == Qt::ForegroundRole) {
        if (flagColumn_ < 0)
            return QVariant();
        const Variant& flag = query_.valueAt(index.row(), flagColumn_);
        return QColor(flag.toString() == QLatin1String("1") ? Qt::black : Qt::red);
    }
    if (role == Qt::TextAlignmentRole) {
        const db::FieldType t = query_.field(index.column()).dataType();
        if (t == db::FieldType::Integer || t == db::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_ || !query_.isActive())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section == checkColumn_ ? QString() : query_.field(section).displayName();
    if (role == Qt::TextAlignmentRole && centredTitles_)
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QVariant();
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == checkColumn_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != checkColumn_ || role != Qt::CheckStateRole ||
        !onCheck)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // Stays false if onCheck throws, so the view is not told of a change that failed.
    bool changed = false;
    ui::guarded([&] { changed = onCheck(index.row(), checked); });
    // The whole row is announced, since its text colour may depend on the flag column.
    if (changed)
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columns_ - 1));
    return changed;
}

void QueryGridModel::syncRows() {
    const int now = query_.isActive() ? query_.fetchedCount() : 0;
    // Only growth is handled here; a query that now holds fewer rows needs reload().
    if (now > rows_) {
        beginInsertRows(QModelIndex(), rows_, now - 1);
        rows_ = now;
        endInsertRows();
    }
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

bool QueryGridModel::canFetchMore(const QModelIndex& parent) const {
    // True also when the query is read to its end but holds rows not yet shown.
    return !parent.isValid() && query_.isActive() &&
           (rows_ < query_.fetchedCount() || !query_.allFetched());
}

void QueryGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !query_.isActive())
        return;
    // Reads only what is lacking for one more batch: with 200 rows shown and 350 fetched, 400 -
    // 350 = 50 are asked for; with 450 fetched nothing is read and the 250 waiting rows are
    // inserted below.
    if (query_.fetchedCount() < rows_ + kFetchBatch) {
        // Called by the view while it paints or scrolls: a row that fails
        // reaches the exception hook, not Qt's event loop.
        ui::guarded([&] { query_.fetchMore(rows_ + kFetchBatch - query_.fetchedCount()); });
    }
    // Counted after the guarded call, so rows read before a failure still appear.
    const int now = query_.fetchedCount();
    if (now <= rows_)
        return;
    beginInsertRows(QModelIndex(), rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

} // namespace zelto::lookup
