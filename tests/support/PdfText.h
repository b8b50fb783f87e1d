#pragma once
// A PDF read back as its reader sees it: the text pdftotext extracts. A PDF
// that cannot be read (no file, no pdftotext) fails the running test and
// reads as empty.
#include <QString>
#include <QStringList>

namespace zelto::test {

enum class PdfColumns {
    Kept,     // as laid out on the page (pdftotext -layout)
    Reflowed, // in reading order, each block on lines of its own
};

// The whole text, line breaks and blanks as pdftotext writes them.
QString pdfText(const QString& pdf, PdfColumns columns = PdfColumns::Kept);

// The lines with text, runs of blanks made one, columns kept.
QStringList pdfLines(const QString& pdf);

} // namespace zelto::test
