// Display formats and exact amounts.
#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace zelto::report;
using zelto::Decimal;

namespace {

// The comma and point in a mask only mark where separators go, and the locale supplies the
// characters: under the same mask 1234.5 prints as "1.234,50" with kBr, while kEn keeps the comma
// for thousands.
const QLocale kEn(QLocale::English, QLocale::UnitedStates);
const QLocale kBr(QLocale::Portuguese, QLocale::Brazil);

// The locale is held by pointer, so a row must name a constant that lives as long as the table.
struct NumberCase {
    const char* mask;
    double value;
    const QLocale* locale;
    const char* expected;
};

// A mask has up to three sections split by semicolons: positive, negative and zero. With no
// negative section the minus sign goes in front, so -5 under "0.00" gives "-5.00". A "0" forces a
// digit ("00" turns 5 into "05"), while "#" drops an absent one ("#.##" turns 0.5 into ".5").
const NumberCase kNumbers[] = {
    {"#,0.00;(#,0.00)", 1234567.891, &kEn, "1,234,567.89"},
    {"#,0.00;(#,0.00)", -1234.5, &kEn, "(1,234.50)"},
    {"#,0.00;(#,0.00)", 0, &kEn, "0.00"},
    {"#,0.00;(#,0.00)", -0.001, &kEn, "0.00"}, // rounds to zero: no parentheses
    {"#,0.00;(#,0.00)", 0.005, &kEn, "0.01"},  // half away from zero
    {"#,0.00;(#,0.00)", -0.005, &kEn, "(0.01)"},
    {"#,0.00;(#,0.00)", 2.675, &kEn, "2.68"}, // decimal 2.675, not binary 2.67499..
    {"#,0.00;(#,0.00)", 999.995, &kEn, "1,000.00"},
    {"#,0.00;(#,0.00)", 123.4, &kEn, "123.40"},
    {"#,0.00;(#,0.00)", 0.07, &kEn, "0.07"},
    {"#,0.00;(#,0.00)", 1234.5, &kBr, "1.234,50"},
    {"#,0.00;(#,0.00)", -98765432.1, &kBr, "(98.765.432,10)"},
    {"0.00", 5, &kEn, "5.00"},
    {"0.00", -5, &kEn, "-5.00"},
    {"#,##0", 1234.4, &kEn, "1,234"},
    {"#.##", 1.5, &kEn, "1.5"},
    {"#.##", 0.5, &kEn, ".5"},
    {"#,0.00;-#,0.00;\"zero\"", 0, &kEn, "zero"},
    {"R$ #,0.00", 12, &kEn, "R$ 12.00"},
    {"0", 0.5, &kEn, "1"},
    {"0", -0.5, &kEn, "-1"},
    {"00", 5, &kEn, "05"},
    {"#,0.00;(#,0.00)", 1e12, &kEn, "1,000,000,000,000.00"},
};

TEST(NumberFormat, Table) {
    for (const NumberCase& c : kNumbers)
        EXPECT_EQ(NumberFormat(QString::fromLatin1(c.mask)).format(c.value, *c.locale),
                  QString::fromLatin1(c.expected))
            << c.mask << " " << c.value;
}

// In doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17, so isZero() holds only if each amount becomes
// decimal before it is added.
TEST(ReportAmount, SumsCancelExactly) {
    Decimal a = amountOf(0.1) + amountOf(0.2) + amountOf(-0.3);
    EXPECT_TRUE(a.isZero());
    Decimal s;
    for (int i = 0; i < 100000; ++i)
        s += amountOf(0.01);
    EXPECT_EQ(s.toString(), QStringLiteral("1000"));
    // A large amount must not swallow a small one: 12345678.91 - 12345678.9 leaves exactly 0.01,
    // which the last term cancels.
    Decimal big = amountOf(12345678.91) + amountOf(-12345678.9) + amountOf(-0.01);
    EXPECT_TRUE(big.isZero());
}

TEST(ReportAmount, FromVariant) {
    EXPECT_FALSE(amountOf(QVariant()).has_value());
    // This variant has a type but no value, so it is valid and null at once; a check on isValid()
    // alone would read it as 0.
    EXPECT_FALSE(amountOf(QVariant(QMetaType(QMetaType::Double))).has_value());
    EXPECT_FALSE(amountOf(QVariant("abc")).has_value());
    EXPECT_EQ(amountOf(QVariant(qlonglong(42)))->toString(), QStringLiteral("42"));
    // The text form drops trailing zeros, so equal amounts written differently give the same
    // string.
    EXPECT_EQ(amountOf(QVariant("-12.50"))->toString(), QStringLiteral("-12.5"));
    EXPECT_EQ(amountOf(QVariant(1e-3))->toString(), QStringLiteral("0.001"));
    EXPECT_EQ(amountOf(QVariant(1.5e6))->toString(), QStringLiteral("1500000"));
    EXPECT_EQ(parseAmount(QStringLiteral("1e3"))->toString(), QStringLiteral("1000"));
}

struct DateCase {
    const char* mask;
    const char* expected;
};

TEST(FormatDateTime, Table) {
    // Day, month, minute and second are single digits and the day differs from the month, so
    // missing padding or swapped parts show up.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    const DateCase cases[] = {
        {"dd/mm/yyyy hh:nn", "05/03/2024 14:07"},
        {"d/m/yy", "5/3/24"},
        {"hh:mm", "14:07"}, // 'm' after an hour is minutes
        {"hh:nn:ss", "14:07:09"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"'Dia' dd", "Dia 05"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(formatDateTime(t, QString::fromLatin1(c.mask)), QString::fromLatin1(c.expected))
            << c.mask;
}

TEST(PlainText, Values) {
    EXPECT_EQ(plainText(QVariant(9999.0), kEn), QStringLiteral("9999"));
    EXPECT_EQ(plainText(QVariant(1.25), kBr), QStringLiteral("1,25"));
    EXPECT_EQ(plainText(QVariant(), kEn), QString());
    // Midnight counts as a date without a time, and the day comes first even under the United
    // States locale.
    EXPECT_EQ(plainText(QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))), kEn),
              QStringLiteral("31/01/2024"));
}

} // namespace
