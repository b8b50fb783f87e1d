#pragma once
// Lays a stream of band heights out on pages. It knows nothing of data or
// elements: bands arrive as (id, height) inside nested group brackets, and it
// tells its sink where each band goes. A group that keeps together is held
// back until it ends; it then moves to the next page when it does not fit on
// the rest of the current page but fits on an empty one. A group that cannot
// fit on any page flows normally, its inner groups still kept together.
#include <functional>
#include <vector>

namespace zelto::report {

class Paginator {
public:
    struct Sink {
        std::function<void(int page)> pageStarted;    // 1-based
        std::function<void(int id, double y)> placed; // y: top of the band on the page
        std::function<void(int page)> pageFinished;
    };

    // Bands go between bodyTop and bodyBottom (millimetres on the page).
    Paginator(double bodyTop, double bodyBottom, Sink sink);

    void beginGroup(bool keepTogether);
    void addBand(int id, double height);
    void endGroup();
    // Forces a page break before the next band (no effect on an empty page).
    void newPage();
    // Closes open groups and the last page (an empty report still has one page).
    void finish();

    int currentPage() const { return page_; }
    double cursor() const { return cursor_; }
    double bodyHeight() const { return bodyBottom_ - bodyTop_; }
    // Heights held back by keep-together groups that are still open.
    bool isHolding() const { return owner_ >= 0; }

private:
    struct Entry {
        enum Type { Band, Begin, End } type;
        int id = 0;
        double height = 0;
        bool keep = false;
    };
    void process(const Entry& e);
    void place(int id, double height);
    void ensurePage();
    void breakPage();
    void giveUp();
    void commit();

    double bodyTop_, bodyBottom_;
    Sink sink_;
    int page_ = 0; // current page, 0 before the first
    double cursor_ = 0;
    bool pageHasBands_ = false;
    std::vector<bool> open_; // open groups: whether each keeps together
    int owner_ = -1;         // depth of the group being held back, -1: none
    std::vector<Entry> held_;
    double heldHeight_ = 0;
};

} // namespace zelto::report
