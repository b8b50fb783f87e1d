/*
 * Drives the base forms as a user would and checks how Enter and Esc are handled, how the
 * consultation toolbar is laid out, and how a click on a grid title sorts its query. A sample form
 * with one control of each kind receives the keys, and a counting event filter tells whether a key
 * got as far as the control. For sorting, a model without a database stands behind the grid: the
 * click takes the column's field name, rewrites the model's statement and reopens it. Errors that
 * leave a handler are collected in the fixture's list, and the busy pointer must be gone whatever
 * happens.
 */
#include "FormsSupport.h"

#include "forms/C_Consult_Form5.h"
#include "forms/ConsultaModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace zelto::forms;
using namespace zelto::forms::test;

namespace {

// Counts the key presses that reach a control.
class KeyCounter : public QObject {
public:
    // Stays at 0 when the key was taken before it got to the control. Qt runs the newest filter of
    // an object first, so a counter installed last is not hidden by another filter on the same
    // control.
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        // False lets the event go on to the control, so counting does not change the behaviour
        // under test.
        return false;
    }
};

// The controls are created in the order Enter should visit them, because Qt's default tab order
// follows creation. Changing that order changes the expected neighbours in the Enter test.
class FormaComCampos : public TF_Single_Form5 {
public:
    FormaComCampos() {
        auto* v = new QVBoxLayout(clientArea());
        edit = new QLineEdit(clientArea());
        check = new QCheckBox(QStringLiteral("Marcar"), clientArea());
        combo = new QComboBox(clientArea());
        combo->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        memo = new QPlainTextEdit(clientArea());
        grid = new QTableView(clientArea());
        // Three columns and two rows are enough for a move to the right and a wrap from the last
        // column, both within row 1.
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        last = new QLineEdit(clientArea());
        for (QWidget* w : std::initializer_list<QWidget*>{edit, check, combo, memo, grid, last})
            v->addWidget(w);
        resize(400, 500);
    }
    int sairClicks = 0;
    // Counts the call and then hands it to the base handler, which does the closing; without that
    // call Esc would leave the window open.
    void B_SairClick(QObject* Sender) override {
        ++sairClicks;
        TF_Single_Form5::B_SairClick(Sender);
    }
    QLineEdit* edit;
    QCheckBox* check;
    QComboBox* combo;
    QPlainTextEdit* memo;
    QTableView* grid;
    QLineEdit* last;
    // The view does not take ownership of its model, so the form holds it.
    QStandardItemModel model;
};

class BaseFormsTest : public WindowTest {};

// Enter must act as a move to the next control and nothing else: it neither reaches the control
// nor ticks the check box.
TEST_F(BaseFormsTest, EnterMovesOnFromEditCheckBoxAndComboWithoutReachingThem) {
    FormaComCampos form;
    showActive(&form);
    struct Case {
        QWidget* control;
        QWidget* next;
    } cases[] = {{form.edit, form.check}, {form.check, form.combo}, {form.combo, form.memo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        // Focus is set for each case, so a wrong move in one does not carry into the next.
        c.control->setFocus();
        ASSERT_TRUE(c.control->hasFocus());
        KeyCounter counter;
        c.control->installEventFilter(&counter);
        QTest::keyClick(c.control, Qt::Key_Return);
        c.control->removeEventFilter(&counter);
        EXPECT_EQ(QApplication::focusWidget(), c.next);
        EXPECT_EQ(counter.presses, 0);
    }
    EXPECT_FALSE(form.check->isChecked());
}

TEST_F(BaseFormsTest, EnterInAMemoStartsANewLineAndKeepsTheFocus) {
    FormaComCampos form;
    showActive(&form);
    form.memo->setFocus();
    QTest::keyClicks(form.memo, QStringLiteral("ab"));
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, QStringLiteral("c"));
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("ab\nc"));
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
}

