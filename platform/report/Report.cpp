/*
 * Keeps the report's groups and derives the band order from them, which the element search also
 * follows.
 */
#include "Report.h"

namespace zelto::report {

Report::Report() = default;
Report::~Report() = default;

Group& Report::addGroup(const QString& name, const QString& breakField) {
    // The size before the push is the level: 0, then 1. Groups live on the heap, so returned
    // references survive growth of the vector.
    groups_.push_back(std::make_unique<Group>(name, breakField, int(groups_.size())));
    return *groups_.back();
}

Group* Report::findGroup(const QString& name) const {
    for (const auto& g : groups_)
        if (g->name() == name || g->userName() == name)
            return g.get();
    return nullptr;
}

std::vector<Band*> Report::bands() {
    std::vector<Band*> out{&title_, &pageHeader_};
    for (auto& g : groups_)
        out.push_back(&g->header());
    out.push_back(&detail_);
    // Footers close inner groups first: headers A, B give footers B, A.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        out.push_back(&(*it)->footer());
    out.push_back(&summary_);
    out.push_back(&pageFooter_);
    return out;
}

Element* Report::findElement(const QString& name) {
    for (Band* b : bands())
        for (const auto& e : b->elements())
            if (e->name() == name)
                return e.get();
    return nullptr;
}

} // namespace zelto::report
