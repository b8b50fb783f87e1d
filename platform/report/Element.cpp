/*
 * Places each kind of report element on the page as display items, in millimetres. prepare() must
 * run before rendering, as it resolves the font and field positions that later calls use. Text
 * elements share one render(), which asks the concrete class for its string and then aligns or
 * wraps it; the others build their items directly. Every render() returns the bottom edge it
 * reached. DBCalc is fed rows through traverse() and cleared through resetFor(), apart from
 * rendering, so what it prints depends on the order of those calls.
 */
#include "Element.h"

#include "Report.h"
#include "Row.h"

#include <algorithm>

namespace zelto::report {

namespace {
// An inch is 25.4 mm or 72 points, so one point is about 0.353 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
}

// ---- Element ----

Element::Element(QString name, double left, double top, double width, double height)
    : name_(std::move(name)), left_(left), top_(top), width_(width), height_(height) {}

Element::~Element() = default;

void Element::setGeometry(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void Element::prepare(Report&, FontTable&) {}

// ---- TextElement ----

void TextElement::prepare(Report&, FontTable& fonts) {
    fontIndex_ = fonts.intern(fontSpec_);
}

double TextElement::render(RenderContext& ctx, std::vector<DisplayItem>& out) {
    const QString t = text(ctx);
    const double bottom = top() + height();
    // An empty text adds no item but still takes up its full box height.
    if (t.isEmpty())
        return bottom;
    FontTable& fonts = *ctx.fonts;
    const double ascent = fonts.ascentMm(fontIndex_);
    const double lineHeight = fonts.lineHeightMm(fontIndex_);
    const QRgb rgb = color_.rgba();

    auto emitLine = [&](const QString& line, double y) {
        // The item's box is as wide as the text, not the element. With left 10, width 40 and a
        // text of 15, right alignment starts at 35 and centring at 22.5. A text wider than the
        // element is not clipped here: it sticks out on the left when right-aligned and on both
        // sides when centred.
        const double w = fonts.widthMm(fontIndex_, line);
        double x = left();
        if (align_ == Align::Right)
            x = left() + width() - w;
        else if (align_ == Align::Center)
            x = left() + (width() - w) / 2;
        DisplayItem it;
        it.kind = DisplayItem::Kind::Text;
        it.font = qint16(fontIndex_);
        it.color = rgb;
        it.rect = QRectF(x, y, w, lineHeight);
        it.baseline = y + ascent;
        it.text = line;
        // A plain pointer that Page::itemsOf later follows, so the element must outlive the pages
        // it printed on.
        it.source = this;
        out.push_back(std::move(it));
    };

    if (!wordWrap_) {
        emitLine(t, top());
        return bottom;
    }
    const QStringList lines = fonts.wrap(fontIndex_, t, width());
    double y = top();
    for (const QString& line : lines) {
        // A blank line adds no item, yet y still moves on, which keeps the gap in the text.
        if (!line.isEmpty())
            emitLine(line, y);
        y += lineHeight;
    }
    // Wrapped text can grow past the box but never shrinks it: three lines of 4 mm in a 5 mm box
    // return top + 12, a single line returns top + 5.
    return std::max(bottom, y);
}

// ---- Label ----

Label::Label(QString name, double left, double top, double width, double height, QString caption)
    : TextElement(std::move(name), left, top, width, height), caption_(std::move(caption)) {}

// ---- DBText ----

DBText::DBText(QString name, double left, double top, double width, double height, QString field)
    : TextElement(std::move(name), left, top, width, height), field_(std::move(field)) {}

void DBText::prepare(Report& report, FontTable& fonts) {
    TextElement::prepare(report, fonts);
    // Stays -1 without a pipeline or a field of that name.
    fieldIndex_ = report.pipeline() ? report.pipeline()->fieldIndex(field_) : -1;
    // Forgets the last run's value, so the first row prints even when it equals the last one
    // printed before.
    previous_.reset();
}

QString DBText::text(RenderContext& ctx) {
    QString s;
    if (ctx.row) {
        const QVariant v = ctx.row->value(fieldIndex_);
        if (v.isValid() && !v.isNull()) {
            const int type = v.typeId();
            // Dates never reach the number format; without a date mask they fall through to
            // plainText.
            const bool date = type == QMetaType::QDateTime || type == QMetaType::QDate;
            if (date && !dateMask_.isEmpty()) {
                s = formatDateTime(v.toDateTime(), dateMask_);
            } else if (!format_.isEmpty() && !date && type != QMetaType::QString) {
                if (auto a = amountOf(v))
                    s = format_.format(*a, ctx.locale);
            } else if (!format_.isEmpty() && type == QMetaType::QString) {
                // A text field with a number format is formatted when it reads as a number;
                // otherwise the text is printed unchanged.
                auto a = parseAmount(v.toString());
                s = a ? format_.format(*a, ctx.locale) : v.toString();
            } else {
                s = plainText(v, ctx.locale);
            }
        }
    }
    // Repeats are judged on the formatted text, so two amounts that print alike count as equal. An
    // empty result is remembered too, so "A", empty, "A" prints "A" twice. Each call changes
    // previous_: asking twice for the same row gives an empty string the second time.
    if (suppress_) {
        if (previous_ && *previous_ == s)
            return QString();
        previous_ = s;
    }
    return s;
}

// ---- DBCalc ----

DBCalc::DBCalc(QString name, double left, double top, double width, double height, QString field)
    : TextElement(std::move(name), left, top, width, height), field_(std::move(field)) {}

void DBCalc::prepare(Report& report, FontTable& fonts) {
    TextElement::prepare(report, fonts);
    fieldIndex_ = report.pipeline() ? report.pipeline()->fieldIndex(field_) : -1;
    sum_ = Decimal();
}

void DBCalc::traverse(const Row& row) {
    // Count takes in each row passed to it, even where the field is NULL, and needs no valid
    // field.
    if (kind_ == Kind::Count) {
        sum_ += Decimal::fromInt(1);
        return;
    }
    if (auto a = amountOf(row.value(fieldIndex_)))
        sum_ += *a; // NULL adds 0
}

void DBCalc::resetFor(const Group* group) {
    // nullptr clears the sum whatever its group; otherwise only the calc's own group does. A calc
    // with no reset group therefore keeps running through group changes, as a grand total.
    if (group == nullptr || group == resetGroup_)
        sum_ = Decimal();
}

QString DBCalc::text(RenderContext& ctx) {
    // Prints the sum as it stands, so rows that belong in it must have been traversed before this
    // is rendered.
    return format_.format(sum_, ctx.locale);
}

// ---- SystemVariable ----

SystemVariable::SystemVariable(QString name, double left, double top, double width, double height,
                               Kind kind)
    : TextElement(std::move(name), left, top, width, height), kind_(kind) {}

QString SystemVariable::text(RenderContext& ctx) {
    switch (kind_) {
    // The three date kinds read the context's print time rather than the clock, so they agree with
    // each other. In the default masks "nn" stands for minutes.
    case Kind::PrintDateTime:
        return formatDateTime(ctx.printDateTime,
                              mask_.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : mask_);
    case Kind::Date:
        return formatDateTime(ctx.printDateTime,
                              mask_.isEmpty() ? QStringLiteral("dd/mm/yyyy") : mask_);
    case Kind::Time:
        return formatDateTime(ctx.printDateTime, mask_.isEmpty() ? QStringLiteral("hh:nn") : mask_);
    case Kind::PageNumber:
        return QString::number(ctx.pageNumber);
    case Kind::PageLabel:
        return QStringLiteral("Página %1").arg(ctx.pageNumber);
    }
    return QString();
}

// ---- Line ----

Line::Line(QString name, double left, double top, double width, double height)
    : Element(std::move(name), left, top, width, height) {}

double Line::render(RenderContext&, std::vector<DisplayItem>& out) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::Line;
    it.lineStyle = style_;
    it.color = color_.rgba();
    it.penWidthPt = float(weight_);
    it.source = this;
    // A 1 pt line has a half width of about 0.176 mm, so at Position::Top its centre runs that far
    // below the top edge.
    const double half = weight_ * kMmPerPt / 2; // the stroke lies inside the box
    const double l = left(), t = top(), r = left() + width(), b = top() + height();
    switch (position_) {
    case Position::Top:
        it.rect = QRectF(QPointF(l, t + half), QPointF(r, t + half));
        break;
    case Position::Bottom:
        it.rect = QRectF(QPointF(l, b - half), QPointF(r, b - half));
        break;
    case Position::Left:
        it.rect = QRectF(QPointF(l + half, t), QPointF(l + half, b));
        break;
    case Position::Right:
        it.rect = QRectF(QPointF(r - half, t), QPointF(r - half, b));
        break;
    }
    out.push_back(std::move(it));
    return b;
}

// ---- Shape ----

Shape::Shape(QString name, double left, double top, double width, double height)
    : Element(std::move(name), left, top, width, height) {}

double Shape::render(RenderContext&, std::vector<DisplayItem>& out) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::Rect;
    it.rect = QRectF(left(), top(), width(), height());
    // An invalid QColor would give opaque black from rgba(), so it is mapped to 0, which means no
    // fill.
    it.fill = brush_.isValid() ? brush_.rgba() : 0;
    it.color = pen_.isValid() ? pen_.rgba() : 0;
    // No pen, or a fully transparent one, gets width 0, which stands for no border.
    it.penWidthPt = pen_.isValid() && pen_.alpha() > 0 ? float(penWeight_) : 0.f;
    it.source = this;
    out.push_back(std::move(it));
    return top() + height();
}

