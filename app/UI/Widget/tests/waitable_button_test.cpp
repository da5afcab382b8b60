// Connection buttons wait for the connection state: one request per click burst, the action
// read when the delay ends, and each kind released only by the state that shows it took effect.
#include "UI/Widget/waitable_button.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Shared fixture: one connection state notifier and an action that counts its runs in presses.
struct WaitableButtonTest : ::testing::Test {
    std::shared_ptr<ConnectionStateNotifier> state = std::make_shared<ConnectionStateNotifier>();
    int presses = 0;
    std::function<void()> count = [this] { ++presses; };
};

} // namespace

TEST_F(WaitableButtonTest, DoubleClickRunsTheActionOnceAfterTheDelay)
{
    WaitableConnectButton button(state, QStringLiteral("Connect"), count);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click lands on a button already disabled by the first, so it runs nothing.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isEnabled()) << "disabled at once";
    EXPECT_EQ(presses, 0) << "the action waits 100 ms";
    // The test waits up to twenty delays for the single run, then one more delay to show that no
    // second run follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 20 * WaitableButton::kActionDelayMs));
    QTest::qWait(WaitableButton::kActionDelayMs);
    EXPECT_EQ(presses, 1) << "once";
}

TEST_F(WaitableButtonTest, ActionTakenAwayDuringTheDelayDoesNotRun)
{
    WaitableConnectButton button(state, QStringLiteral("Connect"), count);
    QTest::mouseClick(&button, Qt::LeftButton);
    int replaced = 0;
    // Replaced during the delay: the timer reads the action when it fires, so only the replacement
    // runs.
    button.setAction([&] { ++replaced; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return replaced == 1; }, 20 * WaitableButton::kActionDelayMs));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(replaced, 1) << "the action as it is when the delay ends";

    WaitableConnectButton second(state, QStringLiteral("Connect"), count);
    QTest::mouseClick(&second, Qt::LeftButton);
    // An emptied action leaves the timer nothing to call.
    second.setAction({});
    QTest::qWait(WaitableButton::kActionDelayMs + 50);
    EXPECT_EQ(presses, 0);
}

TEST_F(WaitableButtonTest, EachKindIsReleasedOnlyByItsOwnStates)
{
    // For each kind, the state it waits through and the state that ends the wait.
    struct Case {
        WaitableButton::Kind kind;
        void (ConnectionStateNotifier::*keeps)();
        void (ConnectionStateNotifier::*releases)();
    };
    const Case cases[] = {
        {WaitableButton::Kind::connect, &ConnectionStateNotifier::connecting, &ConnectionStateNotifier::canceled},
        {WaitableButton::Kind::cancel, &ConnectionStateNotifier::canceling, &ConnectionStateNotifier::canceled},
        {WaitableButton::Kind::disconnect, &ConnectionStateNotifier::disconnecting,
         &ConnectionStateNotifier::disconnect},
    };
    for (const auto& c : cases) {
        // Each round starts from connected, so the previous case's state does not carry over.
        state->connected();
        WaitableButtonSlot slot(state);
        slot.show(c.kind, QStringLiteral("label"), count);
        QTest::mouseClick(slot.button(), Qt::LeftButton);
        (state.get()->*c.keeps)();
        EXPECT_TRUE(slot.button()->isWaiting());
        (state.get()->*c.releases)();
        // A disconnect button has no state listener, so it stays waiting and disabled. The other
        // kinds come back enabled.
        EXPECT_EQ(slot.button()->isWaiting(), c.kind == WaitableButton::Kind::disconnect)
            << "a clicked Disconnect button stays disabled for good";
        EXPECT_EQ(slot.button()->isEnabled(), c.kind != WaitableButton::Kind::disconnect);
    }
}

TEST_F(WaitableButtonTest, WithoutActionDisabledAndDeaf)
{
    // With an empty action, the button is disabled at construction, so the click never reaches
    // press and no wait starts.
    WaitableCancelButton button(state, QStringLiteral("Cancel"), {});
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isWaiting());
}

TEST_F(WaitableButtonTest, SlotKeepsTheWaitingButtonOfTheSameKindAndSwapsAnotherKind)
{
    WaitableButtonSlot slot(state);
    slot.show(WaitableButton::Kind::connect, QStringLiteral("Connect"), count);
    QTest::mouseClick(slot.button(), Qt::LeftButton);
    WaitableButton* first = slot.button();
    // Same kind again: the slot keeps the waiting button instead of rebuilding it.
    slot.show(WaitableButton::Kind::connect, QStringLiteral("Connect"), count);
    EXPECT_EQ(slot.button(), first);
    EXPECT_TRUE(slot.button()->isWaiting());
    slot.show(WaitableButton::Kind::cancel, QStringLiteral("Cancel"), count);
    EXPECT_EQ(slot.button()->kind(), WaitableButton::Kind::cancel);
    EXPECT_FALSE(slot.button()->isWaiting()) << "another kind starts fresh";
    EXPECT_TRUE(slot.button()->isEnabled());
}
