// Benchmark of the preview window over a generated report (a timing CLI, not a
// test): the time from Execute until the first page is on the screen, the
// repaint time of page turns (Page Down at the bottom of a page, the Next
// button, a typed page number and Enter), and the peak memory.
//
//   forms_bench [PAGES] [TURNS]     defaults: 3000 pages, 200 turns of each kind
#include "forms/U_NumEdit.h"
#include "forms/U_Preview.h"

#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace zelto;

namespace {

// Shared by buildReport, which divides the page body into this many rows, and main, which
// multiplies pages into rows, so the two agree: 3000 pages make 180000 rows.
constexpr int kRowsPerPage = 60;

// Rows made as they are read: the benchmark measures the window and the engine, not a dataset.
class Titulos : public report::DataPipeline {
public:
    explicit Titulos(int rows) : rows_(rows) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    // With zero rows this is true straight after first(), so the pipeline delivers nothing.
    bool eof() const override { return row_ >= rows_; }
    int fieldCount() const override { return 5; }
    // The order must match the cases of value(), since buildReport binds columns by these names.
    // The index must lie in 0 to 4.
    QString fieldName(int i) const override {
        static const char* names[] = {"CODIGO", "NOME", "DOCUMENTO", "VALOR", "SALDO"};
        return QString::fromLatin1(names[i]);
    }
    // Values depend on row_ and the column alone, so reading again after first() repeats the same
    // data. Row 0 gives CLIENTE 0 LTDA, NF-0/1, -20000.00 and 0.00.
    QVariant value(int i) const override {
        // Unsigned multiplication wraps modulo 2^32, which scatters neighbouring rows without any
        // stored state.
        const quint32 h = quint32(row_) * 2654435761u;
        switch (i) {
        case 0:
            return double(1000 + row_);
        case 1:
            return QStringLiteral("CLIENTE %1 LTDA").arg(h % 9973);
        case 2:
            return QStringLiteral("NF-%1/%2").arg(h % 100000).arg(h % 9 + 1);
        case 3:
            // The cast to a signed 64-bit type comes before the subtraction, so small remainders
            // go negative instead of wrapping. The range is -20000.00 to 79999.99.
            return double(qint64(h % 10000000) - 2000000) / 100.0;
        default:
            return double(h % 500000) / 100.0;
        }
    }

private:
    int rows_;
    int row_ = 0;
};

// The columns take their field names from p while the layout is built. main declares the pipeline
// before the report, so the pipeline is destroyed after it.
void buildReport(report::Report& r, report::DataPipeline* p) {
    using namespace report;
    r.setPipeline(p);
    const double w = r.pageSetup().printableWidth();
    Band& h = r.pageHeader();
    h.setHeight(14);
    h.add<Label>("titulo", 0, 2, 120, 7, "Títulos em aberto")
        ->setFont(FontSpec{"Arial", 14, true, false, false});
    h.add<Line>("linha", 0, 12, w, 0.3);
    Band& f = r.pageFooter();
    f.setHeight(6);
    f.add<SystemVariable>("pagina", 150, 1, 50, 4, SystemVariable::Kind::PageLabel)
        ->setAlignment(Align::Right);
    Band& d = r.detail();
    // The 14 and 6 are the header and footer heights set above. Taking 0.01 off each row leaves
    // 0.6 spare over 60 rows, so rounding can't push the last row to the next page.
    d.setHeight((r.pageSetup().printableHeight() - 14 - 6) / kRowsPerPage - 0.01);
    // Parallel to widths and to the pipeline's five fields. Each column ends 2 units before the
    // next begins, and the last ends at 203.
    const double lefts[] = {0, 20, 90, 125, 165};
    const double widths[] = {18, 68, 33, 38, 38};
    for (int i = 0; i < 5; ++i) {
        auto* t = d.add<DBText>(QStringLiteral("c%1").arg(i), lefts[i], 0, widths[i], 3.5,
                                p->fieldName(i));
        t->setFont(FontSpec{"Arial", 7, false, false, false});
        // Columns 3 and 4 are the amounts. The second section of their format puts negative values
        // in parentheses.
        if (i >= 3) {
            t->setAlignment(Align::Right);
            t->setDisplayFormat("#,0.00;(#,0.00)");
        }
    }
}

// Takes a copy, so sorting leaves the caller's samples in the order they were taken. An even count
// yields the upper middle: 200 samples give index 100.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// The index is the fraction of the count, so 200 samples at 0.9 give index 180. The min keeps p =
// 1 on the last element.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * v.size()))];
}

// Linux reports ru_maxrss in KiB, hence the division. It is a high-water mark for the whole
// process, so main reads it after the run.
double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The modal run of the preview: "the user" pages through the report.
class BenchDialogs : public ui::Dialogs {
public:
    // Borrowed from main, which must set it before Execute because execModal dereferences it.
    QElapsedTimer* sinceExecute = nullptr;
    int turns = 200;
    double firstPage = 0;
    // Samples in milliseconds. The last vector holds at most turns / 4 entries and stays empty if
    // generation finishes first.
    std::vector<double> pageDown, next, typed, typedWhileGenerating;
    double complete = 0;

