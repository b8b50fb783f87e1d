/*
 * Writes the balance sheet, and the documents of a single line, as spreadsheets with live
 * formulas. The balance sheet goes through Escritor, which keeps a current line and moves down the
 * sheet: header first, then the rows with totals wherever a group code changes, then the result
 * bar, and column widths last. Each total is written twice over, as a formula and as a value
 * summed here on decimals, so the two must cover the same rows. The pipeline has to deliver its
 * rows ordered by grand group and group.
 */
#include "PlanilhaBalanco.h"

#include "DetalhesBalanco.h"

#include "LinhasBalanco.h"

#include "platform/core/Decimal.h"
#include "platform/xlsx/QueryRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zelto::balanco {

namespace {

// kColunas is the number of columns and sizes the width table, so it must stay last.
enum Coluna { kCodigo = 0, kDescricao = 1, kConta = 2, kSaldo = 3, kColunas = 4 };

// Outline levels: a detail line and its group's caption fold into the group's
// subtotal; the groups and the grand group's caption fold into its total.
constexpr int kNivelTotal = 0;
constexpr int kNivelGrupo = 1;
constexpr int kNivelDetalhe = 2;

constexpr quint32 kCinzaResultado = 0x808080; // the printed result bar's mid grey
constexpr quint32 kBranco = 0xFFFFFF;

// Null compares equal to null only, as the report's group breaks do.
bool mesmoValor(const QVariant& a, const QVariant& b) {
    // Unlike the layout's sameNumber(), two nulls are equal here, so consecutive rows without a
    // group code stay in one group instead of breaking at each row.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

// "D12": a cell of the amount column, rows counted from 0 here.
QString celulaSaldo(int linha) {
    // The letter D is tied to kSaldo = 3; moving the amount column means changing both.
    return QStringLiteral("D%1").arg(linha + 1);
}

// Writes top to bottom, one line at a time: each method fills linha_ and then advances it. Call
// cabecalho(), then linhas(), then ajustaLarguras(), because each relies on what the one before
// has left in linha_ or larguras_.
class Escritor {
public:
    explicit Escritor(xlsx::Sheet& sheet) : sheet_(sheet) {
        larguras_.fill(0);
        valor_.numberFormat = QString::fromLatin1(kFormatoValorPlanilha);
        // Copied after the number format is set, so that bold totals share the format of the plain
        // amounts.
        valorNegrito_ = valor_;
        valorNegrito_.bold = true;
        codigo_.numberFormat = QStringLiteral("0");
    }

    void cabecalho(const BalancoCabecalho& c) {
        xlsx::CellStyle titulo;
        titulo.bold = true;
        titulo.fontSize = 14;
        // Written straight to the sheet and not through texto(), so the long title does not widen
        // the narrow code column.
        sheet_.writeText(linha_, kCodigo, QStringLiteral("Balanço Patrimonial"), titulo);
        ++linha_;
        const QString periodo = c.dataInicial + QStringLiteral(" a ") + c.dataFinal;
        const std::pair<const char*, QString> filtros[] = {
            {"Empresa Local:", c.empresaLocal},
            {"Empresa:", c.empresa},
            {"Período:", periodo},
            {"Data Base:", c.dataBase},
            {"Almoxarifado:", c.almoxarifados},
        };
        xlsx::CellStyle rotulo;
        rotulo.bold = true;
        for (const auto& [nome, valor] : filtros) {
            texto(kCodigo, QString::fromUtf8(nome), rotulo);
            // The value runs on over the empty cells to its right; it does
            // not widen its column.
            if (!valor.isEmpty())
                sheet_.writeText(linha_, kDescricao, valor);
            ++linha_;
        }
        ++linha_; // a blank line before the columns

        xlsx::CellStyle coluna;
        coluna.bold = true;
        coluna.bottomBorder = true;
        xlsx::CellStyle colunaDireita = coluna;
        colunaDireita.alignRight = true;
        texto(kCodigo, QStringLiteral("Código"), colunaDireita);
        xlsx::CellStyle colunaRecuada = coluna; // apart from the codes' right edge
        colunaRecuada.indent = 1;
        texto(kDescricao, QStringLiteral("Descrição"), colunaRecuada);
        texto(kConta, QStringLiteral("Conta"), coluna);
        texto(kSaldo, QStringLiteral("Saldo"), colunaDireita);
        ++linha_;
        // The title, five filters and a blank line take rows 0 to 6, the captions row 7, so linha_
        // is 8 here: eight rows are frozen and row 7 repeats on paper.
        sheet_.freezePanes(linha_, 0); // the filters and the column captions stay in view
        // On paper: the four columns across one page, their captions on every page.
        sheet_.fitToPageWidth();
        sheet_.repeatRows(linha_ - 1, linha_ - 1);
    }

    // A control break over the ordered rows. For the code pairs (1,10), (1,10), (1,20), (2,20) it
    // writes two details, closes group 10, opens 20, writes one, closes 20 and grand group 1, and
    // opens grand group 2 with a new group 20.
    void linhas(report::DataPipeline& p) {
        const int iGrandeGrupo = p.fieldIndex(QLatin1String(coluna::codigoGrandeGrupo));
        const int iDescGrandeGrupo = p.fieldIndex(QLatin1String(coluna::descricaoGrandeGrupo));
        const int iGrupo = p.fieldIndex(QLatin1String(coluna::codigoGrupo));
        const int iDescGrupo = p.fieldIndex(QLatin1String(coluna::descricaoGrupo));
        const int iSubgrupo = p.fieldIndex(QLatin1String(coluna::codigoSubgrupo));
        const int iDescSubgrupo = p.fieldIndex(QLatin1String(coluna::descricaoSubgrupo));
        const int iDetalhes = p.fieldIndex(QLatin1String(coluna::detalhes1));
        const int iSaldo = p.fieldIndex(QLatin1String(coluna::saldo));
        bool primeira = true;
        QVariant grandeGrupo, grupo;
        for (p.first(); !p.eof(); p.next()) {
            const QVariant gg = p.value(iGrandeGrupo);
            const QVariant g = p.value(iGrupo);
            // A new grand group also ends the open group, even when the group code is unchanged.
            // The group is closed first, as its sum goes into the grand group's.
            if (primeira || !mesmoValor(gg, grandeGrupo)) {
                if (!primeira) {
                    fechaGrupo();
                    fechaGrandeGrupo();
                }
                // The pipeline already stands on the new block's first row, so captions come from
                // it; the closing calls above use what was stored when the old block opened.
                abreGrandeGrupo(gg, p.value(iDescGrandeGrupo).toString());
                abreGrupo(p.value(iDescGrupo).toString());
            } else if (!mesmoValor(g, grupo)) {
                fechaGrupo();
                abreGrupo(p.value(iDescGrupo).toString());
            }
            primeira = false;
            grandeGrupo = gg;
            grupo = g;
            detalhe(p.value(iSubgrupo), p.value(iDescSubgrupo).toString(),
                    p.value(iDetalhes).toString(), p.value(iSaldo));
        }
        // The last blocks have no following row to close them. With no rows at all nothing was
        // opened, and the result bar alone is written.
        if (!primeira) {
            fechaGrupo();
            fechaGrandeGrupo();
        }
        resultado();
    }

    void ajustaLarguras() {
        // Two characters of air, held between 8 and 80. A column in which nothing was measured
        // gets 8, and one very long description cannot push the amounts off the screen.
        for (int c = 0; c < kColunas; ++c)
            sheet_.setColumnWidth(c, std::clamp(larguras_[std::size_t(c)] + 2.0, 8.0, 80.0));
    }

private:
    // Writes and measures in one step. Width is the character count, two for each indent level and
    // one for bold: "Estoques" in bold with indent 1 counts 8 + 2 + 1 = 11.
    void texto(int coluna, const QString& t, const xlsx::CellStyle& estilo = {}) {
        sheet_.writeText(linha_, coluna, t, estilo);
        mede(coluna, t.size() + 2 * estilo.indent + (estilo.bold ? 1 : 0));
    }
    void mede(int coluna, qsizetype caracteres) {
        double& l = larguras_[std::size_t(coluna)];
        l = std::max(l, double(caracteres));
    }
    // The width an amount takes in the sheet's number format.
    static qsizetype larguraValor(double v) {
        // Digits of the whole part, one separator for every three digits after the first, three
        // for the decimals, and two more for a negative. 1234567.89 gives 7 + 2 + 3 = 12, and its
        // negative 14.
        const qsizetype inteiros = QString::number(std::floor(std::abs(v)), 'f', 0).size();
        return inteiros + (inteiros - 1) / 3 + 3 + (v < 0 ? 2 : 0);
    }
    void medeValor(double v, bool negrito) { mede(kSaldo, larguraValor(v) + (negrito ? 2 : 1)); }

    void abreGrandeGrupo(const QVariant& codigo, const QString& descricao) {
        sheet_.setRowLevel(linha_, kNivelGrupo);
        xlsx::CellStyle estilo;
        estilo.bold = true;
        texto(kDescricao, descricao, estilo);
        // A new Bloco starts the sum at zero and remembers the caption's line as the start of the
        // total's range.
        grandeGrupo_ = Bloco{linha_, descricao, Decimal()};
        // Grand group 2 counts against the result; any other code, and a null one, which reads as
        // 0, counts in its favour.
        sinalGrandeGrupo_ = codigo.toDouble() == 2 ? -1 : 1;
        ++linha_;
    }
    void abreGrupo(const QString& descricao) {
        // Recorded before the caption is written. With a caption the range starts at that line,
        // whose amount cell is empty and adds nothing; without one it starts at the first detail
        // line.
        grupo_ = Bloco{linha_, descricao, Decimal()};
        // Bank accounts without a type have no caption: their lines come at once.
        if (descricao.isEmpty())
            return;
        sheet_.setRowLevel(linha_, kNivelDetalhe);
        xlsx::CellStyle estilo;
        estilo.bold = true;
        estilo.indent = 1;
        texto(kDescricao, descricao, estilo);
        ++linha_;
    }
    void detalhe(const QVariant& codigo, const QString& descricao, const QString& conta,
                 const QVariant& saldo) {
        sheet_.setRowLevel(linha_, kNivelDetalhe);
        // A null code would read as 0, so the cell is left empty instead.
        if (!codigo.isNull()) {
            sheet_.writeNumber(linha_, kCodigo, codigo.toDouble(), codigo_);
            mede(kCodigo, QString::number(codigo.toDouble(), 'f', 0).size());
        }
        xlsx::CellStyle estilo;
        estilo.indent = 2;
        texto(kDescricao, descricao, estilo);
        if (!conta.isEmpty())
            texto(kConta, conta);
        // A null amount is an empty cell and adds nothing, as in the report.
        if (const std::optional<Decimal> v = Decimal::fromVariant(saldo)) {
            sheet_.writeNumber(linha_, kSaldo, v->toDouble(), valor_);
            medeValor(v->toDouble(), false);
            // Takes the decimal and not the double just written to the cell, so rounding does not
            // build up over many lines.
            grupo_.soma += *v;
        }
        ++linha_;
    }
    void fechaGrupo() {
        sheet_.setRowLevel(linha_, kNivelGrupo);
        xlsx::CellStyle estilo;
        estilo.bold = true;
        estilo.indent = 1;
        texto(kDescricao,
              grupo_.descricao.isEmpty() ? QStringLiteral("Total")
                                         : QStringLiteral("Total ") + grupo_.descricao,
              estilo);
        // The group's caption line down to its last line; SUBTOTAL leaves out
        // the subtotals inside a range, so the grand total can span them.
        sheet_.writeFormula(linha_, kSaldo,
                            QStringLiteral("SUBTOTAL(9,%1:%2)")
                                .arg(celulaSaldo(grupo_.inicio), celulaSaldo(linha_ - 1)),
                            grupo_.soma.toDouble(), valorNegrito_);
        medeValor(grupo_.soma.toDouble(), true);
        // The grand total's value is built from the group sums, so every group must be closed
        // before fechaGrandeGrupo() runs.
        grandeGrupo_.soma += grupo_.soma;
        ++linha_;
    }
    void fechaGrandeGrupo() {
        sheet_.setRowLevel(linha_, kNivelTotal);
        xlsx::CellStyle estilo;
        estilo.bold = true;
        estilo.topBorder = true;
        xlsx::CellStyle valorTotal = valorNegrito_;
        valorTotal.topBorder = true;
        // Blank cells carry the style, so that the top border runs unbroken across all four
        // columns.
        sheet_.writeBlank(linha_, kCodigo, estilo);
        texto(kDescricao, QStringLiteral("Total ") + grandeGrupo_.descricao, estilo);
        sheet_.writeBlank(linha_, kConta, estilo);
        // The range runs from the grand group's caption to the last subtotal, without counting the
        // subtotals again. Function 9 still includes rows hidden by folding the outline, so
        // collapsing a group does not change the total.
        sheet_.writeFormula(linha_, kSaldo,
                            QStringLiteral("SUBTOTAL(9,%1:%2)")
                                .arg(celulaSaldo(grandeGrupo_.inicio), celulaSaldo(linha_ - 1)),
                            grandeGrupo_.soma.toDouble(), valorTotal);
        medeValor(grandeGrupo_.soma.toDouble(), true);
        // Stored before linha_ advances, as the result formula refers to this very cell.
        totais_.push_back({linha_, sinalGrandeGrupo_});
        // Applies the same sign as the formula in resultado() will, which keeps the stored value
        // and the recalculated one in step.
        resultado_ += sinalGrandeGrupo_ < 0 ? grandeGrupo_.soma.negated() : grandeGrupo_.soma;
        ++linha_;
        ++linha_; // a blank line between grand groups
    }
    // Assets count as they are, liabilities against them: the sum of the
    // lines' computed balances, as the report's result bar.
    void resultado() {
        xlsx::CellStyle barra;
        barra.bold = true;
        barra.fillColor = kCinzaResultado;
        barra.fontColor = kBranco;
        xlsx::CellStyle valorBarra = barra;
        valorBarra.numberFormat = QString::fromLatin1(kFormatoValorPlanilha);
        QString formula;
        for (const auto& [linha, sinal] : totais_)
            formula += (sinal < 0           ? QStringLiteral("-")
                        : formula.isEmpty() ? QString()
                                            : QStringLiteral("+")) +
                       celulaSaldo(linha);
        sheet_.writeBlank(linha_, kCodigo, barra);
        texto(kDescricao, QStringLiteral("RESULTADO DO BALANÇO"), barra);
        sheet_.writeBlank(linha_, kConta, barra);
        // Without rows there are no totals to refer to, so the cell gets a plain 0 instead of an
        // empty formula.
        if (formula.isEmpty())
            sheet_.writeNumber(linha_, kSaldo, 0, valorBarra);
        else
            sheet_.writeFormula(linha_, kSaldo, formula, resultado_.toDouble(), valorBarra);
        medeValor(resultado_.toDouble(), true);
        ++linha_;
    }

    // The state of one open block, used for the grand group and for the group within it. Opening a
    // block replaces the whole struct, which also clears its sum.
    struct Bloco {
        int inicio = 0; // the caption's line
        QString descricao;
        // What SUBTOTAL gives, taken on the amounts' decimals: null amounts
        // add nothing.
        Decimal soma;
    };

    // Not owned; the sheet must outlive the writer.
    xlsx::Sheet& sheet_;
    // The next line to write, counted from 0; formulas count from 1, which celulaSaldo() takes
    // care of.
    int linha_ = 0;
    std::array<double, kColunas> larguras_{};
    xlsx::CellStyle valor_, valorNegrito_, codigo_;
    Bloco grandeGrupo_, grupo_;
    int sinalGrandeGrupo_ = 1;
    std::vector<std::pair<int, int>> totais_; // each grand total's line and sign
    Decimal resultado_;
};

} // namespace

void escrevePlanilhaBalanco(xlsx::Sheet& sheet, report::DataPipeline& linhas,
                            const BalancoCabecalho& cabecalho) {
    Escritor e(sheet);
    e.cabecalho(cabecalho);
    e.linhas(linhas);
    // Has to come last, when every text and amount has been measured.
    e.ajustaLarguras();
}

void escrevePlanilhaDocumentos(xlsx::Sheet& sheet, db::Query& documentos, const QString& linha) {
    xlsx::CellStyle titulo;
    titulo.bold = true;
    titulo.fontSize = 14;
    sheet.writeText(0, 0, QStringLiteral("Documentos da linha do Balanço Patrimonial"), titulo);
    sheet.writeText(1, 0, linha);
    xlsx::CellStyle legenda;
    legenda.bold = true;
    legenda.bottomBorder = true;
    xlsx::CellStyle legendaValor = legenda;
    legendaValor.alignRight = true;
    // Counted from 0: title on row 0, the line's description on row 1, an empty row 2, captions on
    // row 3, documents from row 4.
    constexpr int kLegendas = 3;
    const char* const legendas[] = {"Documento", "Parceiro", "Data", "Valor"};
    for (int c = 0; c < 4; ++c)
        sheet.writeText(kLegendas, c, QString::fromUtf8(legendas[c]),
                        c == 3 ? legendaValor : legenda);
    sheet.freezePanes(kLegendas + 1, 0);
    sheet.repeatRows(kLegendas, kLegendas);
    xlsx::CellStyle valor;
    valor.numberFormat = QString::fromLatin1(kFormatoValorPlanilha);
    int linhaAtual = kLegendas + 1;
    // The total is added from the amounts as the engine gave them, never
    // through the binary doubles the cells store.
    const Decimal total = somaDocumentos(documentos);
    // A second pass over the same rows, as somaDocumentos() has already read them all; the query
    // must allow going back. linhaAtual advances in the loop header, so the continue for a null
    // amount still moves to the next row.
    for (documentos.first(); !documentos.eof(); documentos.next(), ++linhaAtual) {
        sheet.writeText(linhaAtual, 0,
                        documentos.fieldByName(QStringLiteral("DOCUMENTO")).asString());
        sheet.writeText(linhaAtual, 1,
                        documentos.fieldByName(QStringLiteral("PARCEIRO")).asString());
        const db::Field& data = documentos.fieldByName(QStringLiteral("DATA"));
        // A missing date leaves the cell empty.
        if (!data.isNull())
            sheet.writeDateTime(linhaAtual, 2, data.asDateTime());
        const db::Field& v = documentos.fieldByName(QStringLiteral("VALOR"));
        if (v.isNull())
            continue;
        sheet.writeNumber(linhaAtual, 3, v.asDecimal().toDouble(), valor);
    }
    xlsx::CellStyle rotuloTotal;
    rotuloTotal.bold = true;
    rotuloTotal.topBorder = true;
    xlsx::CellStyle valorTotal = valor;
    valorTotal.bold = true;
    valorTotal.topBorder = true;
    sheet.writeText(linhaAtual, 0, QStringLiteral("Total"), rotuloTotal);
    sheet.writeBlank(linhaAtual, 1, rotuloTotal);
    sheet.writeBlank(linhaAtual, 2, rotuloTotal);
    // For three documents on rows 4 to 6, linhaAtual ends at 7 and the formula is SUM(D5:D7),
    // placed in D8. The value beside it is the decimal total.
    sheet.writeFormula(linhaAtual, 3,
                       QStringLiteral("SUM(D%1:D%2)").arg(kLegendas + 2).arg(linhaAtual),
                       total.toDouble(), valorTotal);
    // Fixed widths here, as these columns are the same for every line; nothing is measured.
    sheet.setColumnWidth(0, 30);
    sheet.setColumnWidth(1, 45);
    sheet.setColumnWidth(2, 12);
    sheet.setColumnWidth(3, 18);
}

void gravaPlanilhaBalanco(report::DataPipeline& linhas, const BalancoCabecalho& cabecalho,
                          const QString& caminho) {
    xlsx::WorkbookWriter workbook(caminho);
    xlsx::Sheet& sheet = workbook.addSheet(xlsx::reportSheetName());
    escrevePlanilhaBalanco(sheet, linhas, cabecalho);
    // Reached when the whole sheet has been written; an exception on the way leaves the workbook
    // uncommitted.
    workbook.commit();
}

} // namespace zelto::balanco
