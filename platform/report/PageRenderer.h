#pragma once
// Draws a page's display list with a QPainter: the one drawing routine of the
// screen, the printer and the PDF file.
#include "DisplayList.h"
#include "FontTable.h"

#include <QPainter>
#include <QPointF>

namespace zelto::report {

class PageRenderer {
public:
    explicit PageRenderer(const FontTable& fonts) : fonts_(fonts) {}

    // Paints `page` with its top-left corner at `origin` (device pixels) at
    // `pxPerMm` device pixels per millimetre.
    void paint(QPainter& painter, const Page& page, double pxPerMm, QPointF origin = {}) const;

private:
    const FontTable& fonts_;
};

} // namespace zelto::report
