// Digit fields: what typing, pasting and input methods may put into them.
#include "UI/Widget/segment_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sends a composing event carrying the preedit text, then a separate event that commits the given
// text, as an input method does.
void commit(SegmentField& field, const QString& preedit, const QString& committed)
{
    QInputMethodEvent compose(preedit, {});
    QCoreApplication::sendEvent(&field, &compose);
    QInputMethodEvent done;
    done.setCommitString(committed);
    QCoreApplication::sendEvent(&field, &done);
}

} // namespace

TEST(SegmentField, PasteKeepsTheDigitsAndHandsOnWhatDoesNotFit)
{
    struct Case {
        int maxLength;
        bool dot;
        QString pasted;
        QString kept;
        QString spilled;
    };
    // Each case lists the room, whether dots are allowed, the pasted text, the kept text and the
    // spilled rest. For example, pasting "code: 1234567" into six places keeps 123456 and hands on
    // 7, and the letters and spaces are dropped.
    const Case cases[] = {
        {6, false, QStringLiteral("12 34-56"), QStringLiteral("123456"), QString()},
        {6, false, QStringLiteral("code: 1234567"), QStringLiteral("123456"), QStringLiteral("7")},
        {1, false, QStringLiteral("9876"), QStringLiteral("9"), QStringLiteral("876")},
        {3, true, QStringLiteral("192.168.0.1"), QStringLiteral("192"), QStringLiteral(".168.0.1")},
        {6, false, QStringLiteral("abc"), QString(), QString()},
    };
    for (const auto& c : cases) {
        SegmentField field(c.maxLength, c.dot);
        QSignalSpy edits(&field, &SegmentField::userEdited);
        QSignalSpy values(&field, &SegmentField::valueChanged);
        field.insert(c.pasted);
        EXPECT_EQ(field.text(), c.kept) << c.pasted.toStdString();
        // The second argument of userEdited carries the spilled text, and no emission counts as
        // empty.
        EXPECT_EQ(edits.isEmpty() ? QString() : edits.first().at(1).toString(), c.spilled);
        // Each valueChanged emission must fit the room, so no text the field rejects is ever
        // announced.
        for (const auto& value : values)
            EXPECT_LE(value.first().toString().size(), c.maxLength) << "no text the field does not keep is announced";
    }
}

// A keystroke that overflows a full field, is not a digit, or is a dot typed before the end leaves
// the text and caret unchanged and emits no userEdited.
TEST(SegmentField, RefusedKeystrokesAreNoEdit)
{
    struct Case {
        int maxLength;
        bool dot;
        QString typed;
        int caret;
    };
    // Each typed into a field that holds "1" up to its room.
    const Case cases[] = {
        {1, false, QStringLiteral("7"), 1}, {1, false, QStringLiteral("7"), 0}, {1, false, QStringLiteral("a"), 1},
        {3, true, QStringLiteral("4"), 3},  {3, true, QStringLiteral("4"), 1},  {3, true, QStringLiteral("x"), 2},
        {3, true, QStringLiteral("."), 1},
    };
    for (const auto& c : cases) {
        SegmentField field(c.maxLength, c.dot);
        // Fills the field to capacity with ones, for example 111 for a room of three.
        field.setText(QString(c.maxLength, QLatin1Char('1')));
        field.setCursorPosition(c.caret);
        QSignalSpy edits(&field, &SegmentField::userEdited);
        QSignalSpy values(&field, &SegmentField::valueChanged);
        QTest::keyClicks(&field, c.typed);
        EXPECT_EQ(field.text(), QString(c.maxLength, QLatin1Char('1'))) << c.typed.toStdString() << " at " << c.caret;
        EXPECT_EQ(field.cursorPosition(), c.caret);
        EXPECT_TRUE(edits.isEmpty()) << "a refused keystroke is reported as no edit";
    }

    // In a dot field holding 192, a dot typed at the end emits one userEdited whose two strings
    // join to 192., while the text itself stays 192.
    SegmentField address(3, true);
    address.setText(QStringLiteral("192"));
    QSignalSpy edits(&address, &SegmentField::userEdited);
    QTest::keyClicks(&address, QStringLiteral("."));
    ASSERT_EQ(edits.size(), 1) << "a dot after the last character ends the part";
    EXPECT_EQ(edits.first().at(0).toString() + edits.first().at(1).toString(), QStringLiteral("192."));
    EXPECT_EQ(address.text(), QStringLiteral("192"));
}

TEST(SegmentField, InputMethodCommitsCountFullWidthDigitsAndDropTheRest)
{
    SegmentField field(6, false);
    // The full-width digits committed by the input method are stored as the ASCII 123, and the
    // preedit text never lands in the field.
    commit(field, QStringLiteral("ｋ"), QStringLiteral("１２３"));
    EXPECT_EQ(field.text(), QStringLiteral("123"));
    commit(field, QStringLiteral("か"), QStringLiteral("かな"));
    EXPECT_EQ(field.text(), QStringLiteral("123")) << "letters committed by the input method are dropped";

    SegmentField address(3, true);
    // Here the text holds only two digits, so the committed full-width stop stays in the field and
    // the text becomes 10., unlike a dot typed into a full field.
    commit(address, QString(), QStringLiteral("１０．"));
    EXPECT_EQ(address.text(), QStringLiteral("10.")) << "the full-width full stop counts as a dot";
}
