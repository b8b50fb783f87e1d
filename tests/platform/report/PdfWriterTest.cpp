// The PDF file as its reader sees it: texts copied back as printed, glyphs
// where the report measured them, lines, boxes and images on the page (the
// pages rendered with pdftoppm and looked at pixel by pixel), and pages
// written into the file as they come.
#include "platform/report/PdfWriter.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/ReportDocument.h"
#include "tests/support/PdfText.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto::report;

namespace {

// Returns standard output only. A program that is not installed or runs past 60 seconds raises no
// error here; the result is just empty or cut short, and the caller's checks have to notice.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 1 of `pdf` at 10 pixels a millimetre.
QImage picture(const QString& pdf) {
    const QString base = pdf + QStringLiteral("-page");
    // 254 dots an inch is 10 a millimetre, as an inch is 25.4 mm; the pixel arithmetic in the
    // tests depends on it. With -singlefile the image is named exactly base plus ".png", with no
    // page number added.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdf, base});
    QImage img(base + QStringLiteral(".png"));
    // A failed expectation does not stop the test, so a caller can still get a null image back.
    EXPECT_FALSE(img.isNull()) << "pdftoppm did not render " << pdf.toStdString();
    // In this format alpha always reads as opaque, so a pixel can be compared directly with
    // qRgb().
    return img.convertToFormat(QImage::Format_RGB32);
}

// Takes page millimetres from the top left: (30, 20) reads pixel (300, 200). The point must lie on
// the page, as QImage has no pixel to give outside it.
QRgb pixelAtMm(const QImage& img, double xMm, double yMm) {
    return img.pixel(int(xMm * 10), int(yMm * 10));
}

// The limits of isWhite and isDark leave a gap between them, so a grey pixel on a smoothed edge
// counts as neither.
bool isWhite(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}
bool isDark(QRgb c) {
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

// `font` is an index from FontTable::intern(), and `x` is the left end of the text. The box is a
// nominal 50 by 5 mm whatever the text's real width.
DisplayItem textItem(int font, double x, double baseline, const QString& text,
                     QRgb color = 0xff000000) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    it.font = qint16(font);
    it.rect = QRectF(x, baseline - 4, 50, 5);
    it.baseline = baseline;
    it.text = text;
    it.color = color;
    return it;
}

// The two ends are stored as opposite corners of the rectangle, so a level line has height 0, and
// QRectF::isEmpty() is true for it although it must be drawn.
DisplayItem lineItem(QPointF from, QPointF to, float widthPt, LineStyle style = LineStyle::Solid) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::Line;
    it.rect = QRectF(from, to);
    it.penWidthPt = widthPt;
    it.lineStyle = style;
    return it;
}

// A colour of 0 has no alpha and means that part is not drawn: fill 0 gives a bare border, border
// 0 with width 0 a bare fill.
DisplayItem rectItem(const QRectF& r, QRgb fill, QRgb border, float widthPt) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::Rect;
    it.rect = r;
    it.fill = fill;
    it.color = border;
    it.penWidthPt = widthPt;
    return it;
}

Page page(int number, double w, double h) {
    Page p;
    p.number = number;
    p.widthMm = w;
    p.heightMm = h;
    return p;
}

// Writes `pages` into `path` with the writer alone.
void writeFile(const QString& path, const FontTable& fonts, const std::vector<Page>& pages) {
    QFile f(path);
    // ASSERT leaves only this helper; the calling test carries on and then fails on its own
    // checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    PdfWriter w(f, fonts);
    w.setTitle(QStringLiteral("Teste"));
    for (const Page& p : pages)
        w.addPage(p);
    // Must come after the last page and before ok(). The writer and then the file are destroyed on
    // return, which closes the file before other programs open it.
    w.finish();
    ASSERT_TRUE(w.ok());
}

// The text is UTF-8 and must be read with fromUtf8(); Latin-1 would split each accented letter in
// two.
struct TextCase {
    FontSpec font;
    const char* text;
};

class PdfTextReadBack : public ::testing::TestWithParam<TextCase> {};

// A PDF can show the right glyph and still copy back a wrong letter, because the mapping from
// glyphs to characters is stored separately. The text goes through a whole report, as a label in
// the page header, so that it is printed once.
TEST_P(PdfTextReadBack, AccentsAndSignsAreCopiedBackAsPrinted) {
    const TextCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    MemoryPipeline data{{"N"}};
    data.addRow({1});
    Report report;
    report.setPipeline(&data);
    report.pageHeader().setHeight(10);
    report.pageHeader().add<Label>("texto", 10, 0, 180, 8, text)->setFont(c.font);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("texto.pdf");
    const PdfResult r = PdfDevice::write(report, pdf);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Comparing the whole list also catches a text split over two lines or anything extra on the
    // page.
    EXPECT_EQ(zelto::test::pdfLines(pdf), QStringList{text});
}

