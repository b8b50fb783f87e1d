#pragma once
// The report's one data source: rows read once, front to back, fields by name.
// The engine resolves field names to positions once and reads by position.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace zelto::report {

class DataPipeline {
public:
    virtual ~DataPipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // A null value is an invalid or null QVariant.
    virtual QVariant value(int index) const = 0;

    // A reader that goes through the rows once and never comes back to them
    // (a report generated straight into a file) says so for the length of its
    // pass; a pipeline over a dataset may then let each row go once passed.
    virtual void setSinglePass(bool) {}

    // Case-insensitive; -1 when the pipeline has no such field.
    virtual int fieldIndex(const QString& name) const;
    QVariant value(const QString& name) const;

    const QString& userName() const { return userName_; }
    void setUserName(const QString& name) { userName_ = name; }

private:
    QString userName_ = QStringLiteral("BDEPipeline");
};

// Rows held in memory: fixtures, tests, headless output of prepared rows.
class MemoryPipeline : public DataPipeline {
public:
    explicit MemoryPipeline(QStringList fields) : fields_(std::move(fields)) {}
    void addRow(QVariantList row) { rows_.push_back(std::move(row)); }
    int rowCount() const { return int(rows_.size()); }

    void first() override { current_ = 0; }
    void next() override {
        if (current_ < int(rows_.size()))
            ++current_;
    }
    bool eof() const override { return current_ >= int(rows_.size()); }
    int fieldCount() const override { return int(fields_.size()); }
    QString fieldName(int index) const override { return fields_.value(index); }
    using DataPipeline::value;
    QVariant value(int index) const override {
        if (eof() || index < 0 || index >= int(rows_[current_].size()))
            return QVariant();
        return rows_[current_][index];
    }

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int current_ = 0;
};

} // namespace zelto::report
