// The start-up glue: a later start ends at once, a first one sets everything up in order and
// lets the window show, and a start-up that fails ends without keeping the instance's name.
#include "Model/Driver/single_instance_guard.h"
#include "main/main_run.h"
#include "testing/fake_window_driver.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTest>
#include <QUuid>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Each fixture takes a fresh UUID for the instance name, so one test's guard never answers another
// test's start.
struct MainRunFixture {
    const QString name = QStringLiteral("zt-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    QStringList steps;
    QStringList handedOver;
    QList<int> ends;
    QPointer<QObject> instance;
    QString failAt;

    // Records the step before it can throw, so the failing step still shows in `steps`; with
    // `failAt` left empty no step name matches and nothing throws.
    void step(const QString& what)
    {
        steps << what;
        if (what == failAt)
            throw std::runtime_error(("no " + what).toStdString());
    }

    // With `firstInstance` false, `ensureSingleInstance` returns nullptr, which the later-start
    // test reads as "end with 0 and set nothing up".
    MainSteps mainSteps(bool firstInstance)
    {
        MainSteps s;
        s.window = window;
        s.markWindowReady = [this] { window->markReady(); };
        s.ensureSingleInstance = [this, firstInstance](const QStringList& arguments,
                                                       std::shared_ptr<WindowDriverIF> w) -> QObject* {
            EXPECT_EQ(w, window);
            handedOver = arguments;
            if (!firstInstance)
                return nullptr;
            // The guard outlives this lambda; `instance` goes null if `runMain` deletes it, which
            // the failure test expects, and otherwise the fixture's destructor frees it.
            auto* guard = new SingleInstanceGuard;
            EXPECT_TRUE(guard->ensureSingleInstance(arguments, name, nullptr));
            instance = guard;
            return guard;
        };
        // The sleep makes this step truly suspend, so `runMain` must await it before the tray
        // step; otherwise "tray" would come first in `steps`.
        s.setUpServices = [this]() -> QCoro::Task<> {
            // The analytics start takes turns of the event loop.
            co_await QCoro::sleepFor(5ms);
            step(QStringLiteral("services"));
        };
        s.registerTray = [this](std::shared_ptr<WindowDriverIF> w) {
            EXPECT_EQ(w, window);
            step(QStringLiteral("tray"));
        };
        s.createRootView = [this](std::shared_ptr<WindowDriverIF>) {
            step(QStringLiteral("root"));
            return std::make_unique<QWidget>();
        };
        s.runApp = [this](std::unique_ptr<QWidget> root) {
            EXPECT_NE(root, nullptr);
            step(QStringLiteral("run"));
            // The window may only turn ready after `runApp` has returned, so `markWindowReady` has
            // to run later through the event loop; the first-start test waits up to 2000 ms for
            // it.
            EXPECT_FALSE(window->ready) << "not ready before the root's first frame";
        };
        s.showStartUpError = [this]() -> QCoro::Task<> {
            // This step bypasses `step`, so `failAt` can never target it and it always lands last
            // in `steps` on failure.
            steps << QStringLiteral("error shown");
            co_return;
        };
        s.end = [this](int code) { ends << code; };
        return s;
    }

    // `data()` is null when the guard was already destroyed, and deleting null does nothing.
    ~MainRunFixture() { delete instance.data(); }
};

} // namespace

TEST(MainRun, ALaterStartHandsOverItsArgumentsAndEndsWithZeroBeforeSettingAnythingUp)
{
    MainRunFixture f;
    // "a b" carries a space inside one argument, so the check proves arguments are handed over
    // whole, not re-split.
    waitForTask(runMain({QStringLiteral("--open"), QStringLiteral("a b")}, f.mainSteps(false)));
    EXPECT_EQ(f.handedOver, QStringList({"--open", "a b"}));
    EXPECT_EQ(f.ends, QList<int>{0});
    EXPECT_TRUE(f.steps.isEmpty());
}

TEST(MainRun, AFirstStartSetsUpInOrderAndTheWindowBecomesReadyAfterTheRootRuns)
{
    MainRunFixture f;
    waitForTask(runMain({}, f.mainSteps(true)));
    EXPECT_EQ(f.steps, QStringList({"services", "tray", "root", "run"}));
    EXPECT_TRUE(f.ends.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->ready; }, 2000));
    ASSERT_FALSE(f.instance.isNull()) << "the name is served for the whole run";
    // A second guard on the same name must fail while the first run still holds it.
    SingleInstanceGuard later;
    EXPECT_FALSE(later.ensureSingleInstance({}, f.name, nullptr));
}

TEST(MainRun, AStepThatFailsIsLoggedShownAndEndsTheProcessWithTheNameFreed)
{
    // "run" is not in the list; each listed step fails once, in its own fixture.
    for (const char* failing : {"services", "tray", "root"}) {
        SCOPED_TRACE(failing);
        MainRunFixture f;
        f.failAt = QString::fromLatin1(failing);
        // Captures error-log lines for this iteration only; exactly one line is expected.
        ErrorLogCapture errors;
        waitForTask(runMain({}, f.mainSteps(true)));

        EXPECT_EQ(f.steps.last(), u"error shown");
        EXPECT_FALSE(f.steps.contains(QStringLiteral("run")));
        EXPECT_EQ(f.ends, QList<int>{kStartUpFailedExitCode});
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_EQ(errors.lines[0], std::string("Start-up failed: no ") + failing);
        EXPECT_TRUE(f.instance.isNull()) << "the socket is released";
        SingleInstanceGuard next;
        EXPECT_TRUE(next.ensureSingleInstance({}, f.name, nullptr)) << "the next start becomes the instance";
        // The 20 ms wait gives a late `markReady` the chance to show up before the check.
        QTest::qWait(20);
        EXPECT_FALSE(f.window->ready);
    }
}
