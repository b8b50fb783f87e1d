/*
 * Creates elements on a band and sets their font, alignment or line style in one call, so that a
 * report's layout reads as a list of placements.
 */
#include "ReportLayout.h"

namespace zelto::report {

FontSpec arial(double pt, bool bold, bool italic) {
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.pointSize = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

Label* addLabel(Band& band, const char* name, double left, double top, double width, double height,
                const QString& caption, const FontSpec& font, Align align) {
    // The band holds its elements through smart pointers, so the pointer returned is for further
    // settings and must not be deleted.
    auto* l = band.add<Label>(QString::fromLatin1(name), left, top, width, height, caption);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

DBText* addDBText(Band& band, const char* name, double left, double top, double width,
                  double height, const char* field, const FontSpec& font, Align align) {
    auto* t = band.add<DBText>(QString::fromLatin1(name), left, top, width, height,
                               QString::fromLatin1(field));
    t->setFont(font);
    t->setAlignment(align);
    return t;
}

Line* addRule(Band& band, const char* name, double left, double top, double width, LineStyle style,
              QColor color) {
    // The box is as high as the rule is thick: 0.75 pt * 25.4 / 72 is about 0.265 mm.
    auto* l = band.add<Line>(QString::fromLatin1(name), left, top, width, 0.265);
    l->setStyle(style);
    l->setWeightPt(0.75);
    l->setColor(color);
    return l;
}

} // namespace zelto::report
