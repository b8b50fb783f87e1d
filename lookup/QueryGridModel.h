#pragma once
// The read-only grid of a lookup dialog over its query: one column per result
// column, titled with its name, and only the rows read so far. The view asks
// for more as the user scrolls (canFetchMore/fetchMore), so a statement of a
// hundred thousand rows opens at once and nothing is read up front.
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <functional>

namespace zelto::lookup {

class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryGridModel(db::Query& query, QObject* parent = nullptr);

    // After every opening or closing of the query.
    void reload();
    // After a cached edit of one row.
    void rowChanged(int row);

    // A column that shows a 0/1 value as a tick box (-1 for none).
    void setCheckColumn(int column) { checkColumn_ = column; }
    int checkColumn() const { return checkColumn_; }
    // Called when the user ticks or unticks a row's box; true when it changed.
    std::function<bool(int row, bool checked)> onCheck;
    // A 0/1 flag column: rows whose flag is not "1" show in red (-1 for none).
    void setFlagColumn(int column) { flagColumn_ = column; }
    void setCentredTitles(bool centred) { centredTitles_ = centred; }
    // After the query read rows or changed cached rows behind the grid's back.
    void syncRows();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int kFetchBatch = 200;

    // The text a cell shows.
    static QString cellText(const Variant& value, db::FieldType type);

private:
    db::Query& query_;
    int rows_ = 0;
    int columns_ = 0;
    int checkColumn_ = -1;
    int flagColumn_ = -1;
    bool centredTitles_ = false;
};

} // namespace zelto::lookup
