/*
 * Drives a number field in a real window with keys, mouse clicks, the clipboard and focus changes,
 * then checks its text, selection, signals and painted pixels. Each test builds its own window,
 * where a plain line edit serves to take the focus away from the number field. Losing the focus
 * triggers the range check and the switch from the plain to the grouped form, so the window is
 * made active before the focus moves.
 */
#include "FormsSupport.h"

#include "forms/U_NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace zelto::forms;
using namespace zelto::forms::test;

namespace {

// Both fields are children of the window, which deletes them; the raw pointers are only for access
// and are valid as long as the struct lives.
struct Janela {
    QWidget window;
    TNumEdit* num;
    QLineEdit* other;
    Janela() {
        auto* v = new QVBoxLayout(&window);
        num = new TNumEdit(&window);
        other = new QLineEdit(&window);
        v->addWidget(num);
        v->addWidget(other);
        window.resize(220, 90);
    }
};

class NumEditTest : public WindowTest {};

TEST_F(NumEditTest, ShowsThePlainNumberWithTheFocusAndTheGroupedOneWithout) {
    Janela j;
    j.num->setValue(1234.5);
    showActive(&j.window);
    j.other->setFocus();
    // Grouping affects only what is displayed: text() stays plain without the focus too, so the
    // thousands dot never has to be removed before editing.
    EXPECT_EQ(j.num->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(j.num->displayText(), QStringLiteral("1.234,50"));
    j.num->setShowSeparator(false);
    EXPECT_EQ(j.num->displayText(), QStringLiteral("1234,50"));

    j.num->setFocus();
    EXPECT_EQ(j.num->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(j.num->selectedText(), QStringLiteral("1234,50")); // all selected on focus
}

TEST_F(NumEditTest, TypedKeysGoThroughTheFilter) {
    Janela j;
    showActive(&j.window);
    j.num->setFocus();
    j.num->setValue(12.5);
    j.num->setCursorPosition(4); // 12,5|0
    // Both decimal places are taken, so the 7 replaces the 0 after the caret instead of making a
    // third decimal.
    QTest::keyClick(j.num, Qt::Key_7);
    EXPECT_EQ(j.num->text(), QStringLiteral("12,57"));
    QTest::keyClick(j.num, Qt::Key_End);
    QTest::keyClick(j.num, Qt::Key_3); // the decimals are full at the end
    EXPECT_EQ(j.num->text(), QStringLiteral("12,57"));
    // The minus key changes the sign wherever the caret is, here at the end of the text.
    QTest::keyClick(j.num, Qt::Key_Minus);
    EXPECT_EQ(j.num->text(), QStringLiteral("-12,57"));
    QTest::keyClick(j.num, Qt::Key_Home);
    QTest::keyClick(j.num, Qt::Key_9); // nothing in front of the sign
    QTest::keyClick(j.num, Qt::Key_A);
    QTest::keyClick(j.num, Qt::Key_Space);
    QTest::keyClick(j.num, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(j.num->text(), QStringLiteral("-12,57"));
    EXPECT_DOUBLE_EQ(j.num->value(), -12.57);
}

TEST_F(NumEditTest, PasteIsFilteredLikeTyping) {
    Janela j;
    showActive(&j.window);
    j.num->setFocus();
    // With everything selected, the pasted text replaces the old value instead of joining it. The
    // letters, the currency sign, the space and the thousands dot drop out, and 5 and 6 close up
    // into the two decimals.
    j.num->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("R$ 1.234,5x6"));
    QTest::keyClick(j.num, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(j.num->text(), QStringLiteral("1234,56"));
}

TEST_F(NumEditTest, RangeCheckKeepsTheFocusAndTellsTheOwner) {
    Janela j;
    j.num->setMinValue(1);
    j.num->setMaxValue(10);
    QSignalSpy outOfRange(j.num, &TNumEdit::OnOutOfRange);
    QSignalSpy exits(j.num, &TNumEdit::OnExit);
    showActive(&j.window);
    // One value just below the minimum of 1 and one just above the maximum of 10.
    for (double bad : {0.0, 11.0}) {
        j.num->setFocus();
        j.num->setValue(bad);
        j.other->setFocus();
        // Lets pending events run, so that a focus change still in the queue is done before the
        // checks.
        QApplication::processEvents();
        EXPECT_TRUE(j.num->hasFocus()) << bad;
        // The refused value stays selected, so the next key typed replaces it.
        EXPECT_EQ(j.num->selectedText(), j.num->text());
    }
    EXPECT_EQ(outOfRange.count(), 2);
    // A refused exit must not count as an exit: the owner hears OnOutOfRange, once for each bad
    // value, and no OnExit.
    EXPECT_EQ(exits.count(), 0);
    // The bounds belong to the range, so 10 itself may leave.
    j.num->setValue(10);
    j.other->setFocus();
    EXPECT_TRUE(j.other->hasFocus());
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(NumEditTest, WithoutBoundsAnyValueLeaves) {
    Janela j;
    showActive(&j.window);
    j.num->setFocus();
    j.num->setValue(-99999);
    j.other->setFocus();
    EXPECT_TRUE(j.other->hasFocus());
}

TEST_F(NumEditTest, TheFirstClickSelectsEverythingTheNextOnePlacesTheCaret) {
    Janela j;
    j.num->setValue(345);
    showActive(&j.window);
    j.other->setFocus();
    // A click this near the left edge would normally put the caret there, but the click that
    // brings the focus selects the whole text instead.
    QTest::mouseClick(j.num, Qt::LeftButton, {}, QPoint(8, j.num->height() / 2));
    EXPECT_TRUE(j.num->hasFocus());
    EXPECT_EQ(j.num->selectedText(), QStringLiteral("345,00"));
    QTest::mouseClick(j.num, Qt::LeftButton, {}, QPoint(j.num->width() - 4, j.num->height() / 2));
    EXPECT_FALSE(j.num->hasSelectedText());
}

// Where the dark pixels of the painted text lie, left and right.
std::pair<int, int> inkSpan(const QImage& image) {
    // An image without dark pixels gives left = width and right = -1, a reversed span that the
    // caller's ASSERT_GT catches.
    int left = image.width(), right = -1;
    // The margins keep the field's border out of the measurement.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(NumEditTest, WithoutTheFocusTheValueIsPaintedWhereItsAlignmentSays) {
    Janela j;
    j.num->setValue(1234.5);
    // The fixed width gives the limits below their meaning: ink within 12 pixels of an edge, or
    // centred around 100.
    j.num->setFixedWidth(200);
    showActive(&j.window);
    j.other->setFocus();
    j.num->setAlignment(Qt::AlignLeft);
    auto [l1, r1] = inkSpan(j.num->grab().toImage());
    j.num->setAlignment(Qt::AlignRight);
    auto [l2, r2] = inkSpan(j.num->grab().toImage());
    j.num->setAlignment(Qt::AlignHCenter);
    auto [l3, r3] = inkSpan(j.num->grab().toImage());
    ASSERT_GT(r1, l1);
    EXPECT_LT(l1, 12);
    EXPECT_GT(r2, 200 - 12);
    EXPECT_NEAR((l3 + r3) / 2.0, 100, 4);
    EXPECT_NEAR(r1 - l1, r2 - l2, 1); // the same text, "1.234,50"
    j.num->setShowSeparator(false);
    auto [l4, r4] = inkSpan(j.num->grab().toImage());
    // Both spans are measured with centred text, and only their widths are compared, so the lost
    // dot alone makes the difference.
    EXPECT_LT(r4 - l4, r3 - l3); // "1234,50" is narrower
}

} // namespace
