// The path box shows the end of a long path, the switch asks its owner, and the wizard
// button without an action is off.
#include "UI/Widget/init_wizard_button.h"
#include "UI/Widget/show_folder_path_text.h"
#include "UI/Widget/switch_button.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(ShowFolderPathText, LongPathShowsItsEndShortOneItsStart)
{
    ShowFolderPathText box(QStringLiteral("C:\\Boards"), 200, 30, 14, 6);
    box.show();
    EXPECT_FALSE(box.isOverflowing());
    EXPECT_EQ(box.horizontalScrollBar()->value(), 0);

    box.setText(QStringLiteral("C:\\Users\\Someone\\Documents\\A rather long folder name\\Zelvo Tavlo"));
    EXPECT_TRUE(box.isOverflowing());
    EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.horizontalScrollBar()->value(), box.horizontalScrollBar()->maximum());
    // Never cut: the whole path stays in the text.
    EXPECT_TRUE(box.text().endsWith(u"Zelvo Tavlo"));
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

TEST(InitWizardButton, WithoutActionItIsOff)
{
    int presses = 0;
    InitWizardButton off(QStringLiteral("Next"), {});
    InitWizardButton on(QStringLiteral("Next"), [&] { ++presses; });
    EXPECT_FALSE(off.isEnabled());
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}
