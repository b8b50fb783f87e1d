/*
 * Paints a laid-out page at k device pixels per millimetre, in item order. Each text first gets
 * its device font, then a cached layout of glyphs and millimetre offsets, and is gathered into a
 * run that is drawn when the font or colour changes or something else must be painted. Texts that
 * cannot be mapped one glyph per character go through drawText instead. Fonts are cached for one
 * scale and resolution, while layouts do not depend on either.
 */
#include "PageRenderer.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>
#include <QRawFont>
#include <cmath>
#include <vector>

namespace zelto::report {

namespace {

// Text is drawn as glyph runs placed by the report's own metrics: no shaping
// per string (the costly part of drawing many short texts), and every device
// puts each glyph where the layout measured it.

// Distinct texts kept laid out; a report of a million different amounts
// starts over now and then rather than growing without bound.
constexpr qsizetype kMaxLayouts = 20000;

// An en dash (U+2013) passes, while a euro sign (U+20AC) does not. Surrogates fail too, so each
// QChar of an accepted text is a whole character.
bool isSimple(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x0300 && (u < 0x2000 || u >= 0x2070)) // combining marks, non-Latin scripts
            return false;
    }
    return true;
}

} // namespace

// A change of scale, resolution or font count discards all device fonts, and with them earlier
// references. For 8 pt at 300 dpi (k = 11.81) the raw font gets 33.3 pixels; on a device reporting
// 96 dpi the QFont gets 25 pt, which is the same size.
PageRenderer::DeviceFont& PageRenderer::deviceFont(int i, double k, double dpi) const {
    if (deviceScale_ != k || deviceDpi_ != dpi || deviceFonts_.size() != size_t(fonts_.count())) {
        deviceFonts_.assign(size_t(fonts_.count()), DeviceFont());
        deviceScale_ = k;
        deviceDpi_ = dpi;
    }
    DeviceFont& f = deviceFonts_[size_t(i)];
    if (!f.ready) {
        const double pxPerPt = k * 25.4 / 72.0;
        f.font = fonts_.font(i);
        // the size that gives `k` device pixels per millimetre
        f.font.setPointSizeF(fonts_.fontSpec(i).pointSize * k * 25.4 / dpi);
        f.raw = QRawFont::fromFont(fonts_.font(i));
        if (f.raw.isValid())
            f.raw.setPixelSize(fonts_.fontSpec(i).pointSize * pxPerPt);
        f.ready = true;
    }
    return f;
}

// deviceFont must have run for this font first, because the raw font is read here without being
// built. An empty glyph list is cached as well and tells paint to use drawText. Use the reference
// before the next call, which may clear the cache.
const PageRenderer::Layout& PageRenderer::layout(int font, const QString& text) const {
    const std::pair<int, QString> key(font, text);
    if (const auto it = layouts_.constFind(key); it != layouts_.constEnd())
        return *it;
    if (layouts_.size() >= kMaxLayouts)
        layouts_.clear();
    Layout l;
    const DeviceFont& f = deviceFonts_[size_t(font)];
    if (f.raw.isValid() && isSimple(text)) {
        l.glyphs = f.raw.glyphIndexesForString(text);
        // Offsets are computed per character, so they fit the glyphs only if there are equally
        // many.
        if (l.glyphs.size() == text.size()) {
            l.offsetsMm.reserve(size_t(text.size()));
            double x = 0;
            for (QChar c : text) {
                l.offsetsMm.push_back(x);
                x += fonts_.advanceMm(font, c);
            }
        } else {
            l.glyphs.clear();
        }
    }
    return *layouts_.insert(key, l);
}

void PageRenderer::paint(QPainter& painter, const Page& page, double k, QPointF origin) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    const double pxPerPt = k * 25.4 / 72.0;
    auto fontFor = [&](int i) -> DeviceFont& { return deviceFont(i, k, dpi); };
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
    // Draws the pending run, if there is one, and leaves no run open. It has to come before
    // anything else is painted, or the gathered text would land on top of later items.
    auto flush = [&] {
        if (runFont < 0 || runGlyphs.isEmpty()) {
            runFont = -1;
            return;
        }
        setTextPen(runColor);
        QGlyphRun run;
        run.setRawFont(deviceFonts_[size_t(runFont)].raw);
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        run.setUnderline(fonts_.fontSpec(runFont).underline);
        // The positions already include the page origin, hence the zero offset.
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
            const Layout& l = layout(it.font, it.text);
            if (!l.glyphs.isEmpty()) {
                if (runFont != it.font || runColor != it.color) {
                    flush();
                    runFont = it.font;
                    runColor = it.color;
                }
                // Rounding is applied to the final position of each glyph, not to its advance, so
                // the errors do not add up along the text.
                const double y = wholePixels_ ? std::round(at.y()) : at.y();
                for (qsizetype i = 0; i < l.glyphs.size(); ++i) {
                    const double x = at.x() + l.offsetsMm[size_t(i)] * k;
                    runGlyphs.append(l.glyphs[i]);
                    runPositions.append(QPointF(wholePixels_ ? std::round(x) : x, y));
                }
                break;
            }
            flush();
            setTextPen(it.color);
            painter.setFont(f.font);
            painter.drawText(at, it.text);
            break;
        }
        case DisplayItem::Kind::Line: {
            QPen pen(QColor::fromRgba(it.color));
            // Thin lines are held at half a pixel: 0.75 pt at k = 1 would be only 0.26 pixels
            // wide.
            pen.setWidthF(std::max(0.5, it.penWidthPt * pxPerPt));
            pen.setCapStyle(Qt::FlatCap);
            if (it.lineStyle == LineStyle::Dotted)
                pen.setStyle(Qt::DotLine);
            else if (it.lineStyle == LineStyle::Dashed)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            // The painter's pen is no longer the text pen, so the next text must set it again even
            // if its colour is unchanged.
            penSet = false;
            painter.drawLine(pt(it.rect.topLeft()), pt(it.rect.bottomRight()));
            break;
        }
        case DisplayItem::Kind::Rect: {
            QRectF r(pt(it.rect.topLeft()), pt(it.rect.bottomRight()));
            // The fill goes first so that the outline, which straddles the edge, stays fully
            // visible.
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
    // A page that ends in text still has its last run pending here.
    flush();
    painter.restore();
}

} // namespace zelto::report
