#pragma once
// Stored amounts and quantities in whole millionths: the one rounding rule of
// the routines, the triggers that keep the histories and the bulk loads.
// A value is taken at its shortest decimal form (Decimal::fromDouble) and
// rounded half away from zero at the sixth decimal, as the server's round
// does: 0.5000005 is 500001 millionths, -0.5000005 is -500001. SQLite's own
// round(x * 1000000) works on the binary double and gives 500000 there.
#include "platform/core/Rounding.h"

#include <sqlite3.h>

namespace zelto::server {

inline constexpr int kMillionthsScale = rounding::kMillionthsScale;

// v in whole millionths.
sqlite3_int64 toMillionths(double v);
// a * b, the product taken exactly on the two decimal forms, in millionths.
sqlite3_int64 productInMillionths(double a, double b);
double fromMillionths(sqlite3_int64 m);

// Registers zelto__milionesimos(x) and zelto__milionesimos(a, b) (the
// product) on a connection: the triggers and the bulk loads call them, so
// every connection that writes the tables with histories needs them (a
// session registers them with its routines). NULL gives NULL.
void registerMillionths(sqlite3* db);

} // namespace zelto::server
