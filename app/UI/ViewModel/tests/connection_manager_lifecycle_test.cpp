// The start-up and the exit over a recorded engine use case: the test decides what the engine
// answers and when a connection ends.
#include "UI/ViewModel/connection_manager_lifecycle.h"

#include "l10n/app_localizations.h"
#include "testing/fake_engine_manager.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Status = ConnectionViewStatus;
using Case = ConnectionState::Case;

class ConnectionManagerLifecycleTest : public ::testing::Test, public FakeEngineManager {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    // A fresh engine, started, searching at an address.
    void startSearchingOnAFreshEngine()
    {
        useCase = std::make_shared<FakeVexaUtilsUseCase>();
        receiveRun = std::make_shared<FakeReceiveRun>();
        startWithFakeEngine();
        drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.0.1")));
    }
};

TEST_F(ConnectionManagerLifecycleTest, TheFirewallAnswerDecidesWhetherTheStartUpGoesOn)
{
    // The expected dialog records are built from the dialogs' own localized texts rather than from
    // literals.
    const auto& lzd = *dialogs->texts;
    // A question is recorded as its prompt, then its two button labels in brackets: OK first, then
    // Cancel.
    const QString question =
        "question: " + lzd.lzdQstnDeactivateFireWall() + " [" + lzd.lzdBtnOk() + "|" + lzd.lzdBtnCancel() + "]";
    // Each row sets whether the engine says a firewall change is needed, how the user answers, and
    // the result of applying the setting. It then gives the dialogs expected, whether the engine
    // is initialized, and how many times the application is asked to close.
    struct FirewallCase {
        const char* name;
        bool asks;
        bool userAgrees;
        FirewallSettingResult result;
        QStringList asked;
        bool initializes;
        int closes;
    };
    // For example, "the user refuses" shows the question, gets Cancel, skips initialization and
    // requests one close. "the change fails" has asks false, so no question is shown, but the
    // setting's error result shows the error dialog and also closes once.
    const FirewallCase cases[] = {
        {"no change needed", false, false, FirewallSettingResult::success, {}, true, 0},
        {"the user allows the change", true, true, FirewallSettingResult::success, {question}, true, 0},
        {"the user refuses", true, false, FirewallSettingResult::success, {question}, false, 1},
        {"the change fails",
         false,
         false,
         FirewallSettingResult::error,
         {"DialogType.error: " + lzd.lzdErrFailedSettingFirewall()},
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets new dialogs and a new use case, so that dialogs and calls recorded by one
        // row cannot reach the next. The firewall fields are set before startWithFakeEngine so
        // that the start-up sees them.
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        useCase = std::make_shared<FakeVexaUtilsUseCase>();
        useCase->firewallAsks = c.asks;
        dialogs->questionAnswer = c.userAgrees;
        useCase->firewall = c.result;
        startWithFakeEngine();
        EXPECT_EQ(dialogs->take(), c.asked);
        // Initialization is recognised by the exact call text the fake records, locale included.
        EXPECT_EQ(useCase->calls.contains(QStringLiteral("initialize en_US")), c.initializes);
        EXPECT_EQ(dialogs->closeRequests, c.closes);
        // This row's manager is ended before the next row replaces the fakes under it.
        exit();
    }
}

TEST_F(ConnectionManagerLifecycleTest, AnExitWhileTheStartUpReadsTheHistoryWaitsForItAndLeavesNoCallbacks)
{
    // While this event is unset, the next read through appOption stays pending, which parks the
    // start-up inside its history read.
    const auto held = std::make_shared<AsyncEvent>();
    appOption->holdNextRead = held;
    // The manager is built without its start-up, which the coroutine below runs by hand so that
    // the exit can be placed inside it.
    makeWithFakeEngine();
    // QCoro tasks start eagerly, so this coroutine runs until it reaches the held read and then
    // suspends there. It is kept in startUp and finished only after the exit has been driven.
    auto startUp = [](ConnectionManager& m) -> QCoro::Task<> {
        co_await m.connectionManagerInitialize();
        co_await m.initialize();
    }(*manager);
    ASSERT_EQ(appOption->heldReads, 1) << "the start-up waits inside the history read";

    // The exit's own awaits end at once: only the start-up it waits for can hold it.
    auto exiting = manager->dispose();
    held->set();
    drive(std::move(exiting));
    drive(std::move(startUp));

    // Exactly these four calls are expected, in this order: both callbacks are removed before the
    // engine is uninitialized and disposed.
    EXPECT_EQ(useCase->take(), (QStringList{"removeCallbackDisconnectReasonDialog",
                                            "removeCallbackManageConnectionView", "uninitialize", "dispose"}));
    // Both callbacks must be empty afterwards, because the manager is reset just below and a late
    // notice or reason would otherwise call into it.
    EXPECT_FALSE(useCase->noticeCallback) << "a notice would reach a manager that has gone";
    EXPECT_FALSE(useCase->reasonCallback);
    manager.reset();
}

TEST_F(ConnectionManagerLifecycleTest, TheExitWaitsWithinItsBoundForTheEngineToEndItsWorkThenReleasesItInOrder)
{
    // before is a notice sent ahead of the exit. endComesAfter is when the fake engine reports
    // canceled, with none meaning it does not report. exitTakes is the expected exit time on the
    // test clock, allowed up to a second more. forcesTheRunsEnd is the single value expected in
    // the receive run's waits.
    struct ExitCase {
        const char* name;
        // The engine's notice before the exit: it then waits for the user, its work done.
        std::optional<Status> before;
        std::optional<std::chrono::milliseconds> endComesAfter;
        std::chrono::milliseconds exitTakes;
        bool forcesTheRunsEnd;
    };
    // "the end never comes" makes the exit run out the full kTerminateWaitTime and record true.
    // With the engine waiting for the user there is nothing under way, so that exit takes 0s.
    const ExitCase cases[] = {
        {"the end comes", std::nullopt, 2s, 2s, false},
        {"the end never comes", std::nullopt, std::nullopt, ConnectionManagerLifecycle::kTerminateWaitTime, true},
        {"the engine waits for the user", Status::showConnectionListDialog, std::nullopt, 0s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startSearchingOnAFreshEngine();
        if (c.before) {
            ConnectionNotice notice = noticeOf(*c.before);
            // The notice carries two projectors, and userBack keeps the dialog it opens waiting
            // for the user through the whole exit.
            notice.pjInfoList = {std::make_shared<PjInfo>(), std::make_shared<PjInfo>()};
            dialogs->userBack = std::make_shared<AsyncEvent>();
            useCase->noticeCallback(notice);
            ASSERT_TRUE(until([&] { return !dialogs->asked.isEmpty(); }));
        }
        // The calls recorded so far are dropped, so the comparison below sees only the exit's
        // calls.
        useCase->take();

        // The timer fires the canceled notice on the test clock while exit() is running. For
        // example, in "the end comes" it fires after 2s, so took lands at 2s or later and below
        // 3s.
        std::unique_ptr<ClockTimer> end;
        if (c.endComesAfter)
            end = clock->startTimer(*c.endComesAfter, [this] { useCase->noticeCallback(noticeOf(Status::canceled)); });
        const auto exitAt = clock->monotonicNow();
        exit();
        const auto took = clock->monotonicNow() - exitAt;
        EXPECT_GE(took, c.exitTakes);
        EXPECT_LT(took, c.exitTakes + 1s);
        // Only work handed to the engine is cancelled: waiting for the user, it has none.
        QStringList calls{"removeCallbackDisconnectReasonDialog", "removeCallbackManageConnectionView", "uninitialize",
                          "dispose"};
        // cancelConnect heads the list only when the engine had a search under way to cancel.
        if (!c.before)
            calls.prepend(QStringLiteral("cancelConnect"));
        EXPECT_EQ(useCase->take(), calls);
        EXPECT_EQ(fakeRun().waits, QList<bool>{c.forcesTheRunsEnd});
        // The held dialog is let go, and the test waits until nothing awaits the user, so that the
        // dialog's coroutine does not outlive the dialogs replaced on the next line.
        if (dialogs->userBack) {
            dialogs->userBack->set();
            ASSERT_TRUE(until([&] { return dialogs->waitingForUser == 0; }));
        }
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
    }
}

TEST_F(ConnectionManagerLifecycleTest, AConnectionTheEngineReportedEndedIsNotEndedAgainWhileItsEndIsHandled)
{
    struct EndCase {
        const char* name;
        // The exit begins before the end arrives, and waits out the connection's minimum time.
        bool exitFirst;
    };
    const EndCase cases[] = {
        {"the end arrives before the exit", false},
        {"the end arrives while the exit waits out the minimum connected time", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startSearchingOnAFreshEngine();
        ConnectionNotice connected = noticeOf(Status::connected);
        auto projector = std::make_shared<PjInfo>();
        projector->ipAddress = QStringLiteral("127.0.0.1");
        connected.pjInfo = projector;
        useCase->noticeCallback(connected);
        // This time, on the test clock, is where ConnectionRequestArbiter::kMinConnectedTime
        // starts counting.
        const auto connectedAt = clock->monotonicNow();
        // An enabled disconnect button is the sign that the manager has taken the connection as
        // established.
        ASSERT_TRUE(until([&] { return states().disconnectButton->state()->enable; }));
        // In the exit-first case the test insists it is still inside the minimum connected time.
        // In the other case it waits until that time has passed, so the exit has nothing to wait
        // out.
        if (c.exitFirst) {
            ASSERT_LT(clock->monotonicNow() - connectedAt, ConnectionRequestArbiter::kMinConnectedTime);
        } else {
            ASSERT_TRUE(until(
                [&] { return clock->monotonicNow() - connectedAt >= ConnectionRequestArbiter::kMinConnectedTime; }));
        }
        useCase->take();

        // The exit begins at a different point in each case, so the one dispose task is kept here
        // and driven at the end for both.
        std::optional<QCoro::Task<>> exiting;
        if (c.exitFirst)
            exiting.emplace(manager->dispose());
        // The handling of the end waits inside its option read, before it changes the state.
        const auto handling = std::make_shared<AsyncEvent>();
        // The earlier count is kept so the assert below can check that the disconnected notice's
        // handling is the read now parked.
        const int heldReads = appOption->heldReads;
        appOption->holdNextRead = handling;
        useCase->noticeCallback(noticeOf(Status::disconnected));
        ASSERT_EQ(appOption->heldReads, heldReads + 1);
        // While its read is held, the end has not yet been applied, so the state is still
        // connected.
        ASSERT_EQ(state(), Case::connected);
        // In the end-first case the exit begins only now, with the end's handling already parked.
        if (!c.exitFirst)
            exiting.emplace(manager->dispose());
        // The test waits until the exit reaches the receive run's end before it releases the held
        // handling.
        ASSERT_TRUE(until([&] { return !fakeRun().waits.isEmpty(); })) << "the exit reaches the whiteboard run's end";
        handling->set();
        drive(std::move(*exiting));

        // No second disconnect appears before the removals: the engine has already reported the
        // end, so the exit does not end the connection again.
        EXPECT_EQ(useCase->take(), (QStringList{"removeCallbackDisconnectReasonDialog",
                                                "removeCallbackManageConnectionView", "uninitialize", "dispose"}));
        // Once released, the parked handling completes and sets the state to disconnected.
        EXPECT_EQ(state(), Case::disconnected);
        manager.reset();
    }
}

} // namespace
