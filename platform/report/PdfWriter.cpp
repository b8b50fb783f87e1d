/*
 * Turns pages of display items into a PDF written straight to a QIODevice. Each page becomes
 * drawing operators in a content string, is packed with zlib and flushed at once, so what stays in
 * memory is bookkeeping: object offsets, glyphs used, images and alphas met. Objects refer to each
 * other by numbers reserved ahead, which lets pages name fonts, resources and a page tree that are
 * written later. Pages must all be added before finish(), which writes the fonts, the shared
 * resources, the page tree and last the table of offsets. Text is placed by the FontTable's
 * advances, and the file's own glyph widths are corrected towards them.
 */
#include "PdfWriter.h"

#include "TrueTypeSubset.h"

#include <QDateTime>
#include <QHash>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace zelto::report {

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 10 mm come to 28.35 points.
constexpr double kPtPerMm = 72.0 / 25.4;

// Objects whose numbers are known before anything is written.
constexpr int kCatalog = 1;
// The page objects, the catalog and the trailer spell the numbers 1 to 4 out inside their strings,
// so a change to these constants has to be made there too.
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;
// Also the starting size of the offset table: slots 0 to 4 exist from the start, and the first
// reserved object takes slot 5.
constexpr int kFirstFree = 5;

// A number as PDF writes it: at most `decimals` places, no trailing zeros.
void appendNumber(std::string& out, double v, int decimals = 2) {
    // `decimals` indexes this table, so it must lie between 0 and 4.
    static constexpr std::array<long long, 5> kScale = {1, 10, 100, 1000, 10000};
    const long long scale = kScale[size_t(decimals)];
    // Rounding to a whole number of the smallest unit comes first, so the rest is integer work and
    // no exponent or locale comma can appear. A tiny negative such as -0.001 at two places rounds
    // to 0 here and is written without a sign.
    long long n = std::llround(v * double(scale));
    if (n < 0) {
        out.push_back('-');
        n = -n;
    }
    const long long whole = n / scale;
    long long frac = n % scale;
    char buf[32];
    int len = 0;
    long long w = whole;
    // The digits come out lowest first and are copied back in reverse. The do-while gives a zero
    // whole part its one digit, so 0.05 is written 0.05 and not .05.
    do {
        buf[len++] = char('0' + w % 10);
        w /= 10;
    } while (w);
    while (len)
        out.push_back(buf[--len]);
    if (frac) {
        // 12.5 at two places has n = 1250 and frac = 50; one zero is stripped, leaving 5 in one
        // place, so 12.5 is written. For 0.05 frac is 5 in two places, and filling from the right
        // restores the leading zero.
        int places = decimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        out.push_back('.');
        char digits[8];
        for (int i = places - 1; i >= 0; --i) {
            digits[i] = char('0' + frac % 10);
            frac /= 10;
        }
        out.append(digits, size_t(places));
    }
}

// The value passes through a double, which holds whole numbers exactly up to 2^53.
void appendInt(std::string& out, long long v) {
    appendNumber(out, double(v), 0);
}

// Writes the low 16 bits as exactly four digits. The fixed width matters: text strings run glyph
// codes together with nothing between them, and the reader splits them two bytes at a time.
void appendHex4(std::string& out, unsigned v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char s[4] = {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15],
                       kHex[v & 15]};
    out.append(s, 4);
}

// A colour component (0..255) as a fraction with three places at most.
void appendColor(std::string& out, QRgb c) {
    appendNumber(out, qRed(c) / 255.0, 3);
    out.push_back(' ');
    appendNumber(out, qGreen(c) / 255.0, 3);
    out.push_back(' ');
    appendNumber(out, qBlue(c) / 255.0, 3);
}

// A text string for the document information: UTF-16 with its byte order mark.
std::string textString(const QString& s) {
    std::string out = "<FEFF";
    // QString is UTF-16 already, so a character outside the BMP goes out as its two surrogates
    // without special handling.
    for (QChar c : s)
        appendHex4(out, c.unicode());
    out += '>';
    return out;
}

// A name as PDF writes it: characters outside the plain ones escaped as #xx.
std::string pdfName(const QString& s) {
    std::string out = "/";
    for (char c : s.toUtf8()) {
        const auto u = uchar(c);
        // The range test stands before strchr because strchr would also find a zero byte, as the
        // end of the list. A space fails the range test and becomes #20; a letter outside ASCII
        // becomes one escape for each of its UTF-8 bytes.
        if (u > 0x20 && u < 0x7f && !std::strchr("#()<>[]{}/%", c)) {
            out.push_back(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "#%02X", u);
            out += buf;
        }
    }
    return out;
}

