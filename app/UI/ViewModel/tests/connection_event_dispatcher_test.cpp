// The event dispatcher over a recorded engine use case: the test sends the notices itself.
#include "UI/ViewModel/connection_event_dispatcher.h"

#include "testing/fake_engine_manager.h"

#include <gtest/gtest.h>

namespace {

using Status = ConnectionViewStatus;

class ConnectionEventDispatcherTest : public ::testing::Test, public FakeEngineManager {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

PjInfoPtr projector(const char* name)
{
    auto pj = std::make_shared<PjInfo>();
    pj->name = QString::fromLatin1(name);
    pj->isFindManualMode = true;
    return pj;
}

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
    const DialogCase cases[] = {
        {"passphrase", passphrase, "passphrase Room A"},
        {"keyword", keyword, "keyword Room B"},
        {"same-code list", list, "same code list 2"},
    };
    startWithFakeEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto back = dialogs->userBack = std::make_shared<AsyncEvent>();
        auto open = manager->callbackManageConnectionView(c.notice);
        drive(manager->callbackManageConnectionView(c.notice));
        EXPECT_EQ(dialogs->take(), QStringList{c.asked}) << "the second notice is dropped while the dialog is open";

        // The user closes it without a connection: the attempt is cancelled.
        back->set();
        drive(std::move(open));
        EXPECT_EQ(states().connectionState->state()->kind(), ConnectionState::Case::canceled);

        dialogs->userBack.reset();
        drive(manager->callbackManageConnectionView(c.notice));
        EXPECT_EQ(dialogs->take(), QStringList{c.asked}) << "once closed it opens again";
    }
    EXPECT_EQ(dialogs->closeRequests, 0);
}

TEST_F(ConnectionEventDispatcherTest, AHistoryConnectionWithoutItsRowShowsErrorThreeAndTheAppStaysOpen)
{
    startWithFakeEngine();
    states().connectionMethod->useConnectionHistoryConnection();
    drive(manager->callbackManageConnectionView(noticeOf(Status::connecting)));
    EXPECT_EQ(dialogs->take(), QStringList{"internal error 3"});
    EXPECT_EQ(states().connectionState->state()->kind(), ConnectionState::Case::connecting);
    EXPECT_EQ(dialogs->closeRequests, 0);
}

} // namespace