// Each case joins another typeface or style with signs outside ASCII, such as ordinals, dashes and
// quotation marks.
INSTANTIATE_TEST_SUITE_P(
    Fonts, PdfTextReadBack,
    ::testing::Values(TextCase{FontSpec{"Arial", 10, false, false, false},
                               "Conta nº 12 — Saldo: R$ 1.234,56 (ação, café, pão)"},
                      TextCase{FontSpec{"Arial", 12, true, false, false}, "ÁÉÍÓÚ âêô ãõ ç Ç ª º Ü"},
                      TextCase{FontSpec{"Times New Roman", 9, false, true, false},
                               "Observação: período de março/2025 – 1º trimestre"},
                      TextCase{FontSpec{"Courier New", 8, false, false, true},
                               "Código 000123 «Saldo» R$ 0,00"}));

// Each text is placed by its measured width, so its right edge meets 150 mm only if the widths
// stored in the PDF agree with those of the FontTable.
TEST(PdfWriter, RightAlignedFiguresEndWhereTheReportMeasuredThem) {
    FontTable fonts;
    const int regular = fonts.intern(FontSpec{"Arial", 8, false, false, false});
    const int bold = fonts.intern(FontSpec{"Arial", 11, true, false, false});
    const double right = 150;
    const std::vector<std::pair<int, QString>> figures = {{regular, "1.234,56"},
                                                          {regular, "(20.000,00)"},
                                                          {regular, "7"},
                                                          {bold, "987.654.321,09"},
                                                          {bold, "Total"}};
    Page p = page(1, 210, 100);
    double y = 10;
    for (const auto& [font, text] : figures) {
        // A figure measured at 12 mm would start at 138, for example.
        p.items.push_back(textItem(font, right - fonts.widthMm(font, text), y, text));
        y += 8;
    }
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("colunas.pdf");
    writeFile(pdf, fonts, {p});

    // pdftotext -bbox gives each word's box in points, from the file's widths
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    // Captures the left edge, the right edge and the word. pdftotext splits text at spaces, so the
    // figures above must not contain any.
    QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]+)<"));
    // Keyed by the word itself, so two equal figures would overwrite each other.
    std::map<QString, std::pair<double, double>> boxes;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        // Points to millimetres, at 72 points an inch: an edge at 425.197 becomes 150.
        boxes[w.captured(3)] = {w.captured(1).toDouble() * 25.4 / 72,
                                w.captured(2).toDouble() * 25.4 / 72};
    }
    for (const auto& [font, text] : figures) {
        // Checked first because operator[] would add a missing word with a box of zeros.
        ASSERT_TRUE(boxes.count(text)) << text.toStdString() << "\n" << html.toStdString();
        EXPECT_NEAR(boxes[text].second, right, 0.01) << text.toStdString();
        EXPECT_NEAR(boxes[text].first, right - fonts.widthMm(font, text), 0.01)
            << text.toStdString();
    }
}

