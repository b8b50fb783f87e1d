// Values the routines pass around: variants, the CSV of them, the server's formats.
#include "platform/core/DateTime.h"
#include "platform/core/Decimal.h"
#include "platform/db/Variant.h"
#include "platform/db/csv/CsvWriter.h"
#include "platform/db/dialect/OracleFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

using namespace zelto;
using namespace zelto::db;

namespace {

// Several values are picked to lie outside the next smaller or signed type, so a mix-up would
// change them: 60000 is above 32767, 4000000000 above 2147483647, and 18000000000000000000 above
// the signed 64-bit limit. Booleans and dates count as neither numeric nor text, and Empty and
// Null are two different kinds.
TEST(VariantTest, EveryKindIsToldApart) {
    struct K {
        Variant v;
        VarType t;
        bool numeric, text;
    };
    const K kinds[] = {
        {Variant(), VarType::Empty, false, false},
        {Variant::null(), VarType::Null, false, false},
        {Variant::fromBool(true), VarType::Boolean, false, false},
        {Variant::fromShortInt(-8), VarType::ShortInt, true, false},
        {Variant::fromByte(200), VarType::Byte, true, false},
        {Variant::fromSmallInt(-300), VarType::SmallInt, true, false},
        {Variant::fromWord(60000), VarType::Word, true, false},
        {Variant::fromInteger(-70000), VarType::Integer, true, false},
        {Variant::fromLongWord(4000000000u), VarType::LongWord, true, false},
        {Variant::fromInt64(-5000000000LL), VarType::Int64, true, false},
        {Variant::fromUInt64(18000000000000000000ULL), VarType::UInt64, true, false},
        {Variant::fromSingle(1.5f), VarType::Single, true, false},
        {Variant::fromDouble(2.25), VarType::Double, true, false},
        {Variant::fromCurrency(12345), VarType::Currency, true, false},
        {Variant(DateTime(46006.5)), VarType::Date, false, false},
        {Variant::fromAnsiString("abc"), VarType::AnsiString, false, true},
        {Variant::fromUnicodeString(QStringLiteral("ação")), VarType::UnicodeString, false, true},
        {Variant::fromOleStr(QStringLiteral("ole")), VarType::OleStr, false, true},
        {Variant::fromArray({Variant(1), Variant(2)}), VarType::Array, false, false},
        {Variant::fromReference(std::make_shared<Variant>(3)), VarType::Reference, false, false},
    };
    for (const K& k : kinds) {
        // Adds the kind's name to a failure, since the expectations in the loop would otherwise
        // not say which entry broke.
        SCOPED_TRACE(varTypeName(k.t).toStdString());
        EXPECT_EQ(k.v.type(), k.t);
        EXPECT_EQ(k.v.isNumeric(), k.numeric);
        EXPECT_EQ(k.v.isText(), k.text);
    }
    // Currency is built from ten-thousandths, so 12345 stands for 1.2345.
    EXPECT_EQ(Variant::fromCurrency(12345).toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(Variant::fromUInt64(18000000000000000000ULL).toString(),
              QStringLiteral("18000000000000000000"));
    EXPECT_EQ(Variant::fromArray({Variant(1), Variant(2)}).items().size(), 2u);
}

// An amount past the fifteen digits a double keeps travels as a decimal and
// gives its exact value to every kind of reader; the other kinds give theirs.
TEST(VariantTest, AnExactDecimalKeepsEveryDigit) {
    const Decimal vinte = *Decimal::parse(QStringLiteral("12345678901234567890.12"));
    const Variant v = Variant::fromDecimal(vinte);
    EXPECT_EQ(v.type(), VarType::Decimal);
    EXPECT_TRUE(v.isNumeric());
    EXPECT_EQ(v.toString(), QStringLiteral("12345678901234567890.12"));
    EXPECT_EQ(v.toDecimal(), vinte);
    // The fraction is cut off toward zero: -7.9 becomes -7, where rounding or taking the floor
    // would give -8.
    EXPECT_EQ(Variant::fromDecimal(*Decimal::parse(QStringLiteral("-7.9"))).toInt64(), -7);
    struct Case {
        Variant value;
        const char* exact; // nullptr: no number
    };
    // The double 0.1 must convert by its short decimal form, not by its binary expansion
    // 0.1000000000000000055... Text is read with the blanks around it ignored and loses its
    // trailing zeros, so " 2.50 " gives 2.5. Text that is no number, a null and a date give no
    // decimal at all, rather than zero.
    const Case cases[] = {
        {Variant(0.1), "0.1"},
        {Variant::fromInt64(-42), "-42"},
        {Variant::fromCurrency(123456), "12.3456"},
        {Variant(QStringLiteral(" 2.50 ")), "2.5"},
        {Variant(QStringLiteral("abc")), nullptr},
        {Variant::null(), nullptr},
        {Variant(DateTime(45000.0)), nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> d = c.value.toDecimal();
        if (c.exact == nullptr)
            EXPECT_FALSE(d.has_value()) << c.value.toString().toStdString();
        else
            EXPECT_EQ(d ? d->toString() : QString(), QString::fromLatin1(c.exact));
    }
    // Sums on the decimals: the cents stay where the doubles lose them.
    Decimal soma;
    // 12345678901234567890.12 + 0.01 - 0.10 = 12345678901234567890.03. Doubles of this size lie
    // 2048 apart, so neither of the two small amounts would change the sum there.
    for (const char* t : {"12345678901234567890.12", "0.01", "-0.10"})
        soma += *Variant::fromDecimal(*Decimal::parse(QString::fromLatin1(t))).toDecimal();
    EXPECT_EQ(soma.toString(), QStringLiteral("12345678901234567890.03"));
}

// A currency value is rounded on its decimal, half away from zero, never on
// the binary product (2.00005 * 10000 is 20000.4999... as doubles).
TEST(VariantTest, CurrencyRoundsTheDecimalValue) {
    // 2.00005 is 20000.5 ten-thousandths and goes up to 20001, and its negative goes to -20001.
    // 1.23444 is 12344.4 and goes down to 12344.
    const struct {
        double value;
        qint64 tenThousandths;
    } cases[] = {{2.00005, 20001}, {-2.00005, -20001}, {1.23444, 12344}, {0.1, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(Variant(c.value).currencyTenThousandths(), c.tenThousandths) << c.value;
}

// The product's one CSV: texts quoted only when they must be, and a text a
// spreadsheet program would run as a formula written behind an apostrophe;
// numbers, negative ones too, as plain digits.
TEST(CsvTest, TextsThatLookLikeFormulasAreWrittenAsText) {
    // The guard depends on the kind of value as well as its first character: the text "-2+3" gets
    // the apostrophe, the number -12.5 does not, and "a=1" is left alone because the sign isn't in
    // front. A guarded text is quoted even without a comma or quote in it. The apostrophe goes
    // inside the quotes and inner quotes are doubled, as the HYPERLINK case shows. A null becomes
    // an empty cell.
    const struct {
        Variant value;
        const char* csv;
    } cases[] = {
        {Variant(QStringLiteral("Alfa Comércio")), "Alfa Comércio"},
        {Variant(QStringLiteral("Silva, João")), "\"Silva, João\""},
        {Variant(QStringLiteral("diz \"oi\"")), "\"diz \"\"oi\"\"\""},
        {Variant(QStringLiteral("=1+1")), "\"'=1+1\""},
        {Variant(QStringLiteral("+55 11 5555")), "\"'+55 11 5555\""},
        {Variant(QStringLiteral("-2+3")), "\"'-2+3\""},
        {Variant(QStringLiteral("@SUM(A1:A9)")), "\"'@SUM(A1:A9)\""},
        {Variant(QStringLiteral("\t=cmd")), "\"'\t=cmd\""},
        {Variant(QStringLiteral("\r=cmd")), "\"'\r=cmd\""},
        {Variant(QStringLiteral("=HYPERLINK(\"x\",\"y\")")),
         "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {Variant(QStringLiteral("a=1")), "a=1"},
        {Variant(-12.5), "-12.5"},
        {Variant::fromInt64(-3), "-3"},
        {Variant::fromDecimal(*Decimal::parse(QStringLiteral("-12345678901234567890.12"))),
         "-12345678901234567890.12"},
        {Variant(DateTime::fromYmdHms(2025, 12, 31, 0, 0, 0)), "2025-12-31 00:00:00"},
        {Variant::null(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csv::value(c.value).toStdString(), std::string(c.csv));
}

// A model without FM, MI or S reserves one place for the sign, which is why 5 in "00" gives " 05".
// A number too wide fills every place with "#": 123 in "00" gives three, two digits and the sign.
// A zero before the decimal point is dropped where the model has a 9, so -0.5 gives " -.50". FM
// removes the padding but keeps zeros asked for by a 0 in the model.
TEST(OracleFormatTest, NumberFormatModels) {
    const std::tuple<double, const char*, const char*> cases[] = {
        {5, "00", " 05"},
        {-5, "00", "-05"},
        {123, "00", "###"},
        {0, "99", "  0"},
        {1234.567, "9,999.99", " 1,234.57"},
        {-0.5, "9.99", " -.50"},
        {7, "FM000", "007"},
        {1234.5, "FM9G999D00", "1,234.50"},
        {-12, "99MI", "12-"},
        {12, "S99", "+12"},
    };
    // A refused model shows up as "<invalid>" in the comparison, so the failure names the case
    // instead of reading an empty optional.
    for (const auto& [v, fmt, text] : cases)
        EXPECT_EQ(dialect::formatNumber(Decimal::fromDouble(v), QString::fromLatin1(fmt))
                      .value_or(QStringLiteral("<invalid>")),
                  QString::fromLatin1(text))
            << v << " " << fmt;
    // An unknown letter in the model gives no value; the function doesn't throw.
    EXPECT_EQ(dialect::formatNumber(Decimal::fromInt(1), QStringLiteral("9X9")), std::nullopt);
}

TEST(OracleFormatTest, DateFormatModelsBothWays) {
    const DateTime d = DateTime::fromYmdHms(2026, 3, 7, 14, 5, 9);
    EXPECT_EQ(*dialect::formatDate(d, QStringLiteral("DD/MM/YYYY HH24:MI:SS")),
              QStringLiteral("07/03/2026 14:05:09"));
    // FM drops the leading zero of the day and the blanks that normally pad a month name. The
    // quoted part is copied as it stands, and the month comes out in Portuguese capitals.
    EXPECT_EQ(*dialect::formatDate(d, QStringLiteral("FMDD \"de\" MONTH")),
              QStringLiteral("7 de MARÇO"));
    // AM in the model only marks the place of the indicator: 14:05 prints 02:05 with PM.
    EXPECT_EQ(*dialect::formatDate(d, QStringLiteral("HH:MI AM")), QStringLiteral("02:05 PM"));
    // A time missing from the model is read as midnight.
    EXPECT_EQ(dialect::parseDate(QStringLiteral("07/03/2026"), QStringLiteral("DD/MM/YYYY"))
                  ->toIsoString(),
              QStringLiteral("2026-03-07 00:00:00"));
    // Parsing is strict: a day the month doesn't have is refused rather than carried into March,
    // and so is text left over after the model is used up.
    EXPECT_EQ(dialect::parseDate(QStringLiteral("31/02/2026"), QStringLiteral("DD/MM/YYYY")),
              std::nullopt);
    EXPECT_EQ(dialect::parseDate(QStringLiteral("07/03/2026 x"), QStringLiteral("DD/MM/YYYY")),
              std::nullopt);
    EXPECT_EQ(dialect::defaultDateText(DateTime::fromYmdHms(2026, 3, 7)),
              QStringLiteral("07/03/2026"));
}

} // namespace
