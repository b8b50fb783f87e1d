#pragma once
// The PDF file written by the report engine itself, page by page: each page's
// display list becomes one deflated content stream and its page object, both
// written at once, so the writer holds one page, not the document. Texts are
// strings of glyph ids (Identity-H) set at the positions the report's
// FontTable measured, the fonts embedded at the end as TrueType subsets with
// their widths and a ToUnicode map, so a reader copies the text as printed.
#include "DisplayList.h"
#include "FontTable.h"

#include <QIODevice>
#include <QString>
#include <memory>

namespace zelto::report {

class PdfWriter {
public:
    // Writes the file header to `out` at once.
    PdfWriter(QIODevice& out, const FontTable& fonts);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void setTitle(const QString& title);
    void setCreator(const QString& creator);

    // Writes the page now; `page` may be dropped once this returns.
    void addPage(const Page& page);
    // Fonts, images' resources, the page tree, the document information and
    // the cross-reference table. Nothing may be added afterwards.
    void finish();

    int pageCount() const;
    // False once a write to `out` failed; the device holds the reason.
    bool ok() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zelto::report
