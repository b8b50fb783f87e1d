#pragma once
// A TrueType font cut down to the glyphs a PDF file uses. Glyph ids stay as
// they are (the file's text names glyphs by id), so the subset keeps every
// table the rasterizer needs and empties, in glyf and loca, the outlines of
// the glyphs nobody drew; a composite glyph keeps the glyphs it is built of.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace zelto::report {

// A 16-bit number of a font table (big-endian, as the tables store them);
// 0 past the table's end.
quint16 fontU16(const QByteArray& table, qsizetype at);

// A font's tables by tag ("glyf", "head", ...); empty when it has none.
using FontTableReader = std::function<QByteArray(const char* tag)>;

// The font file with only the outlines of `used` (indexed by glyph id; glyph 0
// is always kept). Empty when the font has no TrueType outlines (glyf/loca).
QByteArray subsetTrueType(const FontTableReader& table, const std::vector<bool>& used);

// The PostScript name of the font in its name table ("LiberationSans-Bold");
// empty when there is none.
QString postScriptName(const QByteArray& nameTable);

} // namespace zelto::report
