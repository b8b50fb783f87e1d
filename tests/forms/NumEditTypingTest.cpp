#include "forms/NumEditTyping.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zelto::forms;
using zelto::ui::NumberSeparators;

namespace {

const NumberSeparators kBR{QLatin1Char(','), QLatin1Char('.')};

// "12,5|0" marks the caret with "|"; "[12],50" a selection (the caret at its start).
NumEditState parse(const QString& marked) {
    NumEditState s;
    QString t;
    for (QChar c : marked) {
        if (c == QLatin1Char('|')) {
            s.caret = int(t.size());
        } else if (c == QLatin1Char('[')) {
            s.caret = int(t.size());
        } else if (c == QLatin1Char(']')) {
            s.selLength = int(t.size()) - s.caret;
        } else {
            t += c;
        }
    }
    s.text = t;
    return s;
}

QString show(const NumEditState& s) {
    QString t = s.text;
    if (s.selLength > 0) {
        t.insert(s.caret + s.selLength, QLatin1Char(']'));
        t.insert(s.caret, QLatin1Char('['));
    } else {
        t.insert(s.caret, QLatin1Char('|'));
    }
    return t;
}

TEST(NumEditTyping, EachKeyOnATableOfCases) {
    struct Case {
        const char* before;
        char16_t key;
        int decimals;
        const char* after;
        bool beep;
    } cases[] = {
        // empty text: the minus key types "-" (the empty text counts as selected)
        {"|", u'-', 2, "-|", false},
        {"|", u'5', 2, "5|", false},
        // the decimal places are full: a digit before the end takes the last one's place
        {"12,5|0", u'7', 2, "12,57|", false},
        {"12,50|", u'7', 2, "12,50|", true},
        {"12,50|", kBackspace, 2, "12,5|", false},
        // the separator moves behind the one already there
        {"12|,50", u',', 2, "12,|50", false},
        {"12|,50", u'.', 2, "12,|50", false},
        // without one, the text is cut so at most `decimals` digits follow it
        {"1|234", u',', 2, "1,|23", false},
        {"123|4", u',', 2, "123,|4", false},
        {"[1234]", u',', 2, ",|", false},
        // at 0 decimals no separator
        {"12|", u',', 0, "12|", true},
        {"12|", u'.', 0, "12|", true},
        // the minus key toggles the sign and types nothing
        {"250|", u'-', 2, "-250|", false},
        {"-250|", u'-', 2, "250|", false},
        {"|250", u'-', 2, "-|250", false},
        {"-|250", u'-', 2, "|250", false},
        {"0,0|0", u'-', 2, "0,0|0", false},
        {"[0,00]", u'-', 2, "-|", false},
        // nothing is typed in front of the minus sign; the minus key still toggles
        {"|-250", u'5', 2, "|-250", true},
        {"|-250", u'-', 2, "|250", false},
        {"[-2]50", u'5', 2, "5|50", false},
        // in front of a lone sign or a negative zero either
        {"|-", u'5', 2, "|-", true},
        {"|-0,00", u'5', 2, "|-0,00", true},
        // refused characters
        {"12|", kEnter, 2, "12|", true},
        {"12|", u'a', 2, "12|", true},
        {"12|", u' ', 2, "12|", true},
        {"12|", char16_t(1), 2, "12|", true}, // Ctrl+A
        {"12|", u'+', 2, "12|", true},
        // typing over a selection
        {"1[23]4", u'9', 2, "19|4", false},
        {"[12,50]", u'3', 2, "3|", false},
        // Backspace and Delete
        {"1[23]4", kBackspace, 2, "1|4", false},
        {"|12", kBackspace, 2, "|12", false},
        {"1|2", kDelete, 2, "1|", false},
        {"|-250", kDelete, 2, "|250", false},
        // a selection that takes in the sign goes before the separator is typed
        {"[-1]234", u',', 2, ",|23", false},
    };
    for (const Case& c : cases) {
        const NumEditKeyResult r =
            numEditKey(parse(QString::fromUtf8(c.before)), c.key, c.decimals, kBR);
        SCOPED_TRACE(QStringLiteral("%1 + key %2")
                         .arg(QString::fromUtf8(c.before))
                         .arg(int(c.key))
                         .toStdString());
        EXPECT_EQ(show(r.state), QString::fromUtf8(c.after));
        EXPECT_EQ(r.beep, c.beep);
    }
}

TEST(NumEditTyping, ClipboardKeysAreLeftToTheWidgetCutRemovingTheSelection) {
    NumEditKeyResult r = numEditKey(parse("1[23]4"), kCtrlC, 2, kBR);
    EXPECT_EQ(r.clipboard, ClipboardAction::Copy);
    EXPECT_EQ(show(r.state), QStringLiteral("1[23]4"));
    r = numEditKey(parse("1[23]4"), kCtrlX, 2, kBR);
    EXPECT_EQ(r.clipboard, ClipboardAction::Cut);
    EXPECT_EQ(show(r.state), QStringLiteral("1|4"));
    r = numEditKey(parse("12|"), kCtrlV, 2, kBR);
    EXPECT_EQ(r.clipboard, ClipboardAction::Paste);
    EXPECT_FALSE(r.beep);
}

TEST(NumEditTyping, PastedTextIsFilteredByTheSameRules) {
    struct Case {
        const char* before;
        const char* pasted;
        int decimals;
        const char* after;
        bool beep;
    } cases[] = {
        {"|", "1.234,56", 2, "1234,56|", false},
        {"|", "12abc3", 2, "123|", true},
        {"|", "-45", 2, "-45|", false},
        {"[99]", "7,125", 2, "7,12|", true},
        {"|", "1,5", 0, "15|", true}, // a page number: no separator at 0 decimals
        {"|", "1.5", 2, "1,5|", false},
        {"4|", "\n", 2, "4|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        const NumEditKeyResult r = numEditPaste(parse(QString::fromUtf8(c.before)),
                                                QString::fromUtf8(c.pasted), c.decimals, kBR);
        EXPECT_EQ(show(r.state), QString::fromUtf8(c.after));
        EXPECT_EQ(r.beep, c.beep);
    }
}

TEST(NumEditTyping, ValueReadsDigitsFirstSeparatorAndLeadingMinus) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},      {"-", 0},        {"12,50", 12.5}, {"-250", -250}, {"1.234,5", 1234.5},
        {"a1b2", 12}, {"1,2,3", 1.23}, {"2-", 2},       {",5", 0.5},    {"-0,00", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(numEditValue(QString::fromUtf8(c.text), QLatin1Char(',')), c.value);
    }
}

