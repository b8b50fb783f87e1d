#include "PdfDevice.h"

#include "PdfWriter.h"
#include "platform/core/AtomicFile.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelto::report {

namespace {

// Pulls pages from `next` and writes each into the file as it comes; shared
// by the three entry points.
PdfResult writePages(const Report& report, const QString& path,
                     const std::function<const Page*()>& next,
                     const std::function<const FontTable&()>& fonts,
                     const std::function<void(int)>& pageWritten = {}) {
    PdfResult r;
    // Written under a temporary name and moved into place once complete: a
    // failed or stopped run leaves no half document under the asked name.
    std::optional<AtomicFile> file;
    try {
        file.emplace(path);
    } catch (const FileWriteError& e) {
        r.error = e.text();
        return r;
    }
    const Page* page = next();
    PdfWriter writer(*file, fonts());
    writer.setTitle(report.documentName());
    writer.setCreator(QStringLiteral("Zelto"));
    // A report without a page still gives a readable file: one blank page of its paper.
    std::optional<Page> blank;
    if (!page) {
        blank.emplace();
        blank->number = 1;
        blank->widthMm = report.pageSetup().pageWidth();
        blank->heightMm = report.pageSetup().pageHeight();
        page = &*blank;
    }
    for (; page && writer.ok(); page = next()) {
        writer.addPage(*page);
        if (!blank) {
            ++r.pages;
            if (pageWritten)
                pageWritten(r.pages);
        }
    }
    writer.finish();
    try {
        // a failed write left its reason in the file, and commit() gives it
        file->commit();
        r.ok = true;
    } catch (const FileWriteError& e) {
        r.error = e.text();
    }
    return r;
}

} // namespace

PdfResult PdfDevice::write(Report& report, const QString& path, const QDateTime& printDateTime) {
    ReportGenerator gen(report, printDateTime);
    return write(gen, path);
}

PdfResult PdfDevice::write(ReportGenerator& gen, const QString& path,
                           const std::function<void(int)>& pageWritten) {
    // The generator reads the rows once, front to back, and nothing comes back
    // to them: the pipeline may let each row go once passed.
    struct SinglePass {
        DataPipeline* pipeline;
        explicit SinglePass(DataPipeline* p) : pipeline(p) {
            if (pipeline)
                pipeline->setSinglePass(true);
        }
        ~SinglePass() {
            if (pipeline)
                pipeline->setSinglePass(false);
        }
        SinglePass(const SinglePass&) = delete;
        SinglePass& operator=(const SinglePass&) = delete;
    } pass(gen.report().pipeline());
    std::unique_ptr<Page> current;
    auto next = [&]() -> const Page* {
        current = gen.nextPage();
        return current.get();
    };
    // the before-print event runs inside the first nextPage(), before the file opens
    current = gen.nextPage();
    bool handedFirst = false;
    auto nextWithFirst = [&]() -> const Page* {
        if (!handedFirst) {
            handedFirst = true;
            return current.get();
        }
        return next();
    };
    PdfResult r = writePages(
        gen.report(), path, nextWithFirst, [&]() -> const FontTable& { return *gen.fonts(); },
        pageWritten);
    r.rows = gen.rowsRead();
    return r;
}

PdfResult PdfDevice::write(ReportDocument& doc, const QString& path, int fromPage, int toPage) {
    int index = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? toPage - 1 : -1;
    auto next = [&]() -> const Page* {
        if (last >= 0 && index > last)
            return nullptr;
        return doc.page(index++);
    };
    PdfResult r =
        writePages(doc.report(), path, next, [&]() -> const FontTable& { return doc.fonts(); });
    r.rows = doc.rowsRead();
    return r;
}

} // namespace zelto::report
