// The path box shows the end of a long path, the switch asks its owner and mirrors right to
// left, and the wizard button without an action is off.
#include "UI/Widget/init_wizard_button.h"
#include "UI/Widget/show_folder_path_text.h"
#include "UI/Widget/switch_button.h"
#include "testing/widget_test_support.h"
#include "tools/text_fit_check.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(ShowFolderPathText, LongPathShowsItsEndShortOneItsStart)
{
    const QString longPath = QStringLiteral("C:\\Users\\Someone\\Documents\\A rather long folder name\\Zelvo Tavlo");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget screen;
        screen.setLayoutDirection(direction);
        auto* box = new ShowFolderPathText(QStringLiteral("C:\\Boards"), 200, 30, 14, 6, &screen);
        screen.show();
        EXPECT_FALSE(box->isOverflowing());
        // A short path sits at the side the screen reads from.
        const auto [first, last] = inkColumns(box->widget());
        ASSERT_GE(first, 0);
        if (direction == Qt::RightToLeft)
            EXPECT_GT(first, box->viewport()->width() / 2);
        else
            EXPECT_LT(last, box->viewport()->width() / 2);

        box->setText(longPath);
        EXPECT_TRUE(box->isOverflowing());
        EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(findCutTexts(&screen).join(u'\n').toStdString(), "") << "the path's end is in view";
        // Never cut: the whole path stays in the text.
        EXPECT_EQ(box->text(), longPath);
    }
}

TEST(SwitchButton, TapAsksForTheOppositeAndKeepsNoValue)
{
    QList<bool> asked;
    SwitchButton button(true, [&](bool next) { asked << next; });
    EXPECT_EQ(button.size(), QSize(44, 22));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_TRUE(button.value());

    button.setOnChanged({});
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
}

TEST(SwitchButton, RightToLeftItsPictureIsMirrored)
{
    qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR);
    // The knob sits at the end the screen reads towards when on, at its start when off.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        SwitchButton button(on, [](bool) {});
        const QImage leftToRight = button.grab().toImage();
        ASSERT_NE(leftToRight, leftToRight.mirrored(true, false)) << "the picture shows where the knob is";
        button.setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(button.grab().toImage(), leftToRight.mirrored(true, false));
    }
}

TEST(InitWizardButton, WithoutActionItIsOff)
{
    int presses = 0;
    InitWizardButton off(QStringLiteral("Next"), {});
    InitWizardButton on(QStringLiteral("Next"), [&] { ++presses; });
    EXPECT_FALSE(off.isEnabled());
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}
