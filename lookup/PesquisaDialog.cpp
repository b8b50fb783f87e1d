/*
 * Builds the shared lookup window and runs its statement. A search or a title click edits the
 * lines in Query.sql(), then runStatement reopens the query, reloads the model, lets
 * QueryAfterOpen adjust the columns and selects the first row. The grid's current row and the
 * query's current record are kept in step, so confirming leaves the query on the chosen row.
 * Buttons, menus and keys lead to the same few handlers, and the derived dialog supplies the
 * search itself through B_LocalizaClick.
 */
#include "PesquisaDialog.h"

#include "TeclasPesquisa.h"

#include "platform/ui/Abort.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zelto::lookup {

// layout_ is set before the body because the comparison list is filled from it. The widgets, model
// and menus have the dialog or its panel as parent, so Qt deletes them with it.
PesquisaDialog::PesquisaDialog(const PesquisaLayout& layout, QWidget* parent)
    : QDialog(parent), layout_(layout) {
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);

    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->setMovable(false);
    B_OK = ToolBar1->addAction(ui::icone(QStringLiteral("confirma")), QStringLiteral("&OK"));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela =
        ToolBar1->addAction(ui::icone(QStringLiteral("cancela")), QStringLiteral("&Cancela"));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Localiza =
        ToolBar1->addAction(ui::icone(QStringLiteral("localizar")), QStringLiteral("&Localizar"));
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    // The search box starts empty, and Word_SearchChange runs only on a change, so the starting
    // state has to be set here.
    B_Localiza->setEnabled(false);
    mainLayout_->addWidget(ToolBar1);

    painelPesquisa = new QWidget(this);
    painelPesquisa->setObjectName(QStringLiteral("Panel1"));
    panelLayout_ = new QVBoxLayout(painelPesquisa);
    panelLayout_->setContentsMargins(6, 6, 6, 4);
    panelLayout_->setSpacing(4);
    searchRow_ = new QHBoxLayout();
    searchRow_->setSpacing(4);
    cbxColuna = new QComboBox(painelPesquisa);
    cbxColuna->setObjectName(QStringLiteral("ComboBox1"));
    cbxColuna->setMinimumWidth(120);
    cbxColuna->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxComparacao = new QComboBox(painelPesquisa);
    cbxComparacao->setObjectName(QStringLiteral("ComboBox2"));
    cbxComparacao->addItems(layout_.comparisons);
    Word_Search = new QLineEdit(painelPesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(140);
    searchRow_->addWidget(cbxColuna, 2);
    searchRow_->addWidget(cbxComparacao, 1);
    searchRow_->addWidget(Word_Search, 3);
    panelLayout_->addLayout(searchRow_);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), painelPesquisa);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons with the same parent exclude each other, so with this one checked at the start
    // there is always exactly one choice for caseOption to read.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), painelPesquisa);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), painelPesquisa);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    optionsRow_ = new QHBoxLayout();
    optionsRow_->setSpacing(12);
    optionsRow_->addWidget(RadioMaiuscula);
    optionsRow_->addWidget(RadioMinuscula);
    optionsRow_->addWidget(RadioIdentico);
    optionsRow_->addStretch(1);
    panelLayout_->addLayout(optionsRow_);
    mainLayout_->addWidget(painelPesquisa);

    model_ = new QueryGridModel(Query, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // setModel gives the view a new selection model, so it must come before the currentRowChanged
    // connection below; a later setModel would leave that connection on the old one.
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(false);
    DBGrid1->setShowGrid(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // A title click sorts; it does not select the column.
    disconnect(DBGrid1->horizontalHeader(), &QHeaderView::sectionPressed, DBGrid1, nullptr);
    disconnect(DBGrid1->horizontalHeader(), &QHeaderView::sectionEntered, DBGrid1, nullptr);
    mainLayout_->addWidget(DBGrid1, 1);

    menuContexto = new QMenu(this);
    menuContexto->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuContexto->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    separadorMenu = menuContexto->addSeparator();
    OK1 = menuContexto->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = menuContexto->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    menuPesquisa = new QMenu(this);
    menuPesquisa->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuPesquisa->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    // Shows the same key as OK1, since Enter searches in the search box and confirms elsewhere.
    // With a wider shortcut context Qt would find the two ambiguous and trigger neither.
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The keys are handled by the dialog itself (see keyPressEvent); the
    // menus only show them.
    for (QAction* a : {Pesquisar1, OK1, Cancela1, Localizar1})
        a->setShortcutContext(Qt::WidgetShortcut);

    // Each handler that can reach the database runs inside action, because an exception must not
    // travel out of a slot into Qt's event loop.
    connect(B_OK, &QAction::triggered, this, [this] { action([&] { B_OKClick(); }); });
    connect(B_Cancela, &QAction::triggered, this, [this] { action([&] { B_CancelaClick(); }); });
    connect(B_Localiza, &QAction::triggered, this, [this] { action([&] { B_LocalizaClick(); }); });
    connect(OK1, &QAction::triggered, this, [this] { action([&] { OK1Click(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { action([&] { Cancela1Click(); }); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { action([&] { Pesquisar1Click(); }); });
    // Not wrapped here: Localizar1Click calls action itself, as the key handling also calls it
    // directly.
    connect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { action([&] { DBGrid1DblClick(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { action([&] { DBGrid1TitleClick(section); }); });
    // Moves the query along with the grid. Grid rows count from 0 and query rows from 1, so grid
    // row 4 is moveTo(5). The tests skip the changes that arrive while the grid is emptied or the
    // query is closed.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Query.isActive())
                    action([&] { Query.moveTo(current.row() + 1); });
            });

    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // This also replaces the line edit's standard menu with menuPesquisa.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup1 = [this](QWidget* w) {
        return [this, w](const QPoint& p) { menuContexto->popup(w->mapToGlobal(p)); };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup1(this));
    // A scroll area reports the point in viewport coordinates, so the viewport maps it; the grid
    // itself would be off by its headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, popup1(DBGrid1->viewport()));
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuPesquisa->popup(Word_Search->mapToGlobal(p)); });
    // The filter lets the dialog see the box's keys before the line edit handles them.
    Word_Search->installEventFilter(this);
}

PesquisaDialog::~PesquisaDialog() {
    // Closes while the model and the grid still exist. Query, a member, is destroyed before them,
    // because the child objects go only in the base class destructor.
    Query.close();
}

CaseOption PesquisaDialog::caseOption() const {
    if (RadioMaiuscula->isChecked())
        return CaseOption::Maiuscula;
    if (RadioMinuscula->isChecked())
        return CaseOption::Minuscula;
    // Neither of the others is checked, so it is RadioIdentico.
    return CaseOption::Identico;
}

void PesquisaDialog::Word_SearchChange() {
    // The text is not trimmed, so a single space also enables the search.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void PesquisaDialog::Pesquisar1Click() {
    B_LocalizaClick();
}

void PesquisaDialog::Localizar1Click() {
    // Search and focus share one action: an exception from the search skips setFocus.
    action([&] {
        B_LocalizaClick();
        DBGrid1->setFocus();
    });
}

// The lines must be complete before the call. The sequence matters: columns are adjusted only once
// the model knows the new result, and the row is selected last.
void PesquisaDialog::runStatement() {
    Query.close();
    // Empties the grid before the new run, so that a failing open leaves no rows of the old result
    // on show.
    model_->reload();
    Query.open();
    model_->reload();
    QueryAfterOpen();
    // Does nothing for an empty result; otherwise the selection also moves the query to its first
    // row.
    selectGridRow(0);
}

void PesquisaDialog::searchAndRun() {
    ui::BusyCursor busy;
    // The new filter stays in the lines even if the run fails; the next search replaces it.
    applyFilter(Query.sql(), filterLine(cbxColuna->currentText(), cbxComparacao->currentText(),
                                        Word_Search->text(), caseOption()));
    runStatement();
}

int PesquisaDialog::rowsUpToTwo() {
    if (!Query.isActive())
        return 0;
    // Fetches only what is missing to reach two (2 when none are there, 1 after one), so a large
    // result is not read to its end just to be counted.
    if (Query.fetchedCount() < 2)
        Query.fetchMore(2 - Query.fetchedCount());
    return std::min(Query.fetchedCount(), 2);
}

void PesquisaDialog::applyRowCountRule() {
    switch (afterSearch(rowsUpToTwo())) {
    case AfterSearch::Confirm:
        B_OKClick();
        return;
    case AfterSearch::StayOnFirst:
        // Called explicitly because selecting a grid row that is already current sends no change,
        // and the query would then not be moved.
        Query.first();
        selectGridRow(0);
        // Ends the whole handler, so a calling Localizar1Click does not go on to move the focus.
        ui::abortSilently();
    case AfterSearch::StayEmpty:
        return;
    }
}

void PesquisaDialog::DBGrid1TitleClick(int column) {
    // After a failed run the query is closed and has no fields to sort by.
    if (!Query.isActive() || column < 0 || column >= Query.fieldCount())
        return;
    ui::BusyCursor busy;
    // The name is copied before runStatement closes the query it comes from.
    const QString name = Query.field(column).fieldName();
    applySort(Query.sql(), name);
    runStatement();
}

void PesquisaDialog::QueryAfterOpen() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool rowId =
            layout_.hidesRowId && Query.field(c).fieldName().toUpper() == QLatin1String("ROWID");
        // Sets the state of every column, shown as well as hidden, so a column hidden for an
        // earlier result reappears when another field takes its place.
        DBGrid1->setColumnHidden(c, rowId);
    }
}

// The query must be open, since the names come from its fields. With ROWID, CODIGO, NOME and
// defaultField 3, selected starts at 2 and drops to 1 once ROWID is removed, which is still NOME.
// A position out of range selects nothing.
void PesquisaDialog::fillSearchLists(int defaultField, int defaultOperator) {
    cbxColuna->clear();
    int rowId = -1;
    for (int c = 0; c < Query.fieldCount(); ++c) {
        const QString name = Query.field(c).fieldName();
        cbxColuna->addItem(name);
        if (name.toUpper() == QLatin1String("ROWID"))
            rowId = c;
    }
    int selected = defaultField >= 1 && defaultField <= cbxColuna->count() ? defaultField - 1 : -1;
    if (layout_.hidesRowId && rowId >= 0) {
        cbxColuna->removeItem(rowId);
        // The position counts ROWID; choosing ROWID itself chooses nothing.
        if (selected == rowId)
            selected = -1;
        else if (selected > rowId)
            --selected;
    }
    // Needed even for -1, because a combo box makes the first item added to it current.
    cbxColuna->setCurrentIndex(selected);
    cbxComparacao->setCurrentIndex(defaultOperator >= 1 && defaultOperator <= cbxComparacao->count()
                                       ? defaultOperator - 1
                                       : -1);
}

void PesquisaDialog::selectGridRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, 0);
    // Passing the Rows flag selects the whole row; the change of current row then moves the query
    // through the connection made in the constructor.
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
}

// Built anew for each event. Enter in the search box gets the same handler as the menu entry
// Localizar1.
TeclasPesquisa PesquisaDialog::teclas() {
    return teclasDe(*this, [this] { Localizar1Click(); });
}

void PesquisaDialog::keyPressEvent(QKeyEvent* event) {
    // The dialog's own keys come first, as QDialog would otherwise treat Enter as a click on a
    // default button and Esc as a plain reject.
    if (!teclas().trata(*event, focusWidget(), layout_))
        QDialog::keyPressEvent(event);
}

bool PesquisaDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the event, so the line edit never receives a key the dialog has
    // handled.
    if (teclas().trataNaCaixa(watched, event, layout_))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace zelto::lookup
