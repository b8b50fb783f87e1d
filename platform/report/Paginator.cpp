#include "Paginator.h"

#include <utility>

namespace zelto::report {

namespace {
constexpr double kEps = 1e-6;
}

Paginator::Paginator(double bodyTop, double bodyBottom, Sink sink)
    : bodyTop_(bodyTop), bodyBottom_(bodyBottom), sink_(std::move(sink)), cursor_(bodyTop) {}

void Paginator::beginGroup(bool keepTogether) {
    process({Entry::Begin, 0, 0, keepTogether});
}
void Paginator::addBand(int id, double height) {
    process({Entry::Band, id, height, false});
}
void Paginator::endGroup() {
    process({Entry::End, 0, 0, false});
}

void Paginator::process(const Entry& e) {
    switch (e.type) {
    case Entry::Begin:
        open_.push_back(e.keep);
        if (owner_ >= 0) {
            held_.push_back(e);
        } else if (e.keep) {
            owner_ = int(open_.size()) - 1;
            held_.push_back(e);
            heldHeight_ = 0;
        }
        break;
    case Entry::Band:
        if (owner_ >= 0) {
            held_.push_back(e);
            heldHeight_ += e.height;
            if (heldHeight_ > bodyHeight() + kEps)
                giveUp();
        } else {
            place(e.id, e.height);
        }
        break;
    case Entry::End:
        if (open_.empty())
            break;
        if (owner_ >= 0) {
            held_.push_back(e);
            if (owner_ == int(open_.size()) - 1) {
                open_.pop_back();
                commit();
                return;
            }
        }
        open_.pop_back();
        break;
    }
}

// The held group ended and fits on one page: on this one, or on the next.
void Paginator::commit() {
    std::vector<Entry> held = std::move(held_);
    held_.clear();
    owner_ = -1;
    ensurePage();
    if (cursor_ + heldHeight_ > bodyBottom_ + kEps && pageHasBands_)
        breakPage();
    heldHeight_ = 0;
    for (const Entry& e : held)
        if (e.type == Entry::Band)
            place(e.id, e.height);
}

// The held group is taller than a page: it flows, and what it holds is fed
// again so that the groups inside it are kept together on their own.
void Paginator::giveUp() {
    std::vector<Entry> held = std::move(held_);
    held_.clear();
    const int depth = owner_;
    owner_ = -1;
    heldHeight_ = 0;
    open_.resize(size_t(depth)); // the replay reopens the owner and its inner groups
    bool first = true;
    for (Entry e : held) {
        if (first) {
            e.keep = false; // the owner itself no longer keeps together
            first = false;
        }
        process(e);
    }
}

void Paginator::ensurePage() {
    if (page_ == 0) {
        page_ = 1;
        cursor_ = bodyTop_;
        pageHasBands_ = false;
        if (sink_.pageStarted)
            sink_.pageStarted(page_);
    }
}

void Paginator::breakPage() {
    if (sink_.pageFinished)
        sink_.pageFinished(page_);
    ++page_;
    cursor_ = bodyTop_;
    pageHasBands_ = false;
    if (sink_.pageStarted)
        sink_.pageStarted(page_);
}

void Paginator::place(int id, double height) {
    ensurePage();
    if (cursor_ + height > bodyBottom_ + kEps && pageHasBands_)
        breakPage();
    if (sink_.placed)
        sink_.placed(id, cursor_);
    cursor_ += height;
    pageHasBands_ = true;
}

void Paginator::newPage() {
    if (owner_ >= 0)
        giveUp();
    ensurePage();
    if (pageHasBands_)
        breakPage();
}

void Paginator::finish() {
    while (!open_.empty())
        endGroup();
    ensurePage();
    if (sink_.pageFinished)
        sink_.pageFinished(page_);
}

} // namespace zelto::report
