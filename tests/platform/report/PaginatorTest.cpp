// The paginator as a plain class: a script of groups and band heights in, the
// page and the top of every band out.
#include "platform/report/Paginator.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zelto::report::Paginator;

namespace {

struct Case {
    const char* name;
    // The room for bands is the difference of the two: 40 to 220 leaves 180, so two bands of 100
    // need two pages.
    double bodyTop, bodyBottom;
    // "[": group, "K[": group that keeps together, "]": end, "N": new page, a number: a band
    const char* script;
    // page@top of every band in order; then "| pages"
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter prints as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << ": " << c.script;
}

// Replays a script against a real Paginator and turns the sink's callbacks into one line of text
// to compare.
std::string run(const Case& c) {
    QStringList placed;
    int started = 0, finished = 0, page = 0;
    Paginator::Sink sink;
    // The page number is kept here for the placed callback, which is not given one, so a page has
    // to be announced before its bands.
    sink.pageStarted = [&](int p) {
        ++started;
        page = p;
    };
    sink.placed = [&](int, double y) {
        // Tops are counted from the body's top, so the first band reads 1@0 even when the body
        // starts at 40.
        placed << QStringLiteral("%1@%2").arg(page).arg(y - c.bodyTop);
    };
    sink.pageFinished = [&](int) { ++finished; };
    Paginator pg(c.bodyTop, c.bodyBottom, sink);
    int id = 0;
    for (const QString& tok : QString::fromLatin1(c.script).split(' ', Qt::SkipEmptyParts)) {
        if (tok == "[")
            pg.beginGroup(false);
        else if (tok == "K[")
            pg.beginGroup(true);
        else if (tok == "]")
            pg.endGroup();
        else if (tok == "N")
            pg.newPage();
        else
            pg.addBand(id++, tok.toDouble());
    }
    // Has to run before the results are read: it places the bands of groups still open and ends
    // the last page.
    pg.finish();
    EXPECT_EQ(started, finished) << c.name;
    // With no band placed the joined text starts with a space, which trimmed() removes to give "|
    // 1".
    return (placed.join(' ') + QStringLiteral(" | %1").arg(finished)).trimmed().toStdString();
}

// In "91 K[ 5 5 ] 5" the group would end at 101, past 100, so it moves whole to page 2 and the
// last band follows at 10. In the nested case the outer group needs 140 and is let go, but each
// inner group still moves as a unit: the second 50 would end at 110 and opens page 2.
const Case kCases[] = {
    {"empty report has one page", 0, 100, "", "| 1"},
    {"bands flow down the page", 0, 100, "30 30 30 30", "1@0 1@30 1@60 2@0 | 2"},
    {"a band that fits exactly stays", 0, 100, "50 50 50", "1@0 1@50 2@0 | 2"},
    {"body starts under the page header", 40, 220, "100 100", "1@0 2@0 | 2"},
    {"plain group breaks between pages", 0, 100, "70 [ 20 20 ]", "1@0 1@70 2@0 | 2"},
    {"keep together moves the group to the next page", 0, 100, "70 K[ 20 20 ]", "1@0 2@0 2@20 | 2"},
    {"keep together stays when it fits exactly", 0, 100, "60 K[ 20 20 ]", "1@0 1@60 1@80 | 1"},
    {"keep together one page tall moves whole to the next page", 0, 100, "50 K[ 50 50 ]",
     "1@0 2@0 2@50 | 2"},
    // a group taller than the page by no more than the rounding tolerance still counts as
    // one page tall
    {"keep together one page tall within the tolerance stays whole", 0, 100, "50 K[ 50 50.000001 ]",
     "1@0 2@0 2@50 | 2"},
    {"keep together at the top of a page stays", 0, 100, "K[ 30 30 ] K[ 30 ]", "1@0 1@30 1@60 | 1"},
    {"keep together taller than a page flows", 0, 100, "70 K[ 40 40 40 ]", "1@0 2@0 2@40 3@0 | 3"},
    {"outer group too tall: inner groups still kept together", 0, 100,
     "K[ 10 K[ 50 ] K[ 50 ] K[ 30 ] ]", "1@0 1@10 2@0 2@50 | 2"},
    {"outer group fits on the next page as a whole", 0, 100, "60 K[ 10 K[ 20 ] K[ 20 ] ]",
     "1@0 2@0 2@10 2@30 | 2"},
    {"band after a moved group follows it", 0, 100, "91 K[ 5 5 ] 5", "1@0 2@0 2@5 2@10 | 2"},
    {"footer of a one-row group travels with it", 0, 100, "85 K[ 5 10 5 ]", "1@0 2@0 2@5 2@15 | 2"},
    {"band taller than the body on an empty page", 0, 100, "150 10", "1@0 2@0 | 2"},
    {"band taller than the body after others", 0, 100, "10 150", "1@0 2@0 | 2"},
    {"new page", 0, 100, "10 N 10", "1@0 2@0 | 2"},
    {"new page on an empty page does nothing", 0, 100, "N 10", "1@0 | 1"},
    {"unclosed groups close at the end", 0, 100, "K[ 10 [ 10", "1@0 1@10 | 1"},
    {"summary after the last group on the last page", 0, 100, "K[ 40 ] K[ 40 ] 30",
     "1@0 1@40 2@0 | 2"},
};

class PaginatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(PaginatorTable, PlacesBands) {
    const Case& c = GetParam();
    EXPECT_EQ(run(c), c.expected) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// two case names must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Scripts, PaginatorTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string s = info.param.name;
                             // The cast matters because isalnum() is undefined for negative char
                             // values.
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

// Whether a group fits is known only when it ends, so its bands wait until endGroup(); a band
// outside such a group is placed at once.
TEST(Paginator, HoldsBackOnlyWhileAKeepTogetherGroupIsOpen) {
    int placed = 0;
    Paginator::Sink sink;
    sink.placed = [&](int, double) { ++placed; };
    Paginator pg(0, 100, sink);
    pg.beginGroup(true);
    pg.addBand(0, 10);
    EXPECT_TRUE(pg.isHolding());
    EXPECT_EQ(placed, 0);
    pg.endGroup();
    EXPECT_FALSE(pg.isHolding());
    EXPECT_EQ(placed, 1);
    pg.addBand(1, 10);
    EXPECT_EQ(placed, 2);
}

// Neither endGroup() nor finish() is called, so all eleven placements must come from addBand()
// itself. Ten bands fill the 100 exactly and could still share a page; the eleventh settles it.
TEST(Paginator, GivesUpHoldingOnceAGroupOutgrowsAPage) {
    int placed = 0;
    Paginator::Sink sink;
    sink.placed = [&](int, double) { ++placed; };
    Paginator pg(0, 100, sink);
    pg.beginGroup(true);
    for (int i = 0; i < 11; ++i)
        pg.addBand(i, 10);
    // 110 mm can never fit: the group flows and memory stays bounded
    EXPECT_FALSE(pg.isHolding());
    EXPECT_EQ(placed, 11);
}

} // namespace
