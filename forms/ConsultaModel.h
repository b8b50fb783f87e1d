#pragma once
// The rows of a consultation grid, read from a query whose statement the
// screen wrote as a list of lines with the markers "/* Clausula WHERE */"
// and "/* Clausula ORDER BY */". Sorting by a column title rewrites the
// statement's ORDER BY lines and opens the query again.
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace zelto::forms {

inline constexpr const char* kMarcadorWhere = "/* Clausula WHERE */";
inline constexpr const char* kMarcadorOrderBy = "/* Clausula ORDER BY */";

// The statement sorted by `field`: everything from the last ORDER BY marker
// on is replaced (without a marker, the WHERE marker is appended first), then
// the ORDER BY marker and "ORDER BY" with the field name in double quotes (a
// double quote inside the name doubled).
QStringList ordenaPorCampo(QStringList statement, const QString& field);

class ConsultaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The name of the data field shown in a column.
    virtual QString fieldName(int column) const = 0;
    // The statement, line by line; changes take effect at reopen().
    virtual QStringList& statement() = 0;
    // Runs the statement again and shows its rows; a failure leaves no rows and is thrown on.
    virtual void reopen() = 0;
};

// The rows of a query of the module, held by the query after Open.
class QueryTableModel : public ConsultaModel {
    Q_OBJECT
public:
    explicit QueryTableModel(db::Query* query, QObject* parent = nullptr);

    db::Query* query() const { return query_; }
    QString fieldName(int column) const override;
    QStringList& statement() override { return query_->sql(); }
    void reopen() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    db::Query* query_;
};

} // namespace zelto::forms
