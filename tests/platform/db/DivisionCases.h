#pragma once
// NUMBER division on every engine: the exact quotient of a chain of * and /
// rounded once, half away from zero, to 38 significant digits, trailing zeros
// left off, as the suite's server gives it; a zero divisor is ORA-01476. One
// table, run by the embedded engine's test program and by the PostgreSQL one
// on the dialect's small tables (lancamento: 0.1, 0.2, -0.3 and a NULL).
#include "DialectCases.h"

namespace zelto::db::test {

inline const Case kDivisionCases[] = {
    {"one_third", "select 1/3 from dual", {}, {"0.33333333333333333333333333333333333333"}},
    {"one_third_as_text",
     "select to_char(1/3) from dual",
     {},
     {".33333333333333333333333333333333333333"}},
    {"two_thirds_rounded_up",
     "select 2/3, -2/3 from dual",
     {},
     {"0.66666666666666666666666666666666666667|-0.66666666666666666666666666666666666667"}},
    {"back_to_58", "select 58/3*3, (58/3)*3 from dual", {}, {"58|58"}},
    {"negative_chain", "select -99/7*14+94 from dual", {}, {"-104"}},
    {"thirds_times_three", "select 1/3*3, 2/3*3 from dual", {}, {"1|2"}},
    {"divided_by_a_product", "select 10/(4*5), 10/(4/5) from dual", {}, {"0.5|12.5"}},
    {"whole_quotients", "select 6/3, 7/2, -9/3, 0/5 from dual", {}, {"2|3.5|-3|0"}},
    {"products_past_32_bits",
     "select 100000*100000/7, 7/100000/100000 from dual",
     {},
     {"1428571428.5714285714285714285714285714|0.0000000007"}},
    {"exact_beyond_a_double",
     "select 12345678901234567.89/1 from dual",
     {},
     {"12345678901234567.89"}},
    // The 39th digit is a 5: away from zero, either sign.
    {"half_rounds_away_from_zero",
     "select 24691357802469135780246913578024691357/2, "
     "-24691357802469135780246913578024691357/2 from dual",
     {},
     {"12345678901234567890123456789012345679|-12345678901234567890123456789012345679"}},
    {"large_quotient_keeps_38_digits",
     "select 1e50/3 from dual",
     {},
     {"33333333333333333333333333333333333333000000000000"}},
    {"small_quotient_keeps_38_digits",
     "select 1e-40/7 from dual",
     {},
     {"0.000000000000000000000000000000000000000014285714285714285714285714285714285714"}},
    {"column_values",
     "select id, valor/7 from lancamento order by id",
     {},
     {"1|0.014285714285714285714285714285714285714", "2|0.028571428571428571428571428571428571429",
      "3|-0.042857142857142857142857142857142857143", "4|NULL"}},
    {"shares_sum_to_the_amount",
     "select sum(valor/3)*3, round(sum(valor*2/3), 30) from lancamento",
     {},
     {"0|0"}},
    {"parameters",
     "select :a/:b from dual",
     {intParam("a", 1), intParam("b", 6)},
     {"0.16666666666666666666666666666666666667"}},
    {"text_read_as_number", "select '1'/4, 1/'8' from dual", {}, {"0.25|0.125"}},
    // More operands than one run of the chain takes.
    {"long_chain",
     "select "
     "1/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3/"
     "3*3/3*3/3*3/3*3/3*3/3*3/3*3/3*3 from dual",
     {},
     {"0.99999999999999999999999999999999999999"}},
    {"null_operand", "select 1/null, null/0, 1/3/null from dual", {}, {"NULL|NULL|NULL"}},
    {"zero_divisor", "select 1/3/0 from dual", {}, {"!ORA-01476: divisor is equal to zero"}},
    {"zero_divisor_in_a_product",
     "select 5/(2*0) from dual",
     {},
     {"!ORA-01476: divisor is equal to zero"}},
};

} // namespace zelto::db::test
