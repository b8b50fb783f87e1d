#pragma once
// Generation of a report into pages, one page at a time: rows are read from the
// pipeline only as far as the pages asked for need, so the first page of any
// report is ready after its first rows, and a device that does not keep pages
// (the PDF file) holds only a page or two in memory.
#include "DisplayList.h"
#include "FontTable.h"
#include "GroupBreaker.h"
#include "Paginator.h"
#include "Report.h"

#include <QDateTime>
#include <deque>
#include <memory>

namespace zelto::report {

class ReportGenerator {
public:
    explicit ReportGenerator(Report& report,
                             QDateTime printDateTime = QDateTime::currentDateTime());
    ~ReportGenerator();
    ReportGenerator(const ReportGenerator&) = delete;
    ReportGenerator& operator=(const ReportGenerator&) = delete;

    // The next page, or nullptr once the report is complete. The first call runs
    // the report's before-print event and opens the pipeline at its first row.
    std::unique_ptr<Page> nextPage();
    bool isComplete() const { return state_ == State::Finished && ready_.empty(); }

    Report& report() { return report_; }
    const std::shared_ptr<FontTable>& fonts() const { return fonts_; }
    int rowsRead() const { return rowsRead_; }
    int pagesProduced() const { return pagesProduced_; }
    const QDateTime& printDateTime() const { return printDateTime_; }

private:
    enum class State { NotStarted, Running, Finished };
    struct Instance {
        int id;
        double height;
        std::vector<DisplayItem> items;
        std::vector<Element*> pageElements; // render when placed (page numbers)
        int row = -1;                       // the detail band's data row; -1: another band
    };

    void start();
    void step();
    void closeGroups(int level);
    void openGroups(int level);
    void emitBand(Band& band, const Row& row, int dataRow = -1);
    void renderFixedBand(Band& band, double x, double y, Page& page);
    void onPageStarted(int page);
    void onPlaced(int id, double y);
    void onPageFinished(int page);

    Report& report_;
    QDateTime printDateTime_;
    std::shared_ptr<FontTable> fonts_;
    std::unique_ptr<Paginator> paginator_;
    GroupBreaker breaker_;
    std::vector<int> breakFields_;
    std::vector<Element*> allElements_;
    std::vector<Group*> groups_;
    State state_ = State::NotStarted;
    Row current_, previous_;
    std::vector<QVariant> keys_;
    RenderContext ctx_;
    int rowsRead_ = 0;
    int nextId_ = 0;
    int pagesProduced_ = 0;
    std::deque<Instance> pending_;
    std::unique_ptr<Page> page_;
    std::deque<std::unique_ptr<Page>> ready_;
};

} // namespace zelto::report
