// The small reusable widgets: buttons run their actions, the survey button's look
// follows choice and hover, and the spinner's dots follow the delayed sine.
#include "UI/Widget/custom_icon_button.h"
#include "UI/Widget/delay_tween.h"
#include "UI/Widget/image_button.h"
#include "UI/Widget/loading_spinner.h"
#include "UI/Widget/pin_button.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/sub_page_header.h"
#include "UI/Widget/svg_button.h"
#include "UI/Widget/try_another_connection_method_button.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>

#include <cmath>

// Both buttons share one counter, so a count of 2 means each click ran its own action exactly
// once.
TEST(CommonWidgets, ButtonsRunTheirActionOnClick)
{
    int presses = 0;
    CustomIconButton icon([&] { ++presses; }, QStringLiteral("assets/images/setting.png"), 20, 20);
    ImageButton image(QStringLiteral("assets/images/FolderImage.png"), [&] { ++presses; });
    QTest::mouseClick(&icon, Qt::LeftButton);
    QTest::mouseClick(&image, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    // For this image the button is expected to measure 42 by 35 pixels and to show a pointing-hand
    // cursor.
    EXPECT_EQ(image.size(), QSize(42, 35));
    EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);
}

// SvgButton shows its selected asset while it is chosen or hovered, and its plain asset otherwise.
TEST(CommonWidgets, SvgButtonShowsTheChosenLookWhenChosenOrHovered)
{
    const QString off = QStringLiteral("assets/images/level0_noselect.svg");
    const QString on = QStringLiteral("assets/images/level0_select.svg");
    // Constructed with false, the button starts unchosen, so the plain asset shows.
    SvgButton button(off, on, false, nullptr);
    EXPECT_EQ(button.shownAsset(), off);

    // A synthetic enter event sets the hover state without moving the real mouse. The same event
    // object is sent again later.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.shownAsset(), on);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.shownAsset(), off) << "leaving returns a not-chosen button to its plain look";

    // Choosing the button shows the chosen asset even without hover.
    button.setSelected(true);
    EXPECT_EQ(button.shownAsset(), on);
    QCoreApplication::sendEvent(&button, &enter);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.shownAsset(), on) << "a chosen button keeps its look without the mouse";
}

TEST(CommonWidgets, SpinnerDotOpacityFollowsTheDelayedSine)
{
    // dotOpacity maps a sine into 0..1 as (sin+1)/2. For dot 0 at time 0 the sine is 0, which
    // gives 0.5, and it is rising.
    EXPECT_DOUBLE_EQ(LoadingSpinner::dotOpacity(0, 0), 0.5);
    EXPECT_GT(LoadingSpinner::dotOpacity(0, 0.01), 0.5) << "dot 0 is getting brighter at 0";
    // Dot 7's phase at time 0 is -1.4π. sin(-1.4π) = sin(0.6π) ≈ 0.951, so the opacity is
    // (0.951+1)/2 ≈ 0.976.
    EXPECT_NEAR(LoadingSpinner::dotOpacity(7, 0), (std::sin(-1.4 * M_PI) + 1) / 2, 1e-12);
    EXPECT_NEAR(LoadingSpinner::dotOpacity(7, 0), 0.976, 0.001);
    // Each dot is a tenth of a period behind the one before it.
    EXPECT_NEAR(LoadingSpinner::dotOpacity(3, 0.55), LoadingSpinner::dotOpacity(2, 0.45), 1e-12);
    // Pins one value of DelayTween's lerp: for the fields 2, 4, 0 and the argument 0.25, it must
    // return exactly 4.0.
    EXPECT_DOUBLE_EQ((DelayTween{2, 4, 0}.lerp(0.25)), 4.0);
}

// The spinner animates with no call beyond its construction, so its animationValue must change
// within one second.
TEST(CommonWidgets, SpinnerRunsOnItsOwn)
{
    LoadingSpinner spinner(Qt::black);
    const double first = spinner.animationValue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.animationValue() != first; }, 1000));
}

