/*
 * Runs pdftotext and pdfinfo as child processes and turns their standard output into text, lines
 * or a page count; pdfLines builds on pdfText and so shares its failure report.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zelto::test {

QString pdfText(const QString& pdf, PdfColumns columns, int page) {
    QStringList arguments;
    if (columns == PdfColumns::Kept)
        arguments << QStringLiteral("-layout");
    // The same number as first and last page: 3 gives -f 3 -l 3, while 0 or less reads the whole
    // file.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The dash sends the text to standard output instead of a file.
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

int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList pdfLines(const QString& pdf) {
    QStringList lines;
    for (const QString& line : pdfText(pdf).split(u'\n')) {
        const QString s = line.simplified();
        // simplified() also drops the form feed that ends a page, so a line holding nothing else
        // is left out.
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

} // namespace zelto::test
