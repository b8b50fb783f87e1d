/*
 * Shows the documents behind one line of the balance sheet in a modal window and lets the user
 * export them. mostraDetalhes reads the clicked row into a LinhaBalanco, builds the window, calls
 * abre to run the statement and count the rows, and then shows it. The constructor chooses and
 * binds the statement and lays out both the grid and the printed list, but does not open the
 * query. Grid, totals and exports share the single query Q_Detalhes and its cursor, so code that
 * walks it has to set its own starting position.
 */
#include "U_DetalhesBalanco.h"

#include "LinhasBalanco.h"
#include "PlanilhaBalanco.h"

#include "BalancoLayout.h"

#include "forms/ConsultaModel.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Element.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Icons.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelto::balanco {

namespace {

// The columns after the line's key, as the grid shows them.
constexpr int kPrimeiraColunaVisivel = 5; // DOCUMENTO
// Positions in the statement's column order: 0 to 4 are the line's key, 5 DOCUMENTO, 6 PARCEIRO,
// then these two. A change to that order must be carried over here and to the titles and widths in
// ocultaChaves.
constexpr int kColunaData = 7;
constexpr int kColunaValor = 8;

const QString kSemDocumentos = QStringLiteral("Nenhum documento compõe o saldo desta linha.");
const QString kSoSaldoAnterior =
    QStringLiteral("Nenhum movimento no período: o saldo desta conta é o saldo anterior.");
// abre compares DOCUMENTO with this text exactly, so it must match what the statement returns for
// that row, letter for letter.
const QString kSaldoAnterior = QStringLiteral("SALDO ANTERIOR"); // the bank statement's opening row

// The documents' query as the grid shows it: dates as the suite writes them,
// amounts in the balance sheet's format, right-aligned.
class DetalhesModel : public forms::QueryTableModel {
public:
    DetalhesModel(db::Query* q, const QLocale& locale, QObject* parent)
        : forms::QueryTableModel(q, parent), locale_(locale),
          formato_(QString::fromLatin1(BalancoLayout::kAmountFormat)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        // The view can ask for cells before abre has opened the query, when there is no record to
        // read.
        if (!index.isValid() || !query()->isActive())
            return QVariant();
        if (role == Qt::TextAlignmentRole && index.column() == kColunaValor)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        // Model rows count from 0 and the query's records from 1, so row 0 reads record 1. This
        // moves the shared cursor each time a cell's text is asked for.
        query()->moveTo(index.row() + 1);
        db::Field& f = query()->field(index.column());
        // Tested before the date and amount branches, so a null date or amount shows as a blank
        // cell.
        if (f.isNull())
            return QString();
        if (index.column() == kColunaData)
            return ui::formatShortDate(f.asDateTime().date());
        if (index.column() == kColunaValor)
            return formato_.format(f.asFloat(), locale_);
        return f.asString();
    }

private:
    QLocale locale_;
    // Built once from the format text, since data() runs for every cell the view draws.
    report::NumberFormat formato_;
};

// Finds the column by name, ignoring case, and gives the value at `row` as text. An unknown
// column, a null and an empty value all come back as nullopt, so callers cannot tell them apart.
std::optional<QString> texto(db::Query& linhas, int row, const char* nome) {
    for (int c = 0; c < linhas.fieldCount(); ++c)
        if (linhas.field(c).fieldName().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) {
            const Variant& v = linhas.valueAt(row, c);
            if (v.isNull() || v.isEmpty())
                return std::nullopt;
            return v.toString();
        }
    return std::nullopt;
}

report::FontSpec arial(double pt, bool bold = false) {
    report::FontSpec f;
    f.family = QStringLiteral("Arial");
    f.pointSize = pt;
    f.bold = bold;
    return f;
}

} // namespace

LinhaBalanco linhaDoRelatorio(db::Query& linhas, int row) {
    LinhaBalanco l;
    l.chave = chaveDaLinha(linhas, row);
    l.descricaoGrupo = texto(linhas, row, coluna::descricaoGrupo).value_or(QString());
    l.descricaoSubgrupo = texto(linhas, row, coluna::descricaoSubgrupo).value_or(QString());
    // saldo stays unset when the row has none, which lets the window's caption say "(vazio)" and
    // not a zero amount.
    if (const auto s = texto(linhas, row, coluna::saldo))
        l.saldo = s->toDouble();
    return l;
}

