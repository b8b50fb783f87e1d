#pragma once
// Display formats of report elements, in the notation the suite's reports use:
// numbers as "#,0.00;(#,0.00)" (positive;negative;zero sections, '0' and '#'
// digit places, ',' grouping, '.' decimal point, quoted literals) printed with
// the workstation's separators; date-times as "dd/mm/yyyy hh:nn".
#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>

namespace zelto::report {

// The report keeps amounts to ten decimal places: a value read from a row is
// taken at that precision before it is summed or printed.
constexpr int kAmountPlaces = 10;
inline Decimal amountOf(double v) {
    return Decimal::fromDouble(v).rounded(kAmountPlaces);
}
// Null, invalid or non-numeric values give nullopt (a NULL amount adds 0).
std::optional<Decimal> amountOf(const QVariant& v);
std::optional<Decimal> parseAmount(const QString& text); // "-12.50", "1e3"

class NumberFormat {
public:
    NumberFormat() = default; // empty: plain number text
    explicit NumberFormat(const QString& mask);

    bool isEmpty() const { return sections_[0].empty; }
    const QString& mask() const { return mask_; }
    QString format(const Decimal& value, const QLocale& locale) const;
    QString format(double value, const QLocale& locale) const {
        return format(amountOf(value), locale);
    }

private:
    struct Section {
        bool empty = true;
        QString prefix, suffix;
        int minInt = 0; // '0' places before the decimal point
        int minDec = 0; // '0' places after it
        int maxDec = 0; // '0' and '#' places after it
        bool grouping = false;
    };
    static Section parseSection(const QString& text);
    QString formatSection(const Section& s, const Decimal& absRounded, const QLocale& l) const;

    QString mask_;
    std::array<Section, 3> sections_;
    int sectionCount_ = 0;
};

// "dd/mm/yyyy hh:nn" and the like: d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy,
// h, hh, n, nn, s, ss; 'm' right after an hour means minutes; quoted literals.
QString formatDateTime(const QDateTime& value, const QString& mask);

// Plain text of a field value without a display format: integers without
// decimals, other numbers in their shortest form with the locale's decimal
// point, dates as dd/mm/yyyy (with the time when it has one).
QString plainText(const QVariant& value, const QLocale& locale);

} // namespace zelto::report
