// exportar_excel2 of a large query: rows x 6 columns (integer, text, amount,
// date, text, amount) written to an .xlsx file through the printing form's
// writer, as the export dialog does it.
//
//   xlsx_bench [rows] [file]      (default 1000000 rows, /tmp/xlsx_bench.xlsx)
//
// Prints the time of the export and the process's peak resident memory, with
// the memory the query's rows took before the export began, so the writer's
// share can be told apart.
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

// A session that makes the rows when the statement runs.
class GeneratedRows : public db::Connection {
public:
    explicit GeneratedRows(int rows) : rows_(rows) {}
    db::ResultSet execute(const QString&, const std::vector<db::Param>&) override {
        db::ResultSet rs;
        rs.columns = {{"CODIGO", db::FieldType::Integer}, {"CLIENTE", db::FieldType::Text},
                      {"VALOR", db::FieldType::Float},    {"EMISSAO", db::FieldType::DateTime},
                      {"HISTORICO", db::FieldType::Text}, {"SALDO", db::FieldType::Float}};
        rs.rows.reserve(std::size_t(rows_));
        for (int i = 0; i < rows_; ++i)
            rs.rows.push_back(
                {Variant::fromInt64(i + 1), Variant(QStringLiteral("Cliente %1").arg(i % 5000)),
                 Variant(double(i % 100000) / 100.0), Variant(DateTime(45000.0 + i % 365)),
                 Variant(QStringLiteral("Título %1").arg(i)), Variant(-double(i % 7777) * 1.25)});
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
    std::printf("resident memory: %.0f MB before the query, %.0f MB with its rows, peak %.0f MB\n",
                before / 1024.0, withRows / 1024.0, peak / 1024.0);
    std::printf("peak beyond the query's rows (the export itself): %.0f MB\n",
                (peak - withRows) / 1024.0);
    return 0;
}