// Leaves the window complete but without rows: abre must be called before it is shown, or the
// grid, the notice and the total stay empty.
TF_DetalhesBalanco::TF_DetalhesBalanco(const FiltrosBalanco& filtros, const LinhaBalanco& linha,
                                       QWidget* parent, const QLocale& locale)
    : forms::TF_Consult_Form5(parent), filtros_(filtros), linha_(linha), locale_(locale),
      pipeline_(Q_Detalhes) {
    setObjectName(QStringLiteral("F_DetalhesBalanco"));
    setWindowTitle(QStringLiteral("Documentos da linha do Balanço Patrimonial"));
    // Nothing here to search or to open further: the export takes b_imprime.
    B_Localiza->hide();
    divisor->hide();
    b_detalhe->hide();
    b_imprime->setText(QStringLiteral("&Exportar"));
    b_imprime->setToolTip(QStringLiteral("Exportar os documentos (planilha ou PDF)"));
    b_imprime->setIcon(ui::icone(QStringLiteral("salvar")));
    connect(b_imprime, &QToolButton::clicked, this,
            [this] { ui::guarded([&] { b_imprimeClick(b_imprime); }); });

    // Builds the caption from the parts that exist. Group "ESTOQUES", subgroup 12 "Mercadorias"
    // and detail "Matriz" give "ESTOQUES / 12 Mercadorias  Matriz", followed by the balance. The
    // code is held as a double; the 'f', 0 format writes it without decimals or exponent. The same
    // caption heads the printed list and the exported sheet.
    QString conta = linha_.descricaoSubgrupo;
    if (linha_.chave.codigoSubgrupo)
        conta = QString::number(*linha_.chave.codigoSubgrupo, 'f', 0) + QLatin1Char(' ') + conta;
    if (linha_.chave.detalhes1)
        conta += QStringLiteral("  ") + *linha_.chave.detalhes1;
    QString caption = linha_.descricaoGrupo.isEmpty()
                          ? conta
                          : linha_.descricaoGrupo + QStringLiteral(" / ") + conta;
    caption +=
        QStringLiteral("     Saldo da linha: ") +
        (linha_.saldo ? valor(Decimal::fromDouble(*linha_.saldo)) : QStringLiteral("(vazio)"));

    QWidget* area = clientArea();
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(8, 6, 8, 6);
    L_Linha = new QLabel(caption, area);
    L_Linha->setObjectName(QStringLiteral("L_Linha"));
    QFont bold = L_Linha->font();
    bold.setBold(true);
    L_Linha->setFont(bold);
    L_Linha->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(forms::kCorLegenda)));
    v->addWidget(L_Linha);

    L_Aviso = new QLabel(area);
    L_Aviso->setObjectName(QStringLiteral("L_Aviso"));
    L_Aviso->setWordWrap(true);
    L_Aviso->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
    // Hidden until abre knows whether there is something to warn about.
    L_Aviso->hide();
    v->addWidget(L_Aviso);

    Grid = new QTableView(area);
    Grid->setObjectName(QStringLiteral("Grid"));
    // setModel does not take ownership; passing Grid as the parent is what gets the model deleted
    // with the view.
    Grid->setModel(new DetalhesModel(&Q_Detalhes, locale_, Grid));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setAlternatingRowColors(true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setToolTip(QStringLiteral("Clique no título para ordenar"));
    ligaCliqueTitulo(Grid);
    // Column hiding, titles and widths are applied after each model reset, because here the query
    // does not even have its statement yet.
    connect(Grid->model(), &QAbstractItemModel::modelReset, this, [this] { ocultaChaves(); });
    v->addWidget(Grid, 1);

    L_Total = new QLabel(area);
    L_Total->setObjectName(QStringLiteral("L_Total"));
    L_Total->setFont(bold);
    L_Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(L_Total);

    // Origin and group code decide the section, and the section decides which statement lists the
    // documents. mostraDetalhes turns away section 0 beforehand; nothing here checks it. The
    // statement is set before the binding, which needs its parameters.
    Q_Detalhes.setSql(qrDetalhesSql(secaoDaLinha(linha_.chave.origem, linha_.chave.codigoGrupo)));
    // Uses the filters of the report's run with the line's key, so the documents answer to the
    // same companies and dates as the balance they explain.
    vinculaDetalhes(Q_Detalhes, filtros_, linha_.chave);

    // The printed list behind the export's PDF.
    report_.setName(QStringLiteral("ppDetalhes"));
    report_.setDocumentName(QStringLiteral("Documentos"));
    report_.setLocale(locale_);
    report_.setPipeline(&pipeline_);
    report::PageSetup& ps = report_.pageSetup();
    // Set before printableWidth is read, since the width left for the columns depends on these
    // margins.
    ps.marginLeft = ps.marginTop = ps.marginRight = ps.marginBottom = 10;
    const double full = ps.printableWidth();
    report::Band& header = report_.pageHeader();
    header.setHeight(18);
    auto* titulo = header.add<report::Label>(QStringLiteral("ppTitulo"), 0, 0, full, 6,
                                             QStringLiteral("Documentos da linha do Balanço "
                                                            "Patrimonial"));
    titulo->setFont(arial(12, true));
    auto* sub = header.add<report::Label>(QStringLiteral("ppLinha"), 0, 7, full, 4, caption);
    sub->setFont(arial(8));
    // One table places both the captions in the header and the fields in the detail band, so they
    // share left edge, width and alignment and stay lined up. Valor takes what remains of the
    // width: with full at 190 it runs from 160 to 190, 30 wide. A new column must fit before 160
    // or move it.
    const struct {
        const char* nome;
        const char* titulo;
        const char* campo;
        double left, width;
        report::Align align;
    } colunas[] = {
        {"ppDocumento", "Documento", "DOCUMENTO", 0, 55, report::Align::Left},
        {"ppParceiro", "Parceiro", "PARCEIRO", 57, 80, report::Align::Left},
        {"ppData", "Data", "DATA", 139, 20, report::Align::Left},
        {"ppValor", "Valor", "VALOR", 160, full - 160, report::Align::Right},
    };
    report::Band& detail = report_.detail();
    detail.setHeight(4);
    for (const auto& c : colunas) {
        // The prefix keeps element names apart: the caption is "tppData", the field "ppData".
        auto* t = header.add<report::Label>(QStringLiteral("t") + QLatin1String(c.nome), c.left, 13,
                                            c.width, 4, QString::fromLatin1(c.titulo));
        t->setFont(arial(8, true));
        t->setAlignment(c.align);
        auto* d = detail.add<report::DBText>(QLatin1String(c.nome), c.left, 0, c.width, 3.5,
                                             QLatin1String(c.campo));
        d->setFont(arial(8));
        d->setAlignment(c.align);
        if (QLatin1String(c.campo) == QLatin1String("VALOR"))
            d->setDisplayFormat(QString::fromLatin1(BalancoLayout::kAmountFormat));
        if (QLatin1String(c.campo) == QLatin1String("DATA"))
            d->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    }
    // Drawn at 17.5, below the captions, which end at 13 + 4 = 17, and still inside the header's
    // height of 18.
    auto* regua = header.add<report::Line>(QStringLiteral("ppRegua"), 0, 17.5, full, 0.265);
    regua->setWeightPt(0.75);
    report::Band& summary = report_.summary();
    summary.setHeight(7);
    summary.add<report::Line>(QStringLiteral("ppRegua2"), 0, 0.5, full, 0.265)->setWeightPt(0.75);
    summary
        .add<report::Label>(QStringLiteral("ppTotalLegenda"), 0, 1.5, 60, 4,
                            QStringLiteral("Total"))
        ->setFont(arial(8, true));
    // The report works this total out from the rows it reads; the window's total_ is calculated
    // separately in abre.
    auto* soma = summary.add<report::DBCalc>(QStringLiteral("ppTotal"), 120, 1.5, full - 120, 4,
                                             QStringLiteral("VALOR"));
    soma->setFont(arial(8, true));
    soma->setAlignment(report::Align::Right);
    soma->setDisplayFormat(QString::fromLatin1(BalancoLayout::kAmountFormat));

    resize(860, 520);
}

