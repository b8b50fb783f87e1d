// A consultation grid over a real query of the module: a click on a column
// title shows the rows in that column's order and keeps the filter.
#include "FormsSupport.h"

#include "forms/C_Consult_Form5.h"
#include "forms/ConsultaModel.h"

#include "platform/db/Database.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QHeaderView>
#include <QTableView>

using namespace zelto;
using namespace zelto::forms;
using namespace zelto::forms::test;

namespace {

// Each test gets its own in-memory SQLite database with four clients, three of them in Recife. The
// session owns the connection and the database object only gets a raw pointer to it. The session
// is declared first, so it is destroyed last and is still there while the database object goes
// away.
class ConsultaBancoTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        session = std::make_unique<db::SqliteConnection>(
            QStringLiteral(":memory:"), db::SqliteConnection::OpenMode::ReadWriteCreate);
        // Code order and name order differ on purpose: the Recife rows are Carlos, Beatriz, Davi
        // by code and Beatriz, Carlos, Davi by name. Ana, in Natal, shows up only if the filter is
        // lost.
        session->executeNative(QStringLiteral("CREATE TABLE cliente (codigo INTEGER PRIMARY KEY, "
                                              "nome VARCHAR2(60), cidade VARCHAR2(30));"
                                              "INSERT INTO cliente VALUES (1, 'Carlos', 'Recife');"
                                              "INSERT INTO cliente VALUES (2, 'Ana', 'Natal');"
                                              "INSERT INTO cliente VALUES (3, 'Beatriz', 'Recife');"
                                              "INSERT INTO cliente VALUES (4, 'Davi', 'Recife');"));
        database.attach(session.get());
    }
    QStringList column(QTableView* grid, int c) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    std::unique_ptr<db::SqliteConnection> session;
    db::Database database{QStringLiteral("Data_Base")};
};

TEST_F(ConsultaBancoTest, ClickingATitleSortsTheRowsAndKeepsTheFilter) {
    db::Query query;
    // The ORDER BY clause is the last entry, so the check after the click can read its replacement
    // with last().
    query.sql() << QStringLiteral("SELECT codigo, nome FROM cliente")
                << QStringLiteral("/* Clausula WHERE */")
                << QStringLiteral("WHERE cidade = 'Recife'")
                << QStringLiteral("/* Clausula ORDER BY */") << QStringLiteral("ORDER BY codigo");
    query.open();
    QueryTableModel model(&query);
    // Declared after the query and the model, so the form is destroyed before them.
    TF_Consult_Form5 form;
    auto* grid = new QTableView(form.clientArea());
    grid->setModel(&model);
    form.ligaCliqueTitulo(grid);
    EXPECT_EQ(column(grid, 1), (QStringList{"Carlos", "Beatriz", "Davi"}));

    // The signal is emitted directly instead of clicking with the mouse; the checks that follow
    // need the handler to have finished when emit returns.
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_TRUE(errors.empty()) << qPrintable(errors.empty() ? QString() : errors[0]);
    // Without the WHERE clause, Ana would come first here.
    EXPECT_EQ(column(grid, 1), (QStringList{"Beatriz", "Carlos", "Davi"}));
    EXPECT_EQ(query.sql().last(), QStringLiteral("ORDER BY \"NOME\""));

    emit grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "3", "4"}));
}

TEST_F(ConsultaBancoTest, AColumnThatCannotBeSortedLeavesTheGridEmptyAndReportsTheError) {
    db::Query query;
    query.sql() << QStringLiteral("SELECT codigo, upper(nome) AS maiusculo FROM cliente");
    query.open();
    QueryTableModel model(&query);
    TF_Consult_Form5 form;
    auto* grid = new QTableView(form.clientArea());
    grid->setModel(&model);
    form.ligaCliqueTitulo(grid);
    // The statement lost the column meanwhile: sorting by MAIUSCULO cannot run.
    query.sql().first() = QStringLiteral("SELECT codigo FROM cliente");
    // The grid still has its second column from the first open, so the click asks for a sort the
    // changed statement cannot do.
    emit grid->horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // An override cursor left behind by the failed sort would stay on the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
