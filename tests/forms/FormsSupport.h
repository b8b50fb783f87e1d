#pragma once
// What the window tests share: a recorder in place of the message boxes and
// modal runs, the exception hook noted instead of shown, and a small report
// of as many pages as asked for.
#include "platform/report/Report.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DialogRecorder.h"

#include <QDialog>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zelto::forms::test {

using Box = zelto::test::Box;
using RecordingDialogs = zelto::test::DialogRecorder;

// Installs the recorder and a hook that notes every escaping error.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingDialogs>();
        dialogs = owned.get();
        previous = ui::setDialogs(std::move(owned));
        ui::setExceptionHook(
            [this](std::exception_ptr e) { errors.push_back(ui::exceptionText(e)); });
    }
    void TearDown() override {
        ui::resetExceptionHook();
        ui::setDialogs(std::move(previous));
    }
    // Shows a window and waits until it is the active one, so focus changes arrive.
    static void showActive(QWidget* w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previous;
    std::vector<QString> errors;
};

// A report of `pages` pages: 40 numbered rows a page, rows made as they are read.
class LinhasNumeradas : public report::DataPipeline {
public:
    explicit LinhasNumeradas(int rows) : rows_(rows) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= rows_; }
    int fieldCount() const override { return 2; }
    QString fieldName(int i) const override {
        return i == 0 ? QStringLiteral("NUMERO") : QStringLiteral("TEXTO");
    }
    QVariant value(int i) const override {
        if (i == 0)
            return double(row_ + 1);
        return QStringLiteral("Linha %1 do relatório de exemplo").arg(row_ + 1);
    }

private:
    int rows_;
    int row_ = 0;
};

struct RelatorioExemplo {
    static constexpr int kLinhasPorPagina = 40;
    explicit RelatorioExemplo(int pages) : pipeline(pages * kLinhasPorPagina) {
        report.setPipeline(&pipeline);
        report.setName(QStringLiteral("ppRelatorio"));
        const double printable = report.pageSetup().printableHeight();
        report.pageHeader().setHeight(10);
        report.pageHeader()
            .add<report::Label>(QStringLiteral("titulo"), 0, 2, 120, 6,
                                QStringLiteral("Relatório de exemplo"))
            ->setFont(report::FontSpec{QStringLiteral("Arial"), 12, true, false, false});
        report.pageFooter().setHeight(6);
        report.pageFooter().add<report::SystemVariable>(QStringLiteral("pagina"), 150, 1, 50, 4,
                                                        report::SystemVariable::Kind::PageLabel);
        // Forty detail bands fill the rest of the page exactly.
        report.detail().setHeight((printable - 10 - 6) / kLinhasPorPagina - 0.01);
        report.detail().add<report::DBText>(QStringLiteral("numero"), 0, 0, 20, 4,
                                            QStringLiteral("NUMERO"));
        report.detail().add<report::DBText>(QStringLiteral("texto"), 25, 0, 150, 4,
                                            QStringLiteral("TEXTO"));
    }
    LinhasNumeradas pipeline;
    report::Report report;
};

} // namespace zelto::forms::test