    // Answers at once, so a message box can't block the run, and writes to stderr to keep the
    // results on stdout apart.
    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString& text) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return ui::Button::Ok;
    }
    // Plays the whole scenario synchronously in place of a modal loop. The cast relies on the
    // preview being the dialog that main executes.
    int execModal(QDialog* dialog) override {
        auto* p = static_cast<forms::TF_Preview*>(dialog);
        report::ReportViewer* v = p->ppViewer1;
        p->show();
        // No modal loop is running, so events have to be pumped here until the viewer has a page
        // to show.
        while (v->absolutePageNo() < 1)
            QApplication::processEvents();
        // repaint() paints before it returns, whereas update() would only queue the work and leave
        // it outside the measured time.
        v->viewport()->repaint();
        firstPage = sinceExecute->nsecsElapsed() / 1e6;

        QElapsedTimer t;
        const int last = v->availablePageCount();
        // A fixed seed repeats the random sequence from run to run, though the first loop scales
        // it to however many pages exist at that moment.
        QRandomGenerator rng(7);
        // A typed page among those already made, while the rest is being generated.
        for (int i = 0; i < turns / 4 && !v->isComplete(); ++i) {
            // Lets generation advance between turns, outside the timed part.
            QApplication::processEvents();
            // bounded(n) yields 0 to n - 1, so adding 1 gives a valid page number. The max guards
            // against a bound of zero.
            const int page = 1 + int(rng.bounded(std::max(1, v->availablePageCount())));
            p->edtPagina->setFocus();
            // Selecting the old number makes the typed digits replace it rather than add to it.
            p->edtPagina->selectAll();
            QTest::keyClicks(p->edtPagina, QString::number(page));
            // Typing the digits is left out; the time covers Enter and the repaint.
            t.start();
            QTest::keyClick(p->edtPagina, Qt::Key_Return);
            v->viewport()->repaint();
            typedWhileGenerating.push_back(t.nsecsElapsed() / 1e6);
        }
        (void)last;
        while (!v->isComplete())
            QApplication::processEvents();
        // Includes the time spent on the typed turns above, as they ran while the report was being
        // generated.
        complete = sinceExecute->nsecsElapsed() / 1e6;

        p->edtPagina->setFocus();
        QScrollBar* vertical = v->verticalScrollBar();
        for (int i = 0; i < turns; ++i) {
            // Moves to the bottom before the clock starts, so that Page Down has to turn the page
            // instead of scrolling within it.
            vertical->setValue(vertical->maximum());
            t.start();
            QTest::keyClick(p->edtPagina, Qt::Key_PageDown);
            v->viewport()->repaint();
            pageDown.push_back(t.nsecsElapsed() / 1e6);
        }
        for (int i = 0; i < turns; ++i) {
            t.start();
            p->btnProximaPagina->click();
            v->viewport()->repaint();
            next.push_back(t.nsecsElapsed() / 1e6);
        }
        // Generation is complete here, so the count is final and the draws cover the whole report.
        const int pages = v->availablePageCount();
        for (int i = 0; i < turns; ++i) {
            const int page = 1 + int(rng.bounded(pages));
            p->edtPagina->selectAll();
            QTest::keyClicks(p->edtPagina, QString::number(page));
            t.start();
            QTest::keyClick(p->edtPagina, Qt::Key_Return);
            v->viewport()->repaint();
            typed.push_back(t.nsecsElapsed() / 1e6);
            // Checked after the sample is taken. A mismatch is reported but neither stops the run
            // nor changes the exit code.
            if (v->absolutePageNo() != page)
                std::fprintf(stderr, "typed page %d, shown %d\n", page, v->absolutePageNo());
        }
        p->close();
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin during construction. A value
    // already set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    const int turns = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;

    Titulos pipeline(pages * kRowsPerPage);
    report::Report r;
    buildReport(r, &pipeline);

    auto owned = std::make_unique<BenchDialogs>();
    // Ownership moves to setDialogs below, so this raw pointer is how the results are read until
    // the dialogs are reset at the end.
    BenchDialogs* bench = owned.get();
    ui::setDialogs(std::move(owned));
    QElapsedTimer sinceExecute;
    bench->sinceExecute = &sinceExecute;
    bench->turns = turns;

    forms::TF_Preview preview;
    preview.resize(979, 692);
    // Started last, so building the report layout and the window isn't counted.
    sinceExecute.start();
    preview.Execute(&r);

    std::printf("report: %d rows, %d pages\n", pages * kRowsPerPage,
                preview.ppViewer1->availablePageCount());
    std::printf("first page on screen after Execute: %.1f ms\n", bench->firstPage);
    std::printf("whole report generated (idle time of the window): %.0f ms after Execute\n",
                bench->complete);
    // Prints 0 for an empty series, because max_element would otherwise return an end iterator
    // that can't be dereferenced.
    auto line = [](const char* what, const std::vector<double>& v) {
        std::printf("%-34s median %.2f ms, 90th percentile %.2f ms, max %.2f ms (%zu turns)\n",
                    what, median(v), percentile(v, 0.9),
                    v.empty() ? 0 : *std::max_element(v.begin(), v.end()), v.size());
    };
    line("page turn, Page Down at the bottom:", bench->pageDown);
    line("page turn, Next button:", bench->next);
    line("page turn, typed page and Enter:", bench->typed);
    line("typed page while generating:", bench->typedWhileGenerating);
    std::printf("peak memory (max RSS): %.0f MB\n", peakMb());
    // Comes after the last use of bench and while the application object still exists.
    ui::setDialogs(nullptr);
    return 0;
}
