#pragma once
// The screen device: a scrollable viewer of a report's pages with page
// navigation, zoom (page width, whole page, a percentage), a status text and
// page-change and status-change signals. Generation is incremental: the first
// page shows as soon as it is ready and the rest is generated while the event
// loop is idle (no threads).
#include "ReportDocument.h"

#include <QAbstractScrollArea>
#include <memory>

namespace zelto::report {

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { WholePage, PageWidth, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(Report* report); // not owned; forgets earlier pages
    Report* report() const { return report_; }
    // Generates the report on the screen: the first page at once, the rest
    // while idle. Runs the report's before-print event.
    void printToDevices();
    ReportDocument* document() const { return document_.get(); }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();           // generates the whole report
    void gotoPage(int pageNo); // 1-based; clamped to the pages that exist
    int absolutePageNo() const { return pageNo_; }
    int availablePageCount() const;
    bool isComplete() const;

    void setZoomSetting(ZoomSetting z);
    ZoomSetting zoomSetting() const { return zoom_; }
    void setZoomPercentage(int percent); // also sets ZoomSetting::Percentage
    int zoomPercentage() const;          // effective scale in percent of actual size
    double pixelsPerMm() const;
    int deadSpace() const { return deadSpace_; }

    QString status() const { return status_; }
    // Prints through the printer device and its dialog (the whole report).
    bool print();

    // Detail lines that answer the user: a click chooses the line under the
    // pointer (framed on screen while the viewer has the focus), a double
    // click or Enter on the chosen line raises detailActivated with its data
    // row. Off by default; the pages themselves never change.
    void setDetailsActive(bool active);
    bool detailsActive() const { return detailsActive_; }
    // The data row (0-based) of the detail line under a point of the viewport; -1: none.
    int rowAt(const QPoint& viewportPos) const;
    int selectedRow() const { return selectedRow_; }
    void selectRow(int row);

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString& status);
    void detailActivated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void generateSome();
    void showPage(int pageNo);
    void setStatus(const QString& s);
    void updateScrollBars();
    void updatePageStatus();
    QSizeF pageSizeMm() const;
    QRectF paperRect(const Page& page) const; // the page's paper in viewport pixels

    Report* report_ = nullptr;
    std::unique_ptr<ReportDocument> document_;
    int pageNo_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    int deadSpace_ = 30;
    QString status_;
    bool generating_ = false;
    bool detailsActive_ = false;
    int selectedRow_ = -1;
};

} // namespace zelto::report
