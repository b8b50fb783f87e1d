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

// The whole text, line breaks and blanks as pdftotext writes them; of one
// page only when `page` (1-based) is given.
QString pdfText(const QString& pdf, PdfColumns columns = PdfColumns::Kept, int page = 0);

// The number of pages pdfinfo counts; -1 when it cannot read the file.
int pdfPages(const QString& pdf);

// The lines with text, runs of blanks made one, columns kept.
QStringList pdfLines(const QString& pdf);

} // namespace zelto::test
