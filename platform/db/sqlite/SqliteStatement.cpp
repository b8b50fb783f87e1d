/*
 * Wraps one prepared SQLite statement and turns the engine's failures into DatabaseError with
 * Oracle-style ORA- texts. A caller constructs a Statement, binds values, steps through the rows
 * and reads columns, then resets it to run again. Failed prepares, steps and scripts go through
 * raiseSqlite, which takes its wording from oraTextFor and so from the message and codes that
 * SQLite keeps on the connection. That state belongs to the latest call on the connection, so it
 * has to be read before another call replaces it.
 */
#include "SqliteStatement.h"

#include "../DatabaseError.h"
#include "OracleDialect.h"

#include <cstring>

namespace zelto::db::sqlite {

namespace {

// A name out of an engine message, cut to a length that fits a message line.
QString piece(const QString& name) {
    return oneLine(name, 40);
}

// Undoes the driver's naming: zelto_fin__titulo_receber becomes ZELTO_FIN.TITULO_RECEBER. The
// argument is taken by value because replace edits it in place.
QString oracleObjectName(QString sqliteName) {
    return piece(sqliteName.replace(QLatin1String("__"), QLatin1String(".")).toUpper());
}

struct Mapped {
    int code;
    QString text;
};

// Chooses the Oracle number in three passes: message text first, then the extended code, then the
// primary code. Text leads because SQLite reports most compile errors under the one general code
// SQLITE_ERROR, so only the wording tells a missing table from a missing column. The tests run top
// to bottom and the first match wins, so a broad test must stay below the narrower ones it would
// swallow.
Mapped map(sqlite3* db, int rc) {
    const QString msg =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Cuts by the prefix's length without looking whether the message starts with it, so use it
    // only where the wording is already known.
    auto after = [&](const char* prefix) { return msg.mid(int(qstrlen(prefix))).trimmed(); };
    auto starts = [&](const char* prefix) { return msg.startsWith(QLatin1String(prefix)); };
    auto has = [&](const char* piece) { return msg.contains(QLatin1String(piece)); };
    if (starts("no such table:"))
        return {942, QStringLiteral("table or view does not exist: %1")
                         .arg(oracleObjectName(after("no such table:")))};
    if (has(" is circularly defined"))
        return {1731, QStringLiteral("circular view definition encountered")};
    if (starts("cannot modify ") && has(" because it is a view"))
        return {1732, QStringLiteral("data manipulation operation not legal on this view")};
    // Quotes are removed because the text below puts its own pair around the name.
    if (starts("no such column:"))
        return {904, QStringLiteral("\"%1\": invalid identifier")
                         .arg(piece(after("no such column:").remove(QLatin1Char('"')).toUpper()))};
    if (starts("table ") && has(" has no column named ")) // INSERT ... SELECT
        return {904,
                QStringLiteral("\"%1\": invalid identifier")
                    .arg(piece(msg.section(QLatin1String(" has no column named "), 1).toUpper()))};
    if (has("may not be used as a window function"))
        return {30484, QStringLiteral("this function is not an analytic function: OVER "
                                      "cannot follow it")};
    if (starts("LIKE or GLOB pattern too complex"))
        return {6502, QStringLiteral("PL/SQL: numeric or value error: the LIKE pattern is "
                                     "too long")};
    if (starts("not authorized") || has("is prohibited"))
        return {1031, QStringLiteral("insufficient privileges")};
    if (starts("no such function:"))
        return {904, QStringLiteral("\"%1\": invalid identifier")
                         .arg(oracleObjectName(after("no such function:")))};
    // In "wrong number of arguments to function nvl()" the words count from 0, so word 6 is
    // "nvl()", reported as NVL.
    if (starts("wrong number of arguments to function"))
        return {6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to %1")
                          .arg(oracleObjectName(
                              msg.section(QLatin1Char(' '), 6).remove(QLatin1String("()"))))};
    if (has("does not match any column in the result set") || has("ORDER BY term out of range"))
        return {1785,
                QStringLiteral("ORDER BY item must be the number of a SELECT-list expression")};
    if (starts("row value misused"))
        return {907, QStringLiteral("missing right parenthesis: a list of values in parentheses "
                                    "belongs in a comparison or an IN list")};
    if (starts("ambiguous column name:"))
        return {918, QStringLiteral("column ambiguously defined: %1")
                         .arg(piece(after("ambiguous column name:").toUpper()))};
    if (starts("misuse of aggregate") || has("aggregate functions are not allowed"))
        return {934, QStringLiteral("group function is not allowed here")};
    if (starts("misuse of window function") || has("window functions are not allowed"))
        return {30483, QStringLiteral("window functions are not allowed here")};
    if (has("do not have the same number of result columns"))
        return {1789, QStringLiteral("query block has incorrect number of result columns")};
    if (starts("sub-select returns"))
        return {913, QStringLiteral("too many values")};
    // Words 0 and 3 hold the two counts: "2 values for 3 columns" gives 2 < 3 and so ORA-00947,
    // while "3 values for 2 columns" gives ORA-00913.
    if (has(" values for ") && has(" columns")) { // "2 values for 3 columns"
        const int values = msg.section(QLatin1Char(' '), 0, 0).toInt();
        const int columns = msg.section(QLatin1Char(' '), 3, 3).toInt();
        return values < columns ? Mapped{947, QStringLiteral("not enough values")}
                                : Mapped{913, QStringLiteral("too many values")};
    }
    // In "table t has 4 columns but 2 values were supplied", word 3 is 4 and word 6 is 2, so too
    // few values were given. With 5 values the test fails and the broader "values were supplied"
    // test below answers with 913, so this one must come first.
    if (has(" columns but ") && has("values were supplied") &&
        msg.section(QLatin1Char(' '), 6, 6).toInt() < msg.section(QLatin1Char(' '), 3, 3).toInt())
        return {947, QStringLiteral("not enough values")}; // "table t has 4 columns but 2 ..."
    if (starts("HAVING clause on a non-aggregate query"))
        return {979, QStringLiteral("not a GROUP BY expression: HAVING without a group function "
                                    "or GROUP BY")};
    if (has("values were supplied"))
        return {913, QStringLiteral("number of values does not match the table's columns")};
    // These are limits of the engine rather than mistakes in the SQL, so SQLite's own message is
    // kept to show which limit was hit.
    if (has("parser stack overflow") || has("Expression tree is too large") ||
        has("too many terms in compound SELECT") || has("too many arguments on function") ||
        has("too many columns") || has("too many SQL variables") ||
        has("too many FROM clause terms"))
        return {36, QStringLiteral("the statement is too complex for the database engine (%1); "
                                   "split it or nest it less deeply")
                        .arg(msg)};
    // Only the extended code tells the kinds of constraint apart; the primary code is
    // SQLITE_CONSTRAINT for each of them.
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return {1, QStringLiteral("unique constraint violated (%1)")
                       .arg(oracleObjectName(after("UNIQUE constraint failed:")))};
    case SQLITE_CONSTRAINT_NOTNULL:
        return {1400, QStringLiteral("cannot insert NULL into (%1)")
                          .arg(oracleObjectName(after("NOT NULL constraint failed:")))};
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return {2291, QStringLiteral("integrity constraint violated - parent key not found")};
    case SQLITE_CONSTRAINT_CHECK:
        // A CHECK whose name starts with kMandatoryColumnCheck stands for a mandatory column. The
        // rest of its name is shown as the column, unchanged, under the same number as a real NOT
        // NULL failure.
        if (after("CHECK constraint failed:").startsWith(QLatin1String(kMandatoryColumnCheck)))
            return {1400, QStringLiteral("cannot insert NULL into (%1)")
                              .arg(after("CHECK constraint failed:")
                                       .mid(qsizetype(qstrlen(kMandatoryColumnCheck))))};
        return {2290, QStringLiteral("check constraint (%1) violated")
                          .arg(oracleObjectName(after("CHECK constraint failed:")))};
    default:
        break;
    }
    // The low byte of an extended code is its primary code, so variants share one case:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {54, QStringLiteral("resource busy: another session is using the database; "
                                   "try again in a moment")};
    case SQLITE_READONLY:
        return {16000, QStringLiteral("database open for read-only access")};
    case SQLITE_CANTOPEN:
        return {12154, QStringLiteral("could not open the database: %1").arg(msg)};
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return {1578, QStringLiteral("database file is damaged: %1").arg(msg)};
    case SQLITE_FULL:
        return {1653, QStringLiteral("no space left for the database: %1").arg(msg)};
    case SQLITE_IOERR:
        return {1115, QStringLiteral("input/output error on the database file: %1").arg(msg)};
    case SQLITE_NOMEM:
        return {4030, QStringLiteral("out of process memory")};
    case SQLITE_INTERRUPT:
        return {1013, QStringLiteral("user requested cancel of current operation")};
    case SQLITE_TOOBIG:
        return {1489, QStringLiteral("result of string concatenation is too long")};
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return {1031, QStringLiteral("insufficient privileges")};
    case SQLITE_MISMATCH:
        return {932, QStringLiteral("inconsistent datatypes: %1").arg(msg)};
    case SQLITE_RANGE:
        return {1006, QStringLiteral("bind variable does not exist")};
    case SQLITE_CONSTRAINT:
        return {2290, QStringLiteral("check constraint violated (%1)").arg(msg)};
    default:
        // A statement this program wrote that the engine rejects: a fault of
        // the program, reported as the server reports its own.
        return {600,
                QStringLiteral("internal error code, arguments: [%1], [%2]").arg(ext).arg(msg)};
    }
}

