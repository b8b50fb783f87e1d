#include "DemoCommand.h"

#include "server/DemoData.h"
#include "server/Passwords.h"

#include <QTextStream>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace zelto::zdb {

namespace {

const char* kDemoUsage = "usage: zdb demo --db FILE [--scale S] [--seed N] [--replace]";

int demoUsage(const QString& detail) {
    QTextStream err(stderr);
    if (!detail.isEmpty())
        err << "zdb: " << detail << '\n';
    err << kDemoUsage << '\n';
    return 2;
}

} // namespace

int runDemo(const QStringList& arguments) {
    QString path;
    server::DemoOptions options;
    for (int i = 2; i < arguments.size(); ++i) {
        const QString a = arguments[i];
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
    try {
        QString source;
        const server::DemoPasswords passwords = server::demoPasswords(true, &source);
        err << "zdb: demo passwords from " << source << '\n';
        err.flush();
        const bool terminal = ::isatty(STDERR_FILENO) != 0;
        std::string lastStep;
        const server::DemoProgress progress = [&](const std::string& step, int percent) {
            if (terminal) {
                std::fprintf(stderr, "\r[%3d%%] %-40s", percent, step.c_str());
                std::fflush(stderr);
            } else if (step != lastStep) {
                std::fprintf(stderr, "[%3d%%] %s\n", percent, step.c_str());
            }
            lastStep = step;
        };
        const server::DemoSummary summary =
            server::writeDemoDatabase(path, options, passwords, progress);
        if (terminal && !lastStep.empty())
            std::fprintf(stderr, "\r%-48s\r", "");
        out << "zdb demo " << path << ": " << QString::fromStdString(summary.line()) << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "zdb: " << e.what() << '\n';
        return 1;
    }
}

} // namespace zelto::zdb
