// Generation of a report into pages: groups, bands, elements, events, sums
// and the lazy reading of the pipeline.
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportDocument.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zelto::report;

namespace {

// Builds a small report in memory, runs it through ReportGenerator and checks the finished pages
// by element name, text and position in millimetres. Fixture holds both the data and the report
// design; a test adds groups, elements and rows and then calls generate(), so design changes have
// to come before that call. texts(), allTexts() and topOf() reduce the pages to plain values that
// can be compared. Many expectations come from adding up band heights against the 80 mm of body.
// The last test goes through ReportDocument, which makes pages as they are asked for.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(9, 30));
// Fixes the separators whatever the machine's own locale is: 1234.5 prints as "1,234.50".
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

// A pipeline that counts how it is read.
class CountingPipeline : public MemoryPipeline {
public:
    using MemoryPipeline::MemoryPipeline;
    // Counts the call, then lets the real pipeline do the work, so counting does not change what
    // the generator reads.
    void first() override {
        ++firsts;
        MemoryPipeline::first();
    }
    void next() override {
        ++nexts;
        MemoryPipeline::next();
    }
    int firsts = 0, nexts = 0;
};

// A page 100 mm high without margins: header 10, footer 10, so 80 mm of body;
// detail rows of 10 mm.
struct Fixture {
    // The report keeps a pointer to this member, so a Fixture must stay where it was built. Being
    // declared before the report, it is also destroyed after it.
    CountingPipeline data{{"G", "H", "V", "T"}};
    Report report;
    DBText* detailG = nullptr;
    DBText* detailV = nullptr;
    // Stays null until addGroupG() is called; a test without that group must not touch it.
    DBCalc* groupSum = nullptr;
    DBCalc* total = nullptr;

    Fixture() {
        PageSetup& ps = report.pageSetup();
        ps.paperWidth = 100;
        ps.paperHeight = 100;
        // With no margins, band coordinates are page coordinates, so the first body band starts at
        // exactly 10 mm, under the header.
        ps.marginLeft = ps.marginTop = ps.marginRight = ps.marginBottom = 0;
        report.setLocale(kEn);
        report.setPipeline(&data);
        report.pageHeader().setHeight(10);
        report.pageHeader().add<Label>("hdr", 0, 0, 50, 5, "HEADER");
        report.pageFooter().setHeight(10);
        auto* page = report.pageFooter().add<SystemVariable>("pageNo", 80, 0, 20, 5,
                                                             SystemVariable::Kind::PageNumber);
        page->setAlignment(Align::Right);
        auto* when = report.pageFooter().add<SystemVariable>("when", 0, 0, 40, 5,
                                                             SystemVariable::Kind::PrintDateTime);
        // In this format mm is the month and nn the minutes: the print time 5 March 2024, 9:30
        // comes out as "05/03/2024 09:30".
        when->setDisplayFormat("dd/mm/yyyy hh:nn");
        report.detail().setHeight(10);
        detailG = report.detail().add<DBText>("dG", 0, 0, 20, 5, "G");
        detailV = report.detail().add<DBText>("dV", 50, 0, 30, 5, "V");
        // The part after the semicolon is for negative amounts: -7.5 prints as "(7.50)".
        detailV->setDisplayFormat("#,0.00;(#,0.00)");
        detailV->setAlignment(Align::Right);
        report.summary().setHeight(10);
        // It gets no reset group, so it adds up V over the whole report.
        total = report.summary().add<DBCalc>("total", 50, 0, 30, 5, "V");
        total->setDisplayFormat("#,0.00;(#,0.00)");
    }

