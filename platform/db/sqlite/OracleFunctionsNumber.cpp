// The built-in functions on numbers: exact decimal arithmetic, SUM and AVG,
// rounding and the numeric functions.
#include "OracleFunctionsImpl.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelto::db::sqlite::fn {

namespace {
QString safeOps(const QString& ops) {
    return ops.size() > 40 ? ops.left(40) + QStringLiteral("...") : ops;
}
} // namespace

Decimal addNumbers(const Decimal& a, const Decimal& b) {
    if (auto r = Decimal::add(a, b))
        return *r;
    // Too many digits between the two leading digits and the last ones: both
    // are rounded at the same place, keeping the leading digits as the
    // server keeps its significant ones (never through a double).
    const int top = std::max(a.exponent() + a.digitCount(), b.exponent() + b.digitCount());
    const int places = Decimal::kNumberDigits - 1 - top;
    return Decimal::add(a.rounded(places), b.rounded(places)).value_or(Decimal());
}

Decimal mulNumbers(const Decimal& a, const Decimal& b) {
    if (auto r = Decimal::mul(a, b))
        return *r;
    // The exact product rounded to NUMBER's 38 significant digits.
    return Decimal::ratio({a, b}, {}).value_or(Decimal());
}

namespace {
// ---- arithmetic on exact decimals

enum class Op { Add, Sub, Mul };

// The running value of a chain of one operator: a 64-bit integer while the
// operands are integers and nothing overflows, then an exact decimal.
struct Running {
    enum class Form { Integer, Exact } form = Form::Integer;
    sqlite3_int64 i = 0;
    Decimal d;
};

void step(Running& acc, sqlite3_value* v, const Decimal* value, Op op) {
    if (acc.form == Running::Form::Integer) {
        if (!value) {
            const sqlite3_int64 b = sqlite3_value_int64(v);
            sqlite3_int64 r;
            const bool overflow = op == Op::Add   ? __builtin_add_overflow(acc.i, b, &r)
                                  : op == Op::Sub ? __builtin_sub_overflow(acc.i, b, &r)
                                                  : __builtin_mul_overflow(acc.i, b, &r);
            if (!overflow) {
                acc.i = r;
                return;
            }
        }
        acc.form = Running::Form::Exact;
        acc.d = Decimal::fromInt(acc.i);
    }
    const Decimal b = value ? *value : Decimal::fromInt(sqlite3_value_int64(v));
    acc.d = op == Op::Add   ? addNumbers(acc.d, b)
            : op == Op::Sub ? addNumbers(acc.d, b.negated())
                            : mulNumbers(acc.d, b);
}

// a op b op c ...: every operand is converted (a text that is no number is an
// error even next to a NULL), then NULL if any is NULL.
void arith(sqlite3_context* ctx, int argc, sqlite3_value** argv, Op op) {
    Running acc;
    bool null = false;
    for (int k = 0; k < argc; ++k) {
        sqlite3_value* v = argv[k];
        std::optional<Decimal> value;
        if (sqlite3_value_type(v) != SQLITE_INTEGER) {
            bool ok;
            value = number(ctx, v, ok);
            if (!ok)
                return;
            if (!value) {
                null = true;
                continue;
            }
        }
        if (null)
            continue;
        if (k == 0) {
            if (value) {
                acc.form = Running::Form::Exact;
                acc.d = *value;
            } else {
                acc.i = sqlite3_value_int64(v);
            }
            continue;
        }
        step(acc, v, value ? &*value : nullptr, op);
    }
    if (null)
        sqlite3_result_null(ctx);
    else if (acc.form == Running::Form::Integer)
        sqlite3_result_int64(ctx, acc.i);
    else
        resultDecimal(ctx, acc.d);
}

} // namespace

void fnAdd(sqlite3_context* c, int n, sqlite3_value** v) {
    arith(c, n, v, Op::Add);
}
void fnSub(sqlite3_context* c, int n, sqlite3_value** v) {
    arith(c, n, v, Op::Sub);
}
void fnMul(sqlite3_context* c, int n, sqlite3_value** v) {
    arith(c, n, v, Op::Mul);
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    if (b.isZero()) {
        error(ctx, 1476, QStringLiteral("divisor is equal to zero"));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        if (y != -1 && x % y == 0) {
            sqlite3_result_int64(ctx, x / y);
            return;
        }
    }
    // The quotient to NUMBER's 38 significant digits, never through a double.
    resultDecimal(ctx, *Decimal::div(a, b));
}