// Each shape is probed at a point it must colour and, where it could spread, at one it must leave
// white.
TEST(PdfWriter, LinesBoxesAndUnderlineAreOnThePage) {
    FontTable fonts;
    const int plain = fonts.intern(FontSpec{"Arial", 12, false, false, false});
    const int underlined = fonts.intern(FontSpec{"Arial", 12, false, false, true});
    Page p = page(1, 60, 60);
    p.items.push_back(rectItem(QRectF(5, 5, 10, 10), 0xffff0000, 0, 0));  // red, filled
    p.items.push_back(rectItem(QRectF(25, 5, 10, 10), 0, 0xff0000ff, 2)); // blue border
    p.items.push_back(lineItem(QPointF(5, 20), QPointF(55, 20), 1));      // solid
    p.items.push_back(lineItem(QPointF(5, 25), QPointF(55, 25), 1, LineStyle::Dashed));
    p.items.push_back(textItem(underlined, 5, 35, QStringLiteral("Sublinhado")));
    p.items.push_back(textItem(plain, 5, 45, QStringLiteral("Sublinhado")));
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("tracos.pdf");
    writeFile(pdf, fonts, {p});
    const QImage img = picture(pdf);
    // 60 mm make 600 pixels; a smaller image would put the reads below outside it.
    ASSERT_GE(img.width(), 600);
    ASSERT_GE(img.height(), 600);

    EXPECT_EQ(pixelAtMm(img, 10, 10), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(pixelAtMm(img, 4, 10)));
    // A 2 point border is about 7 pixels wide, enough for a sample right on the box's edge. Its
    // colour is tested by range, since smoothing may blend it a little.
    const QRgb border = pixelAtMm(img, 25, 10);
    EXPECT_TRUE(qBlue(border) > 200 && qRed(border) < 60) << std::hex << border;
    EXPECT_TRUE(isWhite(pixelAtMm(img, 30, 10))); // a border, not a fill
    // A 1 point line is about 3.5 pixels thick, so it is dark at 20 mm and gone one millimetre
    // lower.
    EXPECT_TRUE(isDark(pixelAtMm(img, 30, 20)));
    EXPECT_TRUE(isWhite(pixelAtMm(img, 30, 21)));

    // the dashed line: dark and white runs along it; the solid one has none
    auto runs = [&](double yMm) {
        // Counts the switches between dark and white. The scan stays inside the line's ends at
        // pixels 50 and 550, so the ends themselves add nothing.
        int changes = 0;
        bool dark = isDark(pixelAtMm(img, 6, yMm));
        for (int x = 61; x < 540; ++x) {
            const bool d = isDark(img.pixel(x, int(yMm * 10)));
            changes += d != dark;
            dark = d;
        }
        return changes;
    };
    // A gap makes two switches, so 10 stands for about five gaps.
    EXPECT_GE(runs(25), 10);
    EXPECT_EQ(runs(20), 0);

    // under the baseline: a line all along the underlined word, nothing under the other
    const double width = fonts.widthMm(underlined, QStringLiteral("Sublinhado"));
    auto underlineCover = [&](double baseline) {
        // Gives the share of pixel columns with something dark just below the baseline.
        // "Sublinhado" has no letter that hangs below the line, so only an underline can fill
        // them.
        int covered = 0, columns = 0;
        // Starts one pixel in and stops short of the measured width, to leave out the smoothed
        // ends.
        for (int x = 51; x < int((5 + width) * 10) - 1; ++x, ++columns) {
            bool any = false;
            // For baseline 35 these are rows 351 to 358, or 0.1 to 0.8 mm below it; the underline
            // may lie anywhere among them.
            for (int y = int(baseline * 10) + 1; y <= int(baseline * 10) + 8; ++y)
                any = any || isDark(img.pixel(x, y));
            covered += any;
        }
        return double(covered) / columns;
    };
    EXPECT_GT(underlineCover(35), 0.98);
    EXPECT_LT(underlineCover(45), 0.02);
}

// Accented capitals are built of other glyphs (the letter and its mark): the
// embedded subset keeps those too, or the letter prints blank.
TEST(PdfWriter, AccentedLettersKeepTheirMarksInTheEmbeddedFont) {
    FontTable fonts;
    // The large size gives the small marks enough pixels to count.
    const int big = fonts.intern(FontSpec{"Arial", 40, false, false, false});
    Page p = page(1, 80, 60);
    p.items.push_back(textItem(big, 5, 25, QString::fromUtf8("ÃÉÇ")));
    // The same letters without marks serve as the control: the zones where the first line must
    // show ink have to be empty here.
    p.items.push_back(textItem(big, 5, 55, QStringLiteral("AEC")));
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("acentos.pdf");
    writeFile(pdf, fonts, {p});
    const QImage img = picture(pdf);
    // Measured on the plain letters and used as the right limit for both lines.
    const double width = fonts.widthMm(big, QStringLiteral("AEC"));
    // dark pixels in a band of millimetres above (negative) or below the baseline
    auto ink = [&](double baseline, double fromMm, double toMm) {
        // For baseline 25 and the zone from -14 to -10.8 this counts dark pixels from row 110 to
        // about row 142.
        int n = 0;
        for (int y = int((baseline + fromMm) * 10); y < int((baseline + toMm) * 10); ++y)
            for (int x = 50; x < int((5 + width) * 10); ++x)
                n += isDark(img.pixel(x, y));
        return n;
    };
    // capitals stand about 10.3 mm tall at 40 points; the marks sit above them
    EXPECT_GT(ink(25, -14, -10.8), 150);
    EXPECT_EQ(ink(55, -14, -10.8), 0);
    // Makes sure the letters themselves are there, not just their marks.
    EXPECT_GT(ink(25, -9, -1), 2000);
    // the cedilla hangs below the baseline
    EXPECT_GT(ink(25, 0.5, 3), 30);
    EXPECT_EQ(ink(55, 0.5, 3), 0);
}

