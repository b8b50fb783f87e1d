#include "DemoCommand.h"

#include "platform/db/ConnectorRegistry.h"
#include "server/DemoData.h"
#include "server/Passwords.h"
#include "server/postgres/PostgresEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace zelto::zdb {

namespace {

const char* kDemoUsage =
    "usage: zdb demo --db FILE|postgresql://ADMIN@/DB?host=... [--scale S] [--seed N] [--replace]";

int demoUsage(const QString& detail) {
    QTextStream err(stderr);
    if (!detail.isEmpty())
        err << "zdb: " << db::withoutPasswords(detail) << '\n';
    err << kDemoUsage << '\n';
    return 2;
}

// A run builds its database in "<target>.part-<pid>" and moves it into place
// at the end; a run that was killed leaves that file behind. The next run for
// the same target removes those whose process is gone (never the file of a
// run still going, nor one of a process this user cannot see).
void removeLeftovers(const QString& target, QTextStream& err) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QStringLiteral(".part-");
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // still running (or not ours to judge)
        if (QFile::remove(dir.filePath(name)))
            err << "zdb: removed " << dir.filePath(name) << ", left by a run that did not finish\n";
    }
}

} // namespace

int runDemo(const QStringList& arguments) {
    QString path;
    server::DemoOptions options;
    for (int i = 2; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (a == QLatin1String("--db") && hasValue) {
            path = arguments[++i];
        } else if (a == QLatin1String("--scale") && hasValue) {
            options.scale = arguments[++i].toDouble(&ok);
            if (!ok || options.scale <= 0 || options.scale > 100)
                return demoUsage(QStringLiteral("--scale takes a number above 0 and up to 100"));
        } else if (a == QLatin1String("--seed") && hasValue) {
            options.seed = arguments[++i].toULongLong(&ok);
            if (!ok)
                return demoUsage(QStringLiteral("--seed takes a whole number"));
        } else if (a == QLatin1String("--replace")) {
            options.replace = true;
        } else {
            return demoUsage(QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    if (path.isEmpty())
        return demoUsage(QStringLiteral("--db FILE is required"));

    QTextStream err(stderr);
    QTextStream out(stdout);
    const bool onServer = !db::embeddedFilePath(path);
    if (!onServer)
        removeLeftovers(path, err);
    err.flush();
    try {
        QString source;
        const server::DemoPasswords passwords = server::demoPasswords(true, &source);
        err << "zdb: demo passwords from " << source << '\n';
        err.flush();
        // On a terminal the steps and how far along, on one line rewritten in
        // place; in a log each kind of step once ("copiando", not a line per
        // table), without the percentages.
        const bool terminal = ::isatty(STDERR_FILENO) != 0;
        std::string lastStep;
        const server::DemoProgress progress = [&](const std::string& step, int percent) {
            if (terminal) {
                std::fprintf(stderr, "\r[%3d%%] %-40s", percent, step.c_str());
                std::fflush(stderr);
                lastStep = step;
                return;
            }
            const std::string kind = step.substr(0, step.find(' '));
            if (kind != lastStep) {
                std::fprintf(stderr, "zdb demo: %s\n", kind.c_str());
                std::fflush(stderr);
            }
            lastStep = kind;
        };
        const server::DemoSummary summary =
            onServer ? server::postgres::loadDemo(path, options, passwords, progress)
                     : server::writeDemoDatabase(path, options, passwords, progress);
        if (terminal && !lastStep.empty())
            std::fprintf(stderr, "\r%-48s\r", "");
        out << "zdb demo "
            << (onServer ? server::postgres::databaseName(path) : db::withoutPasswords(path, path))
            << ": " << QString::fromStdString(summary.line()) << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "zdb: " << db::withoutPasswords(QString::fromUtf8(e.what()), path) << '\n';
        return 1;
    }
}

} // namespace zelto::zdb