// One font file used by the document (several report fonts of one face at
// different sizes share it): the glyphs drawn with it and what they read as.
struct Face {
    QRawFont raw;
    // Reserved when the face is first met, so the resource dictionary can name it, while the
    // object itself waits until the set of used glyphs is complete.
    int object = 0; // its Type0 font, written at the end with its file
    std::string resource;
    // The file's width of every glyph, thousandths of an em: the face's own
    // advance, to the two places the file writes.
    std::vector<double> widths;
    int unitsPerEm = 1000;
    std::vector<quint16> advances; // design advance of every glyph, font units
    // Decides which glyphs go into the subset, the width list and the map back to text.
    std::vector<bool> used;
    std::vector<char32_t> unicode; // per glyph, the character it was drawn for
    std::vector<qint32> bmp;       // glyph of each BMP character, -1: not looked up

    // Glyph of a character, 0 when the face has none. BMP answers are remembered in a table of
    // 65536 entries that is made on the first call; a missing glyph is remembered too, as 0, so it
    // is not looked up again. Characters above the BMP are looked up every time.
    quint32 glyph(char32_t c) {
        if (c < 0x10000) {
            if (bmp.empty())
                bmp.assign(0x10000, -1);
            qint32& g = bmp[c];
            if (g < 0)
                g = qint32(lookUp(c));
            return quint32(g);
        }
        return lookUp(c);
    }
    quint32 lookUp(char32_t c) const {
        QChar chars[2];
        int n = 1;
        if (c >= 0x10000) {
            chars[0] = QChar::highSurrogate(c);
            chars[1] = QChar::lowSurrogate(c);
            n = 2;
        } else {
            chars[0] = QChar(char16_t(c));
        }
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!raw.glyphIndexesForChars(chars, n, glyphs, &count) || count < 1)
            return 0;
        // An index beyond the known advances is turned into 0, because callers use the result to
        // index widths, used and unicode unchecked. That holds as long as the face has at least
        // one glyph, which use() checks before it hands a face out.
        return glyphs[0] < advances.size() ? glyphs[0] : 0;
    }
};

// A report font as the file draws it: its face and size.
struct FontUse {
    bool ready = false;
    // Index into the writer's faces; -1 means the font cannot be drawn and its text is skipped.
    int face = -1;
    double size = 0;           // points
    double emMm = 0;           // millimetres of a thousandth of an em at this size
    double scale = 1;          // horizontal stretch that gives the FontTable's advances
    double underlineY = 0;     // below the baseline, points
    double underlineWidth = 0; // points
};

} // namespace

// Holds the whole state of one document. Bytes pass through put(), which counts them, so `offset`
// is the position in the file even while data still waits in the buffer. This relies on the device
// being at its start when the writer is made.
struct PdfWriter::Impl {
    QIODevice& out;
    const FontTable& fonts;
    bool failed = false;
    qint64 offset = 0;
    std::string buffer;
    // Grows in step with nextObject: reserve() adds one slot for the one number it gives out.
    std::vector<qint64> offsets; // by object number; 0: not written yet
    int nextObject = kFirstFree;
    std::vector<int> pages;
    QString title;
    QString creator;

    std::vector<Face> faces;
    QHash<QString, int> faceByKey;
    std::vector<FontUse> uses;
    std::map<qint64, int> images; // image cache key -> its object
    std::map<int, int> alphas;    // alpha -> its graphics state object

    // One compressor serves every stream and is reset between them, which saves setting zlib's
    // tables up for each page.
    z_stream zs{};
    // Working strings kept as members so that their memory is reused from page to page and from
    // text to text.
    std::string content;
    std::string packed;
    std::string glyphs;

    // Page state, reset at every page.
    int curFont = -1;
    // These mirror what the page's content has last set, so that an operator is written only when
    // something changes. Code that writes a state operator directly into the content must update
    // them as well.
    QRgb curFill = 0;
    QRgb curStroke = 0;
    bool fillSet = false, strokeSet = false;
    double curWidth = -1;
    int curDash = -1;
    int curAlpha = 255;

