// The lookup dialog over a statement of many rows, as a user meets it: the
// time from Open until the grid has painted its first rows, the time of a
// search that narrows the list to 10 rows, and how much the process grows.
//
//   lookup_bench [--rows N] [--shots DIR]   (offscreen unless QT_QPA_PLATFORM is set)
// With --shots, a picture of each of the four dialogs goes to DIR first.
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"

#include "platform/db/Database.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

using namespace zelto;

namespace {

// Takes the number from the VmRSS line, which is in KiB: "VmRSS: 51200 kB" gives 50.0. This is
// current use rather than a peak, so differences between two calls can be negative. Returns 0
// where the file can't be opened.
double residentMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

class TimedDialogs : public ui::Dialogs {
public:
    // Stands in for the user. It must be set before a dialog opens, since calling an empty
    // std::function throws.
    std::function<void(QDialog*)> script;
    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString&) override {
        return ui::Button::Ok;
    }
    // Runs the script on a shown dialog without an event loop, so the script has to pump events
    // itself. The result is read after the script, because that is where reject() sets it.
    int execModal(QDialog* dialog) override {
        dialog->show();
        script(dialog);
        const int r = dialog->result();
        dialog->hide();
        return r;
    }
};

// Each dialog lives in its own block and is destroyed before the next is built. The script is
// replaced before each Open, and main sets its own afterwards, so none runs once the dialog it
// captured is gone.
void takeShots(TimedDialogs* timed, const QString& dir) {
    const QString sql =
        QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\", cidade AS \"Cidade\" "
                       "FROM zelto_mat.almoxarifado WHERE codigo <= 40");
    // The returned closure copies dir and name, because the name parameter ends when shoot returns
    // while the closure runs later, inside Open.
    auto shoot = [&](const QString& name) {
        return [dir, name](QDialog* d) {
            // Lets layout and painting finish before the grab. The reject() afterwards ends the
            // dialog's turn, so Open can return.
            QApplication::processEvents();
            d->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
            d->reject();
        };
    };
    {
        lookup::TF_PesquisaGlobal5 d;
        d.Word_Search->setText(QStringLiteral("local"));
        timed->script = shoot(QStringLiteral("F_PesquisaGlobal5"));
        d.Open(sql, 1, 2, 1, lookup::pgStyle::pgWordSearch, QStringLiteral("Código"));
    }
    {
        lookup::TF_PesquisaGlobal5Report d;
        // Codes 7, 14, 21, 28 and 35 get ativo 0, so five of the 40 rows are inactive.
        d.parametrosPesquisa.Sql = QStringLiteral(
            "SELECT 0 AS sel, codigo AS \"Código\", nome AS \"Nome\", cidade AS \"Cidade\", "
            "CASE WHEN MOD(codigo, 7) = 0 THEN 0 ELSE 1 END AS ativo "
            "FROM zelto_mat.almoxarifado WHERE codigo <= 40");
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Captures d by reference to reach its own controls, which the QDialog pointer doesn't
        // expose.
        timed->script = [&](QDialog* dialog) {
            // The order matters: selecting everything comes before row 1 is unchecked, so the
            // picture shows both checked and unchecked rows.
            d.chkInativos->click();
            d.b_SelecionarTodos->click();
            d.gridModel().setData(d.gridModel().index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
            shoot(QStringLiteral("F_PesquisaGlobal5Report"))(dialog);
        };
        d.Open();
    }
    {
        lookup::TF_PesquisaGlobal2 d;
        timed->script = shoot(QStringLiteral("F_PesquisaGlobal2"));
        d.Open(sql, 1, 2, 1, lookup::pgStyle::pgWordSearch);
    }
    {
        lookup::TF_PesquisaGlobal d;
        // This dialog takes its statement through Query, with :WordSearch as the placeholder for
        // the search text, instead of through arguments of Open.
        d.Query.sql() << QStringLiteral(
            "SELECT codigo AS \"Código\", nome AS \"Nome\" FROM zelto_mat.almoxarifado "
            "WHERE upper(nome) LIKE :WordSearch AND codigo <= 40");
        d.WordSearch = true;
        timed->script = shoot(QStringLiteral("F_PesquisaGlobal"));
        d.Open();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000;
    const QStringList args = app.arguments();
    // Index 0 is the program name and -1 means absent, so i > 0 excludes both. The second test
    // requires a value after the flag.
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toInt();

    // Declared before the session, so the connection is closed before the directory and its
    // database are removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lookup.db"));
    {
        // The block closes the writing connection before the measured session opens the same file.
        db::SqliteConnection create(path, db::SqliteConnection::OpenMode::ReadWriteCreate);
        // A recursive query fills the table in one statement: row 100 becomes "Local 000100" in
        // "Cidade 3". QString::arg replaces the lowest-numbered marker, %1, so the %06d of printf
        // reaches SQLite unchanged. ativo is 1 throughout, so the later filter drops nothing.
        create.executeNative(
            QStringLiteral("CREATE TABLE zelto_mat__almoxarifado (codigo INTEGER PRIMARY KEY, "
                           "nome VARCHAR2(60), cidade VARCHAR2(40), ativo INTEGER);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO zelto_mat__almoxarifado "
                           "SELECT i, printf('Local %06d', i), printf('Cidade %d', i % 97), 1 "
                           "FROM n;")
                .arg(rows));
    }
    db::SqliteConnection session(path);
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(&session);
    // setDialogs takes ownership in the next statement. The raw pointer remains for changing the
    // script and is valid until the dialogs are reset.
    auto* timed = new TimedDialogs;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(timed));

    // Runs before the memory baseline is taken, so whatever the pictures allocate isn't counted as
    // growth.
    if (const qsizetype i = args.indexOf(QStringLiteral("--shots")); i > 0 && i + 1 < args.size())
        takeShots(timed, args.at(i + 1));

    // Built before the baseline as well; the growth measured is that of opening and using the
    // dialog.
    lookup::TF_PesquisaGlobal5 dialog;
    app.processEvents();
    const double before = residentMiB();
    QElapsedTimer clock;
    double firstRows = 0;
    double search = 0;
    double scroll = 0;
    int shown = 0;
    int found = 0;
    int scrolledTo = 0;
    // Runs inside dialog.Open below, with the locals captured by reference, so the figures are
    // filled in when Open returns.
    timed->script = [&](QDialog*) {
        app.processEvents(); // the grid lays out and paints its first rows
        firstRows = clock.nsecsElapsed() / 1e6;
        // Rows the model holds so far, which can be far fewer than the statement has.
        shown = dialog.DBGrid1->model()->rowCount();

        // Scrolling a few pages reads only those rows.
        QElapsedTimer s;
        s.start();
        // The bottom is that of the rows loaded at the time, so each pass with its events can move
        // it further down.
        for (int i = 0; i < 20; ++i) {
            dialog.DBGrid1->scrollToBottom();
            app.processEvents();
        }
        scroll = s.nsecsElapsed() / 1e6;
        scrolledTo = dialog.DBGrid1->model()->rowCount();

        // Names carry six digits, so this text matches 000010 to 000019: ten rows whenever the
        // table has at least 19. It is set before the clock restarts, leaving the search itself as
        // the timed part.
        dialog.Word_Search->setText(QStringLiteral("local 00001"));
        s.restart();
        dialog.B_Localiza->trigger(); // ten rows: stays open on the first
        app.processEvents();
        search = s.nsecsElapsed() / 1e6;
        found = dialog.DBGrid1->model()->rowCount();
        dialog.reject();
    };
    clock.start();
    dialog.Open(
        QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\", cidade AS \"Cidade\" "
                       "FROM zelto_mat.almoxarifado WHERE ativo = 1"),
        1, 2, 1, lookup::pgStyle::pgWordSearch, QStringLiteral("Código"));
    // Taken while the dialog still exists, so the rows it holds are included.
    const double after = residentMiB();

    // For comparison: the whole result read at once, as before the cursor.
    QElapsedTimer whole;
    whole.start();
    // The result stays alive until it is printed, so the next memory reading includes all its
    // rows.
    const db::ResultSet all = session.execute(
        QStringLiteral("SELECT * FROM (SELECT codigo, nome, cidade FROM zelto_mat.almoxarifado "
                       "WHERE ativo = 1) ORDER BY codigo"),
        {});
    const double wholeMs = whole.nsecsElapsed() / 1e6;
    const double afterWhole = residentMiB();

    std::printf("rows in the statement           %d\n", rows);
    std::printf("first rows shown after Open     %.1f ms (%d rows in the grid)\n", firstRows,
                shown);
    std::printf("20 scrolls to the bottom        %.1f ms (%d rows read)\n", scroll, scrolledTo);
    std::printf("search narrowing the list       %.1f ms (%d rows)\n", search, found);
    std::printf("memory growth over the dialog   %.1f MiB (%.1f -> %.1f)\n", after - before, before,
                after);
    std::printf("whole result read at once       %.1f ms, %zu rows, +%.1f MiB\n", wholeMs,
                all.rows.size(), afterWhole - after);
    ui::setDialogs(nullptr);
    // The exit code makes this usable as a check: ten rows found, under 300 ms for opening and for
    // searching, and under 50 MiB of growth. The scroll and whole-result figures don't affect it.
    // Fewer than 19 rows fail, since the search can't find ten.
    return (found == 10 && firstRows < 300 && search < 300 && after - before < 50) ? 0 : 1;
}
