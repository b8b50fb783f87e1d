// The print form's writer component: its sheets outlive a save, so each export
// through one component writes one more empty sheet.
#include "platform/xlsx/Workbook.h"
#include "tests/platform/xlsx/WorkbookReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelto::xlsx;

namespace {

// Saves twice through one Workbook, adding a sheet before each save, and reads both files back to
// see which sheets each one holds and what is in them.
TEST(Workbook, SheetsKeptBetweenSavesAndOnlyTheFirstFilled) {
    QTemporaryDir dir;
    Workbook xls;
    EXPECT_EQ(xls.sheetNames(), QStringList{"Sheet1"});
    int saves = 0;
    for (const QString& name : {QStringLiteral("um.xlsx"), QStringLiteral("dois.xlsx")}) {
        ++saves;
        xls.setFileName(dir.filePath(name));
        xls.appendSheet();
        xls.setSheetName(0, QStringLiteral("Relatório"));
        // The callback fills the first sheet only. Writing the number of the save shows that the
        // second file got fresh contents, not those of the first.
        xls.save([&](Sheet& s) { s.writeNumber(0, 0, saves); });
    }
    const auto first = test::readWorkbook(dir.filePath(QStringLiteral("um.xlsx")));
    const auto second = test::readWorkbook(dir.filePath(QStringLiteral("dois.xlsx")));
    ASSERT_TRUE(first.ok && second.ok) << first.error.toStdString() << second.error.toStdString();
    EXPECT_EQ(first.sheetNames(), (QStringList{"Relatório", "Sheet2"}));
    // The first sheet keeps its new name, and the sheet added for the first save is still there
    // when the second adds Sheet3.
    EXPECT_EQ(second.sheetNames(), (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    EXPECT_DOUBLE_EQ(second.sheets[0].rows[0][0].value.toDouble(), 2);
    EXPECT_TRUE(second.sheets[1].rows.empty());
    EXPECT_TRUE(second.sheets[2].rows.empty());
}

} // namespace
