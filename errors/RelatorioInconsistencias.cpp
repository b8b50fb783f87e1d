#include "RelatorioInconsistencias.h"

namespace zelto::errors {

using namespace zelto::report;

namespace {

FontSpec arial(double pt, bool bold = false, bool italic = false) {
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.pointSize = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// A label as wide as its caption, as the report designer sizes an auto-size label.
Label* label(Band& band, const char* name, double left, double top, double width, double height,
             const QString& caption, const FontSpec& font, Align align = Align::Left) {
    auto* l = band.add<Label>(QString::fromLatin1(name), left, top, width, height, caption);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

DBText* dbText(Band& band, const char* name, double left, double width, const char* field,
               Align align = Align::Left) {
    auto* t = band.add<DBText>(QString::fromLatin1(name), left, 0, width, 3.44,
                               QString::fromLatin1(field));
    t->setFont(arial(8));
    t->setAlignment(align);
    return t;
}

void rule(Band& band, const char* name, double left, double top, double width) {
    auto* l = band.add<Line>(QString::fromLatin1(name), left, top, width, 0.265);
    l->setWeightPt(0.75);
}

} // namespace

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
    ps.marginLeft = ps.marginRight = 6.35;

    const FontSpec italic9 = arial(9, false, true);
    Band& header = r.pageHeader();
    header.setHeight(38.1);
    label(header, "ppLabel1", 99.7, 11.4, 97.1, 5.8,
          QStringLiteral("Relação Inconsistências Contabilização"), arial(14, true), Align::Right);
    rule(header, "ppLine1", 0.3, 18.3, 202.1);
    label(header, "ppLabel2", 0.8, 20.6, 14.0, 3.9, QStringLiteral("Empresa:"), italic9);
    label(header, "pplbEmpresa", 15.6, 20.6, 113.2, 3.9, QStringLiteral("-"), italic9);
    label(header, "ppLabel3", 2.1, 25.4, 13.0, 3.9, QStringLiteral("Período:"), italic9);
    label(header, "pplbPeriodo", 15.6, 25.4, 67.7, 3.9, QStringLiteral("-"), italic9);
    rule(header, "ppLine2", 0, 32.8, 202.1);
    struct Heading {
        const char* name;
        double left;
        double width;
        const char* caption;
    };
    const Heading headings[] = {
        {"ppLabel4", 0.8, 12.0, "Empresa"},    {"ppLabel5", 13.2, 16.9, "Data"},
        {"ppLabel6", 40.2, 9.0, "Chave"},      {"ppLabel7", 49.5, 36.0, "Espécie"},
        {"ppLabel8", 86.5, 20.6, "Documento"}, {"ppLabel9", 108.0, 85.5, "Descrição"},
    };
    for (const Heading& h : headings)
        label(header, h.name, h.left, 33.3, h.width, 3.44, QString::fromUtf8(h.caption), arial(8));
    rule(header, "ppLine3", 0, 37.3, 202.1);

    Band& detail = r.detail();
    detail.setHeight(3.7);
    dbText(detail, "ppDBText1", 0.5, 11.1, "CODIGO_EMPRESA", Align::Right);
    dbText(detail, "ppDBText2", 13.2, 16.9, "DATA")->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    dbText(detail, "ppDBText3", 31.0, 17.5, "CHAVE", Align::Right);
    dbText(detail, "ppDBText4", 49.2, 36.0, "ESPECIE");
    dbText(detail, "ppDBText5", 86.5, 20.6, "DOCUMENTO");
    auto* descricao = detail.add<DBMemo>(QStringLiteral("ppDBMemo1"), 108.0, 0, 85.5, 3.44,
                                         QStringLiteral("DESCRICAO_ERRO"));
    descricao->setFont(arial(8));

    Band& footer = r.pageFooter();
    footer.setHeight(5.0);
    rule(footer, "ppLine4", 0, 0, 202.1);
    label(footer, "ppLabel10", 0, 0.5, 80.0, 3.9, kRodapeSuite, arial(9));
    label(footer, "ppLabel11", 138.4, 0.5, 14.5, 3.9, QStringLiteral("Emissão:"), arial(9));
    auto* data = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable1"), 153.7, 0.5, 16.4,
                                            3.9, SystemVariable::Kind::Date);
    data->setFont(arial(9));
    data->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    label(footer, "ppLabel12", 178.9, 0.5, 9.0, 3.9, QStringLiteral("Pag.:"), arial(9));
    auto* pagina = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable2"), 195.0, 0.5, 1.9,
                                              3.9, SystemVariable::Kind::PageNumber);
    pagina->setFont(arial(9));
    pagina->setAlignment(Align::Right);
}

} // namespace zelto::errors