    // Groups nest in the order they are added: a test that wants an outer group has to add it
    // before calling this.
    Group& addGroupG(bool keep = false) {
        Group& g = report.addGroup("ppGroup1", "G");
        g.setKeepTogether(keep);
        g.header().setHeight(5);
        g.header().add<DBText>("gh", 0, 0, 40, 5, "G");
        g.footer().setHeight(5);
        groupSum = g.footer().add<DBCalc>("gsum", 50, 0, 30, 5, "V");
        // Makes the sum start again with each group. For rows A 1, B 2, B 3 the footers print 1.00
        // and 5.00; without it the second would also carry the 1 from A.
        groupSum->setResetGroup(&g);
        groupSum->setDisplayFormat("#,0.00;(#,0.00)");
        return g;
    }

    // The arguments are not in column order: the value comes second here, while the pipeline's
    // columns are G, H, V, T. H and T come last because many tests leave them null.
    void row(QVariant g, QVariant v, QVariant h = QVariant(), QVariant t = QVariant()) {
        data.addRow({g, h, v, t});
    }

    // Asks for pages until a null one marks the end. The pages are owned by the returned vector
    // and are used after the generator is gone; item pointers taken from them last only as long as
    // that vector.
    std::vector<std::unique_ptr<Page>> generate() {
        ReportGenerator gen(report, kWhen);
        std::vector<std::unique_ptr<Page>> pages;
        while (auto p = gen.nextPage())
            pages.push_back(std::move(p));
        return pages;
    }
};

// Gives one text per display item, not per element: a wrapped memo yields one for each line, and
// an element that printed nothing yields an empty list.
QStringList texts(const Page& p, const char* element) {
    QStringList out;
    for (const DisplayItem* it : p.itemsOf(QString::fromLatin1(element)))
        out << it->text;
    return out;
}

QStringList allTexts(const std::vector<std::unique_ptr<Page>>& pages, const char* element) {
    QStringList out;
    for (const auto& p : pages)
        out << texts(*p, element);
    return out;
}

// The index counts the items of that name on this page from 0. It is not checked, so the item must
// be known to exist.
double topOf(const Page& p, const char* element, int index = 0) {
    return p.itemsOf(QString::fromLatin1(element))[size_t(index)]->rect.top();
}

// A and C have a single row each, so their groups open and close with nothing in between; B shows
// the sum of two rows, 2 + 3.
TEST(ReportGenerator, FootersAlsoForOneRowGroups) {
    Fixture f;
    f.addGroupG();
    f.row("A", 1);
    f.row("B", 2);
    f.row("B", 3);
    f.row("C", 4);
    auto pages = f.generate();
    EXPECT_EQ(allTexts(pages, "gh"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(allTexts(pages, "gsum"), QStringList({"1.00", "5.00", "4.00"}));
    EXPECT_EQ(allTexts(pages, "total"), QStringList({"10.00"}));
}

// A row is compared with the one before it, not with groups already closed, so the second A gets
// its own header and a sum of 4 instead of 5.
TEST(ReportGenerator, ValueComingBackOpensANewGroup) {
    Fixture f;
    f.addGroupG();
    f.row("A", 1);
    f.row("B", 2);
    f.row("A", 4);
    auto pages = f.generate();
    EXPECT_EQ(allTexts(pages, "gh"), QStringList({"A", "B", "A"}));
    EXPECT_EQ(allTexts(pages, "gsum"), QStringList({"1.00", "2.00", "4.00"}));
}

TEST(ReportGenerator, NestedGroupsBreakInsideOut) {
    Fixture f;
    Group& outer = f.report.addGroup("outer", "H");
    outer.footer().setHeight(5);
    auto* outerSum = outer.footer().add<DBCalc>("osum", 50, 0, 30, 5, "V");
    outerSum->setResetGroup(&outer);
    outerSum->setDisplayFormat("0");
    f.addGroupG();
    f.groupSum->setDisplayFormat("0");
    f.row("A", 1, "X");
    f.row("A", 2, "X");
    f.row("A", 4, "Y"); // the outer group breaks: so does the inner one, with the same G
    f.row("B", 8, "Y");
    auto pages = f.generate();
    // Three inner headers (15), four rows (40), three inner footers (15) and two outer footers
    // (10) fill the 80 mm, which pushes the 10 mm summary to page 2.
    ASSERT_EQ(pages.size(), 2u); // 80 mm of bands, then the summary
    EXPECT_EQ(allTexts(pages, "gh"), QStringList({"A", "A", "B"}));
    EXPECT_EQ(allTexts(pages, "gsum"), QStringList({"3", "4", "8"}));
    // The outer sum runs on across inner groups: 1 + 2 for X, then 4 + 8 for Y, although Y holds
    // both an A and a B group.
    EXPECT_EQ(allTexts(pages, "osum"), QStringList({"3", "12"}));
    // inner footer before outer footer
    EXPECT_LT(topOf(*pages[0], "gsum", 0), topOf(*pages[0], "osum", 0));
    // The outer footer also has to come before the header of the next inner group.
    EXPECT_LT(topOf(*pages[0], "osum", 0), topOf(*pages[0], "gh", 1));
}

TEST(ReportGenerator, SummaryOnceOnTheLastPage) {
    Fixture f;
    for (int i = 0; i < 20; ++i) // 8 rows a page: 3 pages
        f.row("A", 1);
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(texts(*pages[i], "total").size(), i == 2 ? 1 : 0) << i;
        EXPECT_EQ(texts(*pages[i], "hdr"), QStringList({"HEADER"}));
        EXPECT_EQ(texts(*pages[i], "pageNo"), QStringList({QString::number(i + 1)}));
        EXPECT_EQ(texts(*pages[i], "when"), QStringList({"05/03/2024 09:30"}));
        // The footer sits at 100 - 10 = 90 on the last page too, although the body there is not
        // full.
        EXPECT_NEAR(topOf(*pages[i], "pageNo"), 90, 1e-9);
    }
    EXPECT_EQ(texts(*pages[2], "total"), QStringList({"20.00"}));
    // The third page holds the 4 rows left after 8 + 8, and the summary follows directly under
    // them, at 50 mm.
    EXPECT_NEAR(topOf(*pages[2], "total"), 10 + 4 * 10, 1e-9);
}

TEST(ReportGenerator, SummaryThatDoesNotFitGoesToANewPage) {
    Fixture f;
    for (int i = 0; i < 8; ++i) // fills page 1 exactly
        f.row("A", 1);
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(texts(*pages[0], "total").isEmpty());
    EXPECT_EQ(texts(*pages[1], "total"), QStringList({"8.00"}));
    EXPECT_EQ(texts(*pages[1], "hdr"), QStringList({"HEADER"}));
    EXPECT_EQ(texts(*pages[1], "pageNo"), QStringList({"2"}));
}

TEST(ReportGenerator, KeepTogetherMovesAGroupToTheNextPage) {
    Fixture f;
    f.addGroupG(true);
    // group A: 5 + 3*10 + 5 = 40; group B: 5 + 4*10 + 5 = 50 -> does not fit in the 40 left
    for (int i = 0; i < 3; ++i)
        f.row("A", 1);
    for (int i = 0; i < 4; ++i)
        f.row("B", 1);
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(texts(*pages[0], "gh"), QStringList({"A"}));
    EXPECT_EQ(texts(*pages[1], "gh"), QStringList({"B"}));
    // Group B starts right under the page header, its four rows following on the same page.
    EXPECT_NEAR(topOf(*pages[1], "gh"), 10, 1e-9);
    EXPECT_EQ(texts(*pages[1], "dG").size(), 4);
}

TEST(ReportGenerator, WithoutKeepTogetherAGroupSplits) {
    Fixture f;
    f.addGroupG(false);
    for (int i = 0; i < 3; ++i)
        f.row("A", 1);
    for (int i = 0; i < 4; ++i)
        f.row("B", 1);
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 2u);
    // After group A, 40 mm are left: B's header and three rows take 35, and the fourth row no
    // longer fits in the remaining 5, so it moves to page 2.
    EXPECT_EQ(texts(*pages[0], "gh"), QStringList({"A", "B"}));
}

TEST(ReportGenerator, HiddenSumKeepsAccumulating) {
    Fixture f;
    auto* running = f.report.detail().add<DBCalc>("running", 80, 0, 20, 5, "V");
    running->setDisplayFormat("0");
    // Runs for each detail row before the band is printed, and here decides from T whether the sum
    // is shown on that row.
    f.report.detail().beforePrint = [&](const Row& row) {
        running->setVisible(row.value("T").toString() == "show");
    };
    f.row("A", 1, {}, "hide");
    f.row("A", 2, {}, "show");
    f.row("A", 4, {}, "hide");
    f.row("A", 8, {}, "show");
    auto pages = f.generate();
    // The hidden rows still count: 1 + 2 = 3 on the second row and 1 + 2 + 4 + 8 = 15 on the
    // fourth. The row being printed is already in the sum.
    EXPECT_EQ(allTexts(pages, "running"), QStringList({"3", "15"}));
}

TEST(ReportGenerator, NullAmountPrintsEmptyAndAddsZero) {
    Fixture f;
    f.row("A", 5);
    f.row("A", QVariant());
    f.row("A", -7.5);
    auto pages = f.generate();
    // Three rows give only two texts, because the null amount leaves no display item at all.
    EXPECT_EQ(allTexts(pages, "dV"), QStringList({"5.00", "(7.50)"}));
    EXPECT_EQ(allTexts(pages, "total"), QStringList({"(2.50)"}));
}

TEST(ReportGenerator, SuppressRepeatedValues) {
    Fixture f;
    f.detailG->setSuppressRepeatedValues(true);
    for (const char* g : {"X", "X", "Y", "X", "X"})
        f.row(g, 1);
    auto pages = f.generate();
    // Only a repeat of the row just before is suppressed, so X prints again after Y.
    EXPECT_EQ(allTexts(pages, "dG"), QStringList({"X", "Y", "X"}));
}

TEST(ReportGenerator, WordWrappedMemoStretchesItsBand) {
    Fixture f;
    auto* memo = f.report.detail().add<DBMemo>("memo", 0, 2, 25, 4, "T");
    memo->setFont(FontSpec{"Arial", 10, false, false, false});
    const QString longText = "uma descricao bastante longa que precisa de varias linhas";
    f.row("A", 1, {}, longText);
    f.row("B", 1, {}, "curta");
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = pages[0]->itemsOf("memo");
    ASSERT_GE(lines.size(), 4u);
    QStringList words;
    // The last item is left out because it belongs to the second row, whose short text takes one
    // line on the same page.
    for (size_t i = 0; i < lines.size() - 1; ++i) {
        EXPECT_LE(lines[i]->rect.width(), 25 + 1e-9) << lines[i]->text.toStdString();
        words << lines[i]->text;
        if (i > 0) {
            EXPECT_GT(lines[i]->rect.top(), lines[i - 1]->rect.top());
        }
    }
    // Lines break at spaces and drop the space, so joining them with one gives back the whole
    // text.
    EXPECT_EQ(words.join(' '), longText);
    // a word wider than the box breaks between its characters
    Fixture g;
    auto* narrow = g.report.detail().add<DBMemo>("memo", 0, 0, 5, 4, "T");
    narrow->setFont(FontSpec{"Arial", 10, false, false, false});
    g.row("A", 1, {}, "abcdefghij");
    auto narrowPages = g.generate();
    QStringList pieces = texts(*narrowPages[0], "memo");
    EXPECT_GT(pieces.size(), 1);
    // Joined without a separator here: a break inside a word neither loses nor adds a character.
    EXPECT_EQ(pieces.join(QString()), QStringLiteral("abcdefghij"));
    // the next row starts under the stretched band
    const double lineHeight = lines[0]->rect.height();
    // The memo starts 2 mm down in its band, and the long text has one line less than the items
    // found, the last being the other row's.
    const double bandHeight = 2 + (lines.size() - 1) * lineHeight;
    // Makes sure the text really outgrows the designed 10 mm; otherwise the next check would pass
    // without any stretching.
    EXPECT_GT(bandHeight, 10);
    EXPECT_NEAR(topOf(*pages[0], "dG", 1), 10 + bandHeight, 1e-6);
}

TEST(ReportGenerator, TitlePrintsOnceBeforeTheGroups) {
    Fixture f;
    f.report.title().setHeight(15);
    f.report.title().add<Label>("title", 0, 0, 50, 5, "TITLE");
    f.addGroupG();
    for (int i = 0; i < 12; ++i)
        f.row("A", 1);
    auto pages = f.generate();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(texts(*pages[0], "title"), QStringList({"TITLE"}));
    EXPECT_NEAR(topOf(*pages[0], "title"), 10, 1e-9);
    // Header 10 plus title 15 puts the first group header at 25 mm.
    EXPECT_NEAR(topOf(*pages[0], "gh"), 25, 1e-9);
    EXPECT_TRUE(texts(*pages[1], "title").isEmpty());
}

TEST(ReportGenerator, EmptyReportHasOnePageWithHeaderFooterAndSummary) {
    Fixture f;
    f.addGroupG();
    auto pages = f.generate();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(*pages[0], "hdr"), QStringList({"HEADER"}));
    EXPECT_EQ(texts(*pages[0], "total"), QStringList({"0.00"}));
    // A group is defined, but without rows it never opens, so it prints no footer; the summary
    // still prints, with a sum of zero.
    EXPECT_TRUE(texts(*pages[0], "gsum").isEmpty());
}

