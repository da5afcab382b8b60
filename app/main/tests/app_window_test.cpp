// A later start of the program brings the running window to the front.
#include "main/app_window.h"
#include "testing/fake_window_driver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

// A unique name per run keeps the guard from meeting an instance from another test or process.
TEST(AppWindow, LaterStartShowsTheRunningWindowOnceReadyAnd400msLater)
{
    const QString name = QStringLiteral("zt-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto running = std::make_shared<FakeWindowDriver>();
    running->minimized = true;
    ASSERT_NE(ensureSingleInstance({}, running, name), nullptr);

    auto later = std::make_shared<FakeWindowDriver>();
    EXPECT_EQ(ensureSingleInstance({QStringLiteral("--x")}, later, name), nullptr);
    // Waits past the 400 ms delay to show that nothing happens until the running window is ready.
    QTest::qWait(600);
    EXPECT_FALSE(running->visible) << "not before the running window is ready";

    QElapsedTimer sinceReady;
    sinceReady.start();
    running->markReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running->visible; }, 3000));
    // Ten milliseconds under 400 leaves room for timer coarseness.
    EXPECT_GE(sinceReady.elapsed(), 390);
    EXPECT_FALSE(running->minimized) << "restored as well";
    // The later start's own window driver is never touched.
    EXPECT_TRUE(later->calls.isEmpty());
}
