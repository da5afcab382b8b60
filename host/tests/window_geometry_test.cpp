/*
 * Checks that ScaleToPhysical multiplies each logical value by the scale and cuts the fraction
 * toward zero: 10 × 1.75 = 17.5 gives 17, and -7 × 1.5 = -10.5 gives -10.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>

TEST(WindowGeometryTest, ScalesLogicalToPhysicalCuttingFractions)
{
    struct Case {
        double scale;
        PixelRect expected;
    };
    const Case cases[] = {
        {1.0, {10, 10, 1280, 720}},
        {1.25, {12, 12, 1600, 900}},
        {1.5, {15, 15, 1920, 1080}},
        {1.75, {17, 17, 2240, 1260}},
        {2.0, {20, 20, 2560, 1440}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleToPhysical(10, 10, 1280, 720, c.scale), c.expected) << "scale " << c.scale;
}

TEST(WindowGeometryTest, NegativeOriginsOnMonitorsLeftOfThePrimaryCutTowardZero)
{
    EXPECT_EQ(ScaleToPhysical(-7, -3, 5, 5, 1.5), (PixelRect {-10, -4, 7, 7}));
}
