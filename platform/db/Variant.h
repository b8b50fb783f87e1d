#pragma once
// A value of one of the kinds the suite's routines tell apart. The kind codes
// are the OLE variant type codes, so code that chooses by kind reads like the
// suite's own (2 = 16-bit integer, 7 = date-time, 17 = 8-bit unsigned, ...).
#include "platform/core/DateTime.h"
#include "platform/core/Decimal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zelto {

enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    SmallInt = 2, // 16-bit signed
    Integer = 3,  // 32-bit signed
    Single = 4,
    Double = 5,
    Currency = 6, // fixed point, four decimals
    Date = 7,
    OleStr = 8, // OLE wide string
    Boolean = 11,
    Decimal = 14,  // exact decimal: the server's NUMBER past what a double holds
    ShortInt = 16, // 8-bit signed
    Byte = 17,     // 8-bit unsigned
    Word = 18,     // 16-bit unsigned
    LongWord = 19, // 32-bit unsigned
    Int64 = 20,
    UInt64 = 21,
    AnsiString = 0x100,    // 8-bit text
    UnicodeString = 0x102, // UTF-16 text
    Array = 0x2000,
    Reference = 0x4000,
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(int v) : type_(VarType::Integer), data_(qint64{v}) {}
    Variant(double v) : type_(VarType::Double), data_(v) {}
    Variant(DateTime v) : type_(VarType::Date), data_(v.days()) {}
    Variant(const QString& v) : type_(VarType::UnicodeString), data_(v) {}
    Variant(const char* v) : Variant(QString::fromUtf8(v)) {}

    static Variant null() { return Variant(VarType::Null, std::monostate{}); }
    static Variant fromBool(bool v) { return Variant(VarType::Boolean, v); }
    static Variant fromShortInt(std::int8_t v) { return Variant(VarType::ShortInt, qint64{v}); }
    static Variant fromByte(std::uint8_t v) { return Variant(VarType::Byte, qint64{v}); }
    static Variant fromSmallInt(std::int16_t v) { return Variant(VarType::SmallInt, qint64{v}); }
    static Variant fromWord(std::uint16_t v) { return Variant(VarType::Word, qint64{v}); }
    static Variant fromInteger(std::int32_t v) { return Variant(VarType::Integer, qint64{v}); }
    static Variant fromLongWord(std::uint32_t v) { return Variant(VarType::LongWord, qint64{v}); }
    static Variant fromInt64(std::int64_t v) { return Variant(VarType::Int64, qint64{v}); }
    static Variant fromUInt64(std::uint64_t v) { return Variant(VarType::UInt64, quint64{v}); }
    static Variant fromSingle(float v) { return Variant(VarType::Single, double{v}); }
    static Variant fromDouble(double v) { return Variant(VarType::Double, v); }
    // Currency holds an exact count of ten-thousandths.
    static Variant fromCurrency(std::int64_t tenThousandths) {
        return Variant(VarType::Currency, qint64{tenThousandths});
    }
    static Variant fromDateTime(DateTime v) { return Variant(v); }
    static Variant fromDecimal(const Decimal& v) { return Variant(VarType::Decimal, Decimal(v)); }
    static Variant fromAnsiString(const QByteArray& v) { return Variant(VarType::AnsiString, v); }
    static Variant fromUnicodeString(const QString& v) {
        return Variant(VarType::UnicodeString, v);
    }
    static Variant fromOleStr(const QString& v) { return Variant(VarType::OleStr, v); }
    static Variant fromArray(std::vector<Variant> items);
    static Variant fromReference(std::shared_ptr<Variant> target);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isIntegral() const; // any of the integer kinds
    bool isNumeric() const;  // integers, single, double, currency, decimal
    bool isText() const;     // 8-bit, UTF-16 or OLE text

    bool toBool() const;
    qint64 toInt64() const; // integers exactly; reals truncated; text parsed; else 0
    quint64 toUInt64() const;
    double toDouble() const; // currency as its decimal value
    qint64 currencyTenThousandths() const;
    // The exact value of a number: a decimal or an integer as it is, a double
    // by its shortest form (the decimal it was read from), text parsed;
    // nullopt for null, empty and what is no number.
    std::optional<Decimal> toDecimal() const;
    DateTime toDateTime() const;
    QString
    toString() const; // plain text form: integers in decimal, reals in shortest form with '.'
    QByteArray toByteArray() const;
    const std::vector<Variant>& items() const;  // Array
    std::shared_ptr<Variant> reference() const; // Reference

    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Data =
        std::variant<std::monostate, bool, qint64, quint64, double, QString, QByteArray,
                     std::shared_ptr<std::vector<Variant>>, std::shared_ptr<Variant>, Decimal>;
    // The value is built in place: moving a whole std::variant in here made GCC's
    // sanitizer builds warn (-Wmaybe-uninitialized) about its inactive members.
    template <class T> Variant(VarType t, T&& v) : type_(t), data_(std::forward<T>(v)) {}

    VarType type_ = VarType::Empty;
    Data data_;
};

QString varTypeName(VarType t);

} // namespace zelto
