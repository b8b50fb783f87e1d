#pragma once
// A generated page: a display list of texts, lines, rectangles and images with
// positions in millimetres from the top-left corner of the paper. The screen,
// the printer and the PDF file draw the same lists.
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <memory>
#include <vector>

namespace zelto::report {

class Element;

enum class LineStyle : quint8 { Solid, Dotted, Dashed };

struct DisplayItem {
    enum class Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    LineStyle lineStyle = LineStyle::Solid;
    qint16 font = -1;        // Text: index in the report's FontTable
    QRgb color = 0xff000000; // Text colour, line colour, rectangle border
    QRgb fill = 0;           // Rect: fill (alpha 0: none)
    float penWidthPt = 0;    // Line and Rect border, in points (0: no border)
    QRectF rect;             // Text: the line's box (x at the text's origin); Line: from
                             // topLeft to bottomRight; Rect and Image: the box
    double baseline = 0;     // Text: baseline y
    QString text;
    std::shared_ptr<const QImage> image;
    const Element* source = nullptr; // the element that printed it

    void translate(double dx, double dy) {
        rect.translate(dx, dy);
        baseline += dy;
    }
};

// Where a detail band printed on its page and the data row it printed: the
// row's position (0-based) in the order the pipeline gave the rows. Devices
// draw nothing of it; a viewer tells by it which row a point belongs to.
struct DetailArea {
    QRectF rect; // millimetres on the paper
    int row = -1;
};

struct Page {
    int number = 0; // 1-based
    double widthMm = 0;
    double heightMm = 0;
    std::vector<DisplayItem> items;
    std::vector<DetailArea> details; // in print order

    // The row whose detail band holds the point (millimetres on the paper); -1: none.
    int detailRowAt(const QPointF& mm) const {
        for (const DetailArea& d : details)
            if (d.rect.contains(mm))
                return d.row;
        return -1;
    }

    // Texts in reading order (by baseline, then x), for tests and text search.
    std::vector<const DisplayItem*> texts() const;
    const DisplayItem* findText(const QString& text) const;
    std::vector<const DisplayItem*> itemsOf(const QString& elementName) const;
};

} // namespace zelto::report
