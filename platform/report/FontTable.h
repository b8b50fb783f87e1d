#pragma once
// The fonts of one report and their metrics. Text is measured once, at a fixed
// reference resolution without hinting or kerning, and every device draws each
// text at the position measured here, so the screen, the printer and the PDF
// file lay out alike. "Arial" is drawn with its metric-compatible twin
// Liberation Sans (likewise Times New Roman and Courier New).
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace zelto::report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The family a report font name is drawn with ("Arial" -> "Liberation Sans").
QString substituteFamily(const QString& family);
// Registers the substitutions with QFont as well; idempotent.
void installFontSubstitutions();

class FontTable {
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    int intern(const FontSpec& fontSpec);
    int count() const { return int(fonts_.size()); }
    const FontSpec& fontSpec(int index) const;
    // The QFont to draw with, at the font's point size.
    const QFont& font(int index) const;

    double ascentMm(int index) const;
    double descentMm(int index) const;
    double lineHeightMm(int index) const;
    double widthMm(int index, const QString& text) const;
    // Advance of one character (no kerning), in millimetres.
    double advanceMm(int index, QChar c) const;
    // Greedy word wrap into lines no wider than widthMm (a word longer than the
    // width is broken between characters); explicit line feeds are kept.
    QStringList wrap(int index, const QString& text, double widthMm) const;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> fonts_;
};

} // namespace zelto::report
