/*
 * Turns a report into pages on demand, one step per data row. Each step renders bands into
 * instances that wait in pending_ until the Paginator calls back with their place; the callbacks
 * fill page_ and move it to ready_ once its footer is drawn. nextPage steps only while ready_ is
 * empty, so the pipeline advances no further than needed. current_ holds the row being read and
 * previous_ the one before it, which footers and the summary still need.
 */
#include "ReportGenerator.h"

#include <algorithm>
#include <stdexcept>

namespace zelto::report {

ReportGenerator::ReportGenerator(Report& report, QDateTime printDateTime)
    : report_(report), printDateTime_(std::move(printDateTime)),
      fonts_(std::make_shared<FontTable>()) {}

ReportGenerator::~ReportGenerator() = default;

std::unique_ptr<Page> ReportGenerator::nextPage() {
    if (state_ == State::NotStarted)
        start();
    // A step may finish no page, and the last one can leave pages waiting, so the state and the
    // queue are both tested.
    while (ready_.empty() && state_ != State::Finished)
        step();
    if (ready_.empty())
        return nullptr;
    std::unique_ptr<Page> p = std::move(ready_.front());
    ready_.pop_front();
    return p;
}

void ReportGenerator::start() {
    state_ = State::Running;
    if (report_.beforePrint)
        report_.beforePrint();

    // Groups, elements, locale and page setup are read only after the before-print event, so its
    // changes to them take effect.
    DataPipeline* pipe = report_.pipeline();
    for (const auto& g : report_.groups()) {
        groups_.push_back(g.get());
        breakFields_.push_back(pipe ? pipe->fieldIndex(g->breakField()) : -1);
    }
    breaker_ = GroupBreaker(int(groups_.size()));
    keys_.resize(groups_.size());
    for (Band* b : report_.bands())
        for (const auto& e : b->elements()) {
            e->prepare(report_, *fonts_);
            allElements_.push_back(e.get());
        }
    ctx_.fonts = fonts_.get();
    ctx_.locale = report_.locale();
    ctx_.printDateTime = printDateTime_;

    const PageSetup& ps = report_.pageSetup();
    // With a top margin of 10 and a visible header of 15 the body starts at 25. The limits are
    // computed once and hold for the whole report.
    const double bodyTop =
        ps.marginTop + (report_.pageHeader().isVisible() ? report_.pageHeader().height() : 0);
    const double bodyBottom =
        ps.pageHeight() - ps.marginBottom -
        (report_.pageFooter().isVisible() ? report_.pageFooter().height() : 0);
    Paginator::Sink sink;
    sink.pageStarted = [this](int p) { onPageStarted(p); };
    sink.placed = [this](int id, double y) { onPlaced(id, y); };
    sink.pageFinished = [this](int p) { onPageFinished(p); };
    paginator_ = std::make_unique<Paginator>(bodyTop, bodyBottom, std::move(sink));

    // The first row is read ahead so that the title and the first page header can show it. The
    // pipeline is not advanced, so step() reads the same row again as data.
    if (pipe) {
        pipe->first();
        if (!pipe->eof())
            current_.readFrom(*pipe);
    }
    ctx_.row = &current_;
    emitBand(report_.title(), current_);
}

void ReportGenerator::step() {
    DataPipeline* pipe = report_.pipeline();
    if (!pipe || pipe->eof()) {
        // the end: close every group, then the summary once, after the last row
        if (rowsRead_ > 0)
            closeGroups(0);
        // After the last swap previous_ holds the last row; in a report without rows it is empty
        // and its values are invalid QVariants.
        ctx_.row = &previous_;
        emitBand(report_.summary(), previous_);
        paginator_->finish();
        state_ = State::Finished;
        return;
    }
    current_.readFrom(*pipe);
    ctx_.row = &current_;
    for (size_t i = 0; i < groups_.size(); ++i)
        keys_[i] = current_.value(breakFields_[i]);
    const int level = breaker_.feed(keys_);
    // Old groups close before new ones open, and nothing is open at the first row. With two
    // groups, level 1 closes and reopens only the inner one.
    if (rowsRead_ > 0 && level < int(groups_.size()))
        closeGroups(level);
    if (rowsRead_ == 0 || level < int(groups_.size()))
        openGroups(level);
    ctx_.row = &current_;
    // Traversal comes after openGroups has reset the elements, so the reset cannot drop this row,
    // and before the detail band renders.
    for (Element* e : allElements_)
        e->traverse(current_);
    emitBand(report_.detail(), current_, rowsRead_);
    ++rowsRead_;
    // The row just printed becomes previous_; the other buffer is overwritten by the next
    // readFrom.
    std::swap(previous_, current_);
    pipe->next();
}

void ReportGenerator::closeGroups(int level) {
    ctx_.row = &previous_; // footers show the group's last row
    // Innermost first: with three groups and level 1, footer 2 is emitted, then footer 1, and
    // group 0 stays open.
    for (int g = int(groups_.size()) - 1; g >= level; --g) {
        emitBand(groups_[size_t(g)]->footer(), previous_);
        paginator_->endGroup();
    }
}

void ReportGenerator::openGroups(int level) {
    ctx_.row = &current_;
    for (int g = level; g < int(groups_.size()); ++g) {
        Group* group = groups_[size_t(g)];
        // Every element hears of the reset, whichever band it is on, before the group's header is
        // rendered.
        for (Element* e : allElements_)
            e->resetFor(group);
        paginator_->beginGroup(group->keepTogether());
        emitBand(group->header(), current_);
    }
}

void ReportGenerator::emitBand(Band& band, const Row& row, int dataRow) {
    // The event runs before the visibility test, so it can show or hide the band for this row.
    if (band.beforePrint)
        band.beforePrint(row);
    if (!band.isVisible() || band.isEmpty())
        return;
    Instance inst;
    inst.id = nextId_++;
    inst.row = dataRow;
    double height = band.height();
    for (const auto& e : band.elements()) {
        if (!e->isVisible())
            continue;
        if (e->dependsOnPage()) {
            inst.pageElements.push_back(e.get());
            continue;
        }
        // An element that renders taller stretches the band: a height of 10 with an element of 14
        // gives 14. Elements left for placement do not count here.
        height = std::max(height, e->render(ctx_, inst.items));
    }
    inst.height = height;
    const int id = inst.id;
    // Queued before addBand, so a placement reported from inside that call finds the instance.
    pending_.push_back(std::move(inst));
    paginator_->addBand(id, height);
}

void ReportGenerator::renderFixedBand(Band& band, double x, double y, Page& page) {
    if (band.beforePrint)
        band.beforePrint(*ctx_.row);
    if (!band.isVisible() || band.isEmpty())
        return;
    // Items already on the page keep their position; only those this band adds are shifted.
    const size_t first = page.items.size();
    for (const auto& e : band.elements())
        if (e->isVisible())
            e->render(ctx_, page.items);
    for (size_t i = first; i < page.items.size(); ++i)
        page.items[i].translate(x, y);
}

void ReportGenerator::onPageStarted(int number) {
    const PageSetup& ps = report_.pageSetup();
    page_ = std::make_unique<Page>();
    page_->number = number;
    page_->widthMm = ps.pageWidth();
    page_->heightMm = ps.pageHeight();
    page_->items.reserve(512);
    ctx_.pageNumber = number;
    renderFixedBand(report_.pageHeader(), ps.marginLeft, ps.marginTop, *page_);
}

void ReportGenerator::onPlaced(int id, double y) {
    // Bands must be placed in the order they were added, since only the front of the queue is
    // compared.
    if (pending_.empty() || pending_.front().id != id)
        throw std::logic_error("report paginator placed bands out of order");
    Instance inst = std::move(pending_.front());
    pending_.pop_front();
    const double x = report_.pageSetup().marginLeft;
    if (inst.row >= 0)
        page_->details.push_back(
            {QRectF(x, y, report_.pageSetup().printableWidth(), inst.height), inst.row});
    for (DisplayItem& it : inst.items) {
        it.translate(x, y);
        page_->items.push_back(std::move(it));
    }
    if (!inst.pageElements.empty()) {
        ctx_.pageNumber = page_->number;
        const size_t first = page_->items.size();
        for (Element* e : inst.pageElements)
            e->render(ctx_, page_->items);
        for (size_t i = first; i < page_->items.size(); ++i)
            page_->items[i].translate(x, y);
    }
}

void ReportGenerator::onPageFinished(int number) {
    const PageSetup& ps = report_.pageSetup();
    ctx_.pageNumber = number;
    Band& footer = report_.pageFooter();
    // The footer sits on the bottom margin: 297 high, margin 10 and footer 12 put it at 275, where
    // the body ends when the footer is visible.
    renderFixedBand(footer, ps.marginLeft, ps.pageHeight() - ps.marginBottom - footer.height(),
                    *page_);
    page_->items.shrink_to_fit(); // a viewer keeps every page
    ready_.push_back(std::move(page_));
    ++pagesProduced_;
}

} // namespace zelto::report
