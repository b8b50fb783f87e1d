// The lookup dialog of the report form, driven as a user would.
#include "LookupFixture.h"

#include "lookup/C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace zelto;
using namespace zelto::lookup;

namespace {

const QString kLocais = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\" FROM zelto_mat.almoxarifado WHERE ativo = 1");

class PesquisaGlobal5Test : public lookup::test::LookupFixture {
protected:
    TF_PesquisaGlobal5 dialog;

    Variant open(std::function<void()> script, pgStyle style = pgStyle::pgWordSearch,
                 const QString& sql = kLocais, int defaultField = 2, int defaultOperator = 3,
                 const QString& order = QStringLiteral("Código")) {
        onWindow = [script](QDialog*) {
            if (script)
                script();
        };
        return dialog.Open(sql, 1, defaultField, defaultOperator, style, order);
    }
    // The button while it is enabled; Enter in the box for an empty word.
    void search(const QString& word) {
        dialog.Word_Search->setText(word);
        if (dialog.B_Localiza->isEnabled())
            dialog.B_Localiza->trigger();
        else
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    }
    QStringList shownColumn(int column) {
        QStringList out;
        auto* m = dialog.DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    int filterLines() {
        int n = 0;
        for (const QString& l : dialog.Query.sql())
            n += l.startsWith(QLatin1String("WHERE ")) ? 1 : 0;
        return n;
    }
};

TEST_F(PesquisaGlobal5Test, TheRowCountAfterASearchDecides) {
    // One row: the dialog closes confirmed at once and returns that row.
    Variant v = open([&] {
        search(QStringLiteral("filial"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(v.toInt64(), 5);

    // Several rows: the dialog stays open on the first; nothing reaches the hook.
    v = open([&] {
        search(QStringLiteral("a"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(shownColumn(0), (QStringList{"1", "2", "3", "5"}));
        EXPECT_EQ(dialog.DBGrid1->currentIndex().row(), 0);
        dialog.DBGrid1->setCurrentIndex(dialog.DBGrid1->model()->index(2, 1));
        dialog.B_OK->trigger();
    });
    EXPECT_EQ(v.toInt64(), 3);

    // None: the grid is empty and the dialog stays open; confirming returns null.
    v = open([&] {
        search(QStringLiteral("nada disso"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.DBGrid1->model()->rowCount(), 0);
        dialog.B_OK->trigger();
    });
    EXPECT_TRUE(v.isNull());

    // The window's close box returns null.
    v = open([&] { dialog.close(); });
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialog.Query.isActive());
}

TEST_F(PesquisaGlobal5Test, SearchesAndSortsNeverStackAndKeepEachOther) {
    open([&] {
        EXPECT_EQ(shownColumn(0), (QStringList{"1", "2", "3", "5", "6"}));
        search(QStringLiteral("a"));
        search(QStringLiteral("a"));
        search(QStringLiteral("a"));
        EXPECT_EQ(filterLines(), 1);
        dialog.DBGrid1->horizontalHeader()->sectionClicked(1); // sort by "Nome"
        EXPECT_EQ(shownColumn(1),
                  (QStringList{"Ação Social", "Depósito Central", "Filial Sul", "Loja D'Ávila"}));
        search(QStringLiteral("s"));
        EXPECT_EQ(shownColumn(1), (QStringList{"Ação Social", "Depósito Central", "Filial Sul"}));
        EXPECT_EQ(dialog.Query.sql().last(), QStringLiteral("ORDER BY \"Nome\""));
        dialog.DBGrid1->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(shownColumn(0), (QStringList{"1", "2", "5"}));
        EXPECT_EQ(filterLines(), 1);
        dialog.reject();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, ComparisonsAndCaseOptions) {
    struct Case {
        int comparison; // 1-based, as the caller counts
        const char* word;
        QRadioButton* TF_PesquisaGlobal5::*option;
        QStringList codes; // rows shown, or the one row returned
    };
    const Case cases[] = {
        {3, "", &TF_PesquisaGlobal5::RadioMaiuscula, {"1", "2", "3", "5"}}, // LIKE '%%': not null
        {4, "", &TF_PesquisaGlobal5::RadioMaiuscula, {}},                   // = '' is null: nothing
        {3, "ação", &TF_PesquisaGlobal5::RadioMaiuscula, {"2"}},
        {3, "AÇÃO", &TF_PesquisaGlobal5::RadioMinuscula, {"2"}},
        {3, "ação", &TF_PesquisaGlobal5::RadioIdentico, {}},
        {3, "d'ávila", &TF_PesquisaGlobal5::RadioMaiuscula, {"3"}},
        {2, "sul", &TF_PesquisaGlobal5::RadioMaiuscula, {"5"}},
        {1, "dep", &TF_PesquisaGlobal5::RadioMaiuscula, {"1"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        const Variant v = open(
            [&] {
                (dialog.*c.option)->setChecked(true);
                search(QString::fromUtf8(c.word));
                if (dialog.isVisible()) {
                    got = shownColumn(0);
                    dialog.reject();
                }
            },
            pgStyle::pgWordSearch, kLocais, 2, c.comparison);
        if (!v.isNull())
            got = QStringList{v.toString()};
        EXPECT_EQ(got, c.codes) << c.comparison << " " << c.word;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, RowIdIsHiddenButCountedByTheDefaultField) {
    const QString sql = QStringLiteral(
        "SELECT codigo AS rowid, codigo, nome FROM zelto_mat.almoxarifado WHERE ativo = 1");
    open(
        [&] {
            EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
            EXPECT_FALSE(dialog.DBGrid1->isColumnHidden(2));
            QStringList offered;
            for (int i = 0; i < dialog.ComboBox1->count(); ++i)
                offered << dialog.ComboBox1->itemText(i);
            EXPECT_EQ(offered, (QStringList{"CODIGO", "NOME"}));
            EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME"));
            EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Iniciado"));
            dialog.reject();
        },
        pgStyle::pgWordSearch, sql, 3, 1, QString());
    // DefaultField on ROWID itself chooses nothing; outside the list neither.
    for (int field : {1, 9}) {
        open(
            [&] {
                EXPECT_EQ(dialog.ComboBox1->currentIndex(), -1);
                dialog.reject();
            },
            pgStyle::pgWordSearch, sql, field, 1, QString());
    }
}

TEST_F(PesquisaGlobal5Test, KeysMenusAndTheSinglePlainStyle) {
    // Plain style: no panel, F3 does nothing, the grid has the focus; Enter confirms.
    Variant v = open(
        [&] {
            EXPECT_FALSE(dialog.Panel1->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.B_Localiza->isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
            QTest::keyClick(dialog.DBGrid1, Qt::Key_F3);
            EXPECT_EQ(filterLines(), 0);
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
        },
        pgStyle::pgSingle);
    EXPECT_EQ(v.toInt64(), 2);

    // Word search: the box has the focus with its text selected; Enter in
    // the box searches and moves to the grid; Esc cancels.
    v = open([&] {
        EXPECT_EQ(dialog.focusWidget(), dialog.Word_Search);
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("zzz"));
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialog.DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(v.isNull());

    // The panel keeps the word between calls; the statement starts afresh.
    v = open([&] {
        EXPECT_EQ(dialog.Word_Search->text(), QStringLiteral("zzz"));
        EXPECT_EQ(dialog.Word_Search->selectedText(), QStringLiteral("zzz"));
        EXPECT_EQ(dialog.DBGrid1->model()->rowCount(), 5);
        dialog.Word_Search->setText(QStringLiteral("norte")); // inactive: not in the list
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        dialog.Word_Search->setText(QStringLiteral("central"));
        dialog.Pesquisar1->trigger(); // F3's menu item, whatever the button's state
    });
    EXPECT_EQ(v.toInt64(), 1);
}

TEST_F(PesquisaGlobal5Test, AFailingSearchReachesTheHookAndTheNextStartsClean) {
    Variant v = open([&] {
        dialog.ComboBox1->setCurrentIndex(-1); // no column chosen
        search(QStringLiteral("x"));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.DBGrid1->model()->rowCount(), 0);
        dialog.ComboBox1->setCurrentIndex(1);
        search(QStringLiteral("sul"));
    });
    EXPECT_EQ(v.toInt64(), 5);
    EXPECT_EQ(errors.size(), 1);

    // A failure of the caller's statement reaches the caller, unshown.
    const std::size_t runs = dialogs->modalRuns.size();
    EXPECT_ANY_THROW(dialog.Open(QStringLiteral("SELECT x FROM tabela_que_nao_existe"), 1, 1, 1,
                                 pgStyle::pgWordSearch, QString()));
    EXPECT_EQ(dialogs->modalRuns.size(), runs);
}

} // namespace
