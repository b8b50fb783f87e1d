/*
 * Builds the page description of the balance sheet in code and fills in its changing parts at
 * print time. The constructor runs build(), which creates the bands and named elements and hangs
 * two callbacks on the report: beforePrint() refreshes the header captions and loads the logo, and
 * detailBeforePrint() decides row by row whether the subtotal shows. Both callbacks find their
 * elements again by the names given in build(), so a renamed element must be renamed in both
 * places. renderBalancoPdf() drives the same layout without a form.
 */
#include "BalancoLayout.h"

#include "LinhasBalanco.h"

namespace zelto::balanco {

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

// The element name goes through fromLatin1 and so must stay plain ASCII; the caption arrives as a
// QString because captions carry accents. Note the argument order, left before top.
Label* label(Band& band, const char* name, double left, double top, double width, double height,
             const QString& caption, const FontSpec& font, Align align = Align::Left) {
    auto* l = band.add<Label>(QString::fromLatin1(name), left, top, width, height, caption);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

DBText* dbText(Band& band, const char* name, double left, double top, double width, double height,
               const char* field, const FontSpec& font, Align align = Align::Left) {
    auto* t = band.add<DBText>(QString::fromLatin1(name), left, top, width, height,
                               QString::fromLatin1(field));
    t->setFont(font);
    t->setAlignment(align);
    return t;
}

// The element is as high as its stroke: 0.75 pt is 0.75 / 72 × 25.4 = 0.265 mm, millimetres being
// the unit of the page measures. A different weight calls for a different height.
Line* rule(Band& band, const char* name, double left, double top, double width,
           LineStyle style = LineStyle::Solid, QColor color = Qt::black) {
    auto* l = band.add<Line>(QString::fromLatin1(name), left, top, width, 0.265);
    l->setStyle(style);
    l->setWeightPt(0.75);
    l->setColor(color);
    return l;
}

// True when both values are present, both read as numbers and the numbers are equal. A null or a
// non-numeric value on either side gives false, so two nulls do not match here.
bool sameNumber(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return false;
    bool oa = false, ob = false;
    const double x = a.toDouble(&oa), y = b.toDouble(&ob);
    return oa && ob && x == y;
}

} // namespace

BalancoLayout::BalancoLayout() {
    build();
}

void BalancoLayout::build() {
    Report& r = report_;
    r.setName(QStringLiteral("ppReport"));
    r.setDocumentName(QStringLiteral("Report"));
    PageSetup& ps = r.pageSetup();
    ps.paperName = QStringLiteral("Carta");
    ps.paperSizeCode = 1;
    ps.paperWidth = 215.9;
    ps.paperHeight = 279.4;
    ps.landscape = false;
    ps.marginLeft = ps.marginTop = ps.marginRight = ps.marginBottom = 6.35;
    // Read after the paper size and the margins are set, since it derives from them: 215.9 - 2 ×
    // 6.35. The full-width rules and the result bar take their width from it.
    const double full = ps.printableWidth(); // 203.2
    const QString amount = QString::fromLatin1(kAmountFormat);

    // ---- page header ----
    Band& header = r.pageHeader();
    header.setHeight(41.54);
    auto* logo = header.add<Image>(QStringLiteral("ppImage1"), 1.058, 0, 51.858, 20.373);
    logo->setStretch(true);
    logo->setCenter(true);
    label(header, "ppLabel3", 153.447, 14.552, 49.212, 5.821, QStringLiteral("Balanço Patrimonial"),
          arial(14, true), Align::Right);
    rule(header, "ppLine4", 0, 20.638, full);
    const FontSpec filterFont = arial(7, false, true);
    struct Filter {
        const char* caption;
        const char* captionName;
        const char* valueName;
        double top;
        double valueWidth;
    };
    // Captions end at 20.902 and values start at 21.431. A width of 133 ends a value at 154.431,
    // short of the check box at 156.369; the stock locations, below the check box, may run to
    // 186.431, short of the grey box at 188.107.
    const Filter filters[] = {
        {"Empresa Local:", "ppLabel6", "ppEmpresaLocal", 21.431, 133.0},
        {"Empresa:", "ppLabel7", "ppEmpresa", 25.135, 133.0},
        {"Período:", "ppLabel8", "ppPeriodo", 28.840, 133.0},
        {"Data Base:", "ppLabel4", "ppDataBase", 32.808, 133.0},
        {"Almoxarifado:", "ppLabel27", "ppAlmoxarifado", 36.513, 165.0},
    };
    for (const Filter& f : filters) {
        // The table holds UTF-8 bytes ("Período:"), hence fromUtf8 for the caption, while the
        // element names are ASCII.
        label(header, f.captionName, 0, f.top, 20.902, 3.175, QString::fromUtf8(f.caption),
              filterFont, Align::Right);
        label(header, f.valueName, 21.431, f.top, f.valueWidth, 3.175, QStringLiteral("-"),
              filterFont);
    }
    header.add<CheckBox>(QStringLiteral("myCheckBoxSaldoZero"), 156.369, 22.490, 6.350, 4.233);
    label(header, "ppLabel9", 160.602, 22.490, 41.275, 3.704,
          QStringLiteral("Ocultar Contas com Saldo Zero"), arial(8, false, true));
    auto* grey = header.add<Shape>(QStringLiteral("ppShape1"), 188.107, 36.314, 14.552, 5.027);
    grey->setBrush(QColor(201, 201, 201));
    grey->setPen(QColor(), 0);
    label(header, "ppLabel11", 189.402, 36.771, 12.435, 4.233, QStringLiteral("CTB004"),
          arial(10, true));
    rule(header, "ppLine3", 0, 41.253, full);

    // ---- groups ----
    Group& group2 =
        r.addGroup(QStringLiteral("ppGroup2"), QString::fromLatin1(coluna::codigoGrandeGrupo));
    group2.setUserName(QStringLiteral("Group2"));
    group2.setKeepTogether(true);
    // group2 is still used after this second addGroup(), for its header, its footer and the reset
    // of its total, so the reference from the first call has to stay valid.
    Group& group1 =
        r.addGroup(QStringLiteral("ppGroup1"), QString::fromLatin1(coluna::codigoGrupo));
    group1.setUserName(QStringLiteral("Group1"));
    group1.setKeepTogether(true);

    group2.header().setHeight(6.085);
    dbText(group2.header(), "ppDBText2", 0, 1.323, 70.908, 3.704, coluna::descricaoGrandeGrupo,
           arial(8, true));
    // The group has no header line of its own: its caption is ppDBText1 in the detail band,
    // printed beside the group's lines.
    group1.header().setHeight(0);
    group1.footer().setHeight(1.852); // a gap after every group

    // ---- detail ----
    Band& detail = r.detail();
    detail.setHeight(3.704);
    const FontSpec body = arial(7);
    // Bound to the group's description, which every row of the group carries; suppressing repeats
    // keeps it from printing again on each line.
    auto* caption = dbText(detail, "ppDBText1", 2.646, 0, 30.692, 3.175, coluna::descricaoGrupo,
                           arial(7, true));
    caption->setSuppressRepeatedValues(true);
    dbText(detail, "ppDBText20", 35.190, 0, 9.260, 3.175, coluna::codigoSubgrupo, body,
           Align::Right);
    dbText(detail, "ppDBText21", 46.302, 0, 65.881, 3.175, coluna::descricaoSubgrupo, body);
    dbText(detail, "ppDBText3", 113.242, 0, 23.813, 3.175, coluna::detalhes1, body);
    auto* saldo =
        dbText(detail, "ppDBText22", 138.642, 0, 29.369, 3.175, coluna::saldo, body, Align::Right);
    saldo->setDisplayFormat(amount);
    // The subtotal lives in the detail band, not in a group footer, so that it prints on the same
    // line as the group's last row. That is why its visibility is switched row by row in
    // detailBeforePrint().
    auto* subtotal = detail.add<DBCalc>(QStringLiteral("ppDBCalc1"), 171.186, 0, 30.692, 3.175,
                                        QString::fromLatin1(coluna::saldo));
    subtotal->setFont(arial(7, true));
    subtotal->setAlignment(Align::Right);
    subtotal->setDisplayFormat(amount);
    // Restarts the sum with each group; without it the subtotal would run on from one group into
    // the next.
    subtotal->setResetGroup(&group1);
    // Spans the saldo and subtotal columns up to the right margin: 135.202 + 67.998 = 203.2. It is
    // shown and hidden together with the subtotal.
    rule(detail, "ppLine2", 135.202, 3.175, 67.998, LineStyle::Dotted, QColor(192, 192, 192));
    // The callback holds this, as does the one set at the end of build(). A copied layout would
    // carry callbacks pointing at the original, so the class must stay non-copyable.
    detail.beforePrint = [this](const Row& row) { detailBeforePrint(row); };

    // ---- grand-group footer ----
    Band& g2footer = group2.footer();
    g2footer.setHeight(5.556);
    rule(g2footer, "ppLine1", 0, 0, full);
    // Its right edge, 159.279 + 42.598 = 201.877, lines up with the group subtotal above (171.186
    // + 30.692) and the result below (150.548 + 51.329). Move one and the others must follow.
    auto* total = g2footer.add<DBCalc>(QStringLiteral("ppDBCalc2"), 159.279, 1.058, 42.598, 3.704,
                                       QString::fromLatin1(coluna::saldo));
    total->setFont(arial(8, true));
    total->setAlignment(Align::Right);
    total->setDisplayFormat(amount);
    total->setResetGroup(&group2);

    // ---- summary ----
    Band& summary = r.summary();
    summary.setHeight(7.144);
    auto* bar = summary.add<Shape>(QStringLiteral("ppShape2"), 0, 0.794, full, 6.085);
    bar->setBrush(QColor(128, 128, 128));
    bar->setPen(QColor(), 0);
    auto* resultCaption = label(summary, "ppLabel10", 1.058, 2.381, 60, 3.704,
                                QStringLiteral("RESULTADO DO BALANÇO"), arial(8, true));
    resultCaption->setColor(Qt::white);
    // Sums SALDO_COMPUTADO, whereas the subtotal and the grand-group total sum SALDO. It is given
    // no reset group, because the result covers the whole report.
    auto* result = summary.add<DBCalc>(QStringLiteral("ppDBCalc3"), 150.548, 2.381, 51.329, 3.704,
                                       QString::fromLatin1(coluna::saldoComputado));
    result->setFont(arial(8, true));
    result->setColor(Qt::white);
    result->setAlignment(Align::Right);
    result->setDisplayFormat(amount);

    // ---- page footer ----
    Band& footer = r.pageFooter();
    footer.setHeight(4.498);
    const FontSpec small = arial(8);
    rule(footer, "ppLine5", 0, 0, full);
    label(footer, "ppLabel1", 2.646, 0.529, 50, 3.704, QString::fromLatin1(kVendorCaption), small);
    // Starts empty; beforePrint() puts the user's name in.
    label(footer, "ppNomeUsuario", 77.788, 0.529, 50, 3.704, QString(), small);
    label(footer, "ppLabel2", 129.047, 0.529, 12.5, 3.704, QStringLiteral("Emissão:"), small);
    auto* when = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable1"), 141.745, 0.529, 30,
                                            3.704, SystemVariable::Kind::PrintDateTime);
    when->setFont(small);
    when->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    label(footer, "ppLabel5", 189.197, 0.529, 10, 3.704, QStringLiteral("Página:"), small);
    auto* pageNo = footer.add<SystemVariable>(QStringLiteral("ppSystemVariable2"), 199.250, 0.529,
                                              3.95, 3.704, SystemVariable::Kind::PageNumber);
    pageNo->setFont(small);

