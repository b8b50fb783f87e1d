/*
 * Shows a modal search dialog over Query and hands back one field of the row the user accepts. The
 * query text, ResultField and WordSearch have to be in place before Open(). Showing the dialog
 * runs FormShow(), which sets the search parameter if there is one and opens the query. From then
 * on the grid's current row drives the query's cursor, so on acceptance Open() reads the values
 * straight from the query and closes it afterwards.
 */
#include "C_PesquisaGlobal.h"

#include "PesquisaCore.h"
#include "TeclasPesquisa.h"

#include "platform/ui/Abort.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelto::lookup {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {
// Drops characters with codes up to 32, so tabs and line ends as well as spaces, from both ends;
// inner ones stay. For a text of blanks only, b reaches e and the result is empty.
QString trimmedControls(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    resize(426, 336);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    B_OK = ToolBar1->addAction(ui::icone(QStringLiteral("confirma")), QStringLiteral("&OK"));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela =
        ToolBar1->addAction(ui::icone(QStringLiteral("cancela")), QStringLiteral("&Cancela"));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    main->addWidget(ToolBar1);

    painelPesquisa = new QWidget(this);
    painelPesquisa->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(painelPesquisa);
    panel->setContentsMargins(6, 6, 6, 4);
    auto* modes = new QHBoxLayout();
    lblModoPesquisa = new QLabel(QStringLiteral("Modo de Pesquisa:"), painelPesquisa);
    rbConteudo = new QRadioButton(QStringLiteral("Conteúdo"), painelPesquisa);
    rbConteudo->setChecked(true);
    rbIniciadoPor = new QRadioButton(QStringLiteral("Iniciado por"), painelPesquisa);
    rbFinalizadoPor = new QRadioButton(QStringLiteral("Finalizado por"), painelPesquisa);
    modes->addWidget(lblModoPesquisa);
    modes->addWidget(rbConteudo);
    modes->addWidget(rbIniciadoPor);
    modes->addWidget(rbFinalizadoPor);
    modes->addStretch(1);
    panel->addLayout(modes);
    auto* row = new QHBoxLayout();
    Word_Search = new QLineEdit(painelPesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = new QPushButton(ui::icone(QStringLiteral("localizar")),
                                 QStringLiteral("&Pesquisar"), painelPesquisa);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // Push buttons in a QDialog are auto-default, which would let Return click this one from
    // elsewhere in the dialog.
    B_Pesquisa->setAutoDefault(false);
    row->addWidget(Word_Search);
    row->addWidget(B_Pesquisa);
    row->addStretch(1);
    panel->addLayout(row);
    main->addWidget(painelPesquisa);

    // The model shows Query's rows, so code that closes or reopens the query has to call reload()
    // as well.
    model_ = new QueryGridModel(Query, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Cuts the table's own reaction to its header, selecting columns on press and drag, because a
    // title click sorts here instead.
    disconnect(DBGrid1->horizontalHeader(), &QHeaderView::sectionPressed, DBGrid1, nullptr);
    disconnect(DBGrid1->horizontalHeader(), &QHeaderView::sectionEntered, DBGrid1, nullptr);
    main->addWidget(DBGrid1, 1);

    menuContexto = new QMenu(this);
    Pesquisar1 = menuContexto->addAction(QStringLiteral("&Pesquisar"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    menuContexto->addSeparator();
    OK1 = menuContexto->addAction(QStringLiteral("OK"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = menuContexto->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    menuPesquisa = new QMenu(this);
    Pesquisar2 = menuPesquisa->addAction(QStringLiteral("&Localizar"));
    Pesquisar2->setShortcut(QKeySequence(Qt::Key_Return));
    // Return belongs to both OK1 and Pesquisar2. The widget context confines each shortcut to the
    // menu holding it, so the two do not clash across the dialog; keys pressed in the dialog go
    // through teclas().
    for (QAction* a : {Pesquisar1, OK1, Cancela1, Pesquisar2})
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(B_OK, &QAction::triggered, this, [this] { action([&] { B_OKClick(); }); });
    connect(B_Cancela, &QAction::triggered, this, [this] { action([&] { B_CancelaClick(); }); });
    connect(OK1, &QAction::triggered, this, [this] { action([&] { OK1Click(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { action([&] { Cancela1Click(); }); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { action([&] { Pesquisar1Click(); }); });
    // Pesquisar2Click() wraps itself in action() because teclas() calls it too, so it is connected
    // without a second wrapper.
    connect(Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(); });
    connect(B_Pesquisa, &QPushButton::clicked, this,
            [this] { action([&] { B_PesquisaClick(); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { action([&] { DBGrid1DblClick(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { action([&] { DBGrid1TitleClick(section); }); });
    // Must come after setModel(), which gives the view a new selection model. Grid rows count from
    // 0 and the query's records from 1, so row 0 moves to record 1.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Query.isActive())
                    action([&] { Query.moveTo(current.row() + 1); });
            });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, hence the mapping through
    // the viewport; the plain panel below maps its own.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuContexto->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    painelPesquisa->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(painelPesquisa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuPesquisa->popup(painelPesquisa->mapToGlobal(p)); });
    Word_Search->installEventFilter(this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    Query.close();
    // Cleared only when it points to this dialog, so destroying one instance leaves another's
    // pointer alone.
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}

// Reloads the model after closing and again after opening, so the grid does not go on showing the
// closed query's rows if open() throws. Selecting row 0 then fires currentRowChanged, which places
// the query on its first record; an empty result selects nothing.
void TF_PesquisaGlobal::reopen() {
    Query.close();
    model_->reload();
    Query.open();
    model_->reload();
    if (model_->rowCount() > 0)
        DBGrid1->selectionModel()->setCurrentIndex(
            model_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TF_PesquisaGlobal::setWordSearchParam() {
    // The database upper-cases every letter, accented ones too; so does the word.
    const QString t = trimmedControls(Word_Search->text().toUpper());
    QString value;
    // For the word "maçã" the three modes give %MAÇÃ%, MAÇÃ% and %MAÇÃ. An empty word gives %% or
    // %, which as a LIKE pattern matches any text that is not null.
    if (rbConteudo->isChecked())
        value = QLatin1Char('%') + t + QLatin1Char('%');
    else if (rbIniciadoPor->isChecked())
        value = t + QLatin1Char('%');
    else
        value = QLatin1Char('%') + t;
    Query.setText(QStringLiteral("WordSearch"), value);
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    ui::BusyCursor busy;
    // The parameter has to be set before the query is opened again, or the old word would be
    // searched.
    setWordSearchParam();
    reopen();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    action([&] {
        B_PesquisaClick();
        // Reached only when the search did not throw; the arrow keys then move through the rows
        // found.
        DBGrid1->setFocus();
    });
}

// The word is cleared before the parameter is set, so the first list is not narrowed by an earlier
// search. Without WordSearch the panel is hidden and the parameter is left untouched.
void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        painelPesquisa->setVisible(true);
        Word_Search->setFocus();
        setWordSearchParam();
    } else {
        painelPesquisa->setVisible(false);
        DBGrid1->setFocus();
    }
    reopen();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    action([&] { FormShow(); });
}

// Returns null when the user cancels or the query is not active; Results is then left as it was.
// ResultField counts from 1, so 2 reads field 1 of the query. The values are copied before
// close(), while the cursor still stands on the chosen row.
Variant TF_PesquisaGlobal::Open() {
    // On a free area of 1920 by 1040 at the origin, a 426 by 336 dialog moves to 959 - 212 = 747
    // and 519 - 167 = 352.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Clears the answer of an earlier run, since the same dialog can be opened again.
    setResult(QDialog::Rejected);
    Variant value = Variant::null();
    if (ui::dialogs().execModal(this) == QDialog::Accepted && Query.isActive()) {
        value = Query.field(ResultField - 1).value();
        Results.clear();
        for (int c = 0; c < Query.fieldCount(); ++c)
            Results.push_back(Query.field(c).value());
    }
    Query.close();
    model_->reload();
    return value;
}

// Counts from 1 like ResultField: with three values, 3 reads Results[2], while 0 and 4 give null.
Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > int(Results.size()))
        return Variant::null();
    return Results[std::size_t(index - 1)];
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
    if (!Query.isActive() || column < 0 || column >= Query.fieldCount())
        return;
    ui::BusyCursor busy;
    // A copy, because the query's text is replaced below and the old one is needed if the sorted
    // one fails.
    const QStringList before = Query.sql();
    const QString text = ordenaPorTitulo(before, Query.field(column).fieldName());
    // The parameters live beside the text and stay as they are.
    Query.close();
    Query.sql() = QStringList{text};
    try {
        reopen();
    } catch (...) {
        ui::showError(this, QStringLiteral("Erro no filtro!"));
        // Puts the previous text back and runs it, so the grid has rows again before the action is
        // aborted.
        Query.sql() = before;
        reopen();
        ui::abortSilently();
    }
}

// Built afresh for each key event, so the dialog and the search box follow the same key rules.
TeclasPesquisa TF_PesquisaGlobal::teclas() {
    return teclasDe(*this, [this] { Pesquisar2Click(); });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event) {
    if (!teclas().trata(*event, focusWidget(), layoutPesquisaGlobal()))
        QDialog::keyPressEvent(event);
}

// Sees the search box's events before the box does; returning true keeps a handled key from
// reaching it.
bool TF_PesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (teclas().trataNaCaixa(watched, event, layoutPesquisaGlobal()))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace zelto::lookup
