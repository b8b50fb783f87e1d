/*
 * Runs a lookup driven by parametrosPesquisa instead of arguments, with optional multiple
 * selection through a tick column and an optional active/inactive filter. A caller fills the
 * parameters and calls Open, which runs the plain statement to learn its columns, lays out grid
 * and search lists from them, and enters the modal loop. Showing the dialog already triggers a
 * first search with those lists, and later searches rebuild the statement from the same
 * parameters. Ticks are written into result column 0 and collected from there on confirmation.
 */
#include "C_PesquisaGlobal5Report.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zelto::lookup {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& icon,
                           const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(ui::icone(icon));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : PesquisaDialog(layoutPesquisaGlobal5Report(), parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    cxGrid1 = DBGrid1;
    // No title-click sort here.
    DBGrid1->horizontalHeader()->setSectionsClickable(false);
    DBGrid1->horizontalHeader()->setMinimumSectionSize(20);
    gridModel().setCentredTitles(true);
    gridModel().onCheck = [this](int row, bool ticked) { return setTick(row, ticked); };

    // The case options stand at the right of the search row.
    panelLayout_->removeItem(optionsRow_);
    auto* options = new QVBoxLayout();
    options->setSpacing(0);
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        options->addWidget(r);
    auto* left = new QVBoxLayout();
    left->setSpacing(4);
    // A layout can sit in one parent layout only, so searchRow_ leaves panelLayout_ before it
    // joins the left column.
    panelLayout_->removeItem(searchRow_);
    left->addLayout(searchRow_);
    pnlAtivo = new QWidget(painelPesquisa);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativoRow = new QHBoxLayout(pnlAtivo);
    ativoRow->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativoRow->addWidget(chkAtivos);
    ativoRow->addWidget(chkInativos);
    ativoRow->addStretch(1);
    left->addWidget(pnlAtivo);
    auto* row = new QHBoxLayout();
    row->addLayout(left, 1);
    row->addLayout(options);
    panelLayout_->addLayout(row);
    // Deleting a layout deletes its items but not their widgets, so the radio buttons live on in
    // the new column.
    delete optionsRow_;
    optionsRow_ = nullptr;

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* bar = new QHBoxLayout(pnlMultiplasSelecao);
    bar->setContentsMargins(4, 2, 4, 2);
    b_SelecionarTodos =
        pictureButton(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("selecionar_todos"),
                      QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos =
        pictureButton(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("desmarcar_todos"),
                      QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao =
        pictureButton(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("inverter_selecao"),
                      QStringLiteral("Inverter Seleção"));
    bar->addWidget(b_SelecionarTodos);
    bar->addWidget(b_DesmarcarTodos);
    bar->addWidget(b_InverterSelecao);
    bar->addStretch(1);
    mainLayout_->addWidget(pnlMultiplasSelecao);

    // Selected rows: white on dark blue, as the suite's grids show them.
    QPalette p = DBGrid1->palette();
    p.setColor(QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    DBGrid1->setPalette(p);

    connect(chkAtivos, &QCheckBox::clicked, this, [this] { action([&] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::clicked, this,
            [this] { action([&] { chkInativosClick(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            [this] { action([&] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { action([&] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            [this] { action([&] { b_InverterSelecaoClick(); }); });
    // Clears earlier double-click connections to this dialog, so only the handler connected next
    // runs; placed after that connect, it would drop the new one as well.
    disconnect(DBGrid1, &QTableView::doubleClicked, this, nullptr);
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this] { action([&] { cxGrid1DBTableView1DblClick(); }); });

    LimpaParametros(); // FormCreate
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}

// The values are positional. This runs at construction, after a confirmed or failed Open and when
// the dialog closes unconfirmed, so settings for one lookup do not leak into the next; a caller
// fills them before each Open.
void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{QString(),
                                             Variant::fromInt64(1),
                                             Variant::fromInt64(2),
                                             Variant::fromInt64(3),
                                             QString(),
                                             pgStyle::pgWordSearch,
                                             false};
}

// Assigning the SQL afresh discards the filter lines an earlier search appended; without that they
// would pile up from search to search.
void TF_PesquisaGlobal5Report::MontaConsulta() {
    Query.close();
    Query.sql() = buildStatement(layout(), parametrosPesquisa.Sql);
    runStatement();
}

// An empty optional means not confirmed, or failed before confirmation; an empty list can mean
// confirmed with nothing ticked or with no rows.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> result;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        multi_ = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi_);
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        ativoInUse_ = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(ativoInUse_);
        flagColumn_ = -1;
        visibleUpTo_ = kGridColumns;
        gridModel().setCheckColumn(multi_ ? 0 : -1);
        gridModel().setFlagColumn(-1);
        MontaConsulta();

        // The grid binds eleven columns by position; more do not fit.
        const int bindable = multi_ ? kGridColumns : kGridColumns - 1;
        if (Query.fieldCount() > bindable)
            throw std::runtime_error("More result columns than the grid can show");
        B_Localiza->setVisible(true);
        painelPesquisa->setVisible(true);
        Pesquisar1->setEnabled(true);

        cbxColuna->clear();
        for (int c = 0; c < Query.fieldCount(); ++c) {
            const QString name = Query.field(c).fieldName();
            cbxColuna->addItem(name);
            // The first match wins. Only the result's name is upper-cased here, so nomeCampoAtivo
            // must itself be in upper case to match.
            if (ativoInUse_ && flagColumn_ < 0 && name.toUpper() == p.nomeCampoAtivo)
                flagColumn_ = c;
        }
        gridModel().setFlagColumn(flagColumn_);
        if (flagColumn_ >= 0)
            cbxColuna->removeItem(flagColumn_);
        // Without multi-select, CODIGO, NOME, ATIVO leave 2 entries, so the limit is 3 and
        // QueryAfterOpen shows g = 1 and 2. In multi-select with SEL in front, 3 entries remain,
        // the limit is again 3, and g = 0 to 2 show.
        visibleUpTo_ = cbxColuna->count() + (multi_ ? 0 : 1);
        QueryAfterOpen();
        if (cbxColuna->count() <= 3)
            DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        else
            DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        if (multi_) {
            DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
            DBGrid1->setColumnWidth(0, 41);
            // SEL leaves the list only now because the limit above had to count its tick column.
            // DefaultField therefore counts without it.
            for (int i = 0; i < cbxColuna->count(); ++i)
                if (cbxColuna->itemText(i).toUpper() == QLatin1String("SEL")) {
                    cbxColuna->removeItem(i);
                    break;
                }
        }
        const qint64 field = p.DefaultField.toInt64();
        const qint64 op = p.DefaultOperator.toInt64();
        // A default outside the list selects nothing: with two entries, 2 gives index 1 and 3
        // gives -1. Both lists must be set before the dialog shows, as FormShow searches with them
        // at once.
        cbxColuna->setCurrentIndex(field >= 1 && field <= cbxColuna->count() ? int(field - 1) : -1);
        cbxComparacao->setCurrentIndex(op >= 1 && op <= cbxComparacao->count() ? int(op - 1) : -1);

        setResult(QDialog::Rejected);
        if (ui::dialogs().execModal(this) == QDialog::Accepted) {
            result = QStringList();
            // In multi-select SEL is field 0, so ResultField 1 means field 1, the first data
            // column; otherwise it means field 0.
            const int column = int(multi_ ? p.ResultField.toInt64() : p.ResultField.toInt64() - 1);
            if (multi_) {
                Query.first();
                // A single row is taken whether ticked or not; otherwise each row whose SEL is 1
                // adds one entry, in result order.
                if (rowsUpToTwo() == 1) {
                    *result << Query.field(column).asString();
                } else {
                    for (Query.first(); !Query.eof(); Query.next())
                        if (Query.field(0).asInteger() == 1)
                            *result << Query.field(column).asString();
                }
            } else if (Query.isActive() && Query.fetchedCount() > 0) {
                *result << Query.field(column).asString();
            }
            LimpaParametros();
        }
    } catch (...) {
        // The caller learns of a failure only by the missing or short list.
        LimpaParametros();
    }
    Query.close();
    gridModel().reload();
    return result;
}

void TF_PesquisaGlobal5Report::QueryAfterOpen() {
    // Grid column g shows result column g in multi-select (SEL in the tick
    // box), g - 1 otherwise; columns from the number of search entries to 9
    // are hidden, and the flag's own grid column never shows.
    for (int c = 0; c < gridModel().columnCount(); ++c) {
        const int g = multi_ ? c : c + 1;
        DBGrid1->setColumnHidden(c, (g >= visibleUpTo_ && g <= 9) || g >= 10);
    }
    if (DBGrid1->horizontalHeader()->count() > (multi_ ? 1 : 0))
        DBGrid1->horizontalHeader()->resizeSection(
            multi_ ? 1 : 0, std::max(50, DBGrid1->horizontalHeader()->sectionSize(multi_ ? 1 : 0)));
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    // Stops before Query is touched, so the rows already on screen stay.
    if (ativoInUse_ && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::dialogs().message(
            this, ui::MessageKind::Information, QString(),
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    MontaConsulta();
    {
        ui::BusyCursor busy;
        applyFilter(Query.sql(), filterLine(cbxColuna->currentText(), cbxComparacao->currentText(),
                                            Word_Search->text(), caseOption()));
        if (ativoInUse_) {
            const QString& name = parametrosPesquisa.nomeCampoAtivo;
            // Exactly one box ticked adds a condition, 1 for active or 0 for inactive; both ticked
            // add none. The condition starts with AND, so it relies on a WHERE already opened in
            // the statement.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                Query.sql() << QStringLiteral(" AND ") + name + QStringLiteral(" = 1 ");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                Query.sql() << QStringLiteral(" AND ") + name + QStringLiteral(" = 0 ");
            else
                Query.sql() << QString();
        }
        runStatement();
    }
    if (showing_)
        return; // the first search at show confirms nothing
    applyRowCountRule();
}

void TF_PesquisaGlobal5Report::FormShow() {
    Word_Search->setFocus();
    Word_Search->selectAll();
    // The boxes go back to active only on each show, before the search reads them. showing_ is
    // raised just around that search, so applyRowCountRule is skipped while the dialog is still
    // opening.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    showing_ = true;
    action([&] { B_LocalizaClick(); });
    showing_ = false;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
    PesquisaDialog::showEvent(event);
    FormShow();
}

// Accept, reject and the window's close button all come through here. A confirmed call keeps its
// parameters, because Open still reads ResultField after the modal loop.
void TF_PesquisaGlobal5Report::done(int r) {
    if (r != QDialog::Accepted)
        LimpaParametros(); // FormCloseQuery
    PesquisaDialog::done(r);
}

// row counts from 0 and moveTo from 1: grid row 4 is record 5, which stays current afterwards.
// False refuses the tick outside multi-select, on a closed Query or beyond the fetched rows.
bool TF_PesquisaGlobal5Report::setTick(int row, bool ticked) {
    if (!multi_ || !Query.isActive() || row < 0 || row >= Query.fetchedCount())
        return false;
    Query.moveTo(row + 1);
    Query.edit();
    Query.field(0).setValue(Variant::fromInt64(ticked ? 1 : 0));
    Query.post();
    return true;
}

void TF_PesquisaGlobal5Report::tickRows(const std::function<qint64(qint64)>& tick) {
    if (!Query.isActive() || Query.fetchedCount() == 0)
        return;
    // recNo counts from 1 and selectGridRow from 0, so record 5 is selected again as grid row 4
    // once the loop has moved the cursor.
    const int keep = std::max(1, Query.recNo());
    ui::BusyCursor busy;
    Query.last(); // every row, in the grid's order
    // Read only after last(), when the count covers the whole result and not just the rows fetched
    // so far.
    const int rows = Query.fetchedCount();
    for (int r = 1; r <= rows; ++r) {
        Query.moveTo(r);
        Query.edit();
        db::Field& sel = Query.field(0);
        sel.setValue(Variant::fromInt64(tick(sel.asInteger())));
        Query.post();
    }
    gridModel().syncRows();
    Query.moveTo(keep);
    selectGridRow(keep - 1);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    tickRows([](qint64) { return qint64(1); });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    tickRows([](qint64) { return qint64(0); });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    tickRows([](qint64 v) { return v == 0 ? qint64(1) : qint64(0); });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (!Query.isActive() || Query.fetchedCount() == 0)
        return;
    // Sets the tick rather than toggling it, so the double-clicked row is among those Open
    // collects.
    if (multi_) {
        setTick(Query.recNo() - 1, true);
        gridModel().syncRows();
    }
    B_OKClick();
}

} // namespace zelto::lookup
