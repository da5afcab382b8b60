// The cross-fade between two children: the fade's duration, its midway state through the
// animation object, and the end state for kept and replaced children.
#include "UI/Widget/cross_fade_switcher.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Fixed-size blocks give the switcher exact size hints to interpolate between.
QWidget* block(int width, int height)
{
    auto* widget = new QWidget;
    widget->setFixedSize(width, height);
    return widget;
}

// A child without an opacity effect counts as fully opaque, which is how a settled child is
// expected to look.
qreal opacityOf(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace

// The first showChild shows its child without a fade. Large, which was only added, stays hidden,
// and the size hint follows the shown child even when that child is 0 wide.
TEST(CrossFadeSwitcher, KeptChildrenFadeOverTheDurationAndTheSizeHintFollows)
{
    QWidget window;
    auto* switcher = new CrossFadeSwitcher(100, &window);
    QWidget* small = block(0, 4);
    QWidget* large = block(80, 40);
    switcher->addChild(large);
    switcher->showChild(small);
    window.show();
    EXPECT_EQ(switcher->fade(), nullptr) << "the first child shows at once";
    EXPECT_FALSE(large->isVisible());
    EXPECT_EQ(switcher->sizeHint(), QSize(0, 4));

    switcher->showChild(large);
    QVariantAnimation* fade = switcher->fade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 100);
    // Pausing freezes the animation, so setCurrentTime(50) of 100 gives the exact midway state.
    // Both opacities are 0.5, and the size hint is (0+80)/2 = 40 by (4+40)/2 = 22.
    fade->pause();
    fade->setCurrentTime(50);
    EXPECT_NEAR(opacityOf(large), 0.5, 0.01);
    EXPECT_NEAR(opacityOf(small), 0.5, 0.01);
    EXPECT_EQ(switcher->sizeHint(), QSize(40, 22)) << "halfway between the two children";
    fade->resume();

    // The switcher drops its fade pointer when the animation ends, so polling fade() for null
    // waits for the end state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return switcher->fade() == nullptr; }, 2000));
    EXPECT_EQ(switcher->child(), large);
    EXPECT_EQ(switcher->leavingChild(), nullptr);
    EXPECT_TRUE(large->isVisible());
    EXPECT_EQ(large->graphicsEffect(), nullptr) << "no effect is left on the shown child";
    EXPECT_FALSE(small->isVisible());
    EXPECT_EQ(small->parentWidget(), switcher) << "kept for the way back";
    EXPECT_EQ(switcher->sizeHint(), QSize(80, 40));

    // Asking for the child already shown starts no fade.
    switcher->showChild(large);
    EXPECT_EQ(switcher->fade(), nullptr) << "the child already shown";
}

// Reversing before the first fade finishes starts a new fade toward a, with b as the leaving
// child. When it ends, a is fully opaque and visible and b is hidden.
TEST(CrossFadeSwitcher, TurningBackMidwaySettlesTheFirstFadeAndStartsAnother)
{
    QWidget window;
    auto* switcher = new CrossFadeSwitcher(100, &window);
    QWidget* a = block(10, 10);
    QWidget* b = block(20, 20);
    switcher->showChild(a);
    window.show();
    switcher->showChild(b);
    switcher->showChild(a);
    ASSERT_NE(switcher->fade(), nullptr);
    EXPECT_EQ(switcher->leavingChild(), b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return switcher->fade() == nullptr; }, 2000));
    EXPECT_EQ(switcher->child(), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_NEAR(opacityOf(a), 1.0, 1e-9);
}

// setChild, unlike showChild, replaces the child. The old child is the leaving one during the fade
// and is then deleted, which the QPointer observes by becoming null.
TEST(CrossFadeSwitcher, AReplacedChildIsDeletedWhenTheFadeEnds)
{
    QWidget window;
    auto* switcher = new CrossFadeSwitcher(100, &window);
    QPointer<QWidget> old = block(10, 10);
    switcher->setChild(old);
    window.show();
    switcher->setChild(block(10, 10));
    EXPECT_EQ(switcher->leavingChild(), old.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000));
    EXPECT_EQ(switcher->fade(), nullptr);
}