// ---- Image ----

Image::Image(QString name, double left, double top, double width, double height)
    : Element(std::move(name), left, top, width, height) {}

void Image::setPicture(const QImage& image) {
    if (image.isNull())
        image_.reset();
    else
        image_ = std::make_shared<const QImage>(image);
}

double Image::render(RenderContext&, std::vector<DisplayItem>& out) {
    const double bottom = top() + height();
    if (isEmpty())
        return bottom;
    QRectF box(left(), top(), width(), height());
    if (!stretch_) {
        // Scales up as well as down: a 200 x 100 picture in a 40 x 40 box becomes 40 x 20, at the
        // top-left corner or, when centred, 10 lower.
        const QSizeF s = QSizeF(image_->size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF r(box.topLeft(), s);
        if (center_)
            r.moveCenter(box.center());
        box = r;
    }
    DisplayItem it;
    it.kind = DisplayItem::Kind::Image;
    it.rect = box;
    it.image = image_;
    it.source = this;
    out.push_back(std::move(it));
    return bottom;
}

// ---- CheckBox ----

CheckBox::CheckBox(QString name, double left, double top, double width, double height)
    : Element(std::move(name), left, top, width, height) {}

double CheckBox::render(RenderContext&, std::vector<DisplayItem>& out) {
    // a square as high as the box (at most as wide), at its left, centred vertically
    const double side = std::min(width(), height()) * 0.8;
    // In a box 10 wide and 5 high the side is 4 and the square starts 0.5 below the top.
    const double x = left();
    const double y = top() + (height() - side) / 2;
    DisplayItem box;
    box.kind = DisplayItem::Kind::Rect;
    box.rect = QRectF(x, y, side, side);
    box.color = color_.rgba();
    box.penWidthPt = 0.75f;
    box.fill = 0;
    box.source = this;
    out.push_back(box);
    if (checked_) {
        auto stroke = [&](QPointF a, QPointF b) {
            DisplayItem l;
            l.kind = DisplayItem::Kind::Line;
            // The corners are the stroke's ends in order. The second stroke rises, so its
            // rectangle has a negative height (with side 4, from y 3 to y 1); normalizing it would
            // make the stroke slope the other way.
            l.rect = QRectF(a, b);
            l.color = color_.rgba();
            l.penWidthPt = 1.5f;
            l.source = this;
            out.push_back(l);
        };
        const QPointF p1(x + side * 0.20, y + side * 0.52);
        const QPointF p2(x + side * 0.42, y + side * 0.75);
        const QPointF p3(x + side * 0.80, y + side * 0.25);
        stroke(p1, p2);
        stroke(p2, p3);
    }
    return top() + height();
}

// ---- Page ----

std::vector<const DisplayItem*> Page::itemsOf(const QString& elementName) const {
    // The pointers lead into items, so they hold only until that vector changes. Names are matched
    // with case, and items without a source are passed over.
    std::vector<const DisplayItem*> out;
    for (const DisplayItem& it : items)
        if (it.source && it.source->name() == elementName)
            out.push_back(&it);
    return out;
}

} // namespace zelto::report
