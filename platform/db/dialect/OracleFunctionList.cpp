#include "OracleFunctionList.h"

#include <iterator>

namespace zelto::db::dialect {

namespace {

using U = FunctionInfo::Use;

const FunctionInfo kFunctions[] = {
    {"count", U::Aggregate},
    {"max", U::Aggregate},
    {"min", U::Aggregate},
    {"sum", U::Aggregate},
    {"avg", U::Aggregate},
    {"row_number", U::Ranking},
    {"rank", U::Ranking},
    {"dense_rank", U::Ranking},
    {"nvl", U::Scalar},
    {"nvl2", U::Scalar},
    {"coalesce", U::Scalar},
    {"decode", U::Scalar},
    {"greatest", U::Scalar},
    {"least", U::Scalar},
    {"to_date", U::Scalar},
    {"to_char", U::Scalar},
    {"trunc", U::Scalar},
    {"round", U::Scalar},
    {"to_number", U::Scalar},
    {"substr", U::Scalar},
    {"instr", U::Scalar},
    {"length", U::Scalar},
    {"replace", U::Scalar},
    {"upper", U::Scalar},
    {"lower", U::Scalar},
    {"initcap", U::Scalar},
    {"trim", U::Scalar},
    {"ltrim", U::Scalar},
    {"rtrim", U::Scalar},
    {"lpad", U::Scalar},
    {"rpad", U::Scalar},
    {"abs", U::Scalar},
    {"sign", U::Scalar},
    {"mod", U::Scalar},
    {"floor", U::Scalar},
    {"ceil", U::Scalar},
    {"power", U::Scalar},
    {"sqrt", U::Scalar},
    {"exp", U::Scalar},
    {"ln", U::Scalar},
    {"add_months", U::Scalar},
    {"last_day", U::Scalar},
    {"months_between", U::Scalar},
    {"chr", U::Scalar},
    {"ascii", U::Scalar},
};

} // namespace

const FunctionInfo* findFunction(const QString& name) {
    for (const FunctionInfo& f : kFunctions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const FunctionInfo* functionsBegin() {
    return std::begin(kFunctions);
}

const FunctionInfo* functionsEnd() {
    return std::end(kFunctions);
}

} // namespace zelto::db::dialect
