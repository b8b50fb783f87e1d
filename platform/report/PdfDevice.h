#pragma once
// The PDF file device: pages written into a PDF file by the engine's own
// PdfWriter, fonts embedded as subsets. The generator's pages are written as they come and then
// dropped, so a long report needs memory for a page, not for the document.
// The file is an AtomicFile: it takes the asked name only once complete, and
// `error` of a failed write says why, in the user's words.
#include "ReportDocument.h"
#include "ReportGenerator.h"

#include <QString>
#include <functional>

namespace zelto::report {

struct PdfResult {
    bool ok = false;
    int pages = 0;
    int rows = 0;
    QString error;
};

class PdfDevice {
public:
    // Generates `report` straight into the file.
    static PdfResult write(Report& report, const QString& path,
                           const QDateTime& printDateTime = QDateTime::currentDateTime());
    // Writes the pages of a generator as it produces them; `pageWritten`, when
    // given, hears the number of every page once it is in the file.
    static PdfResult write(ReportGenerator& generator, const QString& path,
                           const std::function<void(int page)>& pageWritten = {});
    // Writes pages already generated (a preview's document), first..last 1-based, 0: all.
    static PdfResult write(ReportDocument& document, const QString& path, int fromPage = 0,
                           int toPage = 0);
};

} // namespace zelto::report
