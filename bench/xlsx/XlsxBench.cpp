// exportar_excel2 of a large query: rows x 6 columns (integer, text, amount,
// date, text, amount) written to an .xlsx file through the printing form's
// writer, as the export dialog does it.
//
//   xlsx_bench [rows] [file]      (default 1000000 rows, /tmp/xlsx_bench.xlsx)
//
// The rows are made as the query reads them, as the server's cursor hands
// them out, so the peak shows what the query and the writer hold, not a
// result made whole beforehand. Prints the time of the export and the
// process's peak resident memory, with the memory after the query opened.
#include "forms/C_Print_Form5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

using namespace zelto;

namespace {

// The rows of the statement, made one at a time as they are fetched.
class GeneratedCursor : public db::Cursor {
public:
    explicit GeneratedCursor(int rows) : rows_(rows) {}
    const std::vector<db::Column>& columns() const override { return columns_; }
    bool fetch(db::Row& row) override {
        if (next_ >= rows_)
            return false;
        const int i = next_++;
        row = {Variant::fromInt64(i + 1),
               Variant(QStringLiteral("Cliente %1").arg(i % 5000)),
               Variant(double(i % 100000) / 100.0),
               Variant(DateTime(45000.0 + i % 365)),
               Variant(QStringLiteral("Título %1").arg(i)),
               Variant(-double(i % 7777) * 1.25)};
        return true;
    }

private:
    const std::vector<db::Column> columns_ = {
        {"CODIGO", db::FieldType::Integer}, {"CLIENTE", db::FieldType::Text},
        {"VALOR", db::FieldType::Float},    {"EMISSAO", db::FieldType::DateTime},
        {"HISTORICO", db::FieldType::Text}, {"SALDO", db::FieldType::Float}};
    int rows_;
    int next_ = 0;
};

// A session whose statement hands its rows out through a cursor.
class GeneratedRows : public db::Connection {
public:
    explicit GeneratedRows(int rows) : rows_(rows) {}
    std::unique_ptr<db::Cursor> openCursor(const QString&, const std::vector<db::Param>&) override {
        return std::make_unique<GeneratedCursor>(rows_);
    }
    db::ResultSet execute(const QString&, const std::vector<db::Param>&) override {
        GeneratedCursor cursor(rows_);
        db::ResultSet rs;
        rs.columns = cursor.columns();
        db::Row row;
        while (cursor.fetch(row))
            rs.rows.push_back(std::move(row));
        return rs;
    }
    QString userName() const override { return QStringLiteral("BENCH"); }

private:
    int rows_;
};

class AnswerNo : public ui::Dialogs {
public:
    QString last;
    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString& text) override {
        last = text;
        return ui::Button::No;
    }
    int execModal(QDialog*) override { return 0; }
};

long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString file =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/xlsx_bench.xlsx");

    GeneratedRows session(rows);
    db::Database database(QStringLiteral("Bench"));
    database.attach(&session);
    db::Query query(QStringLiteral("Bench"));
    query.sql() << QStringLiteral("select * from titulos");
    auto* answers = new AnswerNo;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(answers));

    const long before = statusKb("VmRSS:");
    query.open();
    const long withRows = statusKb("VmRSS:");

    forms::TF_Print_Form5 form;
    QElapsedTimer t;
    t.start();
    form.exportar_excel2(&query, file);
    const double seconds = t.elapsed() / 1000.0;
    const long peak = statusKb("VmHWM:");

    std::printf("rows %d x 6 columns -> %s (%.1f MB)\n", rows, qPrintable(file),
                QFileInfo(file).size() / 1e6);
    std::printf("message: %s\n", qPrintable(answers->last.simplified()));
    std::printf("exportar_excel2: %.2f s\n", seconds);
    std::printf("resident memory: %.0f MB before the query, %.0f MB once open, peak %.0f MB\n",
                before / 1024.0, withRows / 1024.0, peak / 1024.0);
    std::printf("peak beyond the open query (the export's reading and writing): %.0f MB\n",
                (peak - withRows) / 1024.0);
    return 0;
}
