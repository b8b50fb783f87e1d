#pragma once
// The suite's rounding rules, each stated once. Every rule rounds the
// decimal value half away from zero, as the server's round does, never the
// binary double (2.675 is 2.68 here; the double 2.675 * 100 is 267.49999...).
#include "Decimal.h"

#include <cstdint>

namespace zelto::rounding {

// Amounts the report prints, totals and sums: to the cent.
inline constexpr int kCentsPlaces = 2;
// Stored amounts and quantities of the server's routines: whole millionths.
inline constexpr int kMillionthsScale = 6;
// A currency value (the OLE currency kind): whole ten-thousandths.
inline constexpr int kCurrencyScale = 4;

inline Decimal toCents(const Decimal& v) {
    return v.rounded(kCentsPlaces);
}
inline std::int64_t millionths(const Decimal& v) {
    return v.scaled(kMillionthsScale);
}
inline std::int64_t tenThousandths(const Decimal& v) {
    return v.scaled(kCurrencyScale);
}

} // namespace zelto::rounding
