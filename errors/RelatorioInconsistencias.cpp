/*
 * Builds the layout of a printed A4 list in code: page setup first, then the header, detail and
 * footer bands in turn. No data is read here; the detail elements only carry column names, which
 * the report's pipeline has to supply when it prints. Positions and sizes are in millimetres,
 * measured within each band.
 */
#include "RelatorioInconsistencias.h"

#include "platform/report/ReportLayout.h"

namespace zelto::errors {

using namespace zelto::report;

namespace {

// A field of the detail line: one text line of Arial 8 at the band's top.
DBText* dbText(Band& band, const char* name, double left, double width, const char* field,
               Align align = Align::Left) {
    return addDBText(band, name, left, 0, width, 3.44, field, arial(8), align);
}

} // namespace

// Nothing clears the bands first, so pass a report that has not been laid out yet.
void montarRelatorioInconsistencias(Report& r) {
    r.setName(QStringLiteral("Relatorio"));
    r.setDocumentName(QStringLiteral("Relação Inconsistências Contabilização"));
    PageSetup& ps = r.pageSetup();
    ps.paperName = QStringLiteral("A4");
    ps.paperSizeCode = 9;
    ps.paperWidth = 210.079;
    ps.paperHeight = 296.863;
    ps.landscape = false;
    ps.marginTop = 6.35;
    ps.marginBottom = 19.05;
    // With 6.35 on both sides, 210.079 - 12.7 leaves 197.379 between the margins.
    ps.marginLeft = ps.marginRight = 6.35;

    const FontSpec italic9 = arial(9, false, true);
    Band& header = r.pageHeader();
    header.setHeight(38.1);
    addLabel(header, "ppLabel1", 99.7, 11.4, 97.1, 5.8,
             QStringLiteral("Relação Inconsistências Contabilização"), arial(14, true),
             Align::Right);
    addRule(header, "ppLine1", 0.3, 18.3, 202.1);
    addLabel(header, "ppLabel2", 0.8, 20.6, 14.0, 3.9, QStringLiteral("Empresa:"), italic9);
    // Shows a dash until its caption is replaced, which this function does not do; the same holds
    // for pplbPeriodo.
    addLabel(header, "pplbEmpresa", 15.6, 20.6, 113.2, 3.9, QStringLiteral("-"), italic9);
    addLabel(header, "ppLabel3", 2.1, 25.4, 13.0, 3.9, QStringLiteral("Período:"), italic9);
    addLabel(header, "pplbPeriodo", 15.6, 25.4, 67.7, 3.9, QStringLiteral("-"), italic9);
    addRule(header, "ppLine2", 0, 32.8, 202.1);
    struct Heading {
        const char* name;
        double left;
        double width;
        const char* caption;
    };
    // Captions are UTF-8 bytes because of their accents, hence fromUtf8 in the loop. Each left
    // edge has to be kept in step by hand with its detail field below.
    const Heading headings[] = {
        {"ppLabel4", 0.8, 12.0, "Empresa"},    {"ppLabel5", 13.2, 16.9, "Data"},
        {"ppLabel6", 40.2, 9.0, "Chave"},      {"ppLabel7", 49.5, 36.0, "Espécie"},
        {"ppLabel8", 86.5, 20.6, "Documento"}, {"ppLabel9", 108.0, 85.5, "Descrição"},
    };
    // The captions run from 33.3 to 36.74, between the rules at 32.8 and 37.3.
    for (const Heading& h : headings)
        addLabel(header, h.name, h.left, 33.3, h.width, 3.44, QString::fromUtf8(h.caption),
                 arial(8));
    addRule(header, "ppLine3", 0, 37.3, 202.1);

    Band& detail = r.detail();
    detail.setHeight(3.7);
    // Column names are plain strings, so a column renamed in the query is not caught at compile
    // time.
    dbText(detail, "ppDBText1", 0.5, 11.1, "CODIGO_EMPRESA", Align::Right);
    dbText(detail, "ppDBText2", 13.2, 16.9, "DATA")->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // Starts left of its heading (31.0 against 40.2) to give long keys room; right-aligned, they
    // end at 48.5, just before ESPECIE at 49.2.
    dbText(detail, "ppDBText3", 31.0, 17.5, "CHAVE", Align::Right);
    dbText(detail, "ppDBText4", 49.2, 36.0, "ESPECIE");
    dbText(detail, "ppDBText5", 86.5, 20.6, "DOCUMENTO");
    // A memo, not dbText, so that a long description can wrap; its font therefore has to be set
    // separately.
    auto* descricao = detail.add<DBMemo>(QStringLiteral("ppDBMemo1"), 108.0, 0, 85.5, 3.44,
                                         QStringLiteral("DESCRICAO_ERRO"));
    descricao->setFont(arial(8));

    Band& footer = r.pageFooter();
    footer.setHeight(5.0);
    addRule(footer, "ppLine4", 0, 0, 202.1);
    addLabel(footer, "ppLabel10", 0, 0.5, 80.0, 3.9, kRodapeSuite, arial(9));
    addLabel(footer, "ppLabel11", 138.4, 0.5, 14.5, 3.9, QStringLiteral("Emissão:"), arial(9));
    auto* data = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable1"), 153.7, 0.5, 16.4,
                                            3.9, SystemVariable::Kind::Date);
    data->setFont(arial(9));
    data->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    addLabel(footer, "ppLabel12", 178.9, 0.5, 9.0, 3.9, QStringLiteral("Pag.:"), arial(9));
    // The right edge, 195.0 + 1.9 = 196.9, nearly meets the title's at 196.8.
    auto* pagina = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable2"), 195.0, 0.5, 1.9,
                                              3.9, SystemVariable::Kind::PageNumber);
    pagina->setFont(arial(9));
    pagina->setAlignment(Align::Right);
}

} // namespace zelto::errors
