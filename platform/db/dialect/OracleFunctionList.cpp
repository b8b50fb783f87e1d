/*
 * Keeps the built-in functions as one constant table and answers questions about it. Each row
 * pairs a name with how the function may be used, what kind of value it yields, how many arguments
 * it takes and how a call is written. findFunction walks the rows by name, and functionsBegin and
 * functionsEnd hand out the same rows as a range, so a row added to the table reaches both without
 * a count to update. Nothing here changes after start-up: the pointers given out lead into the
 * table itself and stay good while the program runs.
 */
#include "OracleFunctionList.h"

#include <iterator>

namespace zelto::db::dialect {

namespace {

using U = FunctionInfo::Use;
using S = FunctionInfo::Shape;
using K = ValueKind;

// clang-format off
const FunctionInfo kFunctions[] = {
    // name            use        yields   args    how it is written
    {"count",           U::Aggregate, K::Number,  0, -1, S::Plain},
    {"max",             U::Aggregate, K::Unknown, 1, 1,  S::Plain},
    {"min",             U::Aggregate, K::Unknown, 1, 1,  S::Plain},
    {"sum",             U::Aggregate, K::Number,  1, 1,  S::Plain},
    {"avg",             U::Aggregate, K::Number,  1, 1,  S::Plain},
    {"row_number",      U::Ranking,   K::Number,  0, 0,  S::Plain},
    {"rank",            U::Ranking,   K::Number,  0, 0,  S::Plain},
    {"dense_rank",      U::Ranking,   K::Number,  0, 0,  S::Plain},
    {"nvl",             U::Scalar,    K::Unknown, 2, 2,  S::Nvl},
    {"nvl2",            U::Scalar,    K::Unknown, 3, 3,  S::Nvl2},
    {"coalesce",        U::Scalar,    K::Unknown, 1, -1, S::Coalesce},
    {"decode",          U::Scalar,    K::Unknown, 3, -1, S::Decode},
    {"greatest",        U::Scalar,    K::Unknown, 1, -1, S::GreatestLeast},
    {"least",           U::Scalar,    K::Unknown, 1, -1, S::GreatestLeast},
    {"to_date",         U::Scalar,    K::Date,    1, 3,  S::ToDate},
    {"to_char",         U::Scalar,    K::Text,    1, 3,  S::Plain},
    {"trunc",           U::Scalar,    K::Number,  1, 2,  S::Plain},
    {"round",           U::Scalar,    K::Number,  1, 2,  S::Plain},
    {"to_number",       U::Scalar,    K::Number,  1, 2,  S::Plain},
    {"substr",          U::Scalar,    K::Text,    2, 3,  S::Plain},
    {"instr",           U::Scalar,    K::Number,  2, 4,  S::Plain},
    {"length",          U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"replace",         U::Scalar,    K::Text,    2, 3,  S::Plain},
    {"upper",           U::Scalar,    K::Text,    1, 1,  S::Plain},
    {"lower",           U::Scalar,    K::Text,    1, 1,  S::Plain},
    {"initcap",         U::Scalar,    K::Text,    1, 1,  S::Plain},
    {"trim",            U::Scalar,    K::Text,    1, 1,  S::Plain},
    {"ltrim",           U::Scalar,    K::Text,    1, 2,  S::Plain},
    {"rtrim",           U::Scalar,    K::Text,    1, 2,  S::Plain},
    {"lpad",            U::Scalar,    K::Text,    2, 3,  S::Plain},
    {"rpad",            U::Scalar,    K::Text,    2, 3,  S::Plain},
    {"abs",             U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"sign",            U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"mod",             U::Scalar,    K::Number,  2, 2,  S::Plain},
    {"floor",           U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"ceil",            U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"power",           U::Scalar,    K::Number,  2, 2,  S::Plain},
    {"sqrt",            U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"add_months",      U::Scalar,    K::Date,    2, 2,  S::Plain},
    {"last_day",        U::Scalar,    K::Date,    1, 1,  S::Plain},
    {"months_between",  U::Scalar,    K::Number,  2, 2,  S::Plain},
    {"chr",             U::Scalar,    K::Text,    1, 1,  S::Plain},
    {"ascii",           U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"exp",             U::Scalar,    K::Number,  1, 1,  S::Plain},
    {"ln",              U::Scalar,    K::Number,  1, 1,  S::Plain},
};
// clang-format on

} // namespace

// Compares the name with each row in turn, ignoring case, and returns the first match: "NVL" and
// "nvl" both reach the row that asks for exactly two arguments. A name listed twice would answer
// with its upper row. The caller must test for nullptr before reading a field, and does not own
// what it gets.
const FunctionInfo* findFunction(const QString& name) {
    for (const FunctionInfo& f : kFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// First row of the table, for a loop that runs up to functionsEnd().
const FunctionInfo* functionsBegin() {
    return std::begin(kFunctions);
}

// One past the last row: a bound to compare with, not a row to read.
const FunctionInfo* functionsEnd() {
    return std::end(kFunctions);
}

} // namespace zelto::db::dialect