TEST(NumEditTyping, FixedAndGroupedForms) {
    EXPECT_EQ(numEditFixed(1234.5, 2, kBR), QStringLiteral("1234,50"));
    EXPECT_EQ(numEditGrouped(1234.5, 2, kBR), QStringLiteral("1.234,50"));
    EXPECT_EQ(numEditGrouped(-1234567.891, 2, kBR), QStringLiteral("-1.234.567,89"));
    EXPECT_EQ(numEditGrouped(999, 0, kBR), QStringLiteral("999"));
    EXPECT_EQ(numEditGrouped(3000, 0, kBR), QStringLiteral("3.000"));
    EXPECT_EQ(numEditFixed(-0.001, 2, kBR), QStringLiteral("0,00"));
    EXPECT_EQ(numEditFixed(7, 0, kBR), QStringLiteral("7"));
}

// Thousands of random key sequences: the text always reads as a number as
// typed, and the caret and selection stay inside the text.
TEST(NumEditTyping, RandomKeySequencesKeepTheTextANumber) {
    QRandomGenerator rng(20261215);
    const char16_t keys[] = {u'0',    u'1',   u'5',   u'9',   u',', u'.', u'-', kBackspace,
                             kDelete, kCtrlX, kCtrlC, kEnter, u'a', u' ', u'+', char16_t(1)};
    for (int sequence = 0; sequence < 4000; ++sequence) {
        const int decimals = sequence % 4;
        NumEditState s;
        QString trail;
        for (int step = 0; step < 30; ++step) {
            // the user also moves the caret and selects between keys
            const int n = int(s.text.size());
            if (rng.bounded(3) == 0) {
                s.caret = int(rng.bounded(n + 1));
                s.selLength = rng.bounded(3) == 0 ? int(rng.bounded(n - s.caret + 1)) : 0;
            }
            const char16_t key = keys[rng.bounded(int(std::size(keys)))];
            trail += QStringLiteral(" %1@%2+%3").arg(int(key)).arg(s.caret).arg(s.selLength);
            NumEditKeyResult r = rng.bounded(10) == 0
                                     ? numEditPaste(s, QStringLiteral("-1.2,3x4"), decimals, kBR)
                                     : numEditKey(s, key, decimals, kBR);
            s = r.state;
            ASSERT_TRUE(numEditWellFormed(s.text, decimals, kBR))
                << qPrintable(s.text) << " decimals " << decimals << " after" << qPrintable(trail);
            ASSERT_GE(s.caret, 0);
            ASSERT_LE(s.caret + s.selLength, s.text.size()) << qPrintable(trail);
        }
    }
}

TEST(NumEditTyping, WellFormedTexts) {
    EXPECT_TRUE(numEditWellFormed(QString(), 2, kBR));
    EXPECT_TRUE(numEditWellFormed(QStringLiteral("-"), 2, kBR));
    EXPECT_TRUE(numEditWellFormed(QStringLiteral("-12,5"), 2, kBR));
    EXPECT_FALSE(numEditWellFormed(QStringLiteral("12,555"), 2, kBR));
    EXPECT_FALSE(numEditWellFormed(QStringLiteral("1,5"), 0, kBR));
    EXPECT_FALSE(numEditWellFormed(QStringLiteral("5-"), 2, kBR));
    EXPECT_FALSE(numEditWellFormed(QStringLiteral("1.5"), 2, kBR));
}

} // namespace
