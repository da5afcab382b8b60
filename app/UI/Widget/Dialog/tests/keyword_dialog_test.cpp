// The keyword dialog: digit boxes that move the focus along and back, one connect attempt with
// the typed keyword, and the connection state deciding whether it stays open or ends.
#include "UI/Widget/Dialog/keyword_dialog.h"
#include "UI/Widget/Dialog/tests/connection_dialog_fixture.h"
#include "UI/Widget/segment_field.h"
#include "testing/simulated_engine.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace {

// Fixture over ConnectionDialogTest<KeyWordDialog>. open gets a lambda that shows the dialog for
// Room A with the fixture's requests and tasks. dialog, ok, cancel, requests and finish come from
// that base.
struct KeyWordDialogTest : ConnectionDialogTest<KeyWordDialog> {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            open([this] { return showKeyWordDialog(window.get(), projectorNamed("Room A"), requests, tasks); }));
        // Every test types into whatever widget has the focus, so SetUp waits until the first box
        // holds it.
        ASSERT_TRUE(waitUntil([&] { return dialog->box(0)->hasFocus(); }));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Each character to the field that has the focus at that moment, as a user types.
    void type(const QString& text)
    {
        // One keyClicks call for the whole text would send every character to the same widget.
        // Sending one at a time lets each digit follow the focus as it moves on.
        for (QChar c : text)
            QTest::keyClicks(focused(), QString(c));
    }
};

} // namespace

TEST_F(KeyWordDialogTest, FourTypedDigitsMoveAlongAndEnterConnectsWithThemInOrder)
{
    // OK stays disabled until all four boxes hold a digit. The letter typed into the second box is
    // dropped, and the third digit still leaves OK off.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(focused(), QStringLiteral("1"));
    QTest::keyClicks(focused(), QStringLiteral("x"));
    EXPECT_EQ(dialog->box(1)->text(), QString()) << "a letter is dropped and the focus stays";
    EXPECT_EQ(focused(), dialog->box(1));
    QTest::keyClicks(focused(), QStringLiteral("2"));
    QTest::keyClicks(focused(), QStringLiteral("3"));
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(focused(), QStringLiteral("4"));
    EXPECT_TRUE(ok->isEnabled());
    // Return starts the attempt. Both buttons are disabled at once, while the connect request is
    // recorded only later.
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(requests->calls.isEmpty()) << "the attempt starts 100 ms later";
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    // The recorded call carries the projector name and the four digits in the order they were
    // typed.
    EXPECT_EQ(requests->calls, QStringList{"connect Room A keyword 1234"});
    requests->state->connected();
    // finish yields the dialog's result: 0 once the state reports connected.
    EXPECT_EQ(finish(), 0);
}

TEST_F(KeyWordDialogTest, EachBoxIsNamedWithItsPosition)
{
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dialog->box(i));
        ASSERT_NE(box, nullptr);
        // The position in the name is 1-based: box index 0 reads "Keyword 1 of 4".
        EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Keyword %1 of 4").arg(i + 1));
        EXPECT_EQ(box->text(QAccessible::Description), QStringLiteral("Enter the projector keyword."));
    }
}

TEST_F(KeyWordDialogTest, TheBoxesReadLeftToRightAlsoInARightToLeftLanguage)
{
    // x is a widget's left edge in dialog coordinates. Recording the order of OK and Cancel first,
    // and waiting for it to flip, shows that the mirrored layout has taken effect before the boxes
    // are compared.
    const auto x = [&](QWidget* widget) { return widget->mapTo(dialog, QPoint()).x(); };
    const bool okRightOfCancel = x(ok) > x(cancel);
    dialog->setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(waitUntil([&] { return (x(ok) > x(cancel)) != okRightOfCancel; })) << "the dialog is mirrored";
    // For i = 1 to 3, box i-1 must still lie left of box i, so the boxes themselves are not
    // mirrored.
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(x(dialog->box(i - 1)), x(dialog->box(i))) << i;
}

