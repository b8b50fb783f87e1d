// The balance sheet layout, checked on the generated pages and, end
// to end, on the PDF as pdftotext reads it.
#include "BalancoFixture.h"

#include "balanco/BalancoLayout.h"
#include "platform/report/ReportDocument.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto;
using namespace zelto::balanco;
using namespace zelto::balanco::testing;
using namespace zelto::report;
using zelto::test::pdfLines;
using zelto::test::pdfText;

namespace {

// Amounts are printed with the separators of the report's locale, so the tests pin one. The
// expected texts, such as "1,250.15", then don't depend on the machine that runs them.
const QLocale kEnUs(QLocale::English, QLocale::UnitedStates);
// A fixed issue time in place of the clock: the page footer must read "05/03/2024 14:07".
const QDateTime kEmissao(QDate(2024, 3, 5), QTime(14, 7));

// Header values for the tests. The ticked ocultarSaldoZero shows on the page as three drawing
// items, the box and two strokes; a test that wants the bare box sets it to false after the call.
BalancoCabecalho cabecalho() {
    BalancoCabecalho c;
    c.empresaLocal = QStringLiteral("MATRIZ COMERCIO LTDA");
    c.empresa = QStringLiteral("ZELTO DISTRIBUIDORA S/A");
    c.dataInicial = QStringLiteral("01/01/2024");
    c.dataFinal = QStringLiteral("31/01/2024");
    c.dataBase = QStringLiteral("31/01/2024");
    c.almoxarifados = QStringLiteral("1,3,7");
    c.nomeUsuario = QStringLiteral("ZELTO_ADMIN");
    c.ocultarSaldoZero = true;
    return c;
}

// Runs a command-line tool and returns its standard output. A tool that cannot start, runs over a
// minute or exits with an error gives an empty string, so the caller's check for an expected text
// fails instead of the run hanging.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where the rendered pages go when ZELTO_REPORT_OUTPUT names a folder (to look at them).
QString outputPath(QTemporaryDir& tmp, const QString& name) {
    const QByteArray keep = qgetenv("ZELTO_REPORT_OUTPUT");
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        return QDir(QString::fromLocal8Bit(keep)).filePath(name);
    }
    // Without the variable the file goes into the test's temporary folder and disappears with it,
    // so tmp must outlive each use of the path.
    return tmp.filePath(name);
}

} // namespace

