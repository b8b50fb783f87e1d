#pragma once
// The closed list of functions a statement may call: the server's built-ins
// by name, and the routines of the suite's schemas (schema.package.routine).
// Any other name is refused as an unknown identifier before an engine sees
// the statement, so nothing of an engine's own function set is reachable
// through the dialect.
#include "OracleValues.h"

#include <QString>

namespace zelto::db::dialect {

struct FunctionInfo {
    enum class Use {
        Scalar,    // one value per row; OVER is refused
        Aggregate, // a group function, also analytic with OVER
        Ranking,   // analytic only: OVER is required
    };
    // How a call is written, the same on every engine: a function of its
    // own, or the expression the server's NVL, DECODE, ... stand for.
    enum class Shape { Plain, Nvl, Nvl2, Coalesce, Decode, GreatestLeast, ToDate };
    const char* name; // lower case
    Use use;
    ValueKind kind;       // Unknown: the kind of the first argument (nvl, max, ...)
    int minArgs, maxArgs; // maxArgs -1: no upper bound
    Shape shape;
};

// The built-in of this name (any case), or nullptr.
const FunctionInfo* findFunction(const QString& name);

// Every built-in, for the engines to check that each has an implementation.
const FunctionInfo* functionsBegin();
const FunctionInfo* functionsEnd();

} // namespace zelto::db::dialect
