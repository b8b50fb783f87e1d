#include "tests/support/PdfText.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace zelto::test {

QString pdfText(const QString& pdf, PdfColumns columns) {
    QStringList arguments;
    if (columns == PdfColumns::Kept)
        arguments << QStringLiteral("-layout");
    arguments << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << p.errorString().toStdString() << ' '
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfLines(const QString& pdf) {
    QStringList lines;
    for (const QString& line : pdfText(pdf).split(u'\n')) {
        const QString s = line.simplified();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

} // namespace zelto::test