// The 20 by 10 pixel image fills 40 by 20 mm, so each of its pixels covers 2 mm. Page point (40,
// 15) falls on image pixel (15, 2), in the see-through quarter, and (40, 25) on (15, 7), in the
// solid blue one.
TEST(PdfWriter, ImagesAreDrawnWithTheirTransparency) {
    FontTable fonts;
    auto image = std::make_shared<QImage>(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image->setPixel(x, y,
                            x < 10  ? qRgba(255, 0, 0, 255)
                            : y < 5 ? qRgba(0, 0, 255, 0) // see-through top right
                                    : qRgba(0, 0, 255, 255));
    DisplayItem it;
    it.kind = DisplayItem::Kind::Image;
    it.rect = QRectF(10, 10, 40, 20);
    // Both pages get the same shared pointer, not a copy of the pixels.
    it.image = image;
    std::vector<Page> pages;
    for (int n = 1; n <= 2; ++n) {
        pages.push_back(page(n, 60, 40));
        pages.back().items.push_back(it);
    }
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("imagem.pdf");
    writeFile(pdf, fonts, pages);
    const QImage img = picture(pdf);
    // The sample points lie well away from the colour edges, so exact colours can be expected
    // despite scaling.
    EXPECT_EQ(pixelAtMm(img, 20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAtMm(img, 40, 25), qRgb(0, 0, 255));
    // The hidden pixels are blue with alpha 0, so losing the transparency would turn this point
    // blue instead of leaving the paper white.
    EXPECT_EQ(pixelAtMm(img, 40, 15), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAtMm(img, 5, 5), qRgb(255, 255, 255));
    // the second page shows it too, from the one copy in the file
    const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // pdfimages lists an image once for each page that uses it, so two pages give two rows.
    EXPECT_EQ(list.count(QRegularExpression(QStringLiteral("\\n\\s+[12]\\s+\\d+\\s+image"))), 2)
        << list.toStdString();
    // The transparency is a separate grey image, a soft mask, with rows of its own in the list.
    EXPECT_EQ(list.count(QRegularExpression(QStringLiteral("\\n\\s+[12]\\s+\\d+\\s+smask"))), 2)
        << list.toStdString();
}

TEST(PdfWriter, PagesGoIntoTheFileAsTheyCome) {
    FontTable fonts;
    const int font = fonts.intern(FontSpec{"Arial", 10, false, false, false});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer's bytes are used.
        PdfWriter w(out, fonts);
        qint64 before = 0;
        for (int n = 1; n <= 3; ++n) {
            Page p = page(n, 210, 297);
            for (int row = 0; row < 20; ++row)
                p.items.push_back(textItem(font, 10 + row % 7, 10 + row * 10,
                                           QStringLiteral("Página %1 linha %2").arg(n).arg(row)));
            w.addPage(p);
            // Growth after each addPage() shows that a page is written at once and not kept until
            // finish().
            EXPECT_GT(out.size(), before) << "page " << n << " is not in the file yet";
            before = out.size();
        }
        w.finish();
        ASSERT_TRUE(w.ok());
    }
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("paginas.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out.data());
    // Closing flushes the bytes to disk, where the outside programs read them.
    f.close();
    EXPECT_EQ(zelto::test::pdfPages(pdf), 3);
    for (int n = 1; n <= 3; ++n) {
        const QString text = zelto::test::pdfText(pdf, zelto::test::PdfColumns::Reflowed, n);
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 linha 19").arg(n))) << "page " << n;
        // n % 3 + 1 names another page (1 gives 2, 2 gives 3, 3 gives 1), whose text must not
        // appear on this one.
        EXPECT_FALSE(text.contains(QStringLiteral("Página %1 linha").arg(n % 3 + 1)))
            << "page " << n;
    }
}

// The preview's pages written as they are: a range of them, each with its own text.
TEST(PdfWriter, APreviewedDocumentWritesTheAskedPagesOnly) {
    MemoryPipeline data{{"N"}};
    // 120 rows of 5 mm make 600 mm of detail, meant to fill the three pages asserted below.
    for (int i = 1; i <= 120; ++i)
        data.addRow({QStringLiteral("Linha %1").arg(i)});
    Report report;
    report.setPipeline(&data);
    report.detail().setHeight(5);
    report.detail().add<DBText>("n", 0, 0, 60, 5, "N");
    report.pageFooter().setHeight(6);
    report.pageFooter().add<SystemVariable>("page", 150, 1, 40, 5, SystemVariable::Kind::PageLabel);
    ReportDocument doc(report);
    ASSERT_GE(doc.pageCount(), 3);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("previa.pdf");
    // The range counts from 1 and includes both ends, so 2 to 3 writes two pages.
    const PdfResult r = PdfDevice::write(doc, pdf, 2, 3);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(zelto::test::pdfPages(pdf), 2);
    const QStringList lines = zelto::test::pdfLines(pdf);
    // QStringList::contains() compares whole lines, so "Linha 100" would not be taken for "Linha
    // 1".
    EXPECT_FALSE(lines.contains(QStringLiteral("Linha 1")));
    // The written pages keep their numbers from the document; they are not counted again from 1.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Página 2")));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Página 3")));
    EXPECT_FALSE(lines.contains(QString::fromUtf8("Página 1")));
}

} // namespace
