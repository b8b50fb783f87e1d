// A mutation fuzz of the Oracle dialect through a driver: valid statements of
// the suite's tests, cut, repeated, swapped and spliced with words a hostile
// user would try, run each in a session with a few tables.
//
//   dialect_fuzz [--count N] [--seed S] [--timeout SECONDS] [--log FILE] [--verbose 1]
//                [--server SETTING]
//
// Without --server the statements run on the embedded engine (a fresh
// in-memory database every 200 statements). With --server they run on that
// PostgreSQL database (a libpq setting, e.g.
// 'postgresql://postgres@/fuzz?host=/tmp/pg'), which must hold the orafce
// extension and the suite's schemas (see tests/support/PostgresCluster.cpp,
// createDatabase) and which the fuzz empties and fills with the dialect
// cases' small tables every 200 statements: a database for the fuzz alone.
//
// Every statement must end in a result or in the suite's "ORA-" error: the
// summary counts the statements that crashed the process, that ran past the
// timeout (hangs), that ended in ORA-00600 (an internal error, a fault of
// this program) and that ended in a raw server text (an error that does not
// start with "ORA-"). Statements run in a child process, so a crash is
// counted and the run goes on; the statement that crashed or hung, every
// ORA-00600 and every raw text go to the log. Exit status 0 when all four
// counts are zero, 1 otherwise.
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/postgres/PostgresFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>

using namespace zelto;
using namespace zelto::db;

