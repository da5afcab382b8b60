// The nickname box's hint: shown whole, scaled down only as far as the box needs.
#include "UI/Widget/nickname_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// The room for text inside the 150-pixel box.
constexpr int kRoom = 150 - 16;

// The text is measured in the label's font after polishing, because a style-sheet font applies
// only once the widget is polished.
int shownWidth(QLabel* label)
{
    label->ensurePolished();
    return QFontMetrics(label->font()).horizontalAdvance(label->text());
}

} // namespace

// The short hint keeps the usual 12-pixel size, while the long one must drop below 12 to fit the
// 134 pixels of kRoom.
TEST(NicknameTextField, TheHintIsScaledDownToFitItsBox)
{
    struct Case {
        QString hint;
        bool scaled;
    };
    const Case cases[] = {
        {QStringLiteral("Nickname"), false},
        {QStringLiteral("Benutzerdefinierter Anzeigename des Projektors"), true},
    };
    for (const auto& c : cases) {
        NicknameTextField editable(c.hint);
        // The read-only field gets an empty nickname, so its label shows the hint.
        ReadOnlyNicknameTextField readOnly(QString(), c.hint);
        QLabel* hints[] = {editable.findChild<QLabel*>(QStringLiteral("nicknameHint")), readOnly.findChild<QLabel*>()};
        for (QLabel* hint : hints) {
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->text(), c.hint) << "the whole hint, not cut";
            EXPECT_LE(shownWidth(hint), kRoom) << c.hint.toStdString();
            EXPECT_EQ(hint->font().pixelSize() < 12, c.scaled) << c.hint.toStdString();
        }
    }
    // Once a nickname is set, the read-only field's label stays at 12 pixels even though the hint
    // is long.
    ReadOnlyNicknameTextField named(QStringLiteral("Lab"), cases[1].hint);
    EXPECT_EQ(named.findChild<QLabel*>()->font().pixelSize(), 12) << "a nickname keeps the usual size";
}
