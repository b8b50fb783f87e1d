/*
 * Generates pages on demand and keeps them, so a page is made once and can be read again in any
 * order.
 */
#include "ReportDocument.h"

namespace zelto::report {

ReportDocument::ReportDocument(Report& report, QDateTime printDateTime)
    : generator_(report, std::move(printDateTime)) {}

bool ReportDocument::generateMore(int count) {
    for (int i = 0; i < count && !complete_; ++i) {
        std::unique_ptr<Page> p = generator_.nextPage();
        if (!p)
            complete_ = true;
        else
            pages_.push_back(std::move(p));
    }
    return !complete_;
}

const Page* ReportDocument::page(int index) {
    if (index < 0)
        return nullptr;
    // With 2 pages held, index 4 generates up to 3 more.
    while (index >= int(pages_.size()) && !complete_)
        generateMore(1);
    return index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

int ReportDocument::pageCount() {
    // Counting generates the whole report; the batch size does not change the result.
    while (!complete_)
        generateMore(16);
    return int(pages_.size());
}

} // namespace zelto::report
