/*
 * Cuts a TrueType font down to the glyphs in use and finds a font's PostScript name.
 * subsetTrueType marks the glyphs to keep, rebuilds glyf and loca around them, blanks the unused
 * metrics and writes a new table directory with checksums. Glyph numbers do not change, so text
 * that refers to them stays valid. The format is big-endian, so numbers go through the small byte
 * helpers, on whatever machine this runs.
 */
#include "TrueTypeSubset.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelto::report {

quint16 fontU16(const QByteArray& table, qsizetype at) {
    // A read outside the table gives 0 instead of failing, so truncated fonts need few checks in
    // the callers.
    if (at < 0 || at + 2 > table.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(table.constData()) + at;
    return quint16((p[0] << 8) | p[1]);
}

namespace {

quint32 u32(const QByteArray& b, qsizetype at) {
    return (quint32(fontU16(b, at)) << 16) | fontU16(b, at + 2);
}

void put16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}

void set16(QByteArray& b, qsizetype at, quint16 v) {
    // Unlike the reads, writes are not range-checked; subsetTrueType first makes sure that head
    // has the 54 bytes its patches rely on.
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}

void set32(QByteArray& b, qsizetype at, quint32 v) {
    set16(b, at, quint16(v >> 16));
    set16(b, at + 2, quint16(v & 0xffff));
}

quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) {
            word <<= 8;
            // Missing bytes of the last word count as zero, so a table has the same sum before and
            // after padding. The sum wraps at 32 bits.
            if (i + k < n)
                word |= uchar(data[i + k]);
        }
        sum += word;
    }
    return sum;
}

// Where glyph `g`'s outline lies in glyf: [begin, end).
struct Loca {
    QByteArray table;
    bool longOffsets = false;
    int glyphs = 0;

    qsizetype at(int g) const {
        // g may equal the glyph count: loca has one entry more than there are glyphs, and the end
        // of glyph g is the start of g + 1.
        if (g < 0 || g > glyphs)
            return 0;
        // Short offsets are stored halved: an entry of 50 means byte 100.
        return longOffsets ? qsizetype(u32(table, qsizetype(g) * 4))
                           : qsizetype(fontU16(table, qsizetype(g) * 2)) * 2;
    }
};

// The glyphs a composite glyph is built of.
void components(const QByteArray& glyf, qsizetype begin, qsizetype end, std::vector<int>& out) {
    // A negative contour count marks a composite; simple glyphs, and outlines shorter than the
    // 10-byte header, add nothing.
    if (end - begin < 10 || qint16(fontU16(glyf, begin)) >= 0)
        return;
    constexpr quint16 kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXyScale = 0x0040,
                      kTwoByTwo = 0x0080;
    qsizetype p = begin + 10;
    quint16 flags = 0;
    do {
        if (p + 4 > end)
            return;
        flags = fontU16(glyf, p);
        out.push_back(fontU16(glyf, p + 2));
        p += 4;
        // Records vary in length with their flags: 0x0029 (words, scale, more) takes 4 + 4 + 2 =
        // 10 bytes, and another record follows.
        p += (flags & kWords) ? 4 : 2;
        if (flags & kScale)
            p += 2;
        else if (flags & kXyScale)
            p += 4;
        else if (flags & kTwoByTwo)
            p += 8;
    } while (flags & kMore);
}

} // namespace