// Goes the whole way from rows to PDF to extracted text. The amounts in expectedBody were worked
// out by hand from the fixture, so a change to either one needs the same change in the other.
TEST(BalancoLayout, PdfTextMatchesTheHandComputedBalanceSheet) {
    QTemporaryDir tmp;
    auto lines = balancoFixture();
    const QString pdf = outputPath(tmp, QStringLiteral("balanco.pdf"));
    PdfResult r = renderBalancoPdf(*lines, cabecalho(), pdf, kEmissao, QImage(), kEnUs);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 1);
    // Nine asset rows, five liability rows and the two accounts without a type.
    EXPECT_EQ(r.rows, 16);

    const QStringList text = pdfLines(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    // the body: from the first grand-group caption to the result bar
    const qsizetype start = text.indexOf(QStringLiteral("ATIVO"));
    // indexOf on a string list matches a whole entry, so this finds the line that is just the
    // caption and not a longer line containing the word.
    ASSERT_GE(start, 0) << text.join('\n').toStdString();
    const QStringList expected = expectedBody();
    // mid gives a shorter list when the text ends early. The joined comparison below then reports
    // the missing lines as one readable difference, where indexing line by line would run past the
    // end.
    QStringList body = text.mid(start, expected.size());
    EXPECT_EQ(body.join('\n').toStdString(), expected.join('\n').toStdString());

    const QString all = text.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Balanço Patrimonial")));
    EXPECT_TRUE(all.contains(QStringLiteral("Empresa Local: MATRIZ COMERCIO LTDA")));
    EXPECT_TRUE(all.contains(QStringLiteral("Empresa: ZELTO DISTRIBUIDORA S/A")));
    EXPECT_TRUE(all.contains(QStringLiteral("Período: 01/01/2024 a 31/01/2024")));
    EXPECT_TRUE(all.contains(QStringLiteral("Data Base: 31/01/2024")));
    EXPECT_TRUE(all.contains(QStringLiteral("Almoxarifado: 1,3,7")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ocultar Contas com Saldo Zero")));
    EXPECT_TRUE(all.contains(QStringLiteral("CTB004")));
    // the page footer
    EXPECT_TRUE(text.last().contains(QRegularExpression(
        QStringLiteral("^Zelto ZELTO_ADMIN Emissão: 05/03/2024 14:07 Página: 1$"))))
        << text.last().toStdString();
    // ORIGEM and DETALHES_2 are not printed
    EXPECT_FALSE(all.contains(QStringLiteral("ITAU\n")));
    EXPECT_FALSE(all.contains(QStringLiteral(" CEF")));
}

TEST(BalancoLayout, PdfEmbedsLiberationSansForArial) {
    QTemporaryDir tmp;
    auto lines = balancoFixture();
    const QString pdf = tmp.filePath(QStringLiteral("fonts.pdf"));
    ASSERT_TRUE(renderBalancoPdf(*lines, cabecalho(), pdf, kEmissao, QImage(), kEnUs).ok);
    const QString fonts = runTool(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    // every font Liberation Sans and embedded ("emb" yes); Qt writes subsets
    // (only the glyphs used) without tagging their names, so "sub" says no
    int faces = 0;
    // pdffonts begins with two heading lines, which are skipped. If the tool failed, the list is
    // empty, the loop does nothing, and the count of faces after it fails the test.
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        ++faces;
        EXPECT_TRUE(line.startsWith(QStringLiteral("LiberationSans"))) << line.toStdString();
        // The columns read here are emb, sub and uni, followed by the object number: embedded, not
        // tagged as a subset, and with a Unicode map, without which text could not be extracted
        // reliably.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+no\\s+yes\\s+\\d"))))
            << line.toStdString();
    }
    EXPECT_EQ(faces, 3);                     // regular, bold, italic
    EXPECT_LT(QFile(pdf).size(), 80 * 1024); // three whole faces would weigh over 1 MB
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Report"))))
        << info.toStdString();
    // US Letter in points: 792 / 72 * 25.4 gives the 279.4 mm page height that the position test
    // counts from.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts"))) << info.toStdString();
}

// Same rows as the first test with only the locale changed. The grouping and decimal signs must
// swap both in the detail amounts and in the result bar, while the parentheses for negatives stay.
TEST(BalancoLayout, WorkstationSeparatorsInAmounts) {
    QTemporaryDir tmp;
    auto lines = balancoFixture();
    const QString pdf = tmp.filePath(QStringLiteral("ptbr.pdf"));
    ASSERT_TRUE(renderBalancoPdf(*lines, cabecalho(), pdf, kEmissao, QImage(),
                                 QLocale(QLocale::Portuguese, QLocale::Brazil))
                    .ok);
    const QStringList text = pdfLines(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("341 ITAU MATRIZ 99887-1 (250,10) 1.250,15")))
        << text.join('\n').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RESULTADO DO BALANÇO 99.540,67")));
}

// The generated page, element by element.
class BalancoPage : public ::testing::Test {
protected:
    // Pipeline, header and locale go into the layout before the document is built from it, since
    // the pages take their content from all three. No fill callback is set, so the header assigned
    // here is what gets printed.
    void SetUp() override {
        lines_ = balancoFixture();
        layout_.setPipeline(lines_.get());
        layout_.cabecalho() = cabecalho();
        layout_.ppReport().setLocale(kEnUs);
        doc_ = std::make_unique<ReportDocument>(layout_.ppReport(), kEmissao);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests below can
        // use page_ without checking it for null.
        ASSERT_EQ(doc_->pageCount(), 1);
        page_ = doc_->page(0);
    }
    // Texts of the items one layout element produced on the page, in the order itemsOf returns
    // them. An element that printed nothing gives an empty list.
    QStringList textsOf(const char* element) const {
        QStringList out;
        for (const DisplayItem* it : page_->itemsOf(QString::fromLatin1(element)))
            out << it->text;
        return out;
    }

    // The layout holds a plain pointer to these rows and page_ points into doc_. Members are
    // destroyed in reverse order, so the rows must stay declared before the layout and the layout
    // before the document.
    std::unique_ptr<MemoryPipeline> lines_;
    BalancoLayout layout_;
    std::unique_ptr<ReportDocument> doc_;
    const Page* page_ = nullptr;
};

TEST_F(BalancoPage, SubtotalAndDottedRuleOnlyOnEachGroupsLastRow) {
    // Ten groups give ten subtotals. CLIENTES is 123,456.78 + 1,000.00 - 2,345.67 = 122,111.11;
    // the group whose one amount is null still prints 0.00; the last value, 750.00 - 50.00,
    // belongs to the accounts without a type.
    EXPECT_EQ(textsOf("ppDBCalc1"),
              QStringList({"1,250.15", "10,000.00", "122,111.11", "50,000.50", "0.00", "300.00",
                           "78,500.00", "2,000.00", "4,321.09", "700.00"}));
    EXPECT_EQ(page_->itemsOf(QStringLiteral("ppLine2")).size(), 10u);
    for (const DisplayItem* line : page_->itemsOf(QStringLiteral("ppLine2"))) {
        EXPECT_EQ(line->lineStyle, LineStyle::Dotted);
        EXPECT_EQ(line->color, QColor(192, 192, 192).rgba());
        EXPECT_FLOAT_EQ(line->penWidthPt, 0.75f);
    }
}

TEST_F(BalancoPage, GroupCaptionPrintsOncePerGroup) {
    // Nine captions for ten groups, because the accounts without a type have a null caption.
    // ADIANTAMENTOS and DIVERSOS come twice, once under each grand group, with other captions in
    // between.
    EXPECT_EQ(textsOf("ppDBText1"),
              QStringList({"CONTA CORRENTE", "APLICACAO", "CLIENTES", "ESTOQUES", "ADIANTAMENTOS",
                           "DIVERSOS", "FORNECEDORES", "ADIANTAMENTOS", "DIVERSOS"}));
}

TEST_F(BalancoPage, GrandGroupsAndTheirTotals) {
    // ATIVO opens a second time because the accounts without a type sort after the liabilities. A
    // grand group is therefore a run of neighbouring rows, not the sum of everything that bears
    // the caption.
    EXPECT_EQ(textsOf("ppDBText2"), QStringList({"ATIVO", "PASSIVO", "ATIVO"}));
    EXPECT_EQ(textsOf("ppDBCalc2"), QStringList({"183,661.76", "84,821.09", "700.00"}));
    // Liabilities print as positive amounts but count against the result: 183,661.76 - 84,821.09 +
    // 700.00 = 99,540.67. The fixture carries this second sign in the column after SALDO.
    EXPECT_EQ(textsOf("ppDBCalc3"), QStringList({"99,540.67"}));
    // the result bar comes after the last grand-group footer
    const DisplayItem* lastTotal = page_->itemsOf(QStringLiteral("ppDBCalc2")).back();
    const DisplayItem* bar = page_->itemsOf(QStringLiteral("ppShape2")).front();
    EXPECT_GT(bar->rect.top(), lastTotal->rect.top());
    EXPECT_EQ(bar->fill, QColor(128, 128, 128).rgba());
    // The bar spans the page between its margins: 215.9 - 2 * 6.35 = 203.2 mm.
    EXPECT_NEAR(bar->rect.width(), 203.2, 1e-9);
}

TEST_F(BalancoPage, NullAmountPrintsEmpty) {
    // 16 rows, two of them with a null SALDO
    EXPECT_EQ(textsOf("ppDBText22").size(), 14);
}

TEST_F(BalancoPage, ElementPositionsInMillimetres) {
    // The page margins, a quarter of an inch each. Items are positioned from the corner of the
    // paper, so an element's offset inside its band has the margin added to it.
    const double left = 6.35, top = 6.35;
    const DisplayItem* title = page_->itemsOf(QStringLiteral("ppLabel3")).front();
    // For right-aligned text the stable edge is the right one, the element's left offset plus its
    // width; the left edge would move with the width of the text.
    EXPECT_NEAR(title->rect.right(), left + 153.447 + 49.212, 1e-6); // right-aligned
    EXPECT_NEAR(title->rect.top(), top + 14.552, 1e-6);
    for (const char* caption : {"ppLabel6", "ppLabel7", "ppLabel8", "ppLabel4", "ppLabel27"})
        EXPECT_NEAR(page_->itemsOf(QString::fromLatin1(caption)).front()->rect.right(),
                    left + 20.902, 1e-6)
            << caption;
    EXPECT_NEAR(page_->itemsOf(QStringLiteral("ppEmpresaLocal")).front()->rect.left(),
                left + 21.431, 1e-6);
    const DisplayItem* grey = page_->itemsOf(QStringLiteral("ppShape1")).front();
    EXPECT_EQ(grey->fill, QColor(201, 201, 201).rgba());
    EXPECT_EQ(grey->penWidthPt, 0.f);
    EXPECT_NEAR(grey->rect.left(), left + 188.107, 1e-6);
    // the first detail row right under the header and the grand-group caption
    const DisplayItem* firstCaption = page_->itemsOf(QStringLiteral("ppDBText1")).front();
    EXPECT_NEAR(firstCaption->rect.top(), top + 41.54 + 6.085, 1e-6);
    EXPECT_NEAR(firstCaption->rect.left(), left + 2.646, 1e-6);
    // amounts end at the right edge of their columns
    const DisplayItem* saldo = page_->itemsOf(QStringLiteral("ppDBText22")).front();
    EXPECT_NEAR(saldo->rect.right(), left + 138.642 + 29.369, 1e-6);
    // page footer at the bottom of the page
    const DisplayItem* pageNo = page_->itemsOf(QStringLiteral("ppSystemVariable2")).front();
    EXPECT_EQ(pageNo->text, QStringLiteral("1"));
    // Counted from the bottom: page height less the margin, less the 4.498 mm footer band, plus
    // the element's own 0.529 mm offset in it, which gives 269.081 mm.
    EXPECT_NEAR(pageNo->rect.top(), 279.4 - 6.35 - 4.498 + 0.529, 1e-6);
    EXPECT_NEAR(pageNo->rect.left(), left + 199.250, 1e-6);
    // the check box is ticked (box + two strokes)
    EXPECT_EQ(page_->itemsOf(QStringLiteral("myCheckBoxSaldoZero")).size(), 3u);
}

TEST(BalancoLayoutEvents, BeforePrintRefreshesHeaderAndLoadsTheLogoOnce) {
    auto lines = balancoFixture();
    BalancoLayout layout;
    layout.setPipeline(lines.get());
    int fills = 0, loads = 0;
    // The number in the user name shows which call filled the header, so a second document that
    // reused the first header would print USER1 and fail.
    layout.setPreenchimento([&](BalancoCabecalho& c) {
        ++fills;
        c = cabecalho();
        c.nomeUsuario = QStringLiteral("USER%1").arg(fills);
        c.ocultarSaldoZero = false;
    });
    // The image is 2:1 while its box is about 2.5:1. The size checks below therefore also prove
    // that the logo fills the box without keeping its proportions.
    layout.setLogotipo([&] {
        ++loads;
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img;
    });
    for (int run = 1; run <= 2; ++run) {
        lines->first();
        ReportDocument doc(layout.ppReport(), kEmissao);
        const Page* p = doc.page(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->itemsOf(QStringLiteral("ppNomeUsuario")).front()->text,
                  QStringLiteral("USER%1").arg(run));
        EXPECT_EQ(p->itemsOf(QStringLiteral("ppPeriodo")).front()->text,
                  QStringLiteral("01/01/2024 a 31/01/2024"));
        // unticked: the box alone
        EXPECT_EQ(p->itemsOf(QStringLiteral("myCheckBoxSaldoZero")).size(), 1u);
        // the logo, stretched to its box
        auto logo = p->itemsOf(QStringLiteral("ppImage1"));
        ASSERT_EQ(logo.size(), 1u);
        EXPECT_NEAR(logo.front()->rect.width(), 51.858, 1e-6);
        EXPECT_NEAR(logo.front()->rect.height(), 20.373, 1e-6);
    }
    // Two documents from one layout: the logo is loaded for the first and kept for the second,
    // while the header is filled anew for each.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(fills, 2);
}

TEST(BalancoLayoutEvents, FailingLogoStaysEmptyAndIsNotTriedAgain) {
    auto lines = balancoFixture();
    BalancoLayout layout;
    layout.setPipeline(lines.get());
    int loads = 0;
    // The return type is written out because the body only throws; without it the lambda would be
    // deduced to return void and would not fit a callback that gives a QImage.
    layout.setLogotipo([&]() -> QImage {
        ++loads;
        throw std::runtime_error("no logo");
    });
    for (int run = 0; run < 2; ++run) {
        ReportDocument doc(layout.ppReport(), kEmissao);
        ASSERT_NE(doc.page(0), nullptr);
        EXPECT_TRUE(doc.page(0)->itemsOf(QStringLiteral("ppImage1")).empty());
    }
    // The exception must not reach whoever builds the document, and a failed attempt counts as
    // done: the second document neither shows a logo nor calls the loader again.
    EXPECT_EQ(loads, 1);
}

// Captions are suppressed by comparing their text with the caption before, while subtotals follow
// the group code. Codes 1 and 5 share a caption, so it prints once, yet their amounts stay apart
// as 10.00 and 20 + 30 = 50.00.
TEST(BalancoLayoutEvents, SameCaptionInTheNextGroupIsNotRepeated) {
    MemoryPipeline p(lineColumns());
    auto add = [&](QVariant g, const char* caption, int count, int num, double saldo) {
        p.addRow({1.0, "ATIVO", g, QString::fromLatin1(caption), "B", 1.0, "CONTA", QVariant(),
                  QVariant(), saldo, saldo, double(count), double(num)});
    };
    add(1.0, "CONTA CORRENTE", 1, 1, 10);
    add(5.0, "CONTA CORRENTE", 2, 1, 20); // another type with the same caption
    add(5.0, "CONTA CORRENTE", 2, 2, 30);
    add(7.0, "POUPANCA", 1, 1, 40);
    BalancoLayout layout;
    layout.setPipeline(&p);
    layout.ppReport().setLocale(kEnUs);
    ReportDocument doc(layout.ppReport(), kEmissao);
    const Page* page = doc.page(0);
    QStringList captions, subtotals;
    for (auto* it : page->itemsOf(QStringLiteral("ppDBText1")))
        captions << it->text;
    for (auto* it : page->itemsOf(QStringLiteral("ppDBCalc1")))
        subtotals << it->text;
    EXPECT_EQ(captions, QStringList({"CONTA CORRENTE", "POUPANCA"}));
    EXPECT_EQ(subtotals, QStringList({"10.00", "50.00", "40.00"}));
}

// A null amount leaves its own cell out, but the three levels of totals above it still print, as
// 0.00 and not as blanks.
TEST(BalancoLayoutEvents, GrandGroupOfNullAmountsTotalsZero) {
    MemoryPipeline p(lineColumns());
    p.addRow({2.0, "PASSIVO", 202.0, "ADIANTAMENTOS", "AC", 1.0, "ADIANTAMENTO CLIENTES",
              QVariant(), QVariant(), QVariant(), QVariant(), 2.0, 1.0});
    p.addRow({2.0, "PASSIVO", 202.0, "ADIANTAMENTOS", "CI", 2.0, "CREDITOS NÃO IDENTIFICADOS",
              QVariant(), QVariant(), QVariant(), QVariant(), 2.0, 2.0});
    BalancoLayout layout;
    layout.setPipeline(&p);
    layout.ppReport().setLocale(kEnUs);
    ReportDocument doc(layout.ppReport(), kEmissao);
    const Page* page = doc.page(0);
    EXPECT_EQ(page->itemsOf(QStringLiteral("ppDBText22")).size(), 0u);
    EXPECT_EQ(page->itemsOf(QStringLiteral("ppDBCalc1")).front()->text, QStringLiteral("0.00"));
    EXPECT_EQ(page->itemsOf(QStringLiteral("ppDBCalc2")).front()->text, QStringLiteral("0.00"));
    EXPECT_EQ(page->itemsOf(QStringLiteral("ppDBCalc3")).front()->text, QStringLiteral("0.00"));
}

// Many rows: every page has its header and footer with its number; the result
// bar prints once, on the last page, after the last grand-group footer.
TEST(BalancoLayoutPages, LongBalanceSheetPaginates) {
    MemoryPipeline p(lineColumns());
    // 240 rows of amount 1. The first six groups are assets and the last six liabilities, so each
    // group's subtotal is 20.00 and the result is 120 - 120 = 0.00, easy to recognise in the text.
    const int groups = 12, perGroup = 20;
    for (int g = 0; g < groups; ++g) {
        const bool passivo = g >= groups / 2;
        for (int i = 1; i <= perGroup; ++i)
            p.addRow({passivo ? 2.0 : 1.0, passivo ? "PASSIVO" : "ATIVO", double(100 * (g + 1)),
                      QStringLiteral("GRUPO %1").arg(g + 1), "F", double(i),
                      QStringLiteral("SUBGRUPO %1").arg(i), QVariant(), QVariant(), 1.0,
                      passivo ? -1.0 : 1.0, double(perGroup), double(i)});
    }
    QTemporaryDir tmp;
    const QString pdf = outputPath(tmp, QStringLiteral("balanco-long.pdf"));
    PdfResult r = renderBalancoPdf(p, cabecalho(), pdf, kEmissao, QImage(), kEnUs);
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.pages, 3);
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed. Dropping empty parts removes the piece after the
    // last one, so the number of parts can be compared with the page count.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), r.pages);
    for (int i = 0; i < r.pages; ++i) {
        const QString page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("Balanço Patrimonial"))) << i;
        EXPECT_TRUE(page.simplified().endsWith(QStringLiteral("Página: %1").arg(i + 1))) << i;
        // One comparison checks both directions: the bar must be on the last page and must be
        // absent from the others.
        EXPECT_EQ(page.contains(QStringLiteral("RESULTADO DO BALANÇO")), i == r.pages - 1) << i;
        // keep together: no group is split over two pages (each group's 20 rows
        // with its subtotal on one page)
        for (int g = 1; g <= groups; ++g) {
            if (page.contains(QStringLiteral("GRUPO %1 ").arg(g))) {
                EXPECT_TRUE(page.simplified().contains(QStringLiteral("SUBGRUPO 20 1.00 20.00")))
                    << i << " " << g;
            }
        }
    }
    EXPECT_TRUE(pages.last().simplified().contains(QStringLiteral("RESULTADO DO BALANÇO 0.00")));
}