TEST(ReportGenerator, BeforePrintRunsOnceBeforeTheFirstRow) {
    Fixture f;
    auto* lbl = f.report.pageHeader().add<Label>("filled", 50, 0, 50, 5, "design");
    int calls = 0;
    f.report.beforePrint = [&] {
        ++calls;
        EXPECT_EQ(f.data.firsts, 0); // the pipeline is not yet open
        lbl->setCaption("run");
    };
    for (int i = 0; i < 20; ++i)
        f.row("A", 1);
    auto pages = f.generate();
    EXPECT_EQ(calls, 1);
    // The caption set in the event is in place before the first header is laid out, and it holds
    // for all three pages.
    EXPECT_EQ(allTexts(pages, "filled"), QStringList({"run", "run", "run"}));
}

TEST(ReportGenerator, PipelineReadOnceFrontToBackAndLazily) {
    Fixture f;
    f.addGroupG(true);
    for (int i = 0; i < 10000; ++i)
        f.row(QString::number(i / 3), 1);
    // Drives the generator directly instead of through generate(), to see how much was read after
    // the first page alone.
    ReportGenerator gen(f.report, kWhen);
    auto first = gen.nextPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(f.data.firsts, 1);
    EXPECT_LT(gen.rowsRead(), 20); // a page holds a handful of rows
    int pages = 1;
    while (gen.nextPage())
        ++pages;
    EXPECT_EQ(f.data.firsts, 1);
    // One step per row, the last one moving past the end: keeping groups together needs reading
    // ahead but no second pass.
    EXPECT_EQ(f.data.nexts, 10000);
    EXPECT_EQ(gen.rowsRead(), 10000);
    // Groups of three rows take 5 + 30 + 5 = 40 mm, two to a page, so the 3,334 groups make well
    // over a thousand pages.
    EXPECT_GT(pages, 1000);
}

