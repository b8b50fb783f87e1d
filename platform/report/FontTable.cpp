/*
 * Turns font descriptions into integer indexes and measures text for them in millimetres, against
 * a 1200 dpi image instead of the output device. An index has to come from intern on the same
 * table before any other query can use it. Wrapping, text widths and single advances share one
 * per-font cache of character widths, so line breaks and glyph placement agree. The page queries
 * at the end only read a page's items.
 */
#include "FontTable.h"

#include "DisplayList.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace zelto::report {

namespace {

constexpr double kRefDpi = 1200.0;
constexpr double kMmPerRefPx = 25.4 / kRefDpi;

// Only its resolution matters: 1200 / 0.0254 rounds to 47244 dots per metre, so metrics taken
// against it count 1/1200 inch pixels, and 1200 of them become 25.4 mm.
const QImage& referenceDevice() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kRefDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

} // namespace

QString substituteFamily(const QString& family) {
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return map.value(family.toLower(), family);
}

void installFontSubstitutions() {
    static const bool done = [] {
        for (const char* f :
             {"Arial", "Helvetica", "MS Sans Serif", "Times New Roman", "Courier New"})
            QFont::insertSubstitution(QString::fromLatin1(f),
                                      substituteFamily(QString::fromLatin1(f)));
        return true;
    }();
    (void)done;
}

// Each entry sits behind its own pointer, so references returned by font and fontSpec stay valid
// while the table grows.
struct FontTable::Entry {
    FontSpec fontSpec;
    QFont font;
    QFontMetricsF metrics{QFont()};
    double ascent = 0, descent = 0, height = 0;
    std::array<float, 0x250> advance{}; // Latin advances in mm, measured lazily (<0: not yet)

    explicit Entry(const FontSpec& s) : fontSpec(s) {
        font.setFamily(substituteFamily(s.family));
        font.setPointSizeF(s.pointSize);
        font.setBold(s.bold);
        font.setItalic(s.italic);
        font.setUnderline(s.underline);
        // Without kerning an advance does not depend on the neighbouring characters, so widths can
        // be summed and glyphs placed one at a time.
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
        metrics = QFontMetricsF(font, &referenceDevice());
        ascent = metrics.ascent() * kMmPerRefPx;
        descent = metrics.descent() * kMmPerRefPx;
        height = ascent + descent;
        advance.fill(-1.f);
    }

    // Characters below U+0250 are measured on first use and then read from the cache; a width of 0
    // counts as measured. Higher ones are measured on each call.
    double charWidth(QChar c) {
        const ushort u = c.unicode();
        if (u < advance.size()) {
            float& a = advance[u];
            if (a < 0)
                a = float(metrics.horizontalAdvance(c) * kMmPerRefPx);
            return a;
        }
        return metrics.horizontalAdvance(c) * kMmPerRefPx;
    }

    double width(const QString& text) {
        double w = 0;
        for (QChar c : text) {
            // Half of a surrogate pair has no width of its own, so the sum gathered so far is
            // dropped.
            if (c.isSurrogate()) // rare: measure the whole string properly
                return metrics.horizontalAdvance(text) * kMmPerRefPx;
            w += charWidth(c);
        }
        return w;
    }
};

FontTable::FontTable() {
    installFontSubstitutions();
}
FontTable::~FontTable() = default;

// Equal specs share one entry. Entries are only appended, so an index keeps its meaning for the
// table's lifetime.
int FontTable::intern(const FontSpec& fontSpec) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->fontSpec == fontSpec)
            return int(i);
    fonts_.push_back(std::make_unique<Entry>(fontSpec));
    return int(fonts_.size()) - 1;
}

const FontSpec& FontTable::fontSpec(int index) const {
    return fonts_[size_t(index)]->fontSpec;
}
const QFont& FontTable::font(int index) const {
    return fonts_[size_t(index)]->font;
}
double FontTable::ascentMm(int index) const {
    return fonts_[size_t(index)]->ascent;
}
double FontTable::descentMm(int index) const {
    return fonts_[size_t(index)]->descent;
}
double FontTable::lineHeightMm(int index) const {
    return fonts_[size_t(index)]->height;
}

double FontTable::advanceMm(int index, QChar c) const {
    return fonts_[size_t(index)]->charWidth(c);
}

double FontTable::widthMm(int index, const QString& text) const {
    return fonts_[index]->width(text);
}

// Runs of spaces collapse to one, and those at either end of a paragraph vanish. A blank paragraph
// still gives an empty line, so even an empty text yields one line.
QStringList FontTable::wrap(int index, const QString& text, double widthMm) const {
    Entry& e = *fonts_[index];
    QStringList lines;
    const double space = e.charWidth(QLatin1Char(' '));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r')))
            para.chop(1);
        QString line;
        double lineW = 0;
        qsizetype i = 0;
        const qsizetype n = para.size();
        bool any = false;
        while (i < n) {
            // next word
            while (i < n && para[i] == QLatin1Char(' '))
                ++i;
            qsizetype j = i;
            while (j < n && para[j] != QLatin1Char(' '))
                ++j;
            if (j == i)
                break;
            QString word = para.mid(i, j - i);
            i = j;
            double w = e.width(word);
            // With a 25 mm box, 10 mm words and a 2 mm space, the second word fits at 22 mm; the
            // third would need 34 mm and starts a new line. The tiny allowance absorbs rounding in
            // the running sum.
            if (!line.isEmpty() && lineW + space + w <= widthMm + 1e-9) {
                line += QLatin1Char(' ') + word;
                lineW += space + w;
            } else {
                // the word starts a new line
                if (!line.isEmpty())
                    lines << line;
                // a word wider than the box: break it between characters
                while (w > widthMm && word.size() > 1) {
                    // One character is taken even if it is wider than the box, otherwise the loop
                    // would not advance. What remains becomes the current line, so the next word
                    // may still join it.
                    qsizetype k = 1;
                    double acc = e.charWidth(word[0]);
                    while (k < word.size() && acc + e.charWidth(word[k]) <= widthMm)
                        acc += e.charWidth(word[k++]);
                    lines << word.left(k);
                    word = word.mid(k);
                    w = e.width(word);
                }
                line = word;
                lineW = w;
            }
            any = true;
        }
        if (any || !line.isEmpty())
            lines << line;
        else
            lines << QString();
    }
    return lines;
}

// The pointers refer into items, so they must not outlive the page or a change to its items.
std::vector<const DisplayItem*> Page::texts() const {
    std::vector<const DisplayItem*> out;
    for (const DisplayItem& it : items)
        if (it.kind == DisplayItem::Kind::Text)
            out.push_back(&it);
    std::stable_sort(out.begin(), out.end(), [](const DisplayItem* a, const DisplayItem* b) {
        if (std::abs(a->baseline - b->baseline) > 0.3)
            return a->baseline < b->baseline;
        return a->rect.left() < b->rect.left();
    });
    return out;
}

const DisplayItem* Page::findText(const QString& text) const {
    for (const DisplayItem& it : items)
        if (it.kind == DisplayItem::Kind::Text && it.text == text)
            return &it;
    return nullptr;
}

} // namespace zelto::report
