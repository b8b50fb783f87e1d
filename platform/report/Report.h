#pragma once
// A banded report: page setup in millimetres, one data pipeline, nested groups
// on break fields, seven kinds of bands and the elements on them, and the
// before-print events. Generation (ReportGenerator) turns it into pages.
#include "DataPipeline.h"
#include "Element.h"
#include "Row.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zelto::report {

struct PageSetup {
    QString paperName = QStringLiteral("Carta");
    int paperSizeCode = 1;     // the printer driver's paper code (1: letter)
    double paperWidth = 215.9; // portrait width, mm
    double paperHeight = 279.4;
    bool landscape = false;
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;

    double pageWidth() const { return landscape ? paperHeight : paperWidth; }
    double pageHeight() const { return landscape ? paperWidth : paperHeight; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double printableHeight() const { return pageHeight() - marginTop - marginBottom; }
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Group;

class Band {
public:
    Band(BandKind kind, double height, Group* group = nullptr)
        : kind_(kind), height_(height), group_(group) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    Group* group() const { return group_; }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // A band that neither has height nor elements prints nothing.
    bool isEmpty() const { return height_ <= 0 && elements_.empty(); }

    template <class E, class... Args> E* add(Args&&... args) {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E* raw = e.get();
        elements_.push_back(std::move(e));
        return raw;
    }
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

    // The band's before-print event, with the row it prints.
    std::function<void(const Row&)> beforePrint;

private:
    BandKind kind_;
    double height_;
    Group* group_;
    bool visible_ = true;
    std::vector<std::unique_ptr<Element>> elements_;
};

class Group {
public:
    Group(QString name, QString breakField, int level)
        : name_(std::move(name)), breakField_(std::move(breakField)), level_(level),
          header_(BandKind::GroupHeader, 0, this), footer_(BandKind::GroupFooter, 0, this) {}

    const QString& name() const { return name_; }
    const QString& userName() const { return userName_; }
    void setUserName(const QString& n) { userName_ = n; }
    const QString& breakField() const { return breakField_; }
    int level() const { return level_; } // 0 for the outermost
    // Move the whole group to the next page when it does not fit on the rest
    // of this one but fits on a page of its own.
    bool keepTogether() const { return keepTogether_; }
    void setKeepTogether(bool k) { keepTogether_ = k; }
    Band& header() { return header_; }
    Band& footer() { return footer_; }

private:
    QString name_, userName_;
    QString breakField_;
    int level_;
    bool keepTogether_ = false;
    Band header_, footer_;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name() const { return name_; }
    void setName(const QString& n) { name_ = n; }
    PageSetup& pageSetup() { return page_; }
    const PageSetup& pageSetup() const { return page_; }
    DataPipeline* pipeline() const { return pipeline_; }
    void setPipeline(DataPipeline* p) { pipeline_ = p; }
    // The name a printer job or PDF document gets.
    const QString& documentName() const { return documentName_; }
    void setDocumentName(const QString& n) { documentName_ = n; }
    // Where the next print goes: "Screen", "Printer" or "PDFFile", with the
    // file of the file device and whether the print dialog is shown first. It
    // stays as set: a caller sets it before each print or preview.
    const QString& deviceType() const { return deviceType_; }
    void setDeviceType(const QString& type) { deviceType_ = type; }
    const QString& textFileName() const { return textFileName_; }
    void setTextFileName(const QString& path) { textFileName_ = path; }
    bool showPrintDialog() const { return showPrintDialog_; }
    void setShowPrintDialog(bool show) { showPrintDialog_ = show; }
    // Separators of printed numbers: the workstation's unless set.
    const QLocale& locale() const { return locale_; }
    void setLocale(const QLocale& l) { locale_ = l; }

    Band& title() { return title_; }
    Band& pageHeader() { return pageHeader_; }
    Band& detail() { return detail_; }
    Band& summary() { return summary_; }
    Band& pageFooter() { return pageFooter_; }

    // Groups nest in the order they are added: the first is the outermost.
    Group& addGroup(const QString& name, const QString& breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    Group* findGroup(const QString& name) const;

    // Every band in print order (title, page header, group headers outer to
    // inner, detail, group footers inner to outer, summary, page footer).
    std::vector<Band*> bands();
    Element* findElement(const QString& name);
    template <class T> T* element(const QString& name) {
        return dynamic_cast<T*>(findElement(name));
    }

    // Runs once before every generation, before the first row is read.
    std::function<void()> beforePrint;

private:
    QString name_ = QStringLiteral("ppReport");
    PageSetup page_;
    DataPipeline* pipeline_ = nullptr;
    QString documentName_ = QStringLiteral("Report");
    QString deviceType_ = QStringLiteral("Screen");
    QString textFileName_;
    bool showPrintDialog_ = true;
    QLocale locale_ = QLocale::system();
    Band title_{BandKind::Title, 0};
    Band pageHeader_{BandKind::PageHeader, 0};
    Band detail_{BandKind::Detail, 0};
    Band summary_{BandKind::Summary, 0};
    Band pageFooter_{BandKind::PageFooter, 0};
    std::vector<std::unique_ptr<Group>> groups_;
};

} // namespace zelto::report
