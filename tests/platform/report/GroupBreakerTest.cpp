// Group breaks as a plain class: the break values of each row in, the
// outermost group that breaks out.
#include "platform/report/GroupBreaker.h"

#include <gtest/gtest.h>
#include <vector>

using zelto::report::GroupBreaker;
using zelto::report::sameBreakValue;

namespace {

// Each row lists its break values from the outermost group inwards, one for each level.
struct Case {
    const char* name;
    int levels;
    std::vector<std::vector<QVariant>> rows;
    std::vector<int> expected; // outermost breaking level per row; `levels` when none
};

const QVariant N; // null

// A row is compared only with the one before it. In the last case 1.0 returns after 2.0 and breaks
// level 0 again, although it was seen earlier; the third row keeps 2.0 and changes 201 to 299, so
// only level 1 breaks.
std::vector<Case> cases() {
    return {
        {"first row opens every group", 2, {{"A", 1}}, {0}},
        {"same values: no break", 1, {{"A"}, {"A"}, {"A"}}, {0, 1, 1}},
        {"break on value change", 1, {{"A"}, {"A"}, {"B"}}, {0, 1, 0}},
        {"value coming back opens a new group", 1, {{"A"}, {"B"}, {"A"}}, {0, 0, 0}},
        {"inner break only", 2, {{"A", 1}, {"A", 1}, {"A", 2}}, {0, 2, 1}},
        {"outer break breaks the inner group too", 2, {{"A", 1}, {"B", 1}}, {0, 0}},
        {"nulls form one group", 1, {{N}, {N}, {1}, {N}}, {0, 1, 0, 0}},
        {"null after a value breaks", 2, {{1, 299}, {1, N}, {1, N}}, {0, 1, 2}},
        {"numbers compare by value", 1, {{1}, {1.0}, {QVariant(qlonglong(1))}}, {0, 1, 1}},
        {"grand group coming back after liabilities",
         2,
         {{1.0, 199.0}, {2.0, 201.0}, {2.0, 299.0}, {1.0, N}},
         {0, 0, 1, 0}},
    };
}

// One breaker takes all the rows of a case in order, because each answer depends on the row fed
// before.
TEST(GroupBreaker, Table) {
    for (const Case& c : cases()) {
        GroupBreaker b(c.levels);
        std::vector<int> got;
        for (const auto& row : c.rows)
            got.push_back(b.feed(row));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(GroupBreaker, ResetStartsOver) {
    GroupBreaker b(1);
    EXPECT_EQ(b.feed({"A"}), 0);
    EXPECT_EQ(b.feed({"A"}), 1);
    // Without the reset the third "A" would return 1, the number of levels, meaning no break.
    b.reset();
    EXPECT_EQ(b.feed({"A"}), 0);
}

// Null matches only null, not zero; numbers match across types, and text is compared with regard
// to case.
TEST(GroupBreaker, SameBreakValue) {
    EXPECT_TRUE(sameBreakValue(QVariant(), QVariant()));
    EXPECT_FALSE(sameBreakValue(QVariant(), QVariant(0)));
    EXPECT_FALSE(sameBreakValue(QVariant(""), QVariant()));
    EXPECT_TRUE(sameBreakValue(QVariant(2), QVariant(2.0)));
    EXPECT_FALSE(sameBreakValue(QVariant("a"), QVariant("A")));
}

} // namespace
