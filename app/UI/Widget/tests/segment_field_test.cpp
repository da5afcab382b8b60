// Digit fields: what typing, pasting and input methods may put into them.
#include "UI/Widget/segment_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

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
    const Case cases[] = {
        {6, false, QStringLiteral("12 34-56"), QStringLiteral("123456"), QString()},
        {6, false, QStringLiteral("code: 1234567"), QStringLiteral("123456"), QStringLiteral("7")},
        {1, false, QStringLiteral("9876"), QStringLiteral("9"), QStringLiteral("876")},
        {3, true, QStringLiteral("192.168.0.1"), QStringLiteral("192"), QStringLiteral(".168.0.1")},
        {6, false, QStringLiteral("abc"), QString(), QString()},
    };
    for (const auto& c : cases) {
        SegmentField field(c.maxLength, c.dot);
        QSignalSpy spilled(&field, &SegmentField::overflowed);
        QSignalSpy values(&field, &SegmentField::valueChanged);
        field.insert(c.pasted);
        EXPECT_EQ(field.text(), c.kept) << c.pasted.toStdString();
        EXPECT_EQ(spilled.isEmpty() ? QString() : spilled.first().first().toString(), c.spilled);
        for (const auto& value : values)
            EXPECT_LE(value.first().toString().size(), c.maxLength) << "no text the field does not keep is announced";
    }
}

TEST(SegmentField, TypingIntoAFullFieldIsRefused)
{
    SegmentField field(4, false);
    QTest::keyClicks(&field, QStringLiteral("12345"));
    EXPECT_EQ(field.text(), QStringLiteral("1234"));
}

TEST(SegmentField, InputMethodCommitsCountFullWidthDigitsAndDropTheRest)
{
    SegmentField field(6, false);
    commit(field, QStringLiteral("ｋ"), QStringLiteral("１２３"));
    EXPECT_EQ(field.text(), QStringLiteral("123"));
    commit(field, QStringLiteral("か"), QStringLiteral("かな"));
    EXPECT_EQ(field.text(), QStringLiteral("123")) << "letters committed by the input method are dropped";

    SegmentField address(3, true);
    commit(address, QString(), QStringLiteral("１０．"));
    EXPECT_EQ(address.text(), QStringLiteral("10.")) << "the full-width full stop counts as a dot";
}
