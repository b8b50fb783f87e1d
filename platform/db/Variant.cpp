/*
 * Converts a tagged value into the plain types its callers ask for. type_ says what the value
 * means and data_ holds it, but several types share one storage: Currency is a qint64 count of
 * ten-thousandths and Date is a double. The conversions therefore look at type_ wherever the
 * stored form alone would mislead. Values without a sensible result, unreadable text among them,
 * give zero, an empty result or nullopt rather than an exception, so a caller that must tell bad
 * text from 0 has to check for itself.
 */
#include "Variant.h"

#include "platform/core/Decimal.h"
#include "platform/core/Rounding.h"

#include <cmath>

namespace zelto {

Variant Variant::fromArray(std::vector<Variant> items) {
    return Variant(VarType::Array, std::make_shared<std::vector<Variant>>(std::move(items)));
}

Variant Variant::fromReference(std::shared_ptr<Variant> target) {
    return Variant(VarType::Reference, std::move(target));
}

// Says nothing about storage: UInt64 counts as integral but is held as quint64, and Currency is
// held as qint64 but does not count.
bool Variant::isIntegral() const {
    switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
    case VarType::UInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::isNumeric() const {
    return isIntegral() || type_ == VarType::Single || type_ == VarType::Double ||
           type_ == VarType::Currency || type_ == VarType::Decimal;
}

bool Variant::isText() const {
    return type_ == VarType::AnsiString || type_ == VarType::UnicodeString ||
           type_ == VarType::OleStr;
}

bool Variant::toBool() const {
    if (auto b = std::get_if<bool>(&data_))
        return *b;
    // The fraction is cut before the comparison, so 1.5 is true and 0.5 is false.
    return toInt64() != 0;
}

qint64 Variant::toInt64() const {
    // Has to precede the qint64 test below, which would return the raw count: 12345 stands for
    // 1.2345 and must give 1, not 12345. Integer division cuts toward zero, as trunc does for
    // doubles.
    if (type_ == VarType::Currency)
        return std::get<qint64>(data_) / 10000;
    if (auto i = std::get_if<qint64>(&data_))
        return *i;
    if (auto u = std::get_if<quint64>(&data_))
        return qint64(*u);
    if (auto d = std::get_if<double>(&data_))
        return qint64(std::trunc(*d));
    if (auto b = std::get_if<bool>(&data_))
        return *b ? 1 : 0;
    if (auto d = std::get_if<Decimal>(&data_))
        return d->truncated(0).scaled(0);
    if (isText())
        return toString().trimmed().toLongLong();
    return 0;
}

quint64 Variant::toUInt64() const {
    // Read directly, so values above the qint64 range come back unchanged. Other kinds pass
    // through toInt64(), where a negative number wraps: -1 becomes 18446744073709551615.
    if (auto u = std::get_if<quint64>(&data_))
        return *u;
    return quint64(toInt64());
}

double Variant::toDouble() const {
    if (type_ == VarType::Currency)
        return double(std::get<qint64>(data_)) / 10000.0;
    if (auto d = std::get_if<double>(&data_))
        return *d;
    // A double holds whole numbers exactly up to 2^53; beyond that the result may be rounded,
    // while toDecimal() keeps each digit.
    if (auto i = std::get_if<qint64>(&data_))
        return double(*i);
    if (auto u = std::get_if<quint64>(&data_))
        return double(*u);
    if (auto b = std::get_if<bool>(&data_))
        return *b ? 1.0 : 0.0;
    if (auto d = std::get_if<Decimal>(&data_))
        return d->toDouble();
    if (isText())
        return toString().trimmed().toDouble();
    return 0.0;
}

qint64 Variant::currencyTenThousandths() const {
    if (type_ == VarType::Currency)
        return std::get<qint64>(data_);
    // Rounded on the decimal value, never on the binary product (2.00005
    // times 10000 is 20000.499999... in binary).
    const std::optional<Decimal> d = toDecimal();
    // Kinds without a decimal value, such as Null, Date or unreadable text, count as 0.
    return d ? rounding::tenThousandths(*d) : 0;
}

// The exact route for arithmetic. Date is refused by its type, since its stored double would
// otherwise pass for an amount.
std::optional<Decimal> Variant::toDecimal() const {
    switch (type_) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Date:
    case VarType::Array:
    case VarType::Reference:
        return std::nullopt;
    case VarType::Decimal:
        return std::get<Decimal>(data_);
    case VarType::Currency:
        // The stored count with four decimal places: 12345 becomes 1.2345, without passing through
        // a double.
        return Decimal::fromScaled(std::get<qint64>(data_), 4);
    case VarType::Single:
    case VarType::Double:
        return Decimal::fromDouble(std::get<double>(data_));
    case VarType::Boolean:
        return Decimal::fromInt(std::get<bool>(data_) ? 1 : 0);
    case VarType::UInt64:
        // Built from the 128-bit integer because fromInt() takes a signed 64-bit value, which the
        // upper half of the quint64 range does not fit.
        return Decimal::fromParts(Decimal::Int(std::get<quint64>(data_)), 0);
    default:
        if (isText())
            return Decimal::parse(toString().trimmed());
        // Relies on the types not named above being stored as qint64; a new type with other
        // storage needs its own case, or std::get throws.
        return Decimal::fromInt(std::get<qint64>(data_));
    }
}

// Text that is no ISO date gives a default DateTime without an error, which is why
// Field::asDateTime() does its own parsing.
DateTime Variant::toDateTime() const {
    if (isText()) {
        if (auto dt = DateTime::fromIsoString(toString()))
            return *dt;
        return DateTime();
    }
    return DateTime(toDouble());
}

QString Variant::toString() const {
    switch (type_) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::Boolean:
        return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Currency:
        return Decimal::fromScaled(std::get<qint64>(data_), 4).toString();
    case VarType::Date:
        return DateTime(std::get<double>(data_)).toIsoString();
    case VarType::Single:
    case VarType::Double:
        return formatShortest(std::get<double>(data_));
    case VarType::Decimal:
        return std::get<Decimal>(data_).toString();
    case VarType::UInt64:
        return QString::number(std::get<quint64>(data_));
    case VarType::AnsiString:
        // Latin-1 maps each byte to the character of the same number, so no byte is lost or
        // rejected.
        return QString::fromLatin1(std::get<QByteArray>(data_));
    case VarType::UnicodeString:
    case VarType::OleStr:
        return std::get<QString>(data_);
    case VarType::Array:
    case VarType::Reference:
        return QString();
    default:
        return QString::number(std::get<qint64>(data_));
    }
}

