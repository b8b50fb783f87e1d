/*
 * Converts between doubles and whole millionths by way of Decimal, and offers the same conversion
 * to SQL. The SQL function goes through the C++ ones, so statements and program code round alike.
 */
#include "Millionths.h"

#include "platform/core/Decimal.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace zelto::server {

sqlite3_int64 toMillionths(double v) {
    return rounding::millionths(Decimal::fromDouble(v));
}

// Multiplying before rounding matters: 1.000001 * 0.5 is exactly 0.5000005 and gives 500001.
sqlite3_int64 productInMillionths(double a, double b) {
    if (const auto exact = Decimal::mul(Decimal::fromDouble(a), Decimal::fromDouble(b)))
        return rounding::millionths(*exact);
    return toMillionths(a * b); // beyond 36 digits the millionths are long gone
}

double fromMillionths(sqlite3_int64 m) {
    return Decimal::fromScaled(m, kMillionthsScale).toDouble();
}

namespace {

void milionesimos(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Tested first because sqlite3_value_double reads NULL as 0.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const double a = sqlite3_value_double(argv[0]);
    if (argc == 1)
        return sqlite3_result_int64(ctx, toMillionths(a));
    sqlite3_result_int64(ctx, productInMillionths(a, sqlite3_value_double(argv[1])));
}

} // namespace

void registerMillionths(sqlite3* db) {
    // Deterministic and harmless: fit for triggers, indexes and views.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite keeps one registration per argument count, so argc is 1 or 2 in the callback.
    for (int arguments : {1, 2})
        if (sqlite3_create_function_v2(db, "zelto__milionesimos", arguments, flags, nullptr,
                                       milionesimos, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register zelto__milionesimos: ") +
                                     sqlite3_errmsg(db));
}

} // namespace zelto::server