void fnRatio(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A chain of * and / is taken whole: the exact product of the factors
    // over the product of the divisors, rounded once, so that 58 / 3 * 3 is
    // 58 and a share of an amount times its count gives the amount back.
    const QString ops = textOf(argv[0]);
    if (ops.size() != argc - 2) {
        error(
            ctx, 600,
            QStringLiteral("internal error code, arguments: [ora_ratio], [%1]").arg(safeOps(ops)));
        return;
    }
    std::vector<Decimal> factors, divisors;
    bool null = false;
    for (int k = 1; k < argc; ++k) {
        bool ok;
        const auto v = number(ctx, argv[k], ok);
        if (!ok)
            return;
        if (!v) {
            null = true;
            continue;
        }
        (k > 1 && ops[k - 2] == QLatin1Char('/') ? divisors : factors).push_back(*v);
    }
    if (null) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto r = Decimal::ratio(factors, divisors);
    if (!r) {
        error(ctx, 1476, QStringLiteral("divisor is equal to zero"));
        return;
    }
    resultDecimal(ctx, *r);
}

void fnNeg(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool ok;
    const auto a = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!a)
        sqlite3_result_null(ctx);
    else
        resultDecimal(ctx, a->negated());
}

// ---- sum and avg over exact decimals

namespace {

// The running sum. While the terms are amounts of a few digits it is kept as
// whole units of 10^exponent (the smallest place seen), added without
// normalizing: exact, and far below NUMBER's 38 digits, so every step gives
// what the exact decimal addition gives. Past those bounds it goes on as a
// Decimal with addNumbers' rule.
struct SumState {
    Int128 units = 0;
    int exponent = 0;
    bool inUnits = true;
    Decimal total;
    qint64 count = 0;

    void add(const Decimal& v) {
        if (inUnits && addInUnits(v))
            return;
        if (inUnits) {
            total = Decimal::fromParts(units, exponent);
            inUnits = false;
        }
        total = addNumbers(total, v);
    }
    Decimal value() const { return inUnits ? Decimal::fromParts(units, exponent) : total; }

private:
    static constexpr Int128 kBound = Int128(1000000000000000000LL) * 1000000000000000000LL; // 10^36
    static Int128 tenTo(int n) {
        Int128 p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    }
    bool addInUnits(const Decimal& v) {
        const Int128 m = v.mantissa();
        if (m == 0)
            return true;
        if (m >= Int128(1000000000000000000LL) || m <= -Int128(1000000000000000000LL) ||
            v.exponent() < -30 || v.exponent() > 30)
            return false;
        if (units == 0) { // nothing yet (or all cancelled): the term sets the place
            units = m;
            exponent = v.exponent();
            return true;
        }
        Int128 a = units, b = m;
        int e = exponent;
        if (v.exponent() > exponent) {
            const int shift = v.exponent() - exponent;
            if (shift > 18)
                return false;
            b *= tenTo(shift);
        } else if (v.exponent() < exponent) {
            const int shift = exponent - v.exponent();
            if (shift > 18 || a >= kBound / tenTo(shift) || a <= -kBound / tenTo(shift))
                return false;
            a *= tenTo(shift);
            e = v.exponent();
        }
        const Int128 sum = a + b;
        if (sum >= kBound || sum <= -kBound)
            return false;
        units = sum;
        exponent = e;
        return true;
    }
};

// SQLite's aggregate memory is only 8-byte aligned, so it holds a pointer to
// the state rather than the state (whose 128-bit mantissa wants 16 bytes).
SumState* sumState(sqlite3_context* ctx, bool create) {
    // The slot holds the pointer, as said above.
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    const int slotBytes = create ? int(sizeof(SumState*)) : 0;
    auto** slot = static_cast<SumState**>(sqlite3_aggregate_context(ctx, slotBytes));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new SumState();
    return *slot;
}

void sumAccumulate(sqlite3_context* ctx, sqlite3_value* arg, bool add) {
    bool ok;
    const auto v = number(ctx, arg, ok);
    if (!ok || !v)
        return;
    SumState* s = sumState(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->count += add ? 1 : -1;
    s->add(add ? *v : v->negated());
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumAccumulate(ctx, argv[0], true);
}
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumAccumulate(ctx, argv[0], false);
}

void sumResult(sqlite3_context* ctx, const SumState* s) {
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else
        resultDecimal(ctx, s->value());
}

void avgResult(sqlite3_context* ctx, const SumState* s) {
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    resultDecimal(ctx, *Decimal::div(s->value(), Decimal::fromInt(s->count)));
}

void sumValue(sqlite3_context* ctx) {
    sumResult(ctx, sumState(ctx, false));
}
void avgValue(sqlite3_context* ctx) {
    avgResult(ctx, sumState(ctx, false));
}

void sumFinal(sqlite3_context* ctx) {
    SumState* s = sumState(ctx, false);
    sumResult(ctx, s);
    delete s;
}

void avgFinal(sqlite3_context* ctx) {
    SumState* s = sumState(ctx, false);
    avgResult(ctx, s);
    delete s;
}
// A scalar subquery's one value (ora_single_row): a second row is the
// server's ORA-01427.
struct SingleRow {
    sqlite3_value* value = nullptr;
    bool seen = false;
};

void singleRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (s->seen) {
        error(ctx, 1427, QStringLiteral("single-row subquery returns more than one row"));
        return;
    }
    s->seen = true;
    s->value = sqlite3_value_dup(argv[0]);
    if (!s->value)
        sqlite3_result_error_nomem(ctx);
}