// In a grid Enter does both: it moves the current cell and is still delivered to the grid, unlike
// in the edit, check box and combo.
TEST_F(BaseFormsTest, EnterInAGridMovesToTheNextColumnWrappingAndStillReachesTheGrid) {
    FormaComCampos form;
    showActive(&form);
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model.index(1, 1));
    KeyCounter counter;
    form.grid->installEventFilter(&counter);
    // Return and the keypad's Enter are different key codes in Qt; each is pressed once, which
    // gives the two presses counted below.
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 2));
    QTest::keyClick(form.grid, Qt::Key_Enter); // from the last column back to the first
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 0));
    EXPECT_EQ(counter.presses, 2);
    EXPECT_EQ(QApplication::focusWidget(), form.grid);
    // Enter in a dialog may otherwise press a default button, so the window must still be open.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BaseFormsTest, EscClosesThroughTheHandlerOfBSair) {
    FormaComCampos form;
    showActive(&form);
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Escape);
    // Exactly one call: Esc goes through the overridable handler, so a descendant's own exit code
    // runs too.
    EXPECT_EQ(form.sairClicks, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(BaseFormsTest, ADescendantThatRefusesToCloseStaysOpenOnEsc) {
    class Recusa : public FormaComCampos {
    protected:
        // Ignoring the close event is Qt's way for a window to refuse closing. The handler still
        // runs once, but the window must stay.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } form;
    showActive(&form);
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Escape);
    EXPECT_EQ(form.sairClicks, 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BaseFormsTest, ConsultationToolbarHasItsButtonsInOrder) {
    TF_Consult_Form5 form;
    showActive(&form);
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_TRUE(form.B_Localiza->isVisible());
    // The chart button is there but hidden unless a form asks for it, so its position is not
    // compared.
    EXPECT_FALSE(form.b_grafico->isVisible());
    EXPECT_LT(form.B_Sair->x(), form.B_Localiza->x());
    EXPECT_LT(form.B_Localiza->x(), form.b_detalhe->x());
    EXPECT_LT(form.b_detalhe->x(), form.b_imprime->x());
    // The gap runs from the right edge of one button to the left edge of the next: if B_Sair ended
    // at 30, B_Localiza would start at 38.
    EXPECT_EQ(form.B_Localiza->x() - (form.B_Sair->x() + form.B_Sair->width()), 8);
}

TEST_F(BaseFormsTest, LocalizarLeavesTheFocusedFieldSoItsExitHandlingRuns) {
    TF_Consult_Form5 form;
    auto* edit = new QLineEdit(form.clientArea());
    edit->setGeometry(10, 10, 100, 24);
    showActive(&form);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Maria"));
    // Created after the typing, so it counts just the signal caused by the button.
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    // click() does not move the focus by itself, so the focus can only leave the field if the
    // form's code takes it away. QLineEdit then emits editingFinished.
    form.B_Localiza->click();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(finished.count(), 1);
}

// The rows of a consultation, as a grid sees them, without a database.
class ConsultaFalsa : public ConsultaModel {
public:
    QStringList sql;
    // The quote inside the second name checks that names are escaped before they go into the ORDER
    // BY.
    QStringList fields = {QStringLiteral("CODIGO"), QStringLiteral("NO\"ME")};
    int reopens = 0;
    bool fails = false;
    // Stays an arrow unless an override pointer is active during reopen(), so a missing busy
    // pointer shows up as a wrong shape.
    Qt::CursorShape cursorWhileOpening = Qt::ArrowCursor;

    QString fieldName(int column) const override { return fields.value(column); }
    // Returns the list itself, so the sort changes it in place and the tests can read the result
    // from sql.
    QStringList& statement() override { return sql; }
    void reopen() override {
        ++reopens;
        if (QApplication::overrideCursor())
            cursorWhileOpening = QApplication::overrideCursor()->shape();
        // Thrown after the call and the pointer have been noted, so a failed opening is still
        // counted.
        if (fails)
            throw std::runtime_error("ORA-00904: invalid identifier");
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

// The ORDER BY marker is the cut: from the last line containing it, everything is replaced by a
// clean marker and the new sort. In the case with two such markers, the first one and "x" stay,
// and no WHERE marker is added. If no line has the marker, both markers and the sort are appended,
// as happens with the lower-case one.
TEST(OrdenaPorCampo, RewritesTheSortLinesByTheMarkers) {
    const QString where = QStringLiteral("/* Clausula WHERE */");
    const QString order = QStringLiteral("/* Clausula ORDER BY */");
    struct Case {
        const char* name;
        QStringList statement;
        QString field;
        QStringList expected;
    } cases[] = {
        {"without markers, both are appended",
         {QStringLiteral("SELECT codigo, nome"), QStringLiteral("FROM zelto.cliente")},
         QStringLiteral("NOME"),
         {QStringLiteral("SELECT codigo, nome"), QStringLiteral("FROM zelto.cliente"), where, order,
          QStringLiteral("ORDER BY \"NOME\"")}},
        {"with markers, the filter stays and the sort is replaced",
         {QStringLiteral("SELECT codigo, nome FROM zelto.cliente"), where,
          QStringLiteral("WHERE nome LIKE 'A%'"), order, QStringLiteral("ORDER BY \"CODIGO\"")},
         QStringLiteral("NOME"),
         {QStringLiteral("SELECT codigo, nome FROM zelto.cliente"), where,
          QStringLiteral("WHERE nome LIKE 'A%'"), order, QStringLiteral("ORDER BY \"NOME\"")}},
        {"a double quote in the name is doubled",
         {QStringLiteral("SELECT 1 FROM dual")},
         QStringLiteral("NO\"ME"),
         {QStringLiteral("SELECT 1 FROM dual"), where, order,
          QStringLiteral("ORDER BY \"NO\"\"ME\"")}},
        {"the last ORDER BY marker counts, even inside a line",
         {QStringLiteral("SELECT 1 FROM dual"), order, QStringLiteral("x"),
          QStringLiteral("  ") + order + QStringLiteral(" -- again"), QStringLiteral("ORDER BY 1")},
         QStringLiteral("A"),
         {QStringLiteral("SELECT 1 FROM dual"), order, QStringLiteral("x"), order,
          QStringLiteral("ORDER BY \"A\"")}},
        {"the marker's case matters",
         {QStringLiteral("/* clausula order by */")},
         QStringLiteral("A"),
         {QStringLiteral("/* clausula order by */"), where, order,
          QStringLiteral("ORDER BY \"A\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ordenaPorCampo(c.statement, c.field), c.expected);
    }
}

TEST_F(BaseFormsTest, TitleClickSortsTheGridsQueryWithTheBusyPointerMeanwhile) {
    TF_Consult_Form5 form;
    auto* grid = new QTableView(form.clientArea());
    ConsultaFalsa model;
    model.sql = QStringList{QStringLiteral("SELECT codigo, \"NO\"\"ME\" FROM t")};
    grid->setModel(&model);
    form.ligaCliqueTitulo(grid);
    showActive(&form);

    // The header's signal is emitted directly, so no mouse position is needed. Column 1 is the
    // field NO"ME, which must come out as "NO""ME".
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(model.reopens, 1);
    EXPECT_EQ(model.cursorWhileOpening, Qt::WaitCursor);
    // The override pointer must be taken off again, not just changed back to an arrow.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(model.sql.mid(1), (QStringList{QStringLiteral("/* Clausula WHERE */"),
                                             QStringLiteral("/* Clausula ORDER BY */"),
                                             QStringLiteral("ORDER BY \"NO\"\"ME\"")}));

    // A second click on another title replaces only the last two lines.
    emit grid->horizontalHeader()->sectionClicked(0);
    // The query, the two markers and one ORDER BY line: the count stays at four however often a
    // title is clicked.
    EXPECT_EQ(model.sql.size(), 4);
    EXPECT_EQ(model.sql.last(), QStringLiteral("ORDER BY \"CODIGO\""));
    EXPECT_TRUE(errors.empty());
}

TEST_F(BaseFormsTest, ATitleClickThatCannotOpenReachesTheErrorHookAndGivesThePointerBack) {
    TF_Consult_Form5 form;
    auto* grid = new QTableView(form.clientArea());
    ConsultaFalsa model;
    // The statement is rewritten first and only the reopening fails, which is why the new ORDER BY
    // is still expected below.
    model.fails = true;
    model.sql = QStringList{QStringLiteral("SELECT codigo FROM t")};
    grid->setModel(&model);
    form.ligaCliqueTitulo(grid);

    emit grid->horizontalHeader()->sectionClicked(0);
    // Through the signal the error ends in the hook, since an exception must not travel through
    // Qt's event handling.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ORA-00904")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(model.sql.last(),
              QStringLiteral("ORDER BY \"CODIGO\"")); // the statement stays changed
    // Called directly, the error reaches the caller, and the pointer is back all the same.
    EXPECT_THROW(form.CliqueTitulo(grid, 0), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
