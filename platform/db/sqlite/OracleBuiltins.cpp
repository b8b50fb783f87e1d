// The table of the server's built-ins, and their registration as SQLite user
// functions on a connection.
#include "OracleBuiltins.h"

#include "OracleFunctions.h"
#include "OracleFunctionsImpl.h"

#include <sqlite3.h>

namespace zelto::db::sqlite {

namespace {

using F = Builtin::Form;
using K = ValueKind;

// clang-format off
const Builtin kBuiltins[] = {
    // name            user function        yields      args     form
    {"count",          nullptr,             K::Number,  0, -1,   F::Native},
    {"max",            nullptr,             K::Unknown, 1, 1,    F::Native},
    {"min",            nullptr,             K::Unknown, 1, 1,    F::Native},
    {"sum",            "ora_sum",           K::Number,  1, 1,    F::Aggregate},
    {"avg",            "ora_avg",           K::Number,  1, 1,    F::Aggregate},
    {"row_number",     nullptr,             K::Number,  0, 0,    F::Ranking},
    {"rank",           nullptr,             K::Number,  0, 0,    F::Ranking},
    {"dense_rank",     nullptr,             K::Number,  0, 0,    F::Ranking},
    {"nvl",            nullptr,             K::Unknown, 2, 2,    F::Nvl},
    {"nvl2",           nullptr,             K::Unknown, 3, 3,    F::Nvl2},
    {"coalesce",       nullptr,             K::Unknown, 1, -1,   F::Coalesce},
    {"decode",         nullptr,             K::Unknown, 3, -1,   F::Decode},
    {"greatest",       nullptr,             K::Unknown, 1, -1,   F::GreatestLeast},
    {"least",          nullptr,             K::Unknown, 1, -1,   F::GreatestLeast},
    {"to_date",        "ora_to_date",       K::Date,    1, 3,    F::ToDate,   nullptr, fn::fnToDate},
    {"to_char",        "ora_to_char",       K::Text,    1, 3,    F::Function, "ora_to_char_date", fn::fnToChar},
    {"trunc",          "ora_trunc",         K::Number,  1, 2,    F::Function, "ora_trunc_date", fn::fnTrunc},
    {"round",          "ora_round",         K::Number,  1, 2,    F::Function, "ora_round_date", fn::fnRound},
    {"to_number",      "ora_to_number",     K::Number,  1, 2,    F::Function, nullptr, fn::fnToNumber},
    {"substr",         "ora_substr",        K::Text,    2, 3,    F::Function, nullptr, fn::fnSubstr},
    {"instr",          "ora_instr",         K::Number,  2, 4,    F::Function, nullptr, fn::fnInstr},
    {"length",         "ora_length",        K::Number,  1, 1,    F::Function, nullptr, fn::fnLength},
    {"replace",        "ora_replace",       K::Text,    2, 3,    F::Function, nullptr, fn::fnReplace},
    {"upper",          "ora_upper",         K::Text,    1, 1,    F::Function, nullptr, fn::fnUpper},
    {"lower",          "ora_lower",         K::Text,    1, 1,    F::Function, nullptr, fn::fnLower},
    {"initcap",        "ora_initcap",       K::Text,    1, 1,    F::Function, nullptr, fn::fnInitcap},
    {"trim",           "ora_trim",          K::Text,    1, 1,    F::Function, nullptr, fn::fnTrim},
    {"ltrim",          "ora_ltrim",         K::Text,    1, 2,    F::Function, nullptr, fn::fnLtrim},
    {"rtrim",          "ora_rtrim",         K::Text,    1, 2,    F::Function, nullptr, fn::fnRtrim},
    {"lpad",           "ora_lpad",          K::Text,    2, 3,    F::Function, nullptr, fn::fnLpad},
    {"rpad",           "ora_rpad",          K::Text,    2, 3,    F::Function, nullptr, fn::fnRpad},
    {"abs",            "ora_abs",           K::Number,  1, 1,    F::Function, nullptr, fn::fnAbs},
    {"sign",           "ora_sign",          K::Number,  1, 1,    F::Function, nullptr, fn::fnSign},
    {"mod",            "ora_mod",           K::Number,  2, 2,    F::Function, nullptr, fn::fnMod},
    {"floor",          "ora_floor",         K::Number,  1, 1,    F::Function, nullptr, fn::fnFloor},
    {"ceil",           "ora_ceil",          K::Number,  1, 1,    F::Function, nullptr, fn::fnCeil},
    {"power",          "ora_power",         K::Number,  2, 2,    F::Function, nullptr, fn::fnPower},
    {"sqrt",           "ora_sqrt",          K::Number,  1, 1,    F::Function, nullptr, fn::fnSqrt},
    {"add_months",     "ora_add_months",    K::Date,    2, 2,    F::Function, nullptr, fn::fnAddMonths},
    {"last_day",       "ora_last_day",      K::Date,    1, 1,    F::Function, nullptr, fn::fnLastDay},
    {"months_between", "ora_months_between", K::Number, 2, 2,    F::Function, nullptr, fn::fnMonthsBetween},
    {"chr",            "ora_chr",           K::Text,    1, 1,    F::Function, nullptr, fn::fnChr},
    {"ascii",          "ora_ascii",         K::Number,  1, 1,    F::Function, nullptr, fn::fnAscii},
    {"exp",            "ora_exp",           K::Number,  1, 1,    F::Function, nullptr, fn::fnExp},
    {"ln",             "ora_ln",            K::Number,  1, 1,    F::Function, nullptr, fn::fnLn},
    // Written by the translator for operators, dates and column values.
    {nullptr,          "ora_add",           K::Number,  2, -1,   F::Internal, nullptr, fn::fnAdd},
    {nullptr,          "ora_sub",           K::Number,  2, 2,    F::Internal, nullptr, fn::fnSub},
    {nullptr,          "ora_mul",           K::Number,  2, -1,   F::Internal, nullptr, fn::fnMul},
    {nullptr,          "ora_div",           K::Number,  2, 2,    F::Internal, nullptr, fn::fnDiv},
    {nullptr,          "ora_ratio",         K::Number,  3, -1,   F::Internal, nullptr, fn::fnRatio},
    {nullptr,          "ora_date_out",      K::Date,    1, 1,    F::Internal, nullptr, fn::fnDateOut},
    {nullptr,          "ora_cmp",           K::Number,  2, 2,    F::Internal, nullptr, fn::fnCmp},
    {nullptr,          "ora_cmp_any",       K::Number,  2, 2,    F::Internal, nullptr, fn::fnCmpAny},
    {nullptr,          "ora_order_key",     K::Unknown, 1, 1,    F::Internal, nullptr, fn::fnOrderKey},
    {nullptr,          "ora_order_value",   K::Unknown, 1, 1,    F::Internal, nullptr, fn::fnOrderValue},
    {nullptr,          "ora_neg",           K::Number,  1, 1,    F::Internal, nullptr, fn::fnNeg},
    {nullptr,          "ora_concat",        K::Text,    2, -1,   F::Internal, nullptr, fn::fnConcat},
    {nullptr,          "ora_to_char_date",  K::Text,    1, 3,    F::Internal, nullptr, fn::fnToCharDate},
    {nullptr,          "ora_trunc_date",    K::Date,    1, 2,    F::Internal, nullptr, fn::fnTruncDate},
    {nullptr,          "ora_round_date",    K::Date,    1, 2,    F::Internal, nullptr, fn::fnRoundDate},
    {nullptr,          "ora_number_in",     K::Number,  1, 1,    F::Internal, nullptr, fn::fnNumberIn},
    {nullptr,          "ora_date_in",       K::Date,    1, 1,    F::Internal, nullptr, fn::fnDateIn},
    {nullptr,          "ora_text_in",       K::Text,    1, 1,    F::Internal, nullptr, fn::fnTextIn},
    {nullptr,          "ora_cast_number",   K::Number,  3, 3,    F::Internal, nullptr, fn::fnCastNumber},
    {nullptr,          "ora_cast_text",     K::Text,    3, 3,    F::Internal, nullptr, fn::fnCastText},
    {nullptr,          "ora_sysdate",       K::Date,    0, 0,    F::Internal, nullptr, fn::fnSysdate, false},
    {nullptr,          "ora_user",          K::Text,    0, 0,    F::Internal, nullptr, fn::fnUser, false},
    {nullptr,          "ora_single_row",    K::Unknown, 1, 1,    F::Internal}, // aggregate
};
// clang-format on

} // namespace

// Hands out a view of the static table itself, with no copy made. The rows are constant and live
// as long as the program, so a caller may keep the span or pointers into it. Row order is table
// order: the rows with an Oracle name first, then the internal ones, whose Oracle name is null and
// must be checked before use.
std::span<const Builtin> builtins() {
    return kBuiltins;
}

// Finds a row by the name a statement uses, in any case: "SubStr" and "SUBSTR" both give the
// substr row. The result points into the static table, so the caller doesn't own it and it never
// goes stale.
const Builtin* findBuiltin(const QString& name) {
    // Internal rows have a null Oracle name, so that test must come before the comparison. It also
    // keeps helpers such as ora_add from being found through this lookup.
    for (const Builtin& b : kBuiltins)
        if (b.oracle && name.compare(QLatin1String(b.oracle), Qt::CaseInsensitive) == 0)
            return &b;
    // Null means the name is not a built-in that a statement may call, which callers have to
    // handle before reading the row.
    return nullptr;
}

// The reverse lookup, from the name of a user function in SQLite text to its row. The match is
// exact in case, since the table spells these names in lower case. A date variant has a row of its
// own: "ora_trunc" gives the trunc row, which yields a number, while "ora_trunc_date" gives the
// internal row, which yields a date.
const Builtin* findUserFunction(const char* sqliteName) {
    // Rows such as count, max and nvl have no user function name, so the null test guards the
    // comparison here as well.
    for (const Builtin& b : kBuiltins)
        if (b.sqlite && qstrcmp(b.sqlite, sqliteName) == 0)
            return &b;
    // Also reached for a plain Oracle name: "substr" finds nothing here, only "ora_substr" does.
    return nullptr;
}

// Registers the table's scalar functions on one connection, then the aggregates. SQLite keeps user
// functions per connection, so each new connection needs this call before it prepares a statement
// that uses them.
void registerOracleFunctions(sqlite3* db, SqliteConnection* session) {
    for (const Builtin& b : kBuiltins) {
        // Rows without a function pointer are not registered by this loop. Some have no user
        // function name at all, such as count or decode; ora_sum, ora_avg and ora_single_row have
        // a name but no scalar function.
        if (!b.fn)
            continue;
        // The deterministic flag lets SQLite compute a call with constant arguments once and reuse
        // the result within a statement. ora_sysdate and ora_user are marked false in the table,
        // because their results depend on more than their arguments.
        const int flags = SQLITE_UTF8 | (b.deterministic ? SQLITE_DETERMINISTIC : 0);
        // A negative maximum marks a function with an open argument list, such as ora_concat.
        // SQLite takes -1 as any number of arguments, so one registration is enough, but minArgs
        // is then not enforced by SQLite.
        if (b.maxArgs < 0) {
            // The session becomes the function's user data, which an implementation can get back
            // through sqlite3_user_data. The last argument is a null destructor, so SQLite never
            // frees the session; it must stay alive as long as these functions can run. The two
            // nulls before it are the step and final callbacks, which a scalar function must leave
            // empty.
            sqlite3_create_function_v2(db, b.sqlite, -1, flags, session, b.fn, nullptr, nullptr,
                                       nullptr);
            continue;
        }
        // One registration per allowed argument count, so that SQLite refuses any other count when
        // it prepares the statement. ora_instr with 2 to 4 arguments is registered three times,
        // for 2, 3 and 4; ora_sysdate with 0 to 0 just once.
        for (int n = b.minArgs; n <= b.maxArgs; ++n)
            sqlite3_create_function_v2(db, b.sqlite, n, flags, session, b.fn, nullptr, nullptr,
                                       nullptr);
    }
    // Aggregates need step and final callbacks, which the table's single function pointer can't
    // hold, so they are registered apart from the loop. This call receives only the connection,
    // not the session.
    fn::registerAggregates(db);
}

} // namespace zelto::db::sqlite