    r.beforePrint = [this] { beforePrint(); };
}

// Algorithms, step list 1.
void BalancoLayout::beforePrint() {
    // Comes first, because the captions below are copied from cabecalho_ and would otherwise show
    // the values of the previous run.
    if (fill_)
        fill_(cabecalho_);
    auto* logo = report_.element<Image>(QStringLiteral("ppImage1"));
    // A hidden logo leaves the flag unset, so a later run with the logo visible can still load it.
    if (logo && logo->isVisible() && !logoLoaded_) {
        // Set before the attempt, and even when there is no loader, so a failed load is not
        // repeated on every print. A loader must therefore be given before the first run that
        // shows the logo.
        logoLoaded_ = true;
        if (logoLoader_) {
            try {
                logo->setPicture(logoLoader_());
            } catch (...) {
                logo->clear(); // a logo that cannot be read stays empty, silently
            }
        }
    }
    const BalancoCabecalho& c = cabecalho_;
    // The pointers from element() are used unchecked from here on, so these names and types must
    // match the ones build() creates.
    report_.element<Label>(QStringLiteral("ppEmpresaLocal"))->setCaption(c.empresaLocal);
    report_.element<Label>(QStringLiteral("ppEmpresa"))->setCaption(c.empresa);
    report_.element<Label>(QStringLiteral("ppPeriodo"))
        ->setCaption(c.dataInicial + QStringLiteral(" a ") + c.dataFinal);
    report_.element<Label>(QStringLiteral("ppDataBase"))->setCaption(c.dataBase);
    report_.element<Label>(QStringLiteral("ppAlmoxarifado"))->setCaption(c.almoxarifados);
    report_.element<Label>(QStringLiteral("ppNomeUsuario"))->setCaption(c.nomeUsuario);
    report_.element<CheckBox>(QStringLiteral("myCheckBoxSaldoZero"))
        ->setChecked(c.ocultarSaldoZero);
}

