// Placement of the window on its screen.
#include "UI/ViewModel/window_alignment_manager.h"

#include <gtest/gtest.h>

using Alignment = WindowAlignmentManager::Alignment;

// The expected corners subtract the body size, 532 x 645, from the available area. On the 150 %
// screen the width becomes 798, so the left edge is 1920 + 2560 - 798. A window that straddles
// both screens, or lies off every screen, is placed on the first screen.
TEST(WindowAlignment, PlacesOnTheScreenThatHoldsTheWindow)
{
    // Two monitors side by side; the second at 150 % with its taskbar at the bottom
    // (645 x 1.5 = 967.5 physical pixels high, so the top lands on 412.5, rounded).
    const QList<ScreenInfo> screens{
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0},
        {QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1380), 1.5},
    };
    const QSize body = WindowAlignmentManager::kAppBodySize;
    const struct {
        const char* what;
        QRect window;
        Alignment alignment;
        QPoint expected;
    } cases[] = {
        {"first screen, bottom right", QRect(10, 10, 1280, 720), Alignment::bottomRight,
         QPoint(1920 - 532, 1040 - 645)},
        {"second screen at 150 %", QRect(2000, 100, 600, 600), Alignment::bottomRight, QPoint(1920 + 2560 - 798, 413)},
        {"second screen, bottom left", QRect(2000, 100, 600, 600), Alignment::bottomLeft, QPoint(1920, 413)},
        {"straddling takes the first screen", QRect(1800, 100, 600, 600), Alignment::bottomRight,
         QPoint(1920 - 532, 1040 - 645)},
        {"off-screen takes the first screen", QRect(-5000, 0, 10, 10), Alignment::bottomLeft, QPoint(0, 1040 - 645)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowAlignmentManager::alignedTopLeft(screens, c.window, c.alignment, body), c.expected) << c.what;

    // The wizard size, 650 x 600, is centred in the first screen's available area: ((1920 - 650) /
    // 2, (1040 - 600) / 2) = (635, 220).
    EXPECT_EQ(WindowAlignmentManager::alignedTopLeft(screens, QRect(10, 10, 100, 100), Alignment::center,
                                                     WindowAlignmentManager::kInitWizardSize),
              QPoint((1920 - 650) / 2, (1040 - 600) / 2));
}

TEST(WindowAlignment, NoScreensNoPlacement)
{
    // With no screens there is nothing to align to, so no position is given.
    EXPECT_EQ(WindowAlignmentManager::alignedTopLeft({}, QRect(0, 0, 10, 10), Alignment::center, QSize(5, 5)),
              std::nullopt);
}

TEST(WindowAlignment, HebrewAndArabicSystemsUseTheBottomLeftCorner)
{
    // Hebrew under both its codes, and Arabic with or without a region, use the bottom-left
    // corner.
    for (const char* name : {"he_IL", "iw_IL", "ar_EG", "ar"})
        EXPECT_EQ(WindowAlignmentManager::appBodyAlignment(QString::fromLatin1(name)), Alignment::bottomLeft) << name;
    // "hr_HR" shares a first letter with Hebrew's "he" but still gets bottom right.
    for (const char* name : {"en_US", "ja_JP", "C", "hr_HR"})
        EXPECT_EQ(WindowAlignmentManager::appBodyAlignment(QString::fromLatin1(name)), Alignment::bottomRight) << name;
}