// Blanks, ';' and comments only.
bool onlyTrivia(const char* p) {
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            // Stops on the newline itself, which the outer loop then skips as a blank; a comment
            // on the last line ends at the NUL.
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end)
                return true; // an open comment runs to the end
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// A null db leaves the message empty, so the ORA- test fails and map works from rc alone.
QString oraTextFor(sqlite3* db, int rc) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (msg.startsWith(QLatin1String("ORA-")))
        return msg; // raised by a built-in with the server's own words
    const Mapped m = map(db, rc);
    return oraText(m.code, m.text);
}

// Always throws. The exception also carries the extended SQLite code, or rc when there is no
// connection.
void raiseSqlite(sqlite3* db, int rc) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    throw DatabaseError(oraTextFor(db, rc), ext);
}

// Prepares exactly one statement and refuses text that holds none or more than one. A trailing ';'
// or comment is accepted: "SELECT 1; -- x" passes, "SELECT 1; SELECT 2" gives ORA-00933. The
// destructor does not run when a constructor throws, so each failing path has to leave no open
// handle behind.
Statement::Statement(sqlite3* db, std::string_view sql, unsigned prepareFlags) : db_(db) {
    // A copy ends in NUL, so the tail SQLite leaves can be read as text.
    const std::string text(sql);
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, text.c_str(), int(text.size()) + 1, prepareFlags, &stmt_, &tail);
    if (rc != SQLITE_OK) {
        // SQLite sets the handle to null when a prepare fails, so this does nothing to the
        // connection's error, which raiseSqlite still has to read.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        raiseSqlite(db, rc);
    }
    // SQLite reports success with a null handle when the text holds only blanks or comments.
    if (!stmt_)
        throw DatabaseError(oraText(900, QStringLiteral("invalid SQL statement: empty statement")));
    // tail points into the local copy, so it must be examined before the constructor returns.
    if (tail && !onlyTrivia(tail)) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DatabaseError(oraText(
            933, QStringLiteral("SQL command not properly ended: text after the statement")));
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// Swapping hands this object's old statement to o, whose destructor finalizes it. Until then the
// old statement stays open, along with any read it had under way.
Statement& Statement::operator=(Statement&& o) noexcept {
    std::swap(db_, o.db_);
    std::swap(stmt_, o.stmt_);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The exception is built first, while the connection still holds this step's error; the reset
    // then ends the failed run so the statement can be used again.
    try {
        raiseSqlite(db_, rc);
    } catch (...) {
        sqlite3_reset(stmt_);
        throw;
    }
}

