#pragma once
// The one table of the server's built-in functions: the name a statement
// uses, the SQLite user function that computes it, what it yields and how
// many arguments it takes. The translator checks calls against it and the
// driver registers the user functions from it, so an arity is written once.
#include "OracleDialect.h"

#include <QString>
#include <span>

struct sqlite3_context;
struct sqlite3_value;

namespace zelto::db::sqlite {

using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Builtin {
    // How the translator writes a call.
    enum class Form {
        Function,      // sqlite(args), or dateForm(args) when the first argument is a date
        Aggregate,     // sqlite([DISTINCT] args) [OVER (...)]
        Native,        // the engine's own function of the same name (count, max, min)
        Ranking,       // row_number() and the like: an OVER clause is required
        Nvl,           // coalesce(a, b)
        Nvl2,          // CASE WHEN a IS NOT NULL THEN b ELSE c END
        Coalesce,      // coalesce(args)
        Decode,        // CASE WHEN a IS b THEN c ... ELSE d END
        GreatestLeast, // max(args) / min(args) of the engine
        ToDate,        // ora_to_date(args), or the date truncated when it already is one
        Internal,      // written by the translator for an operator, never called by name
    };
    const char* oracle;   // lower case; nullptr for Internal
    const char* sqlite;   // the user function; nullptr when the form needs none
    ValueKind kind;       // Unknown: the kind of the first argument (nvl, max, ...)
    int minArgs, maxArgs; // maxArgs -1: no upper bound
    Form form;
    const char* dateForm = nullptr; // Function: the user function for a date first argument
    ScalarFunction fn = nullptr;    // the implementation of sqlite, when it is a scalar
    bool deterministic = true;
};

std::span<const Builtin> builtins();
// The built-in a statement calls by this name (any case), or nullptr.
const Builtin* findBuiltin(const QString& name);
// The entry of a user function by its SQLite name, or nullptr.
const Builtin* findUserFunction(const char* sqliteName);

} // namespace zelto::db::sqlite
