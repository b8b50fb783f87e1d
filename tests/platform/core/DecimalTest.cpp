// The suite's exact decimal and its date-time: sums in decimal, the shortest
// round-trip text, the exact quotient rounded once.
#include "platform/core/Decimal.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace zelto;

namespace {

// Day 0 is 30 December 1899, and the time is the fraction of a day: 18:00 is 0.75.
TEST(DateTimeTest, DaysSinceTheEpochWithTheTimeAsFraction) {
    EXPECT_EQ(DateTime::fromYmdHms(1899, 12, 30).days(), 0.0);
    EXPECT_EQ(DateTime::fromYmdHms(2025, 12, 15).days(), 46006.0);
    EXPECT_DOUBLE_EQ(DateTime::fromYmdHms(2025, 12, 15, 18, 0, 0).days(), 46006.75);
    EXPECT_EQ(DateTime(46006.75).toIsoString(), QStringLiteral("2025-12-15 18:00:00"));
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1, 29 December,
    // plus 0.25 of a day, 06:00. Read as a plain number it would be 18:00 on the 28th.
    EXPECT_EQ(DateTime(-1.25).toIsoString(), QStringLiteral("1899-12-29 06:00:00"));
    // Both the marker of an empty edit and a plain 0 mean no date, so midnight of day 0 cannot be
    // told from a missing one.
    EXPECT_FALSE(DateTime(DateTime::kEmptyEdit).isGiven());
    EXPECT_FALSE(DateTime(0).isGiven());
    // A day the month does not have is refused, not carried over into March.
    EXPECT_EQ(DateTime::fromIsoString(QStringLiteral("2026-02-30")), std::nullopt);
    EXPECT_EQ(DateTime::fromIsoString(QStringLiteral("2026-12-15 23:59:59"))->toIsoString(),
              QStringLiteral("2026-12-15 23:59:59"));
    // This is about 0.009 seconds short of midnight. The text rounds to whole seconds, and the
    // carry has to reach the date as well, not stop at 24:00:00.
    EXPECT_EQ(DateTime(46006.9999999).toIsoString(), QStringLiteral("2025-12-16 00:00:00"));
}

TEST(DecimalTest, SumsInDecimalNotInBinary) {
    // fromDouble takes the decimal a person would read in the double, so these are exactly 0.1,
    // 0.2 and 0.3. Summed as doubles, the first two give 0.30000000000000004.
    const auto a = Decimal::fromDouble(0.1), b = Decimal::fromDouble(0.2),
               c = Decimal::fromDouble(0.3);
    EXPECT_TRUE(Decimal::sub(*Decimal::add(a, b), c)->isZero());
    EXPECT_EQ(Decimal::add(a, b)->toDouble(), 0.3);
    EXPECT_EQ(Decimal::mul(Decimal::fromDouble(1.1), Decimal::fromInt(3))->toDouble(), 3.3);
    // The double nearest to 1.005 lies slightly below it and would round to 1.00; its decimal is a
    // true half and goes up. Halves go away from zero, hence -3 for -2.5 next.
    EXPECT_EQ(Decimal::fromDouble(1.005).rounded(2).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Decimal::fromDouble(-2.5).rounded(0).toString(), QStringLiteral("-3"));
    // Negative places count to the left of the point: -2 cuts at the hundreds.
    EXPECT_EQ(Decimal::fromDouble(1234.5678).truncated(-2).toString(), QStringLiteral("1200"));
    // Past 36 digits the exact sum gives up rather than lie.
    EXPECT_EQ(Decimal::add(Decimal::fromDouble(1e30), Decimal::fromDouble(1e-30)), std::nullopt);
}

// Whole numbers are written out up to 1e20 and take an exponent from 1e21 on. The last case needs
// all 17 digits: a shorter text would read back as 0.3, another double.
TEST(DecimalTest, ShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {-0.5, "-0.5"},
        {3.0, "3"},
        {1234567.89, "1234567.89"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1e-30, "1e-30"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(formatShortest(v), QString::fromLatin1(text)) << text;
}

TEST(DecimalTest, FastConversionAgreesWithShortestRoundTrip) {
    // A fixed seed, so a value that fails comes back on the next run.
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<long long> cents(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<int> places(0, 9);
    std::uniform_int_distribution<std::uint64_t> bits;
    // The reference: to_chars without a format gives the shortest text that reads back as the same
    // double. Its layout may differ, 1e+20 for instance, so it goes through parse and toString to
    // compare like with like.
    auto shortest = [](double v) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no closing zero; r.ptr is the end of the text.
        return zelto::Decimal::parse(buf, r.ptr)->toString();
    };
    for (int i = 0; i < 200000; ++i) {
        double v;
        // Even rounds give amounts with up to 9 places, the everyday input; odd rounds take any 64
        // bits as a double and so reach very large and very small exponents.
        if (i % 2 == 0) {
            v = double(cents(random)) / std::pow(10.0, places(random));
        } else {
            const std::uint64_t b = bits(random);
            std::memcpy(&v, &b, sizeof v);
            // Random bits also make infinities and NaN, which have no decimal text.
            if (!std::isfinite(v) || v == 0)
                continue;
        }
        const Decimal d = Decimal::fromDouble(v);
        ASSERT_EQ(d.toString(), shortest(v)) << v;
        ASSERT_EQ(d.toDouble(), v) << v;
    }
}

// A chain of * and / is one exact quotient rounded once, half away from zero,
// to the digits asked: amounts that fit 128 bits, products past them, divisors
// past 64 bits, small digit counts whose rounding carries into a new digit.
struct RatioCase {
    std::vector<const char*> factors;
    std::vector<const char*> divisors;
    // Significant digits, not places: leading zeros are free, so 1/7000000 shows 38 digits after
    // its zeros, and 12355 to 3 digits is 12400.
    int digits;
    const char* expected;
};

// Rounding once matters in 58 * 3 / 3: dividing first would give 19.33... cut at 38 digits, and
// three times that falls short of 58. The carry cases gain a digit: 199/2 is 99.5, which to 2
// digits is 100. An empty divisor list leaves the bare product.
TEST(DecimalTest, RatioIsTheExactQuotientRoundedOnce) {
    const RatioCase cases[] = {
        {{"1"}, {"3"}, 38, "0.33333333333333333333333333333333333333"},
        {{"2"}, {"3"}, 38, "0.66666666666666666666666666666666666667"},
        {{"-1"}, {"6"}, 38, "-0.16666666666666666666666666666666666667"},
        {{"58", "3"}, {"3"}, 38, "58"},
        // a quantity times an average cost that ends on a half millionth
        {{"13", "165279130000"}, {"416000000"}, 38, "5164.9728125"},
        {{"165279130000"}, {"416000000"}, 38, "397.30560096153846153846153846153846154"},
        {{"99999999999999999999999999999999999999"},
         {"7"},
         38,
         "14285714285714285714285714285714285714"},
        {{"1"}, {"7000000"}, 38, "0.00000014285714285714285714285714285714285714"},
        {{"0.000001"}, {"3"}, 38, "0.00000033333333333333333333333333333333333333"},
        {{"100000000000000000001", "100000000000000000003"},
         {},
         38,
         "10000000000000000000400000000000000000000"},
        {{"1"},
         {"36893488147419103232"},
         38,
         "0.000000000000000000027105054312137610850186320021748542786"},
        {{"1"},
         {"18446744073709551615"},
         38,
         "0.000000000000000000054210108624275221703311375920552804341"},
        {{"-12.5", "3.3"}, {"0.7"}, 38, "-58.928571428571428571428571428571428571"},
        {{"19"}, {"2"}, 1, "10"},
        {{"199"}, {"2"}, 2, "100"},
        {{"12345"}, {"1"}, 3, "12300"},
        {{"12355"}, {"1"}, 3, "12400"},
        {{"2"}, {"3"}, 1, "0.7"},
        {{"1"}, {"8"}, 38, "0.125"},
        {{"123456789012345678901234567890"}, {"0.001"}, 38, "123456789012345678901234567890000"},
    };
    auto decimals = [](const std::vector<const char*>& texts) {
        std::vector<Decimal> out;
        for (const char* t : texts)
            out.push_back(*Decimal::parse(QString::fromLatin1(t)));
        return out;
    };
    for (const RatioCase& c : cases) {
        const auto r = Decimal::ratio(decimals(c.factors), decimals(c.divisors), c.digits);
        // ASSERT, because the next line reads the value.
        ASSERT_TRUE(r.has_value()) << c.expected;
        EXPECT_EQ(r->toString(), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(Decimal::ratio(decimals({"1"}), decimals({"0"})), std::nullopt);
}

// The quotient of random amounts against a plain long division, one digit at
// a time: 38 significant digits, the next one rounding.
TEST(DecimalTest, RatioAgreesWithLongDivision) {
    __extension__ typedef unsigned __int128 U;
    std::mt19937_64 random(20261216);
    // Twelve digits at most, so a product stays below 10^24 and fits the 128 bits of U with room
    // for the steps below.
    std::uniform_int_distribution<std::int64_t> amount(-999999999999LL, 999999999999LL);
    std::uniform_int_distribution<int> places(0, 8);
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t a = amount(random), b = amount(random), c = amount(random);
        if (c == 0)
            continue;
        const int pa = places(random), pb = places(random), pc = places(random);
        const Decimal got = *Decimal::ratio(
            {Decimal::fromScaled(a, pa), Decimal::fromScaled(b, pb)}, {Decimal::fromScaled(c, pc)});
        // |a * b| / |c|, digit by digit
        const U num = U(a < 0 ? -a : a) * U(b < 0 ? -b : b);
        const U den = U(c < 0 ? -c : c);
        std::string digits;
        int pointAfter = 0; // digits before the point
        U whole = num / den, rest = num % den;
        if (whole != 0) {
            std::string w;
            for (U v = whole; v != 0; v /= 10)
                w.insert(w.begin(), char('0' + int(v % 10)));
            digits = w;
            pointAfter = int(w.size());
        }
        while (digits.size() < 39) {
            rest *= 10;
            const int d = int(rest / den);
            rest %= den;
            // A zero ahead of the first significant digit takes no room among the 39 and moves the
            // point instead: 1/700 drops two zeros, pointAfter becomes -2, and 0.142857e-2 is the
            // value.
            if (digits.empty() && d == 0) {
                --pointAfter;
                continue;
            }
            digits.push_back(char('0' + d));
        }
        // round the 39 digits to 38
        const bool up = digits[38] >= '5';
        digits.resize(38);
        if (up) {
            std::size_t k = digits.size();
            // Nines turn to zeros while the carry moves left. If all 38 were nines, the number
            // becomes a 1 and zeros with one more digit before the point, and the last zero goes
            // to keep 38.
            while (k > 0 && digits[k - 1] == '9')
                digits[--k] = '0';
            if (k == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++pointAfter;
            } else {
                ++digits[k - 1];
            }
        }
        // Negative when an odd number of the three amounts is.
        const bool negative = ((a < 0) != (b < 0)) != (c < 0);
        // The digits stand after "0.", so pointAfter is the exponent, less the places of the
        // factors, plus those of the divisor. For 0.01 * 1 / 4 the integers give 0.25, and pa = 2
        // makes it 0.25e-2, which is 0.0025.
        const QString text =
            QStringLiteral("%1%2e%3")
                .arg(negative && a != 0 && b != 0 ? QStringLiteral("-") : QString())
                .arg(QString::fromStdString("0." + digits))
                .arg(pointAfter - pa - pb + pc);
        const Decimal expected = (a == 0 || b == 0) ? Decimal() : *Decimal::parse(text);
        ASSERT_EQ(got, expected) << a << "e-" << pa << " * " << b << "e-" << pb << " / " << c
                                 << "e-" << pc;
    }
}

} // namespace
