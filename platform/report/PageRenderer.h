#pragma once
// Draws a page's display list with a QPainter: the one drawing routine of the
// screen, the printer and the PDF file.
#include "DisplayList.h"
#include "FontTable.h"

#include <QHash>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <memory>
#include <vector>

namespace zelto::report {

class PageRenderer {
public:
    explicit PageRenderer(const FontTable& fonts) : fonts_(fonts) {}

    // Paints `page` with its top-left corner at `origin` (device pixels) at
    // `pxPerMm` device pixels per millimetre. A renderer kept for many pages
    // of one device (the PDF file) lays each distinct text out once: its
    // glyphs and their offsets are kept for the following pages.
    void paint(QPainter& painter, const Page& page, double pxPerMm, QPointF origin = {}) const;

    // Glyphs placed on whole device pixels (the PDF file's 1/1200 inch): the
    // file writes every glyph's position, and whole numbers are written short.
    void setWholePixels(bool on) { wholePixels_ = on; }

private:
    struct DeviceFont {
        bool ready = false;
        QFont font; // fallback for text that needs shaping
        QRawFont raw;
    };
    // A text of one font laid out: its glyphs and each one's offset (mm)
    // from the text's origin; empty glyphs when the text needs shaping.
    struct Layout {
        QList<quint32> glyphs;
        std::vector<double> offsetsMm;
    };
    DeviceFont& deviceFont(int index, double pxPerMm, double dpi) const;
    const Layout& layout(int font, const QString& text) const;

    const FontTable& fonts_;
    bool wholePixels_ = false;
    mutable std::vector<DeviceFont> deviceFonts_;
    mutable double deviceScale_ = 0; // pxPerMm and dpi the device fonts were made for
    mutable double deviceDpi_ = 0;
    mutable QHash<std::pair<int, QString>, Layout> layouts_;
};

} // namespace zelto::report
