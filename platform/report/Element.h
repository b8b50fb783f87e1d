#pragma once
// The elements a band prints. Positions are millimetres from the band's
// top-left corner (inside the page margins). Each element renders itself into
// display items; a word-wrapped text may stretch its band.
#include "DisplayFormat.h"
#include "DisplayList.h"
#include "FontTable.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace zelto::report {

class Group;
class Report;
class Row;

enum class Align : quint8 { Left, Center, Right };

// What an element sees while it renders.
struct RenderContext {
    FontTable* fonts = nullptr;
    QLocale locale;
    const Row* row = nullptr; // current data row (may be null before the first row)
    int pageNumber = 0;       // 1-based; 0 while the page is not yet known
    QDateTime printDateTime;  // when the report was generated
};

class Element {
public:
    Element(QString name, double left, double top, double width, double height);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return name_; }
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setGeometry(double left, double top, double width, double height);
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    // Called once before a run: resolve field names, intern fonts, reset state.
    virtual void prepare(Report& report, FontTable& fonts);
    // Called for every data row, visible or not (sums accumulate here).
    virtual void traverse(const Row& /*row*/) {}
    // Resets running values at a break of `group` (nullptr: start of the report).
    virtual void resetFor(const Group* /*group*/) {}
    // Appends display items with positions relative to the band's top-left and
    // returns the element's printed bottom (a stretching text may grow).
    virtual double render(RenderContext& ctx, std::vector<DisplayItem>& out) = 0;
    // Page-dependent elements render when the band is placed on its page.
    virtual bool dependsOnPage() const { return false; }

private:
    QString name_;
    double left_, top_, width_, height_;
    bool visible_ = true;
};

// Common part of the elements that print text.
class TextElement : public Element {
public:
    using Element::Element;

    const FontSpec& font() const { return fontSpec_; }
    void setFont(const FontSpec& f) { fontSpec_ = f; }
    QColor color() const { return color_; }
    void setColor(QColor c) { color_ = c; }
    Align alignment() const { return align_; }
    void setAlignment(Align a) { align_ = a; }
    bool wordWrap() const { return wordWrap_; }
    // Word wrap with stretch: the text takes as many lines as it needs and the
    // band grows to hold them.
    void setWordWrap(bool w) { wordWrap_ = w; }

    void prepare(Report& report, FontTable& fonts) override;
    double render(RenderContext& ctx, std::vector<DisplayItem>& out) override;

    // The text as it prints now (called once per printing).
    virtual QString text(RenderContext& ctx) = 0;

protected:
    int fontIndex_ = -1;

private:
    FontSpec fontSpec_;
    QColor color_ = Qt::black;
    Align align_ = Align::Left;
    bool wordWrap_ = false;
};

class Label : public TextElement {
public:
    Label(QString name, double left, double top, double width, double height, QString caption = {});
    const QString& caption() const { return caption_; }
    void setCaption(const QString& c) { caption_ = c; }
    QString text(RenderContext&) override { return caption_; }

private:
    QString caption_;
};

// A field of the data pipeline, with an optional display format.
class DBText : public TextElement {
public:
    DBText(QString name, double left, double top, double width, double height, QString field);
    const QString& dataField() const { return field_; }
    void setDisplayFormat(const QString& mask) {
        format_ = NumberFormat(mask);
        dateMask_ = mask;
    }
    // Print only when the value differs from the previous row's.
    void setSuppressRepeatedValues(bool s) { suppress_ = s; }
    bool suppressRepeatedValues() const { return suppress_; }

    void prepare(Report& report, FontTable& fonts) override;
    QString text(RenderContext& ctx) override;

private:
    QString field_;
    int fieldIndex_ = -1;
    NumberFormat format_;
    QString dateMask_;
    bool suppress_ = false;
    std::optional<QString> previous_; // last row's text, for suppression
};

// A word-wrapped field that stretches its band.
class DBMemo : public DBText {
public:
    DBMemo(QString name, double left, double top, double width, double height, QString field)
        : DBText(std::move(name), left, top, width, height, std::move(field)) {
        setWordWrap(true);
    }
};

