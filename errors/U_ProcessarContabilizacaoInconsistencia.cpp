/*
 * Shows the recorded inconsistencies in a read-only grid with a row count below it, and prints
 * them. The constructor builds the widgets, opens the query and copies its rows as text into the
 * model, so the grid does not depend on the query's cursor. The report reads that same query
 * through its pipeline. Company and period texts are worked out in FormCreate and put into the
 * report just before it prints. After a reload of the model the footer must be refreshed, since
 * its count comes from the loaded rows.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "RelatorioInconsistencias.h"

#include "platform/report/PrinterDevice.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Formats.h"
#include "session/U_ZELTO.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelto::errors {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct Coluna {
    const char* header;
    const char* field;
    int width; // 0: the rest of the grid
};

// The headers are translated in the form's context.
constexpr const char* kContexto = "zelto::errors::TF_ProcessarContabilizacaoInconsistencia";
// The position in this table is the model's column number, so a reordering also touches
// kColunaData, the right-aligned columns 0 and 2 in data, and the footer, which follows column 0.
// QT_TRANSLATE_NOOP only marks the texts for extraction; headerData translates them when asked,
// and kContexto must equal the context written here.
const Coluna kColunas[6] = {
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Empresa"),
     "CODIGO_EMPRESA", 76},
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Data"), "DATA",
     74},
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Chave"), "CHAVE",
     69},
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Espécie"),
     "ESPECIE", 126},
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Documento"),
     "DOCUMENTO", 146},
    {QT_TRANSLATE_NOOP("zelto::errors::TF_ProcessarContabilizacaoInconsistencia", "Descrição"),
     "DESCRICAO", 0},
};

// Must stay the index of the DATA entry above: load formats this column as a date whatever type
// its field reports.
constexpr int kColunaData = 1;

QString dateText(db::Field& f) {
    return f.isNull() ? QString() : ui::formatShortDate(f.asDateTime().date());
}

QString cellText(db::Field& f) {
    if (f.isNull())
        return QString();
    switch (f.dataType()) {
    case db::FieldType::DateTime:
        return dateText(f);
    // Whole numbers are written as integers: 1234567.0 gives "1234567", where the default format
    // of six significant digits would give "1.23457e+06". A value such as 12.5 fails the
    // comparison and keeps its fraction.
    case db::FieldType::Float: {
        const double v = f.asFloat();
        if (v == double(qint64(v)))
            return QString::number(qint64(v));
        return QString::number(v);
    }
    default:
        return f.asString();
    }
}

} // namespace

// Replaces all rows between the two model reset calls, so the view drops its old indexes and
// selection. A closed query leaves the model empty, which reabrirLista uses to clear the grid.
void InconsistenciaModel::load(db::Query& query) {
    beginResetModel();
    rows_.clear();
    if (query.isActive()) {
        // The fields are looked up once; the same pointers give each record's values as the cursor
        // moves.
        db::Field* fields[6];
        for (int c = 0; c < 6; ++c)
            fields[c] = &query.fieldByName(QString::fromLatin1(kColunas[c].field));
        rows_.reserve(query.recordCount());
        for (query.first(); !query.eof(); query.next()) {
            std::array<QString, 6> row;
            for (int c = 0; c < 6; ++c)
                row[c] = c == kColunaData ? dateText(*fields[c]) : cellText(*fields[c]);
            rows_.push_back(std::move(row));
        }
        // The loop left the cursor past the last record; the report shares this query.
        query.first();
    }
    endResetModel();
}

int InconsistenciaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int InconsistenciaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 6;
}

// The tooltip carries the cell's whole text, readable even where a narrow column cuts it. Columns
// 0 and 2, Empresa and Chave, are right-aligned.
QVariant InconsistenciaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 2))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant InconsistenciaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 6)
        return {};
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate(kContexto, kColunas[section].header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : forms::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(885, 560);
    // The alias descricao supplies the sixth grid column, with the error text cut to 250
    // characters; the other five fields come from i.*.
    Q_Inconsistencia.setSql({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from zelto_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });
    Q_Relatorio.setUserName(QStringLiteral("Q_Relatorio"));
    montarRelatorioInconsistencias(Relatorio);
    // Relatorio is given a pointer to Q_Relatorio, which is declared before it and so is destroyed
    // after it.
    Relatorio.setPipeline(&Q_Relatorio);
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
    // Must come before retranslateUi, which writes to the button, the model and the footer label
    // created here.
    montarTela();
    retranslateUi();
    // The list is open from the start; the header texts come after it.
    Q_Inconsistencia.open();
    cxGrid1DBTableView1->load(Q_Inconsistencia);
    atualizarRodape();
    FormCreate(this);
}

// Clears the global pointer only while it refers to this form, so the end of an older form does
// not drop a newer one's entry.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::montarTela() {
    ToolBar1->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), QString(), QString(),
                                    QStringLiteral("imprime"));
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { B_ImprimeClick(); }); });

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new InconsistenciaModel(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setModel(cxGrid1DBTableView1);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setWordWrap(false);
    QFont gridFont = cxGrid1->font();
    gridFont.setPointSizeF(8);
    cxGrid1->setFont(gridFont);
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    cxGrid1->verticalHeader()->setFixedWidth(12);
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = cxGrid1->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    // Descrição, with width 0 in the table, takes what the other five columns leave; these start
    // at 491 pixels together.
    header->setStretchLastSection(true);
    for (int c = 0; c < 6; ++c)
        if (kColunas[c].width > 0)
            cxGrid1->setColumnWidth(c, kColunas[c].width);
    // The grid's look: light blue headings and footer over a white list.
    cxGrid1->setStyleSheet(QStringLiteral(
        "QTableView { background: white; alternate-background-color: #f3f6fb;"
        " gridline-color: #c9d6ea; selection-background-color: #1f3a68; }"
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #e3ebf7, stop:1 #c5d5ee); color: black; border: 0px;"
        " border-right: 1px solid #9fb4d6; border-bottom: 1px solid #9fb4d6; padding: 2px; }"));
    layout->addWidget(cxGrid1, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    footer->setFixedHeight(22);
    footer->setAutoFillBackground(true);
    footer->setStyleSheet(
        QStringLiteral("#cxGrid1Footer { background: #dfe8f6; border-top: 1px solid #9fb4d6; }"));
    rodapeTotal = new QLabel(footer);
    rodapeTotal->setObjectName(QStringLiteral("cxGrid1Total"));
    rodapeTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(footer);
    // The total stays under the "Empresa" column as the columns move.
    auto place = [this] {
        QHeaderView* h = cxGrid1->horizontalHeader();
        // The position of column 0 turns negative as the grid scrolls to the right, so the label
        // slides left with it. Unscrolled, it starts 12 pixels, the row header's width, after the
        // frame; for a column of 76 it is 72 wide.
        const int x = cxGrid1->frameWidth() + cxGrid1->verticalHeader()->width() +
                      h->sectionViewportPosition(0);
        rodapeTotal->setGeometry(x, 2, h->sectionSize(0) - 4, 18);
    };
    connect(header, &QHeaderView::sectionResized, this, place);
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    place();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    // The base form runs this again when the window is first shown.
    if (criado_)
        return;
    criado_ = true;
    forms::TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = session::NomeEmpresa(session::EmpresaAtual().toDouble());
    // Both ends come from DataHoraServidor, so the period normally starts and ends on the same
    // day. It is worked out at creation, not at printing.
    sPeriodoContabil = ui::formatShortDate(session::DataHoraServidor().date()) +
                       QStringLiteral(" a ") +
                       ui::formatShortDate(session::DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    forms::TF_Single_Form5::FormShow(Sender);
}

// Loading while the query is closed empties the grid first, so no old rows stay on show if the new
// open fails.
void TF_ProcessarContabilizacaoInconsistencia::reabrirLista() {
    Q_Inconsistencia.close();
    cxGrid1DBTableView1->load(Q_Inconsistencia);
    Q_Inconsistencia.open();
    cxGrid1DBTableView1->load(Q_Inconsistencia);
    atualizarRodape();
}

QString TF_ProcessarContabilizacaoInconsistencia::textoTotal() const {
    // With 1234 rows, a Brazilian default locale gives "Total:1.234".
    return tr("Total:") + QLocale().toString(cxGrid1DBTableView1->rowCount());
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    // The titles are translated in headerData on request; this signal makes the view ask again for
    // columns 0 to 5.
    emit cxGrid1DBTableView1->headerDataChanged(Qt::Horizontal, 0, 5);
    atualizarRodape();
}

void TF_ProcessarContabilizacaoInconsistencia::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    forms::TF_Single_Form5::changeEvent(event);
}

void TF_ProcessarContabilizacaoInconsistencia::atualizarRodape() {
    rodapeTotal->setText(textoTotal());
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    report::PrinterDevice::print(Relatorio, this);
    // Printing works on the list's own query, so its cursor is put back on the first record; the
    // grid holds copies and is not affected.
    Q_Inconsistencia.first();
}

// The labels are looked up by name in the report; one that is not found is skipped.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    if (auto* empresa = Relatorio.element<report::Label>(QStringLiteral("pplbEmpresa")))
        empresa->setCaption(sEmpresaContabil);
    if (auto* periodo = Relatorio.element<report::Label>(QStringLiteral("pplbPeriodo")))
        periodo->setCaption(sPeriodoContabil);
}

} // namespace zelto::errors
