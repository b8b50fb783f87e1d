// The two older generations of the lookup dialog.
#include "LookupFixture.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace zelto;
using namespace zelto::lookup;

namespace {

// Reads one column's display text from top to bottom through the view's model, so a test sees the
// rows in their current order. A NULL name comes back as an empty string.
QStringList shown(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

class OlderGenerationsTest : public lookup::test::LookupFixture {
protected:
    // Stores the test's steps in onWindow, which the fixture calls once the dialog has been shown.
    // It must be called before Open(): the steps run inside that call, so locals captured by
    // reference are still alive.
    void script(std::function<void()> f) {
        onWindow = [f](QDialog*) {
            if (f)
                f();
        };
    }
};

TEST_F(OlderGenerationsTest, SecondGenerationNeverConfirmsOnItsOwn) {
    TF_PesquisaGlobal2 dialog;
    // The condition leaves codes 1, 2, 3, 5 and 6. ROWID repeats the code as a visible first
    // column, so CODIGO is grid column 1 and NOME is column 2.
    const QString sql = QStringLiteral(
        "SELECT codigo AS rowid, codigo, nome FROM zelto_mat.almoxarifado WHERE ativo = 1");
    script([&] {
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(dialog.ComboBox1->count(), 3); // ROWID offered
        EXPECT_FALSE(dialog.DBGrid1->isColumnHidden(0));
        EXPECT_EQ(dialog.focusWidget(), dialog.Word_Search);
        dialog.Word_Search->setText(QStringLiteral("central"));
        dialog.B_Pesquisa->click();
        EXPECT_TRUE(dialog.isVisible()); // one row, still open
        EXPECT_EQ(shown(dialog.DBGrid1, 1), QStringList{"1"});
        // Enter in the search box searches again and moves to the grid;
        // Enter in the grid confirms.
        dialog.Word_Search->setText(QStringLiteral("o"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        // "o" occurs in Depósito Central, Ação Social and Loja D'Ávila. Filial Sul has none, row 4
        // is inactive, and the NULL name of row 6 matches no LIKE.
        EXPECT_EQ(shown(dialog.DBGrid1, 1), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        // A click on the NOME title sorts by name: Ação Social (2), Depósito Central (1), Loja
        // D'Ávila (3).
        dialog.DBGrid1->horizontalHeader()->sectionClicked(2);
        EXPECT_EQ(shown(dialog.DBGrid1, 1), (QStringList{"2", "1", "3"}));
        // One step down from the first row reaches the second, code 1, which Enter then returns
        // from Open().
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
    });
    const Variant v = dialog.Open(sql, 2, 3, 1, pgStyle::pgWordSearch);
    EXPECT_EQ(v.toInt64(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // No sort line at open, whatever the statement.
    EXPECT_FALSE(dialog.Query.isActive());
}

TEST_F(OlderGenerationsTest, FirstGenerationBindsTheWordAsAParameter) {
    TF_PesquisaGlobal dialog;
    dialog.Query.sql() << QStringLiteral(
        "SELECT codigo, nome FROM zelto_mat.almoxarifado WHERE upper(nome) LIKE :WordSearch");
    dialog.ResultField = 2;
    dialog.WordSearch = true;
    // Text from before the call must not filter the first run: Open() clears the box before the
    // script starts.
    dialog.Word_Search->setText(QStringLiteral("left over"));
    script([&] {
        EXPECT_TRUE(dialog.Word_Search->text().isEmpty());
        // The statement does not look at ativo, so inactive row 4 is listed. Row 6 is missing
        // because its NULL name fails the LIKE.
        EXPECT_EQ(shown(dialog.DBGrid1, 0), (QStringList{"1", "2", "3", "4", "5"}));
        // As a bound value the quotes are only characters to compare, so no name matches and the
        // OR adds no rows.
        dialog.Word_Search->setText(QStringLiteral("ação' OR 'x'='x"));
        dialog.B_Pesquisa->click();
        EXPECT_EQ(dialog.DBGrid1->model()->rowCount(), 0);
        dialog.RadioButton2->setChecked(true);
        // The word is trimmed and put in upper case before it is bound; otherwise it could not
        // match upper(nome), which gives "AÇÃO SOCIAL".
        dialog.Word_Search->setText(QStringLiteral("  ação "));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList{"2"});
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        dialog.B_OK->trigger();
    });
    Variant v = dialog.Open();
    // ResultField counts from 1, so 2 is nome. GetResults() reads the same row by the same
    // numbering, and a number past the last column gives null.
    EXPECT_EQ(v.toString(), QStringLiteral("Ação Social"));
    EXPECT_EQ(dialog.GetResults(1).toInt64(), 2);
    EXPECT_TRUE(dialog.GetResults(3).isNull());
    // The bound value never entered the statement's text.
    EXPECT_FALSE(dialog.Query.sqlText().contains(QStringLiteral("AÇÃO")));

    // Cancelled later: the earlier row's values stay.
    script([&] { dialog.reject(); });
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_EQ(dialog.GetResults(2).toString(), QStringLiteral("Ação Social"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OlderGenerationsTest, FirstGenerationTitleClicksAlternateAndABadSplitIsUndone) {
    TF_PesquisaGlobal dialog;
    // The condition leaves codes 1, 2, 3 and 5. By name they run 2, 1, 5, 3, and the second click
    // on the title reverses that.
    dialog.Query.sql() << QStringLiteral("SELECT codigo, nome FROM zelto_mat.almoxarifado")
                       << QStringLiteral("WHERE ativo = 1 AND nome IS NOT NULL");
    script([&] {
        EXPECT_FALSE(dialog.Panel1->isVisible());
        dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), (QStringList{"2", "1", "5", "3"}));
        dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), (QStringList{"3", "5", "1", "2"}));
        dialog.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), (QStringList{"2", "1", "5", "3"}));
        // The first click on another column sorts ascending and does not carry on the alternation
        // of the previous one.
        dialog.DBGrid1->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), (QStringList{"1", "2", "3", "5"}));
        dialog.reject();
    });
    dialog.Open();
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // "where" inside a column name: the split fails, the old text comes back.
    TF_PesquisaGlobal other;
    other.Query.sql() << QStringLiteral(
        "SELECT codigo AS nowhere_x, nome FROM zelto_mat.almoxarifado ORDER BY 1");
    script([&] {
        const QString before = other.Query.sqlText();
        // The click has to put a sort into the statement. The failure is reported once and the
        // query is open again, with all six rows, because nothing filters them.
        other.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(dialogs->messages, QStringList{"Erro no filtro!"});
        EXPECT_TRUE(other.Query.isActive());
        // Both texts are trimmed first, so a difference in outer blanks or line breaks alone does
        // not fail the check.
        EXPECT_EQ(other.Query.sqlText().trimmed(), before.trimmed());
        EXPECT_EQ(shown(other.DBGrid1, 0).size(), 6);
        other.reject();
    });
    other.Open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
