// The event dispatcher over a recorded engine use case: the test sends the notices itself.
#include "UI/ViewModel/connection_event_dispatcher.h"

#include "testing/fake_engine_manager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace connection_event_dispatcher_test {

using Status = ConnectionViewStatus;

// FakeEngineManager supplies manager, dialogs, useCase, states(), drive(), until() and exit().
// dialogs and useCase can be replaced before startWithFakeEngine.
class ConnectionEventDispatcherTest : public ::testing::Test, public FakeEngineManager {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

// The projector is built in manual-find mode.
PjInfoPtr projector(const char* name)
{
    auto pj = std::make_shared<PjInfo>();
    pj->name = QString::fromLatin1(name);
    pj->isFindManualMode = true;
    return pj;
}

// For each dialog kind, the first notice's dialog is held open on the userBack event. A second
// identical notice must not open another dialog.
TEST_F(ConnectionEventDispatcherTest, EachConnectionDialogIsShownOneAtATimeAndAgainOnceClosed)
{
    struct DialogCase {
        const char* name;
        ConnectionNotice notice;
        QString asked;
    };
    ConnectionNotice passphrase = noticeOf(Status::showPassPhraseInput);
    passphrase.pjInfo = projector("Room A");
    ConnectionNotice keyword = noticeOf(Status::showKeywordInput);
    keyword.pjInfo = projector("Room B");
    ConnectionNotice list = noticeOf(Status::showConnectionListDialog);
    list.pjInfoList = {projector("Room C"), projector("Room D")};
    // Each entry holds the text ScriptedConnectionDialogs records for that dialog.
    const DialogCase cases[] = {
        {"passphrase", passphrase, "passphrase Room A"},
        {"keyword", keyword, "keyword Room B"},
        {"same-code list", list, "same code list 2"},
    };
    startWithFakeEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted dialog waits on this event, which keeps the first notice's dialog open.
        const auto back = dialogs->userBack = std::make_shared<AsyncEvent>();
        // The first notice's task is kept, and driven only after the dialog is closed.
        auto open = manager->callbackManageConnectionView(c.notice);
        drive(manager->callbackManageConnectionView(c.notice));
        EXPECT_EQ(dialogs->take(), QStringList{c.asked}) << "the second notice is dropped while the dialog is open";

        // The user closes it without a connection: the attempt is cancelled.
        back->set();
        // Closing without connecting ends the first task and cancels the attempt.
        drive(std::move(open));
        EXPECT_EQ(states().connectionState->state()->kind(), ConnectionState::Case::canceled);

        // With the event dropped, the next dialog is no longer held open.
        dialogs->userBack.reset();
        drive(manager->callbackManageConnectionView(c.notice));
        EXPECT_EQ(dialogs->take(), QStringList{c.asked}) << "once closed it opens again";
    }
    // None of the notices asked the application to close.
    EXPECT_EQ(dialogs->closeRequests, 0);
}

// A history connection with no history row to match gives internal error 3. The connection state
// stays connecting and the application stays open.
TEST_F(ConnectionEventDispatcherTest, AHistoryConnectionWithoutItsRowShowsErrorThreeAndTheAppStaysOpen)
{
    startWithFakeEngine();
    states().connectionMethod->useConnectionHistoryConnection();
    drive(manager->callbackManageConnectionView(noticeOf(Status::connecting)));
    EXPECT_EQ(dialogs->take(), QStringList{"internal error 3"});
    EXPECT_EQ(states().connectionState->state()->kind(), ConnectionState::Case::connecting);
    EXPECT_EQ(dialogs->closeRequests, 0);
}

// Each case uses a fresh dialogs and use case. The projector is not in manual-find mode, and the
// open dialog stays held while exit runs.
TEST_F(ConnectionEventDispatcherTest, AnExitClosingAConnectionDialogStillLeavesTheAccessPointBeforeTheRelease)
{
    struct DialogCase {
        const char* name;
        Status opens;
        std::optional<Status> then;
    };
    const DialogCase cases[] = {
        {"keyword of a projector on its access point", Status::showKeywordInput, std::nullopt},
        {"passphrase after a failed access point change", Status::showPassPhraseInput, Status::wifiChangeFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        const auto back = dialogs->userBack = std::make_shared<AsyncEvent>();
        useCase = std::make_shared<FakeVexaUtilsUseCase>();
        startWithFakeEngine();
        drive(manager->callbackManageConnectionView(noticeOf(Status::connecting)));
        auto pj = std::make_shared<PjInfo>();
        pj->name = QStringLiteral("Room A");
        pj->isFindManualMode = false;
        ConnectionNotice opens = noticeOf(c.opens);
        opens.pjInfo = pj;
        // noticeCallback delivers the notice the way the engine would, outside drive().
        useCase->noticeCallback(opens);
        if (c.then)
            useCase->noticeCallback(noticeOf(*c.then));
        ASSERT_TRUE(until([&] { return dialogs->asked.size() == 1; }));
        // The calls made so far are discarded, so only those made by exit are checked.
        useCase->take();

        exit();
        const QStringList calls = useCase->take();
        EXPECT_TRUE(calls.contains(QStringLiteral("disconnectWLAN"))) << calls.join(", ").toStdString();
        // If uninitialize were missing, indexOf would give -1 and this check would fail too. So it
        // also requires the release to happen.
        EXPECT_LT(calls.indexOf(QStringLiteral("disconnectWLAN")), calls.indexOf(QStringLiteral("uninitialize")));
        back->set();
        // The held dialog is released and its task given time to end before the next case replaces
        // the fakes.
        QTest::qWait(20);
    }
}

} // namespace connection_event_dispatcher_test