TF_DetalhesBalanco::~TF_DetalhesBalanco() = default;

// Uses the same format constant as the grid and the printed list, so the caption, the cells and
// the total look alike.
QString TF_DetalhesBalanco::valor(const Decimal& v) const {
    return report::NumberFormat(QString::fromLatin1(BalancoLayout::kAmountFormat))
        .format(v, locale_);
}

void TF_DetalhesBalanco::ocultaChaves() {
    for (int c = 0; c < kPrimeiraColunaVisivel; ++c)
        Grid->setColumnHidden(c, true);
    const char* const titulos[] = {"Documento", "Parceiro", "Data", "Valor"};
    // Both limits matter: the field count guards against a shorter statement, and kColunaValor
    // keeps the index within the four titles. Field 5 takes titulos[0] and field 8 titulos[3].
    for (int c = kPrimeiraColunaVisivel; c < Q_Detalhes.fieldCount() && c <= kColunaValor; ++c)
        Q_Detalhes.field(c).setDisplayName(
            QString::fromLatin1(titulos[c - kPrimeiraColunaVisivel]));
    QHeaderView* h = Grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    Grid->setColumnWidth(5, 200);
    Grid->setColumnWidth(6, 370);
    Grid->setColumnWidth(7, 90);
    // The last column gets no width of its own above because it fills whatever the others leave.
    h->setStretchLastSection(true);
}