TEST_F(KeyWordDialogTest, AKeystrokeRefusedByAFullBoxChangesNothing)
{
    // After "5" the focus has moved on to the second box. The loop puts it back at the end of the
    // full first box, so both a letter and a digit are refused there and neither reaches the next
    // box.
    type(QStringLiteral("5"));
    for (const QString& refused : {QStringLiteral("a"), QStringLiteral("7")}) {
        dialog->box(0)->setFocus();
        dialog->box(0)->setCursorPosition(1);
        QTest::keyClicks(focused(), refused);
        EXPECT_EQ(focused(), dialog->box(0)) << refused.toStdString() << ": the focus stays";
        EXPECT_EQ(dialog->box(0)->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog->box(1)->text(), QString());
    }
}

TEST_F(KeyWordDialogTest, PastedKeywordFillsTheBoxes)
{
    // The first box is filled and then selected, so the insert replaces its digit. The blank and
    // the dash in "9 8-76" are dropped, the four digits spread over the boxes, and the focus ends
    // on the last box.
    dialog->box(0)->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("1"));
    dialog->box(0)->setFocus();
    dialog->box(0)->selectAll();
    dialog->box(0)->insert(QStringLiteral("9 8-76"));
    EXPECT_EQ(dialog->box(0)->text() + dialog->box(1)->text() + dialog->box(2)->text() + dialog->box(3)->text(),
              QStringLiteral("9876"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(focused(), dialog->box(3));
}

TEST_F(KeyWordDialogTest, BackspaceInAnEmptyBoxStepsBackAndEmptiesTheBoxBefore)
{
    // After "12" the focus sits on the empty third box. Backspace there moves to the second box
    // and clears it, a second one clears the first box, and a third, in the first box, moves
    // nowhere.
    type(QStringLiteral("12"));
    ASSERT_EQ(focused(), dialog->box(2));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), dialog->box(1));
    EXPECT_EQ(dialog->box(1)->text(), QString());
    EXPECT_EQ(dialog->box(0)->text(), QStringLiteral("1"));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), dialog->box(0));
    EXPECT_EQ(dialog->box(0)->text(), QString());
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), dialog->box(0)) << "box 1 is the start";
}

TEST_F(KeyWordDialogTest, WrongKeywordEmptiesTheBoxesAndShowsTheMismatchUntilTheNextAttempt)
{
    type(QStringLiteral("1234"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // This Cancel click comes while the attempt disables Cancel, so it changes nothing and the
    // connect request still arrives.
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    // connecting followed by keywordError empties all boxes, puts the focus back on the first,
    // enables Cancel again and shows the keyword error label.
    requests->state->connecting();
    requests->state->keywordError();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->box(i)->text(), QString());
    EXPECT_EQ(focused(), dialog->box(0));
    EXPECT_TRUE(cancel->isEnabled());
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("keywordError"));
    EXPECT_TRUE(error->isVisible());
    QTest::keyClicks(focused(), QStringLiteral("5"));
    EXPECT_TRUE(error->isVisible()) << "typing again keeps the message";
    // This connectionError arrives while no attempt of the dialog is running, so the dialog stays
    // open. Only the Cancel click that follows ends it, with -1.
    requests->state->connectionError(QStringLiteral("later failure"));
    EXPECT_TRUE(dialog->isVisible()) << "a failure while no attempt of the dialog runs does not close it";
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(finish(), -1);
}

TEST_F(KeyWordDialogTest, FailureDuringTheAttemptClosesWithMinusOne)
{
    type(QStringLiteral("1234"));
    QTest::keyClick(focused(), Qt::Key_Return);
    // The error arrives right after Return, without waiting for the request to be recorded, and
    // still closes the dialog with -1.
    requests->state->connectionError(QStringLiteral("Connection failed due to projector keyword mismatch."));
    EXPECT_EQ(finish(), -1);
}

TEST_F(KeyWordDialogTest, EscapePressesCancelOnlyWhileCancelIsEnabled)
{
    type(QStringLiteral("1234"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_FALSE(cancel->isEnabled());
    // Escape acts like Cancel, so it is ignored while Cancel is disabled. Once the keyword error
    // enables Cancel, the second Escape closes the dialog with -1.
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "an attempt under way is not abandoned";
    ASSERT_TRUE(waitUntil([&] { return !requests->calls.isEmpty(); }));
    requests->state->connecting();
    requests->state->keywordError();
    ASSERT_TRUE(cancel->isEnabled());
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(finish(), -1);
}
