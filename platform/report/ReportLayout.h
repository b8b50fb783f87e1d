#pragma once
// The few calls that lay out a printed report in code, shared by the suite's
// reports: a font of the report family, and a label, a data field and a rule
// placed on a band. Positions and sizes are millimetres from the band's top
// left corner; each element keeps exactly the box it is given (nothing is
// sized to its text here).
#include "Element.h"
#include "FontTable.h"
#include "Report.h"

#include <QColor>
#include <QString>

namespace zelto::report {

// Arial (drawn with its metric twin) at `pt` points.
FontSpec arial(double pt, bool bold = false, bool italic = false);

// A fixed caption in the box given; a caption wider than the box is clipped
// by the device.
Label* addLabel(Band& band, const char* name, double left, double top, double width, double height,
                const QString& caption, const FontSpec& font, Align align = Align::Left);

// The value of the pipeline's field `field` in the box given.
DBText* addDBText(Band& band, const char* name, double left, double top, double width,
                  double height, const char* field, const FontSpec& font,
                  Align align = Align::Left);

// A horizontal rule of 0.75 pt.
Line* addRule(Band& band, const char* name, double left, double top, double width,
              LineStyle style = LineStyle::Solid, QColor color = Qt::black);

} // namespace zelto::report
