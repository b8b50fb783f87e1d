// zelto-balanco: the financial balance sheet from the command line (see BalancoBatch.h).
#include "BalancoBatch.h"

#include <cstdio>

#include <QGuiApplication>

namespace {
// Standard error carries the program's own messages for the night's log: Qt's
// notes on the environment stay out, its errors do not.
void mensagemDoQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}
} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(mensagemDoQt);
    // No window ever opens: the report is drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zelto-balanco"));
    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fprintf(stdout, "%s\n", qUtf8Printable(zelto::host::ajudaBalanco()));
        return 0;
    }
    return zelto::host::executaBalanco(args);
}