// Algorithms, step 2 ("DetailBeforePrint"): the subtotal and its dotted rule
// print on the group's last row only; the sum keeps accumulating meanwhile.
void BalancoLayout::detailBeforePrint(const Row& row) {
    // ROWCONTROL_NUM is compared with ROWCONTROL_COUNT: in a group of three rows the pairs are
    // 1/3, 2/3 and 3/3, and the third shows the subtotal. If either column is null the subtotal
    // stays hidden.
    const bool last = sameNumber(row.value(QString::fromLatin1(coluna::rowcontrolNum)),
                                 row.value(QString::fromLatin1(coluna::rowcontrolCount)));
    // Set on every row, not just the last, because the elements are shared by all rows and would
    // keep the state of the row before.
    report_.element<DBCalc>(QStringLiteral("ppDBCalc1"))->setVisible(last);
    report_.element<Line>(QStringLiteral("ppLine2"))->setVisible(last);
}

// No fill callback is set here, so the header prints exactly as passed in. The layout keeps a
// pointer to the pipeline, not a copy, which is enough because the layout ends with this call.
PdfResult renderBalancoPdf(DataPipeline& lines, const BalancoCabecalho& cabecalho,
                           const QString& path, const QDateTime& emissao, const QImage& logotipo,
                           const QLocale& locale) {
    BalancoLayout layout;
    layout.setPipeline(&lines);
    layout.cabecalho() = cabecalho;
    layout.ppReport().setLocale(locale);
    // Without an image no loader is set and the logo's place stays blank. The lambda captures its
    // own QImage, so it does not depend on the caller's reference.
    if (!logotipo.isNull())
        layout.setLogotipo([logotipo] { return logotipo; });
    return PdfDevice::write(layout.ppReport(), path, emissao);
}

} // namespace zelto::balanco
