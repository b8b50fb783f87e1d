#pragma once
// The pages of one generation, kept for a device that moves back and forth
// among them (the screen viewer, the printer after a preview). Pages are
// generated as they are asked for; the data pipeline is still read once.
#include "ReportGenerator.h"

#include <memory>
#include <vector>

namespace zelto::report {

class ReportDocument {
public:
    explicit ReportDocument(Report& report, QDateTime printDateTime = QDateTime::currentDateTime());

    Report& report() { return generator_.report(); }
    const FontTable& fonts() const { return *generator_.fonts(); }
    std::shared_ptr<FontTable> fontTable() const { return generator_.fonts(); }

    // Generates up to the page (0-based) when needed; nullptr past the last page.
    const Page* page(int index);
    // Generates up to `count` more pages; false when the report is complete.
    bool generateMore(int count = 1);
    bool isComplete() const { return complete_; }
    int availablePages() const { return int(pages_.size()); }
    // Generates every page.
    int pageCount();
    int rowsRead() const { return generator_.rowsRead(); }

private:
    ReportGenerator generator_;
    std::vector<std::unique_ptr<Page>> pages_;
    bool complete_ = false;
};

} // namespace zelto::report
