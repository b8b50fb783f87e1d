#include "PageRenderer.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>
#include <QRawFont>
#include <vector>

namespace zelto::report {

namespace {

// Text is drawn as glyph runs placed by the report's own metrics: no shaping
// per string (the costly part of drawing many short texts), and every device
// puts each glyph where the layout measured it.
struct DeviceFont {
    bool ready = false;
    QFont font; // fallback for text that needs shaping
    QRawFont raw;
};

bool isSimple(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x0300 && (u < 0x2000 || u >= 0x2070)) // combining marks, non-Latin scripts
            return false;
    }
    return true;
}

} // namespace

void PageRenderer::paint(QPainter& painter, const Page& page, double k, QPointF origin) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    const double pxPerPt = k * 25.4 / 72.0;
    std::vector<DeviceFont> fonts(size_t(fonts_.count()));
    auto fontFor = [&](int i) -> DeviceFont& {
        DeviceFont& f = fonts[size_t(i)];
        if (!f.ready) {
            f.font = fonts_.font(i);
            // the size that gives `k` device pixels per millimetre
            f.font.setPointSizeF(fonts_.fontSpec(i).pointSize * k * 25.4 / dpi);
            f.raw = QRawFont::fromFont(fonts_.font(i));
            if (f.raw.isValid())
                f.raw.setPixelSize(fonts_.fontSpec(i).pointSize * pxPerPt);
            f.ready = true;
        }
        return f;
    };
    auto pt = [&](QPointF p) { return QPointF(origin.x() + p.x() * k, origin.y() + p.y() * k); };
    QRgb currentColor = 0;
    bool penSet = false;
    auto setTextPen = [&](QRgb color) {
        if (!penSet || currentColor != color) {
            painter.setPen(QColor::fromRgba(color));
            currentColor = color;
            penSet = true;
        }
    };

    // Consecutive texts of one font and colour go out as one glyph run, with
    // every glyph at its absolute position: one call per run, not per text.
    int runFont = -1;
    QRgb runColor = 0;
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    auto flush = [&] {
        if (runFont < 0 || runGlyphs.isEmpty()) {
            runFont = -1;
            return;
        }
        setTextPen(runColor);
        QGlyphRun run;
        run.setRawFont(fonts[size_t(runFont)].raw);
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        run.setUnderline(fonts_.fontSpec(runFont).underline);
        painter.drawGlyphRun(QPointF(0, 0), run);
        runGlyphs.clear();
        runPositions.clear();
        runFont = -1;
    };

    for (const DisplayItem& it : page.items) {
        if (it.kind != DisplayItem::Kind::Text)
            flush();
        switch (it.kind) {
        case DisplayItem::Kind::Text: {
            DeviceFont& f = fontFor(it.font);
            const QPointF at = pt(QPointF(it.rect.left(), it.baseline));
            if (f.raw.isValid() && isSimple(it.text)) {
                const QList<quint32> glyphs = f.raw.glyphIndexesForString(it.text);
                if (glyphs.size() == it.text.size()) {
                    if (runFont != it.font || runColor != it.color) {
                        flush();
                        runFont = it.font;
                        runColor = it.color;
                    }
                    double x = at.x();
                    for (qsizetype i = 0; i < glyphs.size(); ++i) {
                        runGlyphs.append(glyphs[i]);
                        runPositions.append(QPointF(x, at.y()));
                        x += fonts_.advanceMm(it.font, it.text[i]) * k;
                    }
                    break;
                }
            }
            flush();
            setTextPen(it.color);
            painter.setFont(f.font);
            painter.drawText(at, it.text);
            break;
        }
        case DisplayItem::Kind::Line: {
            QPen pen(QColor::fromRgba(it.color));
            pen.setWidthF(std::max(0.5, it.penWidthPt * pxPerPt));
            pen.setCapStyle(Qt::FlatCap);
            if (it.lineStyle == LineStyle::Dotted)
                pen.setStyle(Qt::DotLine);
            else if (it.lineStyle == LineStyle::Dashed)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            penSet = false;
            painter.drawLine(pt(it.rect.topLeft()), pt(it.rect.bottomRight()));
            break;
        }
        case DisplayItem::Kind::Rect: {
            QRectF r(pt(it.rect.topLeft()), pt(it.rect.bottomRight()));
            if (qAlpha(it.fill) > 0)
                painter.fillRect(r, QColor::fromRgba(it.fill));
            if (it.penWidthPt > 0 && qAlpha(it.color) > 0) {
                QPen pen(QColor::fromRgba(it.color));
                pen.setWidthF(std::max(0.5, it.penWidthPt * pxPerPt));
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                penSet = false;
                painter.drawRect(r);
            }
            break;
        }
        case DisplayItem::Kind::Image:
            if (it.image)
                painter.drawImage(QRectF(pt(it.rect.topLeft()), pt(it.rect.bottomRight())),
                                  *it.image);
            break;
        }
    }
    flush();
    painter.restore();
}

} // namespace zelto::report
