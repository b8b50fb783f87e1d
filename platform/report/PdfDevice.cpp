#include "PdfDevice.h"

#include "PageRenderer.h"
#include "platform/core/AtomicFile.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>

namespace zelto::report {

namespace {

constexpr int kPdfDpi = 1200;

void setUp(QPdfWriter& w, const Report& report) {
    const PageSetup& ps = report.pageSetup();
    w.setResolution(kPdfDpi);
    w.setTitle(report.documentName());
    w.setCreator(QStringLiteral("Zelto"));
    QPageSize size(QSizeF(ps.paperWidth, ps.paperHeight), QPageSize::Millimeter, ps.paperName,
                   QPageSize::FuzzyMatch);
    QPageLayout layout(size, ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    w.setPageLayout(layout);
}

// The PDF writer builds each page's content in a buffer of some hundred
// kilobytes and frees it when the page is done; with the allocator's usual
// thresholds every page maps fresh memory from the system and gives it back,
// and the page faults cost a fifth of the file's time. Kept by the process
// once it writes a PDF file.
void keepPageBuffers() {
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)done;
}

// Pulls pages from `next` and draws them; shared by the three entry points.
PdfResult writePages(const Report& report, const QString& path,
                     const std::function<const Page*()>& next,
                     const std::function<const FontTable&()>& fonts,
                     const std::function<void(int)>& pageWritten = {}) {
    PdfResult r;
    keepPageBuffers();
    // Written under a temporary name and moved into place once complete: a
    // failed or stopped run leaves no half document under the asked name.
    std::optional<AtomicFile> file;
    try {
        file.emplace(path);
    } catch (const FileWriteError& e) {
        r.error = e.text();
        return r;
    }
    QPdfWriter writer(&*file);
    setUp(writer, report);
    QPainter painter;
    if (!painter.begin(&writer)) {
        r.error = QStringLiteral("Não foi possível gravar \"%1\": o documento PDF não pôde ser "
                                 "iniciado.")
                      .arg(path);
        return r;
    }
    const double k = kPdfDpi / 25.4;
    bool first = true;
    // One renderer for the whole file: a text seen on an earlier page is
    // already laid out.
    std::unique_ptr<PageRenderer> renderer;
    while (const Page* p = next()) {
        if (!first)
            writer.newPage();
        first = false;
        if (!renderer) {
            renderer = std::make_unique<PageRenderer>(fonts());
            renderer->setWholePixels(true);
        }
        renderer->paint(painter, *p, k);
        ++r.pages;
        if (pageWritten)
            pageWritten(r.pages);
    }
    painter.end();
    try {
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