void TF_DetalhesBalanco::abre() {
    ui::BusyCursor busy;
    // Valid because the constructor gave the grid this very model type; another model there would
    // break the cast.
    auto* model = static_cast<DetalhesModel*>(Grid->model());
    // Must come first: the sum and the count below read the rows of the reopened query.
    model->reopen();
    documentos_ = 0;
    total_ = somaDocumentos(Q_Detalhes);
    int movimentos = 0;
    // Starts again from the first row, whatever position somaDocumentos left. Every row counts as
    // a document, the opening balance included, but only the others count as movements.
    for (Q_Detalhes.first(); !Q_Detalhes.eof(); Q_Detalhes.next()) {
        ++documentos_;
        if (Q_Detalhes.fieldByName(QStringLiteral("DOCUMENTO")).asString() != kSaldoAnterior)
            ++movimentos;
    }
    // Puts the cursor back on the first row after the loop has run past the end.
    Q_Detalhes.first();
    const bool banco = linha_.chave.origem == QLatin1String("B");
    // The second case is for bank lines, origin "B": a single "SALDO ANTERIOR" row gives
    // documentos_ 1 and movimentos 0, so the notice explains that the balance is only carried
    // over. With no rows at all, the first message is chosen for any origin.
    if (documentos_ == 0 || (banco && movimentos == 0)) {
        L_Aviso->setText(documentos_ == 0 ? kSemDocumentos : kSoSaldoAnterior);
        L_Aviso->show();
    } else {
        L_Aviso->hide();
    }
    // Each arg call fills the lowest marker still open, so the calls must keep the order count,
    // word, total. One row reads "1 documento"; 0 or 2 take the plural.
    L_Total->setText(
        QStringLiteral("%1 %2     Total: %3")
            .arg(documentos_)
            .arg(documentos_ == 1 ? QStringLiteral("documento") : QStringLiteral("documentos"))
            .arg(valor(total_)));
}

void TF_DetalhesBalanco::b_imprimeClick(QObject*) {
    std::unique_ptr<forms::TF_RelatorioExportar> dialog(new forms::TF_RelatorioExportar(this));
    // The dialog gets plain pointers to members of this window. They stay valid because it runs
    // modally and is destroyed before this method returns.
    dialog->Q_Registro = &Q_Detalhes;
    dialog->ppRelatorio = &report_;
    dialog->NumeroTotalColunas = Q_Detalhes.fieldCount();
    // The accountant's sheet, as the balance sheet's own: captions, amounts
    // in their format and the total, not the statement's columns.
    dialog->Planilha = [this](xlsx::Sheet& sheet) {
        escrevePlanilhaDocumentos(sheet, Q_Detalhes, L_Linha->text());
    };
    // Published for the time the dialog exists, and reset by the guard below.
    forms::F_RelatorioExportar = dialog.get();
    // Locals are destroyed in reverse order, so this guard, declared after the dialog, clears the
    // global pointer before the dialog is deleted, also when execModal throws.
    struct Esquece {
        ~Esquece() { forms::F_RelatorioExportar = nullptr; }
    } esquece;
    ui::dialogs().execModal(dialog.get());
}

void mostraDetalhes(QWidget* parent, db::Query& linhas, int row, const FiltrosBalanco& filtros,
                    const QLocale& locale) {
    const LinhaBalanco linha = linhaDoRelatorio(linhas, row);
    // Checked before the window is built, so a row outside the sections opens nothing and gives no
    // message.
    if (secaoDaLinha(linha.chave.origem, linha.chave.codigoGrupo) == 0)
        return; // not a line of the balance sheet's sections
    // The window has a Qt parent as well as this owner. Deleting a child takes it off its parent's
    // list, so it is freed once, here.
    std::unique_ptr<TF_DetalhesBalanco> janela(
        new TF_DetalhesBalanco(filtros, linha, parent, locale));
    // Opened before the window is shown: if the statement fails, the exception leaves here, the
    // owner frees the window and the user never sees an empty one.
    janela->abre();
    ui::dialogs().execModal(janela.get());
}

} // namespace zelto::balanco