    Impl(QIODevice& o, const FontTable& f) : out(o), fonts(f) {
        deflateInit(&zs, Z_BEST_SPEED);
        offsets.assign(size_t(kFirstFree), 0);
        buffer.reserve(1 << 18);
        // The four bytes above 127 in the comment line mark the file as binary for tools that
        // would otherwise treat it as text.
        put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }
    ~Impl() { deflateEnd(&zs); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // --- the file ---------------------------------------------------------

    void flush() {
        if (buffer.empty())
            return;
        // After a failed write nothing more is sent, but the buffer is still emptied, so memory
        // stays bounded while the caller finds out through ok().
        if (!failed && out.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
            failed = true;
        buffer.clear();
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(const char* s, size_t n) {
        buffer.append(s, n);
        offset += qint64(n);
        if (buffer.size() >= (1u << 18))
            flush();
    }
    // Gives out an object number before the object exists. A number that is reserved but not
    // written keeps offset 0 and is listed as free in the cross-reference table.
    int reserve() {
        offsets.push_back(0);
        return nextObject++;
    }
    void beginObject(int n) {
        if (size_t(n) >= offsets.size())
            offsets.resize(size_t(n) + 1, 0);
        // The offset is taken before the header goes out, since the cross-reference table must
        // point at the object number itself.
        offsets[size_t(n)] = offset;
        std::string head;
        appendInt(head, n);
        head += " 0 obj\n";
        put(head);
    }
    void endObject() { put("\nendobj\n"); }
    void object(int n, const std::string& body) {
        beginObject(n);
        put(body);
        endObject();
    }

    // Packs a block in one go and returns a reference to the shared `packed` string, valid until
    // the next call.
    const std::string& deflate(const char* data, size_t size, int level) {
        deflateReset(&zs);
        deflateParams(&zs, level, Z_DEFAULT_STRATEGY);
        // The bound is asked for after the level is set, as it depends on the settings. With that
        // much room a single Z_FINISH call can end the stream, so no loop is needed.
        packed.resize(deflateBound(&zs, uLong(size)));
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zs.avail_in = uInt(size);
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = uInt(packed.size());
        ::deflate(&zs, Z_FINISH);
        packed.resize(packed.size() - zs.avail_out);
        return packed;
    }
    // A deflated stream object; `dict` holds the entries besides its length and filter.
    // Pages are packed at zlib's fastest level (the file's time goes there);
    // fonts, written once, at its usual one.
    void stream(int n, const std::string& dict, const char* data, size_t size,
                int level = Z_BEST_SPEED) {
        // Packed before the dictionary is written, because /Length has to be known by then.
        const std::string& z = deflate(data, size, level);
        beginObject(n);
        std::string head = "<<";
        head += dict;
        head += " /Filter /FlateDecode /Length ";
        appendInt(head, qint64(z.size()));
        head += " >>\nstream\n";
        put(head);
        put(z.data(), z.size());
        put("\nendstream");
        endObject();
    }

    // --- fonts ------------------------------------------------------------

    FontUse& use(int index) {
        // Growing the vector moves its elements, so a reference from an earlier call must not be
        // kept across a call with a higher index.
        if (size_t(index) >= uses.size())
            uses.resize(size_t(index) + 1);
        FontUse& u = uses[size_t(index)];
        if (u.ready)
            return u;
        // Set before anything can fail: a font that turns out unusable keeps face -1 and is not
        // tried again for each text.
        u.ready = true;
        const FontSpec& asked = fonts.fontSpec(index);
        QRawFont raw = QRawFont::fromFont(fonts.font(index));
        if (!raw.isValid())
            return u;
        // With the pixel size set to the point size one pixel stands for one point, so the
        // underline metrics need no conversion.
        raw.setPixelSize(asked.pointSize); // metrics below in points
        u.size = asked.pointSize;
        u.underlineY = raw.underlinePosition();
        u.underlineWidth = std::max(0.1, double(raw.lineThickness()));
        // The size is left out of the key, so one face at 8 and at 12 points shares a single
        // embedded font and a single set of used glyphs.
        const QString key = raw.familyName() + QLatin1Char('/') + raw.styleName() +
                            QLatin1Char('/') + QString::number(int(raw.weight())) +
                            QLatin1Char('/') + QString::number(int(raw.style()));
        auto it = faceByKey.constFind(key);
        if (it == faceByKey.constEnd()) {
            Face f;
            f.raw = raw;
            const QByteArray head = raw.fontTable("head");
            const QByteArray hhea = raw.fontTable("hhea");
            const QByteArray hmtx = raw.fontTable("hmtx");
            const QByteArray maxp = raw.fontTable("maxp");
            // The lower limit keeps the divisor of the width and descriptor calculations from
            // being zero.
            f.unitsPerEm = std::max(16, int(fontU16(head, 18)));
            const int glyphCount = fontU16(maxp, 4);
            // hmtx may hold fewer full records of four bytes than the face has glyphs; the glyphs
            // past the last record share its advance, hence the min() below.
            const int metrics = std::max(1, int(fontU16(hhea, 34)));
            f.advances.resize(size_t(glyphCount));
            for (int g = 0; g < glyphCount; ++g)
                f.advances[size_t(g)] = fontU16(hmtx, qsizetype(std::min(g, metrics - 1)) * 4);
            f.used.assign(size_t(glyphCount), false);
            f.unicode.assign(size_t(glyphCount), 0);
            f.object = reserve();
            f.resource = "/F" + std::to_string(faces.size());
            f.widths.resize(f.advances.size());
            // Rounded exactly as the /W list will write it, so that text() counts with the widths
            // a reader will use. An advance of 1139 in an em of 2048 units gives 556.15.
            for (size_t g = 0; g < f.advances.size(); ++g)
                f.widths[g] = std::round(f.advances[g] * 100000.0 / f.unitsPerEm) / 100.0;
            faces.push_back(std::move(f));
            it = faceByKey.insert(key, int(faces.size()) - 1);
        }
        if (faces[size_t(*it)].advances.empty()) // no glyph metrics: nothing to draw with
            return u;
        u.face = *it;
        u.emMm = asked.pointSize / kPtPerMm / 1000.0;
        // The FontTable measures at its reference resolution with the font
        // at a whole number of pixels, so its advances are the face's own
        // scaled by a hair (a few tenths of a percent, one factor per size).
        // The file draws that size stretched alike (Tz), and the glyphs fall
        // where the table put them; what remains (its advances' rounding) is
        // corrected inside the strings.
        Face& f = faces[size_t(u.face)];
        // The factor is taken from the sum over many common characters, which evens out the
        // rounding of single advances. Characters the face lacks are left out of both sums.
        double measured = 0, own = 0;
        for (const char c : std::string_view("0123456789 abcdefghijklmnopqrstuvwxyz"
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,()-/")) {
            const quint32 g = f.glyph(char32_t(c));
            if (g == 0)
                continue;
            measured += fonts.advanceMm(index, QLatin1Char(c));
            own += f.widths[g] * u.emMm;
        }
        // Six places here match the four places of the percentage written with Tz: 1.002345 goes
        // out as 100.2345, so the factor used in text() is the one in the file.
        u.scale = own > 0 ? std::round(measured / own * 1e6) / 1e6 : 1.0;
        if (u.scale < 0.9 || u.scale > 1.1) // not the same face after all: positions alone
            u.scale = 1.0;
        return u;
    }

    // Must run after the last page, since the used glyphs are known in full only then. Each face
    // becomes a Type0 font, a CID font, a descriptor and a map to Unicode, plus the font file when
    // it can be embedded.
    void writeFonts() {
        for (Face& f : faces) {
            QString ps = postScriptName(f.raw.fontTable("name"));
            if (ps.isEmpty())
                ps = QString(f.raw.familyName() + QLatin1Char('-') + f.raw.styleName())
                         .remove(QLatin1Char(' '));
            const std::string name = pdfName(ps);
            const int cid = reserve();
            const int descriptor = reserve();
            const int toUnicode = reserve();
            // Font units to thousandths of an em, the unit in which a descriptor gives its
            // metrics.
            const double k = 1000.0 / f.unitsPerEm;
            const QByteArray head = f.raw.fontTable("head");
            const QByteArray hhea = f.raw.fontTable("hhea");
            const QByteArray post = f.raw.fontTable("post");
            const QByteArray os2 = f.raw.fontTable("OS/2");
            auto s16 = [](const QByteArray& b, qsizetype at) {
                return double(qint16(fontU16(b, at)));
            };
            const double ascent = s16(hhea, 4) * k;
            const double descent = s16(hhea, 6) * k;
            // Older OS/2 tables end before the cap height; the ascent stands in for it then.
            const double capHeight = os2.size() >= 90 ? s16(os2, 88) * k : ascent;
            // The angle is a 16.16 fixed-point number: a signed upper half plus an unsigned
            // fraction. An angle of -12.5 is stored as -13 and 0x8000, and -13 + 0.5 gives it
            // back.
            const double italicAngle =
                post.size() >= 8 ? s16(post, 4) + fontU16(post, 6) / 65536.0 : 0;
            std::string d = "<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox [";
            for (int i = 0; i < 4; ++i) {
                if (i)
                    d += ' ';
                appendNumber(d, s16(head, 36 + 2 * i) * k, 0);
            }
            d += "] /ItalicAngle ";
            appendNumber(d, italicAngle, 1);
            d += " /Ascent ";
            appendNumber(d, ascent, 0);
            d += " /Descent ";
            appendNumber(d, descent, 0);
            d += " /CapHeight ";
            appendNumber(d, capHeight, 0);
            d += " /StemV 80";
            const QByteArray subset =
                subsetTrueType([&](const char* tag) { return f.raw.fontTable(tag); }, f.used);
            // A font without TrueType outlines is named, not embedded.
            const int file = subset.isEmpty() ? 0 : reserve();
            if (file) {
                d += " /FontFile2 ";
                appendInt(d, file);
                d += " 0 R";
            }
            d += " >>";
            object(descriptor, d);
            if (file) {
                // /Length1 is the size of the font file before packing.
                std::string dict = " /Length1 ";
                appendInt(dict, subset.size());
                stream(file, dict, subset.constData(), size_t(subset.size()),
                       Z_DEFAULT_COMPRESSION);
            }

            std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 "
                               ">> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            // Only glyphs drawn for a known character are listed. A glyph that served several
            // characters reads back as the first one, because text() records it once.
            std::vector<std::pair<unsigned, char32_t>> map;
            for (size_t g = 0; g < f.unicode.size(); ++g)
                if (f.used[g] && f.unicode[g])
                    map.emplace_back(unsigned(g), f.unicode[g]);
            // A CMap block may hold at most 100 entries, so 250 glyphs are written as blocks of
            // 100, 100 and 50.
            for (size_t i = 0; i < map.size(); i += 100) {
                const size_t n = std::min<size_t>(100, map.size() - i);
                appendInt(cmap, qint64(n));
                cmap += " beginbfchar\n";
                for (size_t j = i; j < i + n; ++j) {
                    cmap += '<';
                    appendHex4(cmap, map[j].first);
                    cmap += "> <";
                    const char32_t c = map[j].second;
                    if (c >= 0x10000) {
                        appendHex4(cmap, QChar::highSurrogate(c));
                        appendHex4(cmap, QChar::lowSurrogate(c));
                    } else {
                        appendHex4(cmap, unsigned(c));
                    }
                    cmap += ">\n";
                }
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            stream(toUnicode, "", cmap.data(), cmap.size());

            std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                " /Encoding /Identity-H /DescendantFonts [";
            appendInt(type0, cid);
            type0 += " 0 R] /ToUnicode ";
            appendInt(type0, toUnicode);
            type0 += " 0 R >>";
            object(f.object, type0);

            // widths of the glyphs drawn, runs of consecutive ids together
            std::string w = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                            "/Supplement 0 >> /FontDescriptor ";
            appendInt(w, descriptor);
            w += " 0 R /CIDToGIDMap /Identity /W [";
            // Glyphs 3, 4 and 7 give "3 [w3 w4] 7 [w7]". The inner loop moves g past the run, so
            // the outer one has no step of its own. The widths are the unstretched ones; the
            // stretch comes from Tz in the page.
            for (size_t g = 0; g < f.widths.size();) {
                if (!f.used[g]) {
                    ++g;
                    continue;
                }
                appendInt(w, qint64(g));
                w += " [";
                bool first = true;
                while (g < f.widths.size() && f.used[g]) {
                    if (!first)
                        w += ' ';
                    first = false;
                    appendNumber(w, f.widths[g], 2);
                    ++g;
                }
                w += "] ";
            }
            w += "] >>";
            object(cid, w);
        }
    }

    // --- images -----------------------------------------------------------

    int imageObject(const QImage& image) {
        // Copies of one QImage share their cache key, so a logo repeated on every page is stored
        // once and the later pages only refer to it.
        const auto it = images.find(image.cacheKey());
        if (it != images.end())
            return it->second;
        const int n = reserve();
        images.emplace(image.cacheKey(), n);
        const int w = image.width();
        const int h = image.height();
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        std::string pixels;
        pixels.reserve(size_t(w) * size_t(h) * 3);
        // Copied row by row because QImage pads its lines to four bytes: a row 3 pixels wide has 9
        // bytes of colour in a line of 12, and the padding must not reach the file.
        for (int y = 0; y < h; ++y)
            pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(w) * 3);
        int mask = 0;
        if (image.hasAlphaChannel()) {
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            std::string alpha;
            alpha.reserve(size_t(w) * size_t(h));
            // An alpha channel in which every pixel is 255 needs no mask, so none is written for
            // it.
            bool opaque = true;
            for (int y = 0; y < h; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    alpha.push_back(char(qAlpha(line[x])));
                    opaque = opaque && qAlpha(line[x]) == 255;
                }
            }
            if (!opaque) {
                // The mask is written before the image although its number is higher; objects may
                // stand in any order, since they are found through their offsets.
                mask = reserve();
                std::string dict = " /Type /XObject /Subtype /Image /Width ";
                appendInt(dict, w);
                dict += " /Height ";
                appendInt(dict, h);
                dict += " /ColorSpace /DeviceGray /BitsPerComponent 8";
                stream(mask, dict, alpha.data(), alpha.size());
            }
        }
        std::string dict = " /Type /XObject /Subtype /Image /Width ";
        appendInt(dict, w);
        dict += " /Height ";
        appendInt(dict, h);
        dict += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (mask) {
            dict += " /SMask ";
            appendInt(dict, mask);
            dict += " 0 R";
        }
        // The dictionary leaves the interpretation of the rows to /Width and /Height, so `pixels`
        // must hold exactly w * h * 3 bytes.
        stream(n, dict, pixels.data(), pixels.size());
        return n;
    }

    // --- page content -----------------------------------------------------

    void setAlpha(int alpha) {
        // A page starts opaque, so a page without transparency gets no operator at all. The state
        // object for a new alpha is only reserved here; finish() writes it once for the whole
        // document.
        if (alpha == curAlpha)
            return;
        curAlpha = alpha;
        if (!alphas.count(alpha))
            alphas.emplace(alpha, reserve());
        content += "/A";
        appendInt(content, alpha);
        content += " gs\n";
    }
    void setFill(QRgb c) {
        setAlpha(qAlpha(c));
        // The colour is compared without its alpha byte, which setAlpha() has dealt with: the same
        // red at another transparency needs no new rg.
        if (fillSet && (curFill & 0xffffff) == (c & 0xffffff))
            return;
        fillSet = true;
        curFill = c;
        appendColor(content, c);
        content += " rg\n";
    }
    // `dash` is 0 for solid, 1 for dotted and 2 for dashed. The width must be handled before the
    // dash, because a new width makes the old pattern invalid.
    void setStroke(QRgb c, double width, int dash) {
        setAlpha(qAlpha(c));
        if (!strokeSet || (curStroke & 0xffffff) != (c & 0xffffff)) {
            strokeSet = true;
            curStroke = c;
            appendColor(content, c);
            content += " RG\n";
        }
        if (width != curWidth) {
            curWidth = width;
            appendNumber(content, width, 3);
            content += " w\n";
            curDash = -1; // the pattern is measured in pen widths
        }
        if (dash != curDash) {
            curDash = dash;
            if (dash == 0) {
                content += "[] 0 d\n";
            } else {
                content += '[';
                // The mark is one pen width for dots and four for dashes, the gap two for both.
                // Dashed at 0.5 points gives "[2 1] 0 d".
                appendNumber(content, width * (dash == 1 ? 1 : 4), 3);
                content += ' ';
                appendNumber(content, width * 2, 3);
                content += "] 0 d\n";
            }
        }
    }
    // PDF counts y upwards from the bottom edge, the display list downwards from the top. On a
    // page of 297 mm (841.89 points) a y of 10 mm becomes 813.54.
    void point(double xMm, double yMm, double pageH) {
        appendNumber(content, xMm * kPtPerMm);
        content += ' ';
        appendNumber(content, pageH - yMm * kPtPerMm);
    }

    void text(const DisplayItem& it, double pageH) {
        if (it.font < 0 || it.font >= fonts.count() || qAlpha(it.color) == 0 || it.text.isEmpty())
            return;
        FontUse& u = use(it.font);
        if (u.face < 0)
            return;
        Face& f = faces[size_t(u.face)];
        // Every glyph goes where the FontTable put it; where the file's
        // widths (stretched) and the table's advances part by half a
        // thousandth of an em the string carries the correction (control
        // characters take their room and draw nothing).
        glyphs.clear();
        bool adjusted = false;
        double ideal = 0; // thousandths of an em from the text's origin, as measured
        double drawn = 0; // the same, as the file places the glyphs
        // Turns the table's millimetres into thousandths of an em at this size.
        const double perEm = 1.0 / u.emMm;
        const QChar* s = it.text.constData();
        const qsizetype n = it.text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = s[i].unicode();
            // -1 marks a character the table was not asked about, a surrogate pair, which falls
            // back on the stretched width below.
            double measured = -1;
            if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            } else {
                measured = fonts.advanceMm(it.font, s[i]) * perEm;
            }
            if (c < 0x20) {
                // Only the measured position moves on, so the gap shows up as a shift before the
                // next glyph: a tab of 500 units at scale 1 puts "-500" in front of it.
                ideal += std::max(0.0, measured);
                continue;
            }
            const quint32 g = f.glyph(c);
            // Tz stretches the glyph widths and the corrections alike, so `drawn` includes the
            // factor and the shift is divided by it.
            const double width = f.widths[g] * u.scale;
            if (measured < 0) // outside the table's measure: the face's own advance
                measured = width;
            if (!f.used[g]) {
                f.used[g] = true;
                f.unicode[g] = c;
            }
            const double shift = (ideal - drawn) / u.scale; // in the string's own units
            if (std::abs(shift) >= 0.5) {
                const long long units = std::llround(shift);
                glyphs += "> ";
                // Negated because a number inside TJ is subtracted from the position: a negative
                // one moves right. For a shift of 1.2, -1 is written and 0.2 stays in the
                // difference, so rounding does not add up along the text.
                appendInt(glyphs, -units);
                glyphs += " <";
                drawn += double(units) * u.scale;
                adjusted = true;
            }
            appendHex4(glyphs, g);
            ideal += measured;
            drawn += width;
        }
        // The state operators come after the glyph loop but before BT, so the text object holds
        // just its position and its string.
        setFill(it.color);
        // Compared by report font, not by face, as two fonts of one face differ in size and
        // stretch. Tf and Tz outlast ET, so further texts of the same font need neither.
        if (curFont != it.font) {
            curFont = it.font;
            content += f.resource;
            content += ' ';
            appendNumber(content, u.size, 2);
            content += " Tf ";
            appendNumber(content, u.scale * 100, 4);
            content += " Tz\n";
        }
        content += "BT ";
        point(it.rect.left(), it.baseline, pageH);
        content += adjusted ? " Td [<" : " Td <";
        content += glyphs;
        content += adjusted ? ">] TJ ET\n" : "> Tj ET\n";
        if (fonts.fontSpec(it.font).underline) {
            // The baseline is in millimetres from the top of the page and the offset in points
            // below it, so the offset is converted and added.
            const double y = it.baseline + u.underlineY / kPtPerMm;
            setStroke(it.color, u.underlineWidth, 0);
            point(it.rect.left(), y, pageH);
            content += " m ";
            point(it.rect.left() + fonts.widthMm(it.font, it.text), y, pageH);
            content += " l S\n";
        }
    }

    void addPage(const Page& page) {
        content.clear();
        // Each content stream starts from the default graphics state, so nothing remembered from
        // the previous page holds here.
        curFont = -1;
        fillSet = strokeSet = false;
        curWidth = -1;
        curDash = -1;
        curAlpha = 255;
        const double pageW = page.widthMm * kPtPerMm;
        const double pageH = page.heightMm * kPtPerMm;
        for (const DisplayItem& it : page.items) {
            switch (it.kind) {
            case DisplayItem::Kind::Text:
                text(it, pageH);
                break;
            case DisplayItem::Kind::Line:
                if (qAlpha(it.color) == 0)
                    break;
                // The lower limit keeps a pen of width 0 from reaching the file, where it would
                // mean the thinnest line the output device can draw.
                setStroke(it.color, std::max(0.03, double(it.penWidthPt)),
                          it.lineStyle == LineStyle::Dotted   ? 1
                          : it.lineStyle == LineStyle::Dashed ? 2
                                                              : 0);
                point(it.rect.left(), it.rect.top(), pageH);
                content += " m ";
                point(it.rect.right(), it.rect.bottom(), pageH);
                content += " l S\n";
                break;
            case DisplayItem::Kind::Rect: {
                auto box = [&] {
                    // A PDF rectangle starts at its lower left corner and grows upwards, hence
                    // bottom() with a positive height.
                    point(it.rect.left(), it.rect.bottom(), pageH);
                    content += ' ';
                    appendNumber(content, it.rect.width() * kPtPerMm);
                    content += ' ';
                    appendNumber(content, it.rect.height() * kPtPerMm);
                    content += " re";
                };
                // Filled before it is outlined, so the border lies over the edge of the fill.
                if (qAlpha(it.fill) > 0) {
                    setFill(it.fill);
                    box();
                    content += " f\n";
                }
                if (it.penWidthPt > 0 && qAlpha(it.color) > 0) {
                    setStroke(it.color, std::max(0.03, double(it.penWidthPt)), 0);
                    box();
                    content += " S\n";
                }
                break;
            }
            case DisplayItem::Kind::Image: {
                if (!it.image || it.image->isNull())
                    break;
                const int obj = imageObject(*it.image);
                // The image would otherwise take on the alpha of the last colour used. It is set
                // before q, since Q would undo it while curAlpha still said 255.
                setAlpha(255);
                content += "q ";
                // An image fills a unit square in PDF; the matrix scales that square to the
                // rectangle and moves it to the lower left corner. The surrounding q and Q keep
                // the matrix from affecting later items.
                appendNumber(content, it.rect.width() * kPtPerMm);
                content += " 0 0 ";
                appendNumber(content, it.rect.height() * kPtPerMm);
                content += ' ';
                point(it.rect.left(), it.rect.bottom(), pageH);
                content += " cm /I";
                appendInt(content, obj);
                content += " Do Q\n";
                break;
            }
            }
        }
        const int contents = reserve();
        stream(contents, "", content.data(), content.size());
        const int pageObject = reserve();
        // Parent and resources are the fixed objects 2 and 3, written in finish(). One resource
        // dictionary for the whole document means a page need not list what it uses.
        std::string p = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        appendNumber(p, pageW);
        p += ' ';
        appendNumber(p, pageH);
        p += "] /Resources 3 0 R /Contents ";
        appendInt(p, contents);
        p += " 0 R >>";
        object(pageObject, p);
        pages.push_back(pageObject);
        flush(); // the page is in the file; nothing of it stays here
    }

    // Call once, after the last page: glyphs, images and pages added later would be missing from
    // the objects written here. The fonts come first because they reserve further numbers, and the
    // offset table last because it needs every offset.
    void finish() {
        writeFonts();
        for (const auto& [alpha, obj] : alphas) {
            std::string g = "<< /Type /ExtGState /ca ";
            appendNumber(g, alpha / 255.0, 3);
            g += " /CA ";
            appendNumber(g, alpha / 255.0, 3);
            g += " >>";
            object(obj, g);
        }
        // The names built here must match those the page contents use: /F with the face's index,
        // /I with the image's object number, /A with the alpha from 0 to 255.
        std::string r = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
        for (const Face& f : faces) {
            r += ' ' + f.resource + ' ';
            appendInt(r, f.object);
            r += " 0 R";
        }
        r += " >> /XObject <<";
        for (const auto& [key, obj] : images) {
            r += " /I";
            appendInt(r, obj);
            r += ' ';
            appendInt(r, obj);
            r += " 0 R";
        }
        r += " >> /ExtGState <<";
        for (const auto& [alpha, obj] : alphas) {
            r += " /A";
            appendInt(r, alpha);
            r += ' ';
            appendInt(r, obj);
            r += " 0 R";
        }
        r += " >> >>";
        object(kResources, r);

        std::string kids = "<< /Type /Pages /Kids [";
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i)
                kids += (i % 10) ? " " : "\n";
            // Pages appear in the order they were added, which is the order a reader shows them
            // in.
            appendInt(kids, pages[i]);
            kids += " 0 R";
        }
        kids += "] /Count ";
        appendInt(kids, qint64(pages.size()));
        kids += " >>";
        object(kPages, kids);