TEST(ReportGenerator, ShapesLinesImagesAndCheckBoxes) {
    Fixture f;
    // The margins move everything: element positions are relative to the band, so 5 is added to
    // each left edge and 7 to each top.
    f.report.pageSetup().marginLeft = 5;
    f.report.pageSetup().marginTop = 7;
    Band& h = f.report.pageHeader();
    auto* line = h.add<Line>("line", 0, 3, 80, 0.3);
    line->setStyle(LineStyle::Dotted);
    line->setWeightPt(0.75);
    auto* rect = h.add<Shape>("rect", 10, 1, 20, 4);
    rect->setBrush(QColor(201, 201, 201));
    // An invalid colour and zero width leave the shape without an outline; only the fill is drawn.
    rect->setPen(QColor(), 0);
    auto* img = h.add<Image>("img", 40, 0, 30, 5);
    QImage picture(10, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    img->setPicture(picture);
    auto* box = h.add<CheckBox>("box", 75, 0, 6, 4);
    box->setChecked(true);
    f.row("A", 1);
    auto pages = f.generate();
    const Page& p = *pages[0];
    const DisplayItem* l = p.itemsOf("line")[0];
    EXPECT_EQ(l->kind, DisplayItem::Kind::Line);
    EXPECT_EQ(l->lineStyle, LineStyle::Dotted);
    EXPECT_NEAR(l->rect.left(), 5, 1e-9);
    EXPECT_NEAR(l->rect.right(), 85, 1e-9);
    // The line is placed half its own thickness below its top: 0.75 pt is about 0.265 mm, so y is
    // 10 plus about 0.132 mm.
    EXPECT_NEAR(l->rect.top(), 7 + 3 + 0.75 * 25.4 / 72 / 2, 1e-9);
    const DisplayItem* r = p.itemsOf("rect")[0];
    EXPECT_EQ(r->fill, QColor(201, 201, 201).rgba());
    EXPECT_EQ(r->penWidthPt, 0.f);
    EXPECT_EQ(r->rect, QRectF(15, 8, 20, 4));
    const DisplayItem* i = p.itemsOf("img")[0];
    EXPECT_EQ(i->rect, QRectF(45, 7, 30, 5)); // stretched, proportions not kept
    // One checked box comes out as three display items under the same name.
    EXPECT_EQ(p.itemsOf("box").size(), 3u);
}

TEST(ReportGenerator, TextAlignment) {
    Fixture f;
    f.detailV->setAlignment(Align::Right);
    auto* center = f.report.detail().add<Label>("c", 0, 0, 40, 5, "mid");
    center->setAlignment(Align::Center);
    f.row("A", 1234.5);
    auto pages = f.generate();
    const DisplayItem* v = pages[0]->itemsOf("dV")[0];
    EXPECT_EQ(v->text, QStringLiteral("1,234.50"));
    // Only the anchor of each alignment is checked, here the right edge 50 + 30 = 80, so the
    // result does not depend on how wide the font draws the text.
    EXPECT_NEAR(v->rect.right(), 80, 1e-9);
    const DisplayItem* c = pages[0]->itemsOf("c")[0];
    EXPECT_NEAR(c->rect.center().x(), 20, 1e-9);
    const DisplayItem* g = pages[0]->itemsOf("dG")[0];
    EXPECT_NEAR(g->rect.left(), 0, 1e-9);
}

TEST(ReportDocument, GeneratesOnDemandAndKeepsPages) {
    Fixture f;
    for (int i = 0; i < 100; ++i)
        f.row("A", 1);
    ReportDocument doc(f.report, kWhen);
    ASSERT_NE(doc.page(0), nullptr);
    EXPECT_EQ(doc.availablePages(), 1);
    EXPECT_FALSE(doc.isComplete());
    ASSERT_NE(doc.page(4), nullptr);
    // Pages are asked for by an index from 0 but numbered from 1.
    EXPECT_EQ(doc.page(4)->number, 5);
    // Asking for the count has to generate the rest: 12 full pages take 96 rows, and the 13th
    // holds the last 4 and the summary.
    EXPECT_EQ(doc.pageCount(), 13); // 100 rows + summary, 8 a page
    EXPECT_TRUE(doc.isComplete());
    EXPECT_EQ(doc.page(13), nullptr);
    // Pages made earlier can still be fetched after generation has reached the end.
    EXPECT_EQ(doc.page(0)->number, 1);
}

} // namespace
