// The window operations over a Qt window outside the host.
#include "Model/Driver/qt_window_driver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(QtWindowDriver, ReadyCallbacksRunOnceReadyAndAtOnceAfterwardsWhileTheirOwnerLives)
{
    QWidget widget;
    // The driver reaches its widget only through this callback; the test at 258 gives one that
    // returns no widget.
    QtWindowDriver window([&widget] { return &widget; }, nullptr);
    QStringList ran;
    QObject owner;
    auto goneOwner = std::make_unique<QObject>();
    window.whenReady(&owner, [&] { ran << "first"; });
    // This owner is destroyed before markReady, so its callback is dropped. Only first and second
    // run, in the order they were registered.
    window.whenReady(goneOwner.get(), [&] { ran << "of a gone owner"; });
    window.whenReady(&owner, [&] { ran << "second"; });
    EXPECT_TRUE(ran.isEmpty());
    goneOwner.reset();
    window.markReady();
    EXPECT_EQ(ran, QStringList({"first", "second"}));
    // After markReady, a new callback runs inside whenReady itself.
    window.whenReady(&owner, [&] { ran << "later"; });
    EXPECT_EQ(ran.last(), u"later");
}

TEST(QtWindowDriver, SizeKeepsToTheLimitsAndFramePlacesTheWindow)
{
    QWidget widget;
    // With no frame, the position given to setFrame can be compared directly with widget.pos().
    widget.setWindowFlag(Qt::FramelessWindowHint);
    QtWindowDriver window([&widget] { return &widget; }, nullptr);
    window.setMinimumSize(QSize(532, 645));
    window.setMaximumSize(QSize(532, 645));
    // Minimum and maximum are both 532x645, so the requested 1280x720 is clamped to exactly that
    // size.
    window.setSize(QSize(1280, 720));
    EXPECT_EQ(window.size(), QSize(532, 645));
    window.setFrame(QPoint(100, 50), QSize(532, 645));
    EXPECT_EQ(widget.pos(), QPoint(100, 50));
    window.setTitle(QStringLiteral("Zelvo Tavlo"));
    EXPECT_EQ(widget.windowTitle(), u"Zelvo Tavlo");

    window.show();
    EXPECT_TRUE(window.isVisible());
    window.minimize();
    EXPECT_TRUE(window.isMinimized());
    window.restore();
    EXPECT_FALSE(window.isMinimized());
}

TEST(QtWindowDriver, WithoutAWindowEveryOperationDoesNothing)
{
    // With no widget, the calls must not fail: the queries report not visible and an empty
    // rectangle.
    QtWindowDriver window([] { return nullptr; }, nullptr);
    window.show();
    window.setSize(QSize(10, 10));
    window.setFrame(QPoint(1, 1), QSize(10, 10));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.rectangle(), QRect());
}

// Brought up while one of its dialogs is open (a notice that also asks for the window), the
// window comes to the front but the dialog keeps the keyboard.
TEST(QtWindowDriver, ShowingTheWindowLeavesTheKeyboardWithItsOpenDialog)
{
    QWidget widget;
    auto* codeField = new QLineEdit(&widget);
    auto* layout = new QVBoxLayout(&widget);
    layout->addWidget(codeField);
    QtWindowDriver window([&widget] { return &widget; }, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));

    auto* dialog = new QDialog(&widget);
    auto* passphrase = new QLineEdit(dialog);
    (new QVBoxLayout(dialog))->addWidget(passphrase);
    dialog->open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    passphrase->setFocus();

    window.show();
    // qWait(0) handles pending events, so any activation caused by show happens before the checks.
    QTest::qWait(0);
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    EXPECT_EQ(QApplication::focusWidget(), passphrase);

    // Once the dialog is closed, the same show does make the window active.
    dialog->done(QDialog::Rejected);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
}