        // Local time without a zone, in the digits-only form a PDF date asks for.
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        std::string info = "<< /Title " + textString(title) + " /Creator " + textString(creator) +
                           " /Producer " + textString(QStringLiteral("Zelto")) +
                           " /CreationDate (D:" + now.toStdString() + ") >>";
        object(kInfo, info);
        object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");

        // Taken before the table is put, as startxref has to point at the word xref.
        const qint64 xref = offset;
        std::string x = "xref\n0 ";
        appendInt(x, qint64(offsets.size()));
        x += "\n0000000000 65535 f \n";
        // Each entry must be exactly 20 bytes, counting the space and newline at its end, because
        // readers jump to entry n by multiplication. Slot 0 is the fixed head of the free list
        // written above.
        for (size_t i = 1; i < offsets.size(); ++i) {
            char entry[24];
            if (offsets[i])
                std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                              static_cast<long long>(offsets[i]));
            else
                std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
            x += entry;
        }
        x += "trailer\n<< /Size ";
        // The highest object number plus one, which is the length of the offset table with its
        // slot 0.
        appendInt(x, qint64(offsets.size()));
        x += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
        appendInt(x, xref);
        x += "\n%%EOF\n";
        put(x);
        flush();
    }
};

// Keeps references to the device and the font table, so both must outlive the writer. The file
// header is put into the buffer here.
PdfWriter::PdfWriter(QIODevice& out, const FontTable& fonts)
    : d(std::make_unique<Impl>(out, fonts)) {}

// Defined here because Impl is a complete type only in this file, and destroying it needs the
// complete type.
PdfWriter::~PdfWriter() = default;

// The title and the creator are read in finish(), so they may be set at any time before it.
void PdfWriter::setTitle(const QString& title) {
    d->title = title;
}

void PdfWriter::setCreator(const QString& creator) {
    d->creator = creator;
}

// The page is not kept: once this returns, its items may be freed.
void PdfWriter::addPage(const Page& page) {
    d->addPage(page);
}

void PdfWriter::finish() {
    d->finish();
}

int PdfWriter::pageCount() const {
    return int(d->pages.size());
}

// Once false it stays false. Each addPage() ends with a flush, so a write error shows up here
// directly after the page that met it.
bool PdfWriter::ok() const {
    return !d->failed;
}

} // namespace zelto::report
