#pragma once
// Private to the driver: the SQLite user functions behind the server's
// built-ins (listed with their arities in OracleBuiltins.cpp), and the
// argument and result helpers they share.
#include "platform/core/Decimal.h"

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace zelto::db::sqlite::fn {

// The longest text a VARCHAR2 value holds, in characters.
constexpr int kMaxText = 32767;

// ---- shared (OracleFunctionsSupport.cpp)
void error(sqlite3_context* ctx, int code, const QString& text);
QString textOf(sqlite3_value* v);
// A value as a number, the server's implicit conversion of text included.
// nullopt: NULL (ok stays true) or not a number (ok false, error already set).
std::optional<Decimal> number(sqlite3_context* ctx, sqlite3_value* v, bool& ok);
void resultDecimal(sqlite3_context* ctx, const Decimal& d);
// The number a text stands for when it is exactly the text resultDecimal
// gives a number of more digits than a double keeps; nullopt for any other
// value (a text of fewer digits, another spelling, what is no number).
std::optional<Decimal> longNumberText(sqlite3_value* v);
// A result computed in binary floating point (square root, power, exp, ln):
// ORA-01426 when it is no number or past NUMBER's range.
void resultDouble(sqlite3_context* ctx, double v);
// A date result: ORA-01841 outside the years 1 to 9999.
void resultDate(sqlite3_context* ctx, double days);
bool dateInRange(double days);
void dateRangeError(sqlite3_context* ctx);
// ORA-06502 for a text result longer than a VARCHAR2 holds; true when it fits.
bool textFits(sqlite3_context* ctx, qint64 length);
double doubleOf(sqlite3_value* v);
void resultText(sqlite3_context* ctx, const QString& s);
// Text form of any value, as the server converts it for text functions.
std::optional<QString> text(sqlite3_value* v);
bool anyNull(int argc, sqlite3_value** argv);
// Reads the two numeric arguments of an operator; false when the result is
// already settled (a conversion error, or NULL because an argument is NULL).
bool numberPair(sqlite3_context* ctx, sqlite3_value** argv, Decimal& a, Decimal& b);

// Sum and product of exact decimals; past the decimal's digits the operands
// are rounded (the result keeps its leading digits, never goes through a double).
Decimal addNumbers(const Decimal& a, const Decimal& b);
Decimal mulNumbers(const Decimal& a, const Decimal& b);

#define ZELTO_SCALAR(name) void name(sqlite3_context*, int, sqlite3_value**)

// ---- numbers and aggregates (OracleFunctionsNumber.cpp)
ZELTO_SCALAR(fnAdd);
ZELTO_SCALAR(fnSub);
ZELTO_SCALAR(fnMul);
ZELTO_SCALAR(fnDiv);
ZELTO_SCALAR(fnRatio); // ('*/', a, b, c): a * b / c, exact, rounded once
ZELTO_SCALAR(fnExp);
ZELTO_SCALAR(fnLn);
ZELTO_SCALAR(fnNeg);
ZELTO_SCALAR(fnRound);
ZELTO_SCALAR(fnTrunc);
ZELTO_SCALAR(fnToNumber);
ZELTO_SCALAR(fnAbs);
ZELTO_SCALAR(fnSign);
// (a, b): -1, 0 or 1 as a is below, equal to or above b, on the exact values.
ZELTO_SCALAR(fnCmp);
ZELTO_SCALAR(fnFloor);
ZELTO_SCALAR(fnCeil);
ZELTO_SCALAR(fnSqrt);
ZELTO_SCALAR(fnMod);
ZELTO_SCALAR(fnPower);
// SUM and AVG over exact decimals, as aggregate and window functions, and
// ora_single_row, the one value of a scalar subquery.
void registerAggregates(sqlite3* db);

// ---- text (OracleFunctionsText.cpp)
ZELTO_SCALAR(fnConcat);
ZELTO_SCALAR(fnToChar);
ZELTO_SCALAR(fnSubstr);
ZELTO_SCALAR(fnInstr);
ZELTO_SCALAR(fnLength);
ZELTO_SCALAR(fnReplace);
ZELTO_SCALAR(fnUpper);
ZELTO_SCALAR(fnLower);
ZELTO_SCALAR(fnInitcap);
ZELTO_SCALAR(fnTrim);
ZELTO_SCALAR(fnLtrim);
ZELTO_SCALAR(fnRtrim);
ZELTO_SCALAR(fnLpad);
ZELTO_SCALAR(fnRpad);
ZELTO_SCALAR(fnChr);
ZELTO_SCALAR(fnAscii);

// ---- dates and the session (OracleFunctionsDate.cpp)
ZELTO_SCALAR(fnToCharDate);
ZELTO_SCALAR(fnToDate);
ZELTO_SCALAR(fnTruncDate);
ZELTO_SCALAR(fnRoundDate);
ZELTO_SCALAR(fnAddMonths);
ZELTO_SCALAR(fnLastDay);
ZELTO_SCALAR(fnMonthsBetween);
ZELTO_SCALAR(fnDateOut); // the result of date arithmetic, checked
ZELTO_SCALAR(fnSysdate);
ZELTO_SCALAR(fnUser);

// ---- column conversions (OracleFunctionsColumn.cpp)
ZELTO_SCALAR(fnNumberIn);
ZELTO_SCALAR(fnDateIn);
ZELTO_SCALAR(fnTextIn);
ZELTO_SCALAR(fnCastNumber); // CAST(x AS NUMBER(p, s)), (x, p, s)
ZELTO_SCALAR(fnCastText);   // CAST(x AS VARCHAR2(n) / CHAR(n)), (x, n, fixed)

// ---- order (OracleFunctionsOrder.cpp)
// (x): the order-keeping key of any value (NULL for NULL).
ZELTO_SCALAR(fnOrderKey);
// (key): the value a key was made of, as it was.
ZELTO_SCALAR(fnOrderValue);
// (a, b): -1, 0 or 1 as a comes before, with or after b in the keys' order;
// NULL when either is NULL.
ZELTO_SCALAR(fnCmpAny);

#undef ZELTO_SCALAR

} // namespace zelto::db::sqlite::fn