void singleRowFinal(sqlite3_context* ctx) {
    auto* s = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}
} // namespace

void registerAggregates(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_single_row", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, singleRowStep, singleRowFinal, nullptr);
    sqlite3_create_window_function(db, "ora_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sumStep, sumFinal, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sumStep, avgFinal, avgValue, sumInverse, nullptr);
}

namespace {

int places(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool& ok) {
    ok = true;
    if (argc < 2)
        return 0;
    bool numOk;
    const auto p = number(ctx, argv[1], numOk);
    if (!numOk) {
        ok = false;
        return 0;
    }
    if (!p)
        return 0;
    // Places far past NUMBER's range round to 0 or leave the number as it is;
    // clamping keeps the conversion to int defined for any value given.
    return int(std::clamp(p->truncated(0).toDouble(), -1000.0, 1000.0));
}

void roundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    const int p = places(ctx, argc, argv, ok);
    if (!ok)
        return;
    resultDecimal(ctx, round ? n->rounded(p) : n->truncated(p));
}

} // namespace

void fnRound(sqlite3_context* c, int n, sqlite3_value** v) {
    roundOrTrunc(c, n, v, true);
}
void fnTrunc(sqlite3_context* c, int n, sqlite3_value** v) {
    roundOrTrunc(c, n, v, false);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!n)
        sqlite3_result_null(ctx);
    else
        resultDecimal(ctx, *n);
}
namespace {

template <typename F> void numeric1(sqlite3_context* ctx, sqlite3_value** argv, F f) {
    bool ok;
    const auto n = number(ctx, argv[0], ok);
    if (!ok)
        return;
    if (!n) {
        sqlite3_result_null(ctx);
        return;
    }
    f(*n);
}

} // namespace

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv,
             [&](const Decimal& d) { resultDecimal(ctx, d.sign() < 0 ? d.negated() : d); });
}
void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) { sqlite3_result_int(ctx, d.sign()); });
}
void fnCmp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    sqlite3_result_int(ctx, addNumbers(a, b.negated()).sign());
}
void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        Decimal t = d.truncated(0);
        if (d.sign() < 0 && Decimal::sub(d, t).value_or(Decimal()).sign() != 0)
            t = *Decimal::sub(t, Decimal::fromInt(1));
        resultDecimal(ctx, t);
    });
}
void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        Decimal t = d.truncated(0);
        if (d.sign() > 0 && Decimal::sub(d, t).value_or(Decimal()).sign() != 0)
            t = *Decimal::add(t, Decimal::fromInt(1));
        resultDecimal(ctx, t);
    });
}
void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        if (d.sign() < 0)
            error(ctx, 1428, QStringLiteral("argument is out of range"));
        else
            resultDouble(ctx, std::sqrt(d.toDouble()));
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Decimal a, b;
    if (!numberPair(ctx, argv, a, b))
        return;
    if (b.isZero()) { // MOD(m, 0) is m on the server
        resultDecimal(ctx, a);
        return;
    }
    // m - n * trunc(m / n), in exact decimals
    const Decimal q = Decimal::div(a, b)->truncated(0);
    const auto prod = Decimal::mul(b, q);
    const auto r = prod ? Decimal::sub(a, *prod) : std::nullopt;
    if (r)
        resultDecimal(ctx, *r);
    else
        resultDouble(ctx, std::fmod(a.toDouble(), b.toDouble()));
}

void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Decimal base, exponent;
    if (!numberPair(ctx, argv, base, exponent))
        return;
    // A whole exponent of an exact base stays exact while it fits NUMBER.
    if (exponent == exponent.truncated(0) && std::fabs(exponent.toDouble()) <= 400) {
        const int n = int(exponent.toDouble());
        std::vector<Decimal> factors(std::size_t(std::abs(n)), base);
        if (n < 0 && base.isZero()) {
            error(ctx, 1476, QStringLiteral("divisor is equal to zero"));
            return;
        }
        const auto r =
            n >= 0 ? Decimal::ratio(factors, {}) : Decimal::ratio({Decimal::fromInt(1)}, factors);
        if (n == 0)
            resultDecimal(ctx, Decimal::fromInt(1));
        else
            resultDecimal(ctx, *r);
        return;
    }
    if (base.sign() < 0) {
        error(ctx, 1428, QStringLiteral("argument is out of range"));
        return;
    }
    resultDouble(ctx, std::pow(base.toDouble(), exponent.toDouble()));
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) { resultDouble(ctx, std::exp(d.toDouble())); });
}

void fnLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv, [&](const Decimal& d) {
        if (d.sign() <= 0)
            error(ctx, 1428, QStringLiteral("argument is out of range"));
        else
            resultDouble(ctx, std::log(d.toDouble()));
    });
}

} // namespace zelto::db::sqlite::fn
