/*
 * Shows one page of a ReportDocument at a time, scaled to the viewport. printToDevices creates the
 * document and shows its first page, then generateSome rearms a zero timer until the report is
 * complete. Navigation passes through gotoPage and showPage, which keep the page number, scroll
 * bars and status in step. Painting and hit testing share paperRect and pixelsPerMm, so a click
 * lands on the line drawn there. A report must be set before anything can be generated.
 */
#include "ReportViewer.h"

#include "PageRenderer.h"
#include "PrinterDevice.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace zelto::report {

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::StyledPanel);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewer takes focus by Tab or click; the Enter key and the selection frame depend on it.
    setFocusPolicy(Qt::StrongFocus);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report* report) {
    report_ = report;
    // The document's generator keeps a reference to the old report, so it goes together with it,
    // as do the page and row numbers that belonged to it.
    document_.reset();
    selectedRow_ = -1;
    generating_ = false;
    pageNo_ = 0;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::printToDevices() {
    if (!report_)
        return;
    document_ = std::make_unique<ReportDocument>(*report_);
    pageNo_ = 0;
    selectedRow_ = -1;
    setStatus(tr("Gerando página 1"));
    // Blocks until the first page is ready; a report without pages only gets its status updated.
    if (document_->page(0))
        showPage(1);
    else
        updatePageStatus();
    // When a timer is already pending, generating_ prevents a second one; the pending call simply
    // goes on with the new document.
    if (!document_->isComplete() && !generating_) {
        generating_ = true;
        QTimer::singleShot(0, this, &ReportViewer::generateSome);
    } else {
        updatePageStatus();
    }
}

// Generates for a few milliseconds, then yields to the event loop.
void ReportViewer::generateSome() {
    // The timer can fire after setReport dropped the document, or after lastPage or print
    // completed it; the chain ends here.
    if (!document_ || document_->isComplete()) {
        generating_ = false;
        return;
    }
    QElapsedTimer t;
    t.start();
    // The time is checked between pages, so a slow page can overrun the 30 ms.
    while (t.elapsed() < 30 && document_->generateMore(1)) {
    }
    if (document_->isComplete()) {
        generating_ = false;
        updatePageStatus();
    } else {
        setStatus(tr("Gerando página %1").arg(document_->availablePages() + 1));
        QTimer::singleShot(0, this, &ReportViewer::generateSome);
    }
}

int ReportViewer::availablePageCount() const {
    return document_ ? document_->availablePages() : 0;
}
bool ReportViewer::isComplete() const {
    return document_ && document_->isComplete();
}

void ReportViewer::firstPage() {
    gotoPage(1);
}
void ReportViewer::priorPage() {
    gotoPage(pageNo_ - 1);
}
void ReportViewer::nextPage() {
    gotoPage(pageNo_ + 1);
}

void ReportViewer::lastPage() {
    if (!document_)
        return;
    // Generates all remaining pages without returning to the event loop. The status is updated
    // here as well, because gotoPage returns early when the report has no pages.
    const int n = document_->pageCount();
    updatePageStatus();
    gotoPage(n);
}

void ReportViewer::gotoPage(int pageNo) {
    if (!document_)
        return;
    pageNo = std::max(1, pageNo);
    // Asking for a page generates up to it. In a report of 12 pages, 40 generates them all, gets
    // nullptr and becomes 12; 0 has already become 1.
    if (!document_->page(pageNo - 1)) // past the end: the last page
        pageNo = std::max(1, document_->availablePages());
    if (document_->availablePages() == 0)
        return;
    showPage(pageNo);
}

void ReportViewer::showPage(int pageNo) {
    // Scroll ranges and picture are refreshed even for the same number, but the signal is sent
    // only on a change. printToDevices sets pageNo_ to 0 first, so a new run announces page 1
    // again.
    const bool changed = pageNo != pageNo_;
    pageNo_ = pageNo;
    updateScrollBars();
    viewport()->update();
    updatePageStatus();
    if (changed)
        emit pageChanged(pageNo_);
}

void ReportViewer::updatePageStatus() {
    if (!document_)
        return;
    if (document_->isComplete())
        setStatus(tr("Página %1 de %2").arg(pageNo_).arg(document_->availablePages()));
    else
        setStatus(
            tr("Página %1 (gerando página %2)").arg(pageNo_).arg(document_->availablePages() + 1));
}

void ReportViewer::setStatus(const QString& s) {
    // Listeners hear only of a text that differs from the last one.
    if (s == status_)
        return;
    status_ = s;
    emit statusChanged(status_);
}

void ReportViewer::setZoomSetting(ZoomSetting z) {
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent) {
    // The lower bound keeps the scale above zero, as rowAt divides by it.
    percent_ = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF ReportViewer::pageSizeMm() const {
    if (report_)
        return QSizeF(report_->pageSetup().pageWidth(), report_->pageSetup().pageHeight());
    // Without a report a sheet of 8.5 by 11 inches stands in, so the scale stays defined.
    return QSizeF(215.9, 279.4);
}

double ReportViewer::pixelsPerMm() const {
    const QSizeF mm = pageSizeMm();
    // A viewport 900 pixels wide leaves 840 between the borders; on paper 210 mm wide that gives 4
    // pixels per mm. The minimum of 1 keeps the scale positive in a tiny window.
    const double availW = std::max(1, viewport()->width() - 2 * deadSpace_);
    const double availH = std::max(1, viewport()->height() - 2 * deadSpace_);
    switch (zoom_) {
    case ZoomSetting::PageWidth:
        return availW / mm.width();
    case ZoomSetting::WholePage:
        return std::min(availW / mm.width(), availH / mm.height());
    case ZoomSetting::Percentage:
        break;
    }
    return logicalDpiX() / 25.4 * percent_ / 100.0;
}

int ReportViewer::zoomPercentage() const {
    // The reverse of the percentage formula, also used for the fitted zooms: 4 pixels per mm at 96
    // dpi is about 106 percent.
    return int(std::lround(pixelsPerMm() * 25.4 / logicalDpiX() * 100.0));
}

void ReportViewer::updateScrollBars() {
    const QSizeF mm = pageSizeMm();
    const double k = pixelsPerMm();
    const int contentW = int(std::ceil(mm.width() * k)) + 2 * deadSpace_;
    const int contentH = int(std::ceil(mm.height() * k)) + 2 * deadSpace_;
    const QSize vp = viewport()->size();
    // When the content fits, the range is 0 to 0 and the bar hides, as its policy is as-needed.
    horizontalScrollBar()->setRange(0, std::max(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(20);
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The fitted zooms depend on the viewport size, so the ranges must follow it.
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int) {
    // paperRect reads the scroll bars at paint time, so a scroll needs only a repaint.
    viewport()->update();
}

QRectF ReportViewer::paperRect(const Page& page) const {
    const double k = pixelsPerMm();
    const QSizeF size(page.widthMm * k, page.heightMm * k);
    double x = deadSpace_ - horizontalScrollBar()->value();
    const double contentW = size.width() + 2 * deadSpace_;
    // Paper narrower than the viewport is centred: 500 in 1000 starts at 250. Vertically it stays
    // at the top.
    if (contentW < viewport()->width())
        x = (viewport()->width() - size.width()) / 2;
    const double y = deadSpace_ - verticalScrollBar()->value();
    return QRectF(x, y, size.width(), size.height());
}

void ReportViewer::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!document_ || pageNo_ < 1)
        return;
    const Page* page = document_->page(pageNo_ - 1);
    if (!page)
        return;
    const double k = pixelsPerMm();
    const QRectF paper = paperRect(*page);
    p.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
    p.fillRect(paper, palette().color(QPalette::Base));
    // Nothing drawn from here on, the selection frame included, can spill off the paper.
    p.setClipRect(paper);
    PageRenderer(document_->fonts()).paint(p, *page, k, paper.topLeft());
    // The chosen line, framed on the screen only while the viewer has the focus.
    if (detailsActive_ && selectedRow_ >= 0 && hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Row numbers run through the whole report, so a row chosen on another page stays selected
        // but matches nothing here.
        for (const DetailArea& d : page->details)
            if (d.row == selectedRow_)
                p.drawRect(QRectF(paper.left() + d.rect.left() * k - 2,
                                  paper.top() + d.rect.top() * k - 1, d.rect.width() * k + 4,
                                  d.rect.height() * k + 2));
    }
}

void ReportViewer::setDetailsActive(bool active) {
    detailsActive_ = active;
    // Without tracking Qt reports moves only while a button is held, and the hand cursor would not
    // follow the pointer.
    viewport()->setMouseTracking(active);
    if (!active) {
        selectedRow_ = -1;
        viewport()->unsetCursor();
    }
    viewport()->update();
}

int ReportViewer::rowAt(const QPoint& pos) const {
    // The upper bound keeps a mouse move from generating pages.
    if (!document_ || pageNo_ < 1 || pageNo_ > document_->availablePages())
        return -1;
    const Page* page = document_->page(pageNo_ - 1);
    if (!page)
        return -1;
    const QRectF paper = paperRect(*page);
    const double k = pixelsPerMm();
    // Undoes the painting transform: with the paper at 30 and 4 pixels per mm, x = 130 is 25 mm.
    return page->detailRowAt(QPointF((pos.x() - paper.left()) / k, (pos.y() - paper.top()) / k));
}

void ReportViewer::selectRow(int row) {
    if (row == selectedRow_)
        return;
    selectedRow_ = row;
    viewport()->update();
}

void ReportViewer::mousePressEvent(QMouseEvent* event) {
    // A click beside the lines yields -1 and so clears the selection.
    if (detailsActive_ && event->button() == Qt::LeftButton)
        selectRow(rowAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void ReportViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (detailsActive_ && event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0) {
            selectRow(row);
            emit detailActivated(row);
            return;
        }
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void ReportViewer::mouseMoveEvent(QMouseEvent* event) {
    if (detailsActive_) {
        if (rowAt(event->position().toPoint()) >= 0)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ReportViewer::keyPressEvent(QKeyEvent* event) {
    if (detailsActive_ && selectedRow_ >= 0 &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit detailActivated(selectedRow_);
        return;
    }
    // Other keys, and Enter with no line chosen, keep the scroll area's own handling.
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportViewer::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The selection frame is drawn only with focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void ReportViewer::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool ReportViewer::print() {
    if (!document_)
        printToDevices();
    if (!document_)
        return false;
    // Printing takes the whole report, so the pages still missing are generated before the device
    // starts.
    document_->pageCount();
    updatePageStatus();
    return PrinterDevice::print(*document_, this);
}

} // namespace zelto::report