// A running sum of a field, restarted at a break of its reset group or, without
// one, over the whole report. NULL values add 0. It accumulates on every row,
// also while it is hidden.
class DBCalc : public TextElement {
public:
    enum class Kind { Sum, Count };
    DBCalc(QString name, double left, double top, double width, double height, QString field);
    void setResetGroup(const Group* g) { resetGroup_ = g; }
    const Group* resetGroup() const { return resetGroup_; }
    void setDisplayFormat(const QString& mask) { format_ = NumberFormat(mask); }
    void setKind(Kind k) { kind_ = k; }
    const Decimal& value() const { return sum_; }

    void prepare(Report& report, FontTable& fonts) override;
    void traverse(const Row& row) override;
    void resetFor(const Group* group) override;
    QString text(RenderContext& ctx) override;

private:
    QString field_;
    int fieldIndex_ = -1;
    const Group* resetGroup_ = nullptr;
    NumberFormat format_;
    Kind kind_ = Kind::Sum;
    Decimal sum_;
};

class SystemVariable : public TextElement {
public:
    enum class Kind { PrintDateTime, Date, Time, PageNumber, PageLabel };
    SystemVariable(QString name, double left, double top, double width, double height, Kind kind);
    void setDisplayFormat(const QString& mask) { mask_ = mask; }
    Kind kind() const { return kind_; }
    QString text(RenderContext& ctx) override;
    bool dependsOnPage() const override {
        return kind_ == Kind::PageNumber || kind_ == Kind::PageLabel;
    }

private:
    Kind kind_;
    QString mask_;
};

class Line : public Element {
public:
    enum class Position { Top, Bottom, Left, Right };
    Line(QString name, double left, double top, double width, double height);
    void setStyle(LineStyle s) { style_ = s; }
    void setWeightPt(double w) { weight_ = w; }
    void setColor(QColor c) { color_ = c; }
    void setPosition(Position p) { position_ = p; }
    LineStyle style() const { return style_; }
    double weightPt() const { return weight_; }
    double render(RenderContext& ctx, std::vector<DisplayItem>& out) override;

private:
    LineStyle style_ = LineStyle::Solid;
    double weight_ = 0.75;
    QColor color_ = Qt::black;
    Position position_ = Position::Top;
};

// A rectangle, filled and/or outlined.
class Shape : public Element {
public:
    Shape(QString name, double left, double top, double width, double height);
    void setBrush(QColor c) { brush_ = c; } // invalid or transparent: no fill
    void setPen(QColor c, double weightPt) {
        pen_ = c;
        penWeight_ = weightPt;
    } // 0: none
    QColor brush() const { return brush_; }
    double render(RenderContext& ctx, std::vector<DisplayItem>& out) override;

private:
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
    double penWeight_ = 0.75;
};

class Image : public Element {
public:
    Image(QString name, double left, double top, double width, double height);
    void setPicture(const QImage& image);
    void clear() { image_.reset(); }
    bool isEmpty() const { return !image_ || image_->isNull(); }
    // Stretch: fill the box, proportions not kept. Otherwise keep the
    // proportions, fit inside the box and centre when `center`.
    void setStretch(bool s) { stretch_ = s; }
    void setCenter(bool c) { center_ = c; }
    double render(RenderContext& ctx, std::vector<DisplayItem>& out) override;

private:
    std::shared_ptr<const QImage> image_;
    bool stretch_ = true;
    bool center_ = true;
};

class CheckBox : public Element {
public:
    CheckBox(QString name, double left, double top, double width, double height);
    void setChecked(bool c) { checked_ = c; }
    bool isChecked() const { return checked_; }
    void setColor(QColor c) { color_ = c; }
    double render(RenderContext& ctx, std::vector<DisplayItem>& out) override;

private:
    bool checked_ = false;
    QColor color_ = Qt::black;
};

} // namespace zelto::report
