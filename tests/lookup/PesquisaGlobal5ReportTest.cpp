// The multi-select lookup dialog for report filters.
#include "LookupFixture.h"

#include "lookup/C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zelto;
using namespace zelto::lookup;

namespace {

// SEL is the tick column, and ATIVO brings up the situation boxes. In the grid's model SEL is
// column 0, CODIGO 1, NOME 2 and ATIVO 3.
const QString kComSel =
    QStringLiteral("SELECT 0 AS sel, codigo, nome, ativo FROM zelto_mat.almoxarifado");

class PesquisaGlobal5ReportTest : public lookup::test::LookupFixture {
protected:
    // One dialog serves all the calls in a test, and what is typed in its widgets outlasts Open().
    // Tests therefore clear or set Word_Search first, because a search already runs when the
    // window is shown.
    TF_PesquisaGlobal5Report dialog;

    // Sets the statement and the multi-select flag anew for each call, since Open() resets the
    // record when it ends. Other fields of the record that a test set beforehand are kept. No
    // value in the result means cancelled or never shown; an empty list means confirmed with
    // nothing ticked.
    std::optional<QStringList> open(std::function<void()> script, bool multi = true,
                                    const QString& sql = kComSel) {
        dialog.parametrosPesquisa.Sql = sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        return openAsSet(std::move(script));
    }
    // Runs the dialog with the record exactly as the test left it, for calls that must see the
    // default values.
    std::optional<QStringList> openAsSet(std::function<void()> script) {
        onWindow = [script](QDialog*) {
            if (script)
                script();
        };
        return dialog.Open();
    }
    QStringList shown(int column) {
        QStringList out;
        auto* m = dialog.cxGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    QStringList offered() {
        QStringList out;
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            out << dialog.ComboBox1->itemText(i);
        return out;
    }
    // Ticks through the model's check-state role, so the row number is the position in the current
    // order and not the code.
    void tick(int row) {
        auto* m = dialog.cxGrid1->model();
        m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The button while it is enabled; Enter in the box for an empty word.
    void search(const QString& word) {
        dialog.Word_Search->setText(word);
        // A disabled QAction ignores trigger(), so without the other branch a search for an empty
        // word would do nothing.
        if (dialog.B_Localiza->isEnabled())
            dialog.B_Localiza->trigger();
        else
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal5ReportTest, TickBoxDataColumnsAndTheSituationFlag) {
    dialog.Word_Search->clear();
    const auto result = open([&] {
        EXPECT_TRUE(dialog.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(dialog.pnlAtivo->isVisible());
        EXPECT_FALSE(dialog.cxGrid1->isColumnHidden(0)); // the tick box
        EXPECT_FALSE(dialog.cxGrid1->isColumnHidden(1));
        EXPECT_FALSE(dialog.cxGrid1->isColumnHidden(2));
        EXPECT_TRUE(dialog.cxGrid1->isColumnHidden(3)); // ATIVO
        EXPECT_EQ(dialog.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(offered(), (QStringList{"CODIGO", "NOME"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo"));
        // "Ativos" only at show; "Inativos" adds the inactive rows.
        EXPECT_EQ(shown(1), (QStringList{"1", "2", "3", "5"}));
        // This adds inactive code 4 as row 3, the row painted red below. Row 6 stays out in both
        // lists because its NULL name does not match the empty word's pattern.
        dialog.chkInativos->click();
        EXPECT_EQ(shown(1), (QStringList{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(dialog.cxGrid1->model()->index(3, 2).data(Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
        EXPECT_EQ(dialog.cxGrid1->model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::black));

        // Ticks are returned in row order and lost when the statement runs again.
        tick(4);
        // Rows 4 and 1 are codes 5 and 2. The search that follows drops both ticks, so they are
        // set again before OK, still in reverse, to show that the result follows the rows and not
        // the clicks.
        tick(1);
        search(QString());
        // The tick column has no display text: the 0 from the statement must not appear beside the
        // box.
        EXPECT_EQ(shown(0).join(QString()), QString());
        EXPECT_EQ(dialog.cxGrid1->model()->index(1, 0).data(Qt::CheckStateRole).toInt(),
                  int(Qt::Unchecked));
        tick(4);
        tick(1);
        dialog.B_OK->trigger();
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"2", "5"}));
    EXPECT_EQ(session
                  ->execute(QStringLiteral("select count(*) from zelto_mat.almoxarifado where "
                                           "codigo in (2, 5) and ativo = 1"),
                            {})
                  .rows.at(0)
                  .at(0)
                  .toInt64(),
              2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, TickButtonsAndTheRowsReturned) {
    dialog.Word_Search->clear();
    // Several rows, none ticked: an empty list, not null.
    auto result = open([&] { dialog.B_OK->trigger(); });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isEmpty());

    result = open([&] {
        // The rows are codes 1, 2, 3 and 5. With all ticked and row 0 unticked again, inverting
        // leaves code 1 alone.
        dialog.b_SelecionarTodos->click();
        tick(0);
        dialog.cxGrid1->model()->setData(dialog.cxGrid1->model()->index(0, 0), Qt::Unchecked,
                                         Qt::CheckStateRole);
        dialog.b_InverterSelecao->click(); // only row 1 ticked now
        dialog.B_OK->trigger();
    });
    EXPECT_EQ(*result, QStringList{"1"});

    result = open([&] {
        dialog.b_SelecionarTodos->click();
        dialog.b_DesmarcarTodos->click();
        // Emitting the signal moves no selection, so the current row is set by hand. With no tick
        // left, the double click returns its own row, code 3, where OK would have returned an
        // empty list.
        dialog.cxGrid1->setCurrentIndex(dialog.cxGrid1->model()->index(2, 1));
        emit dialog.cxGrid1->doubleClicked(dialog.cxGrid1->model()->index(2, 1));
    });
    EXPECT_EQ(*result, QStringList{"3"});

    // One row: returned even unticked.
    result = open([&] {
        // The word leaves only Depósito Central, so the dialog confirms itself and the script
        // needs no OK.
        search(QStringLiteral("central"));
        // the user's search with one row confirms at once
    });
    EXPECT_EQ(*result, QStringList{"1"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, TheFirstSearchAtShowConfirmsNothing) {
    dialog.Word_Search->setText(QStringLiteral("sul"));
    // Field numbers count from 1. Outside multi-select SEL is counted, so NOME is 3; in
    // multi-select the tick column is left out and NOME is 2, the default.
    dialog.parametrosPesquisa.DefaultField = Variant::fromInt64(3); // SEL, CODIGO, NOME
    bool stayedOpen = false;
    const auto result = open(
        [&] {
            // "sul" already left one row when the window was shown, yet the dialog is still open.
            // The same search started by the button confirms it, so no OK follows.
            stayedOpen = dialog.isVisible();
            EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 1);
            dialog.B_Localiza->trigger();
        },
        false);
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringList{"0"}); // not multi-select: ResultField 1 is SEL
}

TEST_F(PesquisaGlobal5ReportTest, TheRecordIsResetAfterEveryCall) {
    dialog.Word_Search->clear();
    // In multi-select field 1 is CODIGO. Operator 4 selects "=", while the default 3 selects
    // "Contendo".
    dialog.parametrosPesquisa.DefaultField = Variant::fromInt64(1);
    dialog.parametrosPesquisa.DefaultOperator = Variant::fromInt64(4);
    dialog.parametrosPesquisa.ResultField = Variant::fromInt64(2);
    auto result = open([&] {
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("CODIGO"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("="));
        dialog.reject();
    });
    EXPECT_FALSE(result.has_value());
    // A reference to the dialog's own record, read after a cancelled call: the reset does not
    // depend on confirming.
    const auto& p = dialog.parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt64(), 1);
    EXPECT_EQ(p.DefaultField.toInt64(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt64(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);

    // The next call without setting the record uses the defaults.
    dialog.parametrosPesquisa.Sql = QStringLiteral(
        "SELECT codigo, nome FROM zelto_mat.almoxarifado WHERE codigo < 4 ORDER BY codigo");
    // Going through open() would set the flag again and hide what the reset left. Neither panel
    // shows, as the flag is off and the statement does not mention ativo.
    result = openAsSet([&] {
        EXPECT_FALSE(dialog.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dialog.pnlAtivo->isVisible());
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo"));
        dialog.cxGrid1->setCurrentIndex(dialog.cxGrid1->model()->index(1, 0));
        dialog.B_OK->trigger();
    });
    // Row 1 holds code 2, and the default ResultField 1 returns its first column, codigo.
    EXPECT_EQ(*result, QStringList{"2"});
    EXPECT_TRUE(dialog.parametrosPesquisa.Sql.isEmpty());
}

TEST_F(PesquisaGlobal5ReportTest, SituationBoxesFailuresAndTheirMessage) {
    dialog.Word_Search->clear();
    // Both boxes unticked: the message, and the rows stay as they were.
    open([&] {
        // "Inativos" is off at show, so this click leaves neither box ticked. The search is
        // refused and the four active rows stay.
        dialog.chkAtivos->click();
        EXPECT_EQ(dialogs->messages,
                  QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        EXPECT_EQ(dialog.cxGrid1->model()->rowCount(), 4);
        dialog.reject();
    });

    // A statement that only mentions ativo: the added condition names a
    // missing column and the search fails with the database's error.
    open(
        [&] {
            EXPECT_TRUE(dialog.pnlAtivo->isVisible());
            // The statement selects only codigo and nome, so a condition on ativo placed outside
            // the subquery finds no such column. The fixture's exception hook collects the error
            // and the window stays usable.
            EXPECT_EQ(errors.size(), 1); // the first search, at show
            dialog.Pesquisar1->trigger();
            EXPECT_EQ(errors.size(), 2);
            // A cursor set for the duration of the search must be restored even when the search
            // throws, or it would stay over the whole application.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            dialog.reject();
        },
        false, QStringLiteral("SELECT codigo, nome FROM zelto_mat.almoxarifado WHERE ativo = 1"));
    // value(0) gives an empty string when the list is empty, so a missing error fails the check
    // without an index out of range.
    EXPECT_TRUE(errors.value(0).startsWith(QLatin1String("ORA-00904")))
        << errors.value(0).toStdString();

    // More columns than the grid binds: no list, no message.
    const auto none = open([&] { ADD_FAILURE() << "shown"; }, false,
                           QStringLiteral("SELECT 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, "
                                          "10 j, 11 k FROM dual"));
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(dialog.parametrosPesquisa.Sql.isEmpty());
}

} // namespace