// subPageHeader returns a layout whose back button is found by the object name backButton. The
// button must be named Back for accessibility and must run the callback on Space.
TEST(CommonWidgets, TheBackButtonIsNamedAndGoesBackBySpace)
{
    QWidget page;
    int backs = 0;
    page.setLayout(subPageHeader([&] { ++backs; }, QStringLiteral("Settings")));
    auto* back = page.findChild<CustomIconButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), QStringLiteral("Back"));
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(backs, 1);
}

TEST(CommonWidgets, TheBackArrowPointsTheOtherWayRightToLeft)
{
    std::unique_ptr<CustomIconButton> back(backButton([] {}));
    // Sizing the button to its size hint gives both grabs the same dimensions, so the image
    // comparison measures only the drawing.
    back->resize(back->sizeHint());
    const QImage leftToRight = back->grab().toImage();
    back->setLayoutDirection(Qt::RightToLeft);
    // The right-to-left grab must equal the left-to-right grab flipped horizontally, pixel for
    // pixel.
    EXPECT_EQ(back->grab().toImage(), leftToRight.mirrored(true, false));
}

// Checked for both sharing states: when mirrored, the badge end and the label swap sides, and the
// label keeps its width.
TEST(CommonWidgets, TheSharePillsBadgeAndLabelSwapEndsRightToLeft)
{
    for (const bool sharing : {false, true}) {
        ShareScreenButton pill(sharing, QStringLiteral("Share"), QStringLiteral("Stop"), [] {});
        pill.resize(pill.minimumSizeHint());
        const QImage leftToRight = pill.grab().toImage();
        const QRect leftToRightText = pill.textRect();
        pill.setLayoutDirection(Qt::RightToLeft);
        const QImage rightToLeft = pill.grab().toImage();
        // Inside the badge's disc, above its picture.
        const QPoint leftEnd(pill.height() / 2, 3);
        // Both sample points sit half the pill's height in from an end and three pixels down. For
        // a 30-pixel-high pill these are columns 15 and width minus 16.
        const QPoint rightEnd(pill.width() - 1 - pill.height() / 2, 3);
        // The two ends must differ in colour, which proves the badge sits at one end only and
        // gives the swap checks below their meaning.
        EXPECT_NE(leftToRight.pixelColor(leftEnd), leftToRight.pixelColor(rightEnd)) << sharing;
        EXPECT_EQ(rightToLeft.pixelColor(leftEnd), leftToRight.pixelColor(rightEnd)) << sharing;
        EXPECT_EQ(rightToLeft.pixelColor(rightEnd), leftToRight.pixelColor(leftEnd)) << sharing;
        // In left to right the badge occupies the right end, so the text must stop at least one
        // pill height before the right edge.
        EXPECT_LE(leftToRightText.right(), pill.width() - pill.height());
        EXPECT_GE(pill.textRect().left(), pill.height()) << "the label clears the badge on its new side";
        EXPECT_EQ(pill.textRect().width(), leftToRightText.width());
    }
}

// Every self-drawn button shows where the keyboard is, as the toolkit's own buttons do.
TEST(CommonWidgets, SelfDrawnButtonsShowTheKeyboardFocus)
{
    // Focus moves only within an active window, hence the show, the activation and the wait before
    // any setFocus call.
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    const std::pair<const char*, QWidget*> buttons[] = {
        {"pin", new PinButton(false, [] {})},
        {"share", new ShareScreenButton(false, QStringLiteral("Share"), QStringLiteral("Stop"), [] {})},
        {"other methods", new TryAnotherConnectionMethodButton([] {}, QStringLiteral("Try other methods"))},
    };
    // This plain focusable widget takes focus between checks, so each button is grabbed once
    // without focus and once with it.
    auto* elsewhere = new QWidget;
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(elsewhere);
    for (const auto& [name, button] : buttons)
        row->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto& [name, button] : buttons) {
        SCOPED_TRACE(name);
        elsewhere->setFocus();
        const QImage unfocused = button->grab().toImage();
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
        // Any pixel difference between the two grabs counts as showing the focus.
        EXPECT_NE(button->grab().toImage(), unfocused);
    }
}