// Stored bytes come back as they are, other kinds as UTF-8 of their text. An é held as the single
// byte E9 stays one byte; held as a QString it becomes C3 A9.
QByteArray Variant::toByteArray() const {
    if (auto b = std::get_if<QByteArray>(&data_))
        return *b;
    return toString().toUtf8();
}

// Returns a reference, so the empty list for other kinds is a static that outlives the call.
const std::vector<Variant>& Variant::items() const {
    static const std::vector<Variant> none;
    if (auto a = std::get_if<std::shared_ptr<std::vector<Variant>>>(&data_))
        return **a;
    return none;
}

std::shared_ptr<Variant> Variant::reference() const {
    if (auto r = std::get_if<std::shared_ptr<Variant>>(&data_))
        return *r;
    return nullptr;
}

// Types must match first: an Integer 1 and an Int64 1 are not equal. Arrays are compared item by
// item, because comparing data_ would compare the shared pointers; two References are equal when
// they share one target.
bool operator==(const Variant& a, const Variant& b) {
    if (a.type_ != b.type_)
        return false;
    if (a.type_ == VarType::Array)
        return a.items() == b.items();
    return a.data_ == b.data_;
}

QString varTypeName(VarType t) {
    // Has no default label, so a compiler that checks enum switches can point out a type added
    // without a name; a value outside the enum falls through to "Unknown".
    switch (t) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::SmallInt:
        return QStringLiteral("SmallInt");
    case VarType::Integer:
        return QStringLiteral("Integer");
    case VarType::Single:
        return QStringLiteral("Single");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::Date:
        return QStringLiteral("Date");
    case VarType::OleStr:
        return QStringLiteral("OleStr");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::Decimal:
        return QStringLiteral("Decimal");
    case VarType::ShortInt:
        return QStringLiteral("ShortInt");
    case VarType::Byte:
        return QStringLiteral("Byte");
    case VarType::Word:
        return QStringLiteral("Word");
    case VarType::LongWord:
        return QStringLiteral("LongWord");
    case VarType::Int64:
        return QStringLiteral("Int64");
    case VarType::UInt64:
        return QStringLiteral("UInt64");
    case VarType::AnsiString:
        return QStringLiteral("AnsiString");
    case VarType::UnicodeString:
        return QStringLiteral("UnicodeString");
    case VarType::Array:
        return QStringLiteral("Array");
    case VarType::Reference:
        return QStringLiteral("Reference");
    }
    return QStringLiteral("Unknown");
}

} // namespace zelto