// Rows are discarded. The closing reset ends the statement's read but keeps its bindings, so a
// further run uses the same values unless they are bound again.
void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

// Parameter indexes start at 1, and SQLite accepts a bind only before the first step or after a
// reset. Returning the statement lets binds be chained.
Statement& Statement::bind(int index, sqlite3_int64 value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

// Empty text is bound as NULL, as Oracle treats the two alike, so a comparison such as name = ?1
// with empty text matches no row. SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's
// buffer need not outlive the call.
Statement& Statement::bind(int index, std::string_view text) {
    if (text.empty())
        sqlite3_bind_null(stmt_, index);
    else
        sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

// Unlike text, a blob of size 0 with a non-null pointer stays an empty blob; a null pointer binds
// NULL.
Statement& Statement::bindBlob(int index, const void* data, int size) {
    sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

// Columns count from 0, unlike bind indexes. sqlite3_column_text must come before
// sqlite3_column_bytes, because it may convert the value and the length has to be that of the
// converted text. NULL comes back as an empty string.
std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// Runs the script's statements in order and stops at the first failure; those before it keep their
// effect unless the script or the caller has a transaction open.
void exec(sqlite3* db, std::string_view script) {
    const std::string text(script);
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc);
}

// Looks in the main database only, so temporary and attached tables do not count, nor do views.
// The name is compared with regard to case, so pass it as it was created.
bool hasTable(sqlite3* db, std::string_view table) {
    Statement s(db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
    s.bind(1, table);
    return s.step();
}

} // namespace zelto::db::sqlite