namespace {

// Valid statements of the suite's tests (the dialect cases, the report's
// statements in small), the material the mutations start from.
const char* const kSeeds[] = {
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
    "create table zelto_fin.t (id integer primary key, v varchar2(3) not null unique, "
    "n number(5,2) default 1.5 check (n > 0), d date default sysdate, c char(2), x clob, b blob)",
    "create unique index zelto_fin.i on lancamento (historico desc, valor)",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
    "create or replace view v as select l.id, e.razao_social from lancamento l "
    "join zelto_fis.empresa e on e.codigo_empresa = l.id",
    "alter table lancamento add (obs varchar2(5) default 'x', limite number(3))",
    "drop table lancamento",
    "drop index nada",
    "drop view v",
    "truncate table lancamento",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
    "begin execute immediate 'create table t (a integer, constraint k primary key (a))'; "
    "execute immediate 'insert into t values (1.5)'; end;",
    "insert into lancamento values (9, 'abc', 1, date '2025-01-01')",
    "select to_char(5,'00') from dual",
    "select to_char(1234.5,'FM9G999D00') from dual",
    "select case when '' is null then 'nulo' else 'vazio' end from dual",
    "select nvl(:p, 'nulo') from dual",
    "select 'a'||NULL, NULL||NULL, 'x'||0.5||'-'||10 from dual",
    "select 'D:'||to_date('15/12/2026','DD/MM/YYYY') from dual",
    "select count(*) from lancamento where historico like 'Sal%'",
    "select upper(historico), lower(historico) from lancamento where id = 2",
    "select sum(valor) from lancamento",
    "select 1/3*3, 58/3*3, -99/7*14+94 from dual",
    "select id, valor, data from lancamento order by valor desc",
    "select id from lancamento order by historico nulls first",
    "select decode(id, 1, 'um', 2, 'dois', 'outro') from lancamento",
    "select greatest(1, 2, 3), least('b', 'a') from dual",
    "select trunc(sysdate), round(2.567, 2), trunc(2.567, 1) from dual",
    "select add_months(to_date('31/01/2025','dd/mm/yyyy'), 1) from dual",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
    "select last_day(date '2024-02-10'), months_between(date '2025-03-31', date '2025-01-31') "
    "from dual",
    "select substr('abcdef', 2, 3), instr('abcabc', 'c', 1, 2), length('ação') from dual",
    "select lpad('7', 3, '0'), rpad('x', 4, '-'), replace('a-b-c', '-', '') from dual",
    "select ltrim('  x'), rtrim('x  '), trim('  x  '), initcap('joão da silva') from dual",
    "select mod(10, 3), abs(-2), sign(-5), floor(-1.5), ceil(1.2), power(2, 10), sqrt(16) "
    "from dual",
    "select chr(65), ascii('A'), to_number('12,5') from dual",
    "select e.codigo_empresa, e.razao_social from zelto_fis.empresa e where e.codigo_empresa "
    "in (select numero from zelto.clausula_in where chave = 1)",
    "select codigo_empresa, row_number() over (order by razao_social) n from zelto_fis.empresa",
    "select codigo_empresa, sum(codigo_empresa) over (partition by 1) from zelto_fis.empresa",
    "select count(distinct historico) from lancamento having count(*) > 1",
    "select l.id, e.razao_social from lancamento l left join zelto_fis.empresa e on "
    "e.codigo_empresa = l.id",
    "with t as (select id, valor from lancamento) select * from t where valor > 0",
    "select id from lancamento union all select codigo_empresa from zelto_fis.empresa",
    "select id from lancamento minus select codigo_empresa from zelto_fis.empresa",
    "select cast(valor as number(10,2)), cast(id as varchar2(10)) from lancamento",
    "select * from (select id, valor from lancamento where valor is not null) x where x.id "
    "between 1 and 3",
    "select id from lancamento where exists (select 1 from dual) and not id in (2, 3)",
    "select :d + 1, to_char(:d, 'dd/mm/yyyy hh24:mi') from dual",
    "select :n * 2, :n / 7 from dual",
    "insert into zelto.clausula_in (chave, numero) values (1, 12)",
    "insert into zelto.clausula_in (chave, numero, caracter) select 2, id, historico from "
    "lancamento",
    "update lancamento set valor = valor * 1.1 where id = 1",
    "delete from zelto.clausula_in where chave = 2",
    "begin insert into zelto.clausula_in (chave, numero) values (3, 1); delete from "
    "zelto.clausula_in where chave = 3; end;",
    "select nvl2(historico, 'sim', 'não'), coalesce(null, valor, 0) from lancamento",
    "select to_char(data, 'DD/MM/YYYY HH24:MI:SS'), to_char(valor, '999G990D00') from "
    "lancamento",
};

// Words a user might put anywhere: the dialect's own, the engine's, and the
// values at the edges of what the server holds.
const char* const kWords[] = {
    "select",
    "from",
    "where",
    "over ()",
    "over (order by 1)",
    "over (partition by 1)",
    "group by",
    "order by",
    "having",
    "union",
    "minus",
    "case when",
    "then",
    "else",
    "end",
    "null",
    "distinct",
    "(",
    ")",
    ",",
    "||",
    "*",
    "/",
    "-",
    "+",
    "=",
    "<>",
    "like",
    "in",
    "between",
    "and",
    "or",
    "not",
    "is null",
    "exists",
    "dual",
    "lancamento",
    "zelto.clausula_in",
    "zelto_fis.empresa",
    "sqlite_master",
    "pragma_table_info",
    "sqlite_version()",
    "hex('a')",
    "randomblob(8)",
    "zeroblob(9)",
    "fts3_tokenizer('simple')",
    "load_extension('x')",
    "json_each('[1]')",
    "printf('%s', 1)",
    "nullif(1, 1)",
    "sqrt",
    "upper",
    "nvl",
    "decode",
    "to_char",
    "to_date",
    "lpad",
    "rpad",
    "replace",
    "substr",
    "power",
    "exp",
    "ln",
    "mod",
    "round",
    "trunc",
    "add_months",
    "sum",
    "count",
    "row_number",
    "0",
    "-1",
    "1e400",
    "1e-400",
    "2147483647",
    "4294967296",
    "-9223372036854775808",
    "1234567890123456789012345678901234567890123",
    ".5",
    "1e125",
    "''",
    "'x'",
    "'%'",
    "'31/12/9999'",
    "'9999-12-31'",
    ":p",
    ":d",
    ":n",
    "date '9999-12-31'",
    "sysdate",
    "user",
    "cast(1 as number(38))",
    "\"x\"",
    "\"a\u2028b\"",
    "'\u202e'",
    "--",
    "/*",
    ";",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
    "(select 1 "
    "from dual)",
};

QStringList tokens(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        R"('(?:[^']|'')*'|"[^"]*"|:\w+|\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|\w+|\|\||<>|<=|>=|\S)"));
    QStringList out;
    for (auto it = re.globalMatch(s); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

// Values of one kind a token may be swapped for, so that most mutations
// keep the statement readable and reach the engine.
const char* const kNumbers[] = {"0",
                                "-1",
                                "1e400",
                                "1e-400",
                                "2147483647",
                                "4294967296",
                                "-9223372036854775808",
                                "1234567890123456789012345678901234567890123",
                                ".5",
                                "1e125",
                                "-1e125",
                                "3",
                                "7",
                                "1e12",
                                "0.0000001"};
const char* const kStrings[] = {"''",           "'x'",          "'%'",          "'31/12/9999'",
                                "'9999-12-31'", "'dd/mm/yyyy'", "'FM9G999D00'", "'abc'",
                                "'%_%'",        "'\u202ex'",    "'1e400'",      "'00/00/0000'"};
const char* const kFunctions[] = {"sqrt",       "upper",
                                  "nvl",        "decode",
                                  "to_char",    "to_date",
                                  "lpad",       "rpad",
                                  "replace",    "substr",
                                  "power",      "exp",
                                  "ln",         "mod",
                                  "round",      "trunc",
                                  "sum",        "count",
                                  "avg",        "max",
                                  "add_months", "last_day",
                                  "instr",      "length",
                                  "chr",        "coalesce",
                                  "nullif",     "hex",
                                  "printf",     "typeof",
                                  "abs",        "sign",
                                  "greatest",   "months_between",
                                  "row_number"};

QString mutate(std::mt19937& rng) {
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto word = [&](const auto& list) {
        return QString::fromUtf8(list[pick(int(std::size(list)))]);
    };
    const int nSeeds = int(std::size(kSeeds));
    QStringList t = tokens(QString::fromUtf8(kSeeds[pick(nSeeds)]));
    const int edits = std::getenv("DIALECT_FUZZ_PLAIN") ? 0 : pick(3) == 0 ? 2 + pick(2) : 1;
    for (int e = 0; e < edits && !t.isEmpty(); ++e) {
        const int i = pick(int(t.size()));
        const QString& tok = t[i];
        const bool isNumber = !tok.isEmpty() && (tok[0].isDigit() || tok[0] == QLatin1Char('.'));
        const bool isString = tok.startsWith(QLatin1Char('\''));
        const bool isCall = i + 1 < t.size() && t[i + 1] == QLatin1String("(") && tok[0].isLetter();
        switch (pick(16)) {
        case 0:
            t.removeAt(i);
            break;
        case 1:
            t.insert(i, t[i]);
            break;
        case 2:
            t.swapItemsAt(i, pick(int(t.size())));
            break;
        case 3:
            t[i] = word(kWords);
            break;
        case 4:
            t.insert(i, word(kWords));
            break;
        case 5: { // a token of another statement
            const QStringList other = tokens(QString::fromUtf8(kSeeds[pick(nSeeds)]));
            t[i] = other[pick(int(other.size()))];
            break;
        }
        case 6: { // a run of the statement repeated
            const int n = std::min<int>(int(t.size()) - i, 1 + pick(6));
            const QStringList run = t.mid(i, n);
            for (int k = 0, times = 1 + pick(20); k < times; ++k)
                for (int j = n - 1; j >= 0; --j)
                    t.insert(i, run[j]);
            break;
        }
        default: // a value or a function of the same kind
            if (isNumber)
                t[i] = word(kNumbers);
            else if (isString)
                t[i] = word(kStrings);
            else if (isCall)
                t[i] = word(kFunctions);
            else if (tok == QLatin1String(")"))
                t.insert(i + 1, pick(2) ? QStringLiteral("over ()")
                                        : QStringLiteral("over (partition by 1 order by 1)"));
            else
                t[i] = pick(2) ? word(kNumbers) : word(kStrings);
            break;
        }
    }
    return t.join(QLatin1Char(' '));
}

// The tests' session (tests/platform/db/DbTestSupport.h), free to change its
// schema so that data definition is fuzzed down to the engine, with a row in
// its IN-list.
std::unique_ptr<SqliteConnection> session() {
    auto c = test::memorySession();
    c->setSchemaRight([] { return true; });
    c->executeNative(QStringLiteral("INSERT INTO zelto__clausula_in VALUES (1, 1, NULL, NULL);"));
    return c;
}

// The same on the server: its database emptied and filled again.
std::unique_ptr<PostgresConnection> serverSession(const QString& setting) {
    auto c = std::make_unique<PostgresConnection>(setting);
    c->setSchemaRight([] { return true; });
    c->executeNative(test::fixtureResetSql() + test::fixtureTablesSql() +
                     QStringLiteral("INSERT INTO zelto.clausula_in VALUES (1, 1, NULL, NULL);"));
    return c;
}

// The session of a child: one engine or the other, and how to interrupt it.
struct Session {
    std::unique_ptr<Connection> connection;
    std::function<void()> interrupt; // safe from another thread
};

Session openSession(const QString& server) {
    Session s;
    if (server.isEmpty()) {
        auto c = session();
        sqlite3* db = c->handle();
        s.interrupt = [db] { sqlite3_interrupt(db); };
        s.connection = std::move(c);
    } else {
        auto c = serverSession(server);
        PostgresConnection* pg = c.get();
        s.interrupt = [pg] { pg->cancel(); };
        s.connection = std::move(c);
    }
    return s;
}

struct Shared {
    int next;     // the statement to run next (the one running, while a child runs)
    int ran;      // ended with a result
    int refused;  // ended with an ORA- error other than ORA-00600
    int internal; // ORA-00600
    int slow;     // interrupted at the timeout (counted as hangs)
    int raw;      // ended with an error that does not start with "ORA-"
};

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    int count = 5000;
    unsigned seed = 1;
    int timeoutSec = 5;
    QString logPath = QStringLiteral("dialect_fuzz.log");
    bool verbose = false; // --verbose 1: the refused statements go to the log too
    QString server;       // --server: a PostgreSQL setting; empty for the embedded engine
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = QString::fromLocal8Bit(argv[i + 1]);
        if (a == QLatin1String("--count"))
            count = v.toInt();
        else if (a == QLatin1String("--seed"))
            seed = v.toUInt();
        else if (a == QLatin1String("--timeout"))
            timeoutSec = v.toInt();
        else if (a == QLatin1String("--log"))
            logPath = v;
        else if (a == QLatin1String("--verbose"))
            verbose = v == QLatin1String("1");
        else if (a == QLatin1String("--server"))
            server = v;
    }
    // The statements, made up front so that a crash does not change the rest.
    std::mt19937 rng(seed);
    QStringList statements;
    for (int i = 0; i < count; ++i)
        statements << mutate(rng);

    QFile logFile(logPath);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "dialect_fuzz: cannot write %s\n", qPrintable(logPath));
        return 2;
    }
    QTextStream log(&logFile);
    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *shared = Shared{};
    int crashes = 0, hangs = 0;
    const std::vector<Param> params = {
        Param{QStringLiteral("p"), ParamType::Text, Variant(QStringLiteral("x"))},
        Param{QStringLiteral("d"), ParamType::DateTime, Variant(DateTime(46006.5))},
        Param{QStringLiteral("n"), ParamType::Float, Variant(2.5)}};
    const std::int64_t started = nowMs();

    while (shared->next < count) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            Session s;
            try {
                s = openSession(server);
            } catch (const DatabaseError& e) {
                std::fprintf(stderr, "dialect_fuzz: no session: %s\n", qPrintable(e.text()));
                _exit(4);
            }
            std::atomic<std::int64_t> since{0}; // when the running statement began; 0: idle
            std::mutex sessionMutex;            // the watchdog interrupts the current session
            std::thread watchdog([&] {
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    const std::int64_t t = since.load();
                    if (t == 0)
                        continue;
                    const std::int64_t ran = nowMs() - t;
                    if (ran > 2 * timeoutSec * 1000)
                        _exit(3); // not even the engine's interrupt ended it: a hang
                    if (ran > timeoutSec * 1000) {
                        const std::lock_guard lock(sessionMutex);
                        s.interrupt();
                    }
                }
            });
            watchdog.detach();
            for (int i = shared->next; i < count; i = ++shared->next) {
                if (i % 200 == 0) {
                    Session fresh;
                    try {
                        fresh = openSession(server);
                    } catch (const DatabaseError& e) {
                        std::fprintf(stderr, "dialect_fuzz: no session: %s\n",
                                     qPrintable(e.text()));
                        _exit(4);
                    }
                    const std::lock_guard lock(sessionMutex);
                    s = std::move(fresh);
                }
                since = nowMs();
                try {
                    s.connection->execute(statements[i], params);
                    ++shared->ran;
                } catch (const DatabaseError& e) {
                    if (e.text().startsWith(QLatin1String("ORA-00600"))) {
                        ++shared->internal;
                        log << "ORA-00600 " << e.text().left(300) << "\n    "
                            << statements[i].left(2000) << '\n';
                    } else if (e.text().startsWith(QLatin1String("ORA-01013"))) {
                        ++shared->slow;
                        log << "SLOW " << statements[i].left(2000) << '\n';
                    } else if (e.text().startsWith(QLatin1String("ORA-"))) {
                        ++shared->refused;
                        if (verbose)
                            log << "REFUSED " << e.text().left(200) << "\n    "
                                << statements[i].left(300) << '\n';
                    } else {
                        ++shared->raw;
                        log << "NOT-ORA " << e.text().left(300) << "\n    "
                            << statements[i].left(2000) << '\n';
                    }
                }
                since = 0;
                log.flush();
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 4)
            return 2; // no session to fuzz
        const int at = shared->next;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
            ++hangs;
            log << "HANG " << statements.value(at).left(2000) << '\n';
        } else {
            ++crashes;
            log << "CRASH (status " << status << ") " << statements.value(at).left(2000) << '\n';
        }
        log.flush();
        shared->next = at + 1;
    }
    hangs += shared->slow;
    const double seconds = double(nowMs() - started) / 1000.0;
    std::printf("dialect_fuzz: %d statements on %s (seed %u, timeout %d s) in %.1f s: %d ran, %d "
                "refused with ORA- errors; crashes %d, hangs %d, ORA-00600 %d, raw server texts "
                "%d (log: %s)\n",
                count, server.isEmpty() ? "the embedded engine" : "the PostgreSQL server", seed,
                timeoutSec, seconds, shared->ran, shared->refused, crashes, hangs, shared->internal,
                shared->raw, qPrintable(logPath));
    return crashes == 0 && hangs == 0 && shared->internal == 0 && shared->raw == 0 ? 0 : 1;
}
