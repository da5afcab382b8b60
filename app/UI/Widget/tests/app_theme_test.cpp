// Every text colour of the theme against each colour it is drawn on: at least 4.5:1.
#include "UI/Widget/app_theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance from sRGB channels in 0..1. Each channel is linearized, with a straight
// divide by 12.92 at or below 0.03928 and the 2.4 power curve above it. The channels are then
// weighted 0.2126, 0.7152 and 0.0722 for red, green and blue, so white gives 1 and black gives 0.
double luminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The lighter luminance over the darker, each plus 0.05. The ratio runs from 1 for equal colours
// to 21 for black on white, whatever the order of the arguments.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour laid over an opaque one.
QColor over(const QColor& top, int alpha, const QColor& below)
{
    // Alpha is scaled from 0..255 to 0..1, and the result is opaque. Example: black at alpha 128
    // over white gives about 0.498 in each channel.
    const double a = alpha / 255.0;
    return QColor::fromRgbF(a * top.redF() + (1 - a) * below.redF(), a * top.greenF() + (1 - a) * below.greenF(),
                            a * top.blueF() + (1 - a) * below.blueF());
}

} // namespace

TEST(AppTheme, EveryTextMeetsFourAndAHalfToOneOnWhatItIsDrawnOn)
{
    using namespace AppTheme;
    const QColor white(Qt::white);
    // The windows are translucent: their tint over the darkest and the lightest desktop.
    const QColor mainOverBlack = over(kPrimary, 0xF7, Qt::black);
    // Only links are also checked over the lightest tint; the other texts on the main window are
    // checked over black.
    const QColor mainOverWhite = over(kPrimary, 0xF7, white);
    const QColor wizardOverBlack = over(kWizardTint, 242, Qt::black);
    // The hovered other-methods link darkens the window by a faint veil.
    const QColor linkHovered = over(Qt::black, 18, mainOverBlack);
    struct Case {
        const char* what;
        QColor text, background;
    };
    // Each pair is checked separately, and a failure prints its name and both colours.
    const Case cases[] = {
        {"label on the main window", kLabel, mainOverBlack},
        {"label on the first-run window", kLabel, wizardOverBlack},
        {"label on the active code box", kLabel, kHover},
        {"label on the resting code box", kLabel, kHighlight},
        {"label on a dialog", kLabel, white},
        {"label on a dialog's button strip", kLabel, kDialogStrip},
        {"label on the hovered other-methods link", kLabel, linkHovered},
        {"wrong-code message on the active code box", kErrorText, kHover},
        {"error on the resting code box or row", kErrorText, kHighlight},
        {"error on the main window", kErrorText, mainOverBlack},
        {"error in a dialog", kErrorText, white},
        {"Stop on its pill", kErrorText, kStopPill},
        {"Share on its pill", kAccent, kSharePill},
        {"hint in the code field", kHintText, white},
        {"hint on a focused history row", kHintText, kHover},
        {"hint on a history row", kHintText, kHighlight},
        {"notice on the main window", kHintText, mainOverBlack},
        {"link on the main window", kLink, mainOverBlack},
        {"link on the lightest main window", kLink, mainOverWhite},
        {"link on the first-run window", kLink, wizardOverBlack},
        {"link in a dialog", kLink, white},
        {"Connect", white, kAccent},
        {"hovered Connect", white, kAccentHovered},
        {"pressed Connect", white, kAccentPressed},
        {"Disconnect", white, kDanger},
        {"hovered Disconnect", white, kDangerHovered},
        {"pressed Disconnect", white, kDangerPressed},
        {"a disabled button", kDisabledText, kDisabled},
    };
    // EXPECT rather than ASSERT, so every failing pair is reported in one run.
    for (const Case& c : cases)
        EXPECT_GE(contrast(c.text, c.background), 4.5)
            << c.what << ": " << c.text.name().toStdString() << " on " << c.background.name().toStdString();
}

TEST(AppTheme, ContrastRatioMatchesKnownValues)
{
    // Black on white is the top of the scale: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    // Grey #777777 on white comes to about 4.48, just below the 4.5 the first test requires.
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // The ratio is the same whichever colour is the text.
    EXPECT_NEAR(contrast(Qt::white, QColor(0x77, 0x77, 0x77)), contrast(QColor(0x77, 0x77, 0x77), Qt::white), 1e-12);
}