QByteArray subsetTrueType(const FontTableReader& table, const std::vector<bool>& used) {
    QByteArray head = table("head");
    const QByteArray maxp = table("maxp");
    Loca loca;
    loca.table = table("loca");
    const QByteArray glyf = table("glyf");
    // Without these tables there is nothing to cut, as in a font whose outlines are not in glyf;
    // the caller gets an empty array.
    if (head.size() < 54 || maxp.size() < 6 || loca.table.isEmpty() || glyf.isEmpty())
        return {};
    loca.longOffsets = fontU16(head, 50) == 1;
    loca.glyphs = fontU16(maxp, 4);

    // The glyphs to keep: those used, glyph 0, and the parts of composites.
    std::vector<bool> keep(size_t(loca.glyphs), false);
    std::vector<int> pending;
    for (size_t g = 0; g < used.size() && g < keep.size(); ++g)
        if (used[g])
            pending.push_back(int(g));
    pending.push_back(0);
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        // A glyph already kept is not expanded again, which ends the loop even if composites refer
        // to each other. Numbers outside the font are dropped.
        if (g < 0 || g >= loca.glyphs || keep[size_t(g)])
            continue;
        keep[size_t(g)] = true;
        components(glyf, loca.at(g), std::min(loca.at(g + 1), glyf.size()), pending);
    }

    // glyf with the kept outlines, and where each glyph starts in it.
    QByteArray newGlyf;
    std::vector<quint32> starts;
    starts.reserve(size_t(loca.glyphs) + 1);
    for (int g = 0; g < loca.glyphs; ++g) {
        // A dropped glyph starts where the next one does, so its length is zero. Outlines of 10
        // and 6 bytes with a dropped glyph between them give starts 0, 12, 12 and 20.
        starts.push_back(quint32(newGlyf.size()));
        if (!keep[size_t(g)])
            continue;
        const qsizetype begin = loca.at(g);
        const qsizetype end = std::min(loca.at(g + 1), glyf.size());
        if (end > begin) {
            newGlyf.append(glyf.constData() + begin, end - begin);
            // Padding keeps each start a multiple of 4, so halving it for short offsets loses
            // nothing.
            while (newGlyf.size() % 4)
                newGlyf.append(char(0));
        }
    }
    starts.push_back(quint32(newGlyf.size()));
    // loca with short offsets (halved) when the outlines left are small enough
    const bool shortOffsets = newGlyf.size() < 0x20000;
    QByteArray newLoca;
    newLoca.reserve(qsizetype(starts.size()) * (shortOffsets ? 2 : 4));
    for (const quint32 at : starts) {
        // Below 0x20000 the largest padded size is 0x1FFFC, and its half, 0xFFFE, still fits 16
        // bits.
        if (shortOffsets)
            put16(newLoca, quint16(at / 2));
        else
            put32(newLoca, at);
    }
    set16(head, 50, shortOffsets ? 0 : 1); // indexToLocFormat
    set32(head, 8, 0);                     // checkSumAdjustment, set once the file is whole

    // The advances of glyphs not kept are never read (the PDF file gives its
    // own widths): zeroed, they pack to nothing.
    QByteArray hmtx = table("hmtx");
    const QByteArray hhea = table("hhea");
    const int metrics = hhea.size() >= 36 ? fontU16(hhea, 34) : 0;
    for (int g = 0; g < loca.glyphs; ++g) {
        if (keep[size_t(g)])
            continue;
        // The first `metrics` glyphs have 4 bytes, advance and side bearing; later ones only a
        // 2-byte bearing. With 3 metrics, glyph 5 lies at 3 * 4 + 2 * 2 = 16.
        const qsizetype at =
            g < metrics ? qsizetype(g) * 4 : qsizetype(metrics) * 4 + qsizetype(g - metrics) * 2;
        const qsizetype len = g < metrics ? 4 : 2;
        if (at + len <= hmtx.size())
            std::memset(hmtx.data() + at, 0, size_t(len));
    }

    struct Entry {
        std::array<char, 4> tag;
        QByteArray data;
    };
    std::vector<Entry> tables;
    // The tables a TrueType rasterizer reads, in tag order; the optional ones
    // only where the font has them. name and post (glyph names, licence text)
    // are left out: the PDF file names the font itself and they weigh more
    // than the outlines of a page of figures.
    for (const char* tag :
         {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray data;
        if (std::strcmp(tag, "glyf") == 0)
            data = newGlyf;
        else if (std::strcmp(tag, "loca") == 0)
            data = newLoca;
        else if (std::strcmp(tag, "head") == 0)
            data = head;
        else if (std::strcmp(tag, "hmtx") == 0)
            data = hmtx;
        else
            data = table(tag);
        if (data.isEmpty())
            continue;
        Entry e;
        std::memcpy(e.tag.data(), tag, 4);
        e.data = data;
        tables.push_back(std::move(e));
    }

    const auto count = quint16(tables.size());
    quint16 entrySelector = 0;
    // Finds the largest power of two not above the count, for the directory's search fields. Ten
    // tables give selector 3, range 128 and a remainder of 160 - 128 = 32.
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const auto searchRange = quint16(16u << entrySelector);
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, searchRange);
    put16(out, entrySelector);
    put16(out, quint16(count * 16 - searchRange));
    // Data starts after the 12-byte header and 16 bytes per table: at 172 for ten tables.
    quint32 offset = 12 + 16 * quint32(count);
    for (const Entry& e : tables) {
        out.append(e.tag.data(), 4);
        put32(out, checksum(e.data));
        put32(out, offset);
        put32(out, quint32(e.data.size()));
        // The directory records the true length, but the offset advances by the padded one, 5
        // bytes taking 8. The loop that writes the data must pad in the same way.
        offset += (quint32(e.data.size()) + 3) & ~3u;
    }
    qsizetype headAt = -1;
    for (const Entry& e : tables) {
        if (std::memcmp(e.tag.data(), "head", 4) == 0)
            headAt = out.size();
        out.append(e.data);
        while (out.size() % 4)
            out.append('\0');
    }
    if (headAt >= 0)
        set32(out, headAt + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

QString postScriptName(const QByteArray& name) {
    const quint16 count = fontU16(name, 2);
    const qsizetype strings = fontU16(name, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        const quint16 platform = fontU16(name, rec);
        const quint16 id = fontU16(name, rec + 6);
        const quint16 length = fontU16(name, rec + 8);
        const qsizetype at = strings + fontU16(name, rec + 10);
        // Name id 6 is the PostScript name; a record whose text would run past the table is
        // skipped.
        if (id != 6 || at + length > name.size())
            continue;
        QString s;
        // Platforms 0 and 3 store two bytes per character, others are read as Latin-1. An odd last
        // byte is ignored.
        if (platform == 3 || platform == 0) {
            for (qsizetype k = 0; k + 1 < length; k += 2)
                s += QChar(fontU16(name, at + k));
        } else {
            s = QString::fromLatin1(name.constData() + at, length);
        }
        // The first name that is not empty wins; without one the result is empty.
        if (!s.isEmpty())
            return s;
    }
    return {};
}

} // namespace zelto::report
