/*
 * Checks the connection-screen notifiers and their providers: the start-up values, which
 * operations notify listeners and which stay silent, how the state values compare, and the text
 * each gives. Every test begins and ends by unregistering each notifier type from the service
 * locator, so a provider call in one test never sees a value left by another. Most tests build a
 * notifier directly, keep a Subscription to a recording listener for the whole test, and drive the
 * notifier through its named operations.
 */
#include "UI/State/connection_state_providers.h"
#include "Entity/connection_view_status.h"
#include "Utility/service_locator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ConnectionStatesTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }

    // Covers all six notifier types the providers hand out; a type left off this list would keep
    // whatever value an earlier test gave it.
    static void forget()
    {
        auto& locator = ServiceLocator::instance();
        locator.unregister<ConnectionStateNotifier>();
        locator.unregister<ConnectionMethodStateNotifier>();
        locator.unregister<ConnectionStandbyStateNotifier>();
        locator.unregister<DisconnectButtonStateNotifier>();
        locator.unregister<ConnectionSharingNotifier>();
        locator.unregister<VisiblePjHistoryNotifier>();
    }
};

// Runs right after forget(), so these are the values a provider starts with: disconnected,
// connection-code method, idle standby, button disabled, no sharing, history list hidden.
TEST_F(ConnectionStatesTest, StartUpValues)
{
    EXPECT_EQ(connectionStateProvider()->state()->kind(), ConnectionState::Case::disconnected);
    EXPECT_EQ(connectionMethodStateProvider()->state(), ConnectionMethodState::connectionCode);
    EXPECT_EQ(connectionStandbyStateProvider()->state()->kind(), ConnectionStandbyState::Case::idle);
    EXPECT_FALSE(disconnectButtonStateProvider()->state()->enable);
    EXPECT_FALSE(connectionSharingProvider()->state()->isSharingScreen);
    EXPECT_FALSE(visiblePjHistoryProvider()->state());
}

// Two calls return the same pointer, so a change made through one call, here connecting and show,
// is read back through the next.
TEST_F(ConnectionStatesTest, ProviderKeepsOneNotifierWithItsValue)
{
    connectionStateProvider()->connecting();
    visiblePjHistoryProvider()->show();
    EXPECT_EQ(connectionStateProvider(), connectionStateProvider());
    EXPECT_EQ(connectionStateProvider()->state()->kind(), ConnectionState::Case::connecting);
    EXPECT_TRUE(visiblePjHistoryProvider()->state());
}

// Each fieldless case runs twice and exactly one notification is expected, because the second call
// repeats the current case. Each operation follows a different case than its own, starting with
// connecting after the disconnected start, so its first call always notifies.
TEST_F(ConnectionStatesTest, RepeatingAFieldlessCaseNotifiesNobody)
{
    ConnectionStateNotifier notifier;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"connecting", [&] { notifier.connecting(); }},       {"connected", [&] { notifier.connected(); }},
        {"canceling", [&] { notifier.canceling(); }},         {"canceled", [&] { notifier.canceled(); }},
        {"disconnecting", [&] { notifier.disconnecting(); }}, {"disconnect", [&] { notifier.disconnect(); }},
        {"keywordError", [&] { notifier.keywordError(); }},   {"wifiChangeError", [&] { notifier.wifiChangeError(); }},
    };
    int calls = 0;
    const auto subscription =
        notifier.addListener([&](const ConnectionState::Ptr&, const ConnectionState::Ptr&) { ++calls; });
    for (const auto& [name, operation] : operations) {
        // Reset for each operation; the name streamed into the failure message says which case
        // broke.
        calls = 0;
        operation();
        operation();
        EXPECT_EQ(calls, 1) << name;
    }
}

// Cases that carry a message notify on every call, even with the same text: six calls give six
// entries.
TEST_F(ConnectionStatesTest, ACaseWithAMessageAlwaysNotifies)
{
    ConnectionStateNotifier notifier;
    std::vector<ConnectionState::Ptr> seen;
    const auto subscription = notifier.addListener(
        [&](const ConnectionState::Ptr&, const ConnectionState::Ptr& state) { seen.push_back(state); });
    notifier.connectionError("Failed");
    notifier.connectionError("Failed");
    notifier.connectionCodeError("No match");
    notifier.connectionCodeError("No match");
    notifier.ipAddressConnectionError("Bad address");
    notifier.ipAddressConnectionError("Bad address");
    ASSERT_EQ(seen.size(), 6u);
    // The repeated states compare equal yet both were delivered, so for these cases an equal value
    // is not dropped.
    EXPECT_EQ(*seen[0], *seen[1]);
    EXPECT_EQ(seen[0]->message(), "Failed");
    EXPECT_EQ(seen[3]->kind(), ConnectionState::Case::connectionCodeError);
    EXPECT_EQ(seen[5]->message(), "Bad address");
    // Same text, other case: not equal.
    EXPECT_FALSE(*ConnectionState::connectionError("x") == *ConnectionState::connectionCodeError("x"));
}

// Setting the method or the flag to the value it holds notifies nobody. Trace: the method starts
// at connectionCode, so the first call is silent, the two ipAddress calls notify once, and
// connectionHistory notifies; the flag starts false, so hide is silent and show, show, hide gives
// true then false.
TEST_F(ConnectionStatesTest, MethodAndHistoryFlagNotifyOnlyOnChange)
{
    ConnectionMethodStateNotifier method;
    std::vector<ConnectionMethodState> methods;
    const auto methodSubscription =
        method.addListener([&](ConnectionMethodState, ConnectionMethodState m) { methods.push_back(m); });
    method.useConnectionCodeConnection();
    method.useIPAddressConnection();
    method.useIPAddressConnection();
    method.useConnectionHistoryConnection();
    EXPECT_EQ(methods, (std::vector{ConnectionMethodState::ipAddress, ConnectionMethodState::connectionHistory}));

    VisiblePjHistoryNotifier visible;
    std::vector<bool> shown;
    const auto visibleSubscription = visible.addListener([&](bool, bool v) { shown.push_back(v); });
    visible.hide();
    visible.show();
    visible.show();
    visible.hide();
    EXPECT_EQ(shown, (std::vector{true, false}));
}

// These two notify on every call, whatever the value: disable at the disabled start still reports
// false, and enable twice reports true twice.
TEST_F(ConnectionStatesTest, ButtonAndSharingValuesAlwaysNotify)
{
    DisconnectButtonStateNotifier button;
    std::vector<bool> enabled;
    const auto buttonSubscription =
        button.addListener([&](const auto&, const auto& state) { enabled.push_back(state->enable); });
    button.disable();
    button.enable();
    button.enable();
    EXPECT_EQ(enabled, (std::vector{false, true, true}));

    ConnectionSharingNotifier sharing;
    std::vector<bool> shared;
    const auto sharingSubscription =
        sharing.addListener([&](const auto&, const auto& state) { shared.push_back(state->isSharingScreen); });
    // Two toggles go false to true and back; setSharingScreen(false) then reports false again
    // though nothing changed.
    sharing.toggleSharingScreen();
    sharing.toggleSharingScreen();
    sharing.setSharingScreen(false);
    EXPECT_EQ(shared, (std::vector{true, false, false}));
    EXPECT_FALSE(sharing.state()->isSharingScreen);
}

// Every standby call notifies, even the same method and code twice. Reset notifies only when it
// leaves a standby: the first reset, at idle, is silent and the last brings the count to three.
TEST_F(ConnectionStatesTest, StandbyParksEachRequestAndComparesItsArgumentDeeply)
{
    ConnectionStandbyStateNotifier notifier;
    int calls = 0;
    const auto subscription = notifier.addListener([&](const auto&, const auto&) { ++calls; });
    notifier.reset();
    EXPECT_EQ(calls, 0);

    notifier.standby(ConnectionMethod::connectionCode, QString("1234"));
    notifier.standby(ConnectionMethod::connectionCode, QString("1234"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(notifier.state()->method(), ConnectionMethod::connectionCode);
    EXPECT_EQ(std::get<QString>(notifier.state()->connectionInfo()), "1234");

    // A history row that differs only by SSID, to show that equality looks inside the row and not
    // just at the method.
    const auto row = [](QString ssid) {
        ManagedConnectionInfo r;
        r.index = 2;
        r.connectionHistoryInfo.ssid = ssid;
        return r;
    };
    EXPECT_EQ(*ConnectionStandbyState::standby(ConnectionMethod::history, row("z")),
              *ConnectionStandbyState::standby(ConnectionMethod::history, row("z")));
    EXPECT_FALSE(*ConnectionStandbyState::standby(ConnectionMethod::history, row("z")) ==
                 *ConnectionStandbyState::standby(ConnectionMethod::history, row("y")));
    EXPECT_FALSE(*ConnectionStandbyState::standby(ConnectionMethod::history, QString("1")) ==
                 *ConnectionStandbyState::standby(ConnectionMethod::ipAddress, QString("1")));

    notifier.reset();
    EXPECT_EQ(calls, 3);
    // A pointer comparison, so reset leaves the very object that idle() returns.
    EXPECT_EQ(notifier.state(), ConnectionStandbyState::idle());
}

// A listener that publishes again from inside a notification. Trace: canceled() gives the first
// listener (disconnected, canceled); it calls connecting(), whose nested pass gives both listeners
// (canceled, connecting); only then does the outer pass reach the second listener, with its own
// previous value, disconnected, while the state is already connecting.
TEST_F(ConnectionStatesTest, ListenersHearThePreviousValueEvenWhenOnePublishesAgain)
{
    ConnectionStateNotifier notifier;
    std::vector<std::pair<ConnectionState::Case, ConnectionState::Case>> first;
    std::vector<std::pair<ConnectionState::Case, ConnectionState::Case>> second;
    const auto firstSubscription = notifier.addListener([&](const auto& previous, const auto& next) {
        first.emplace_back(previous->kind(), next->kind());
        // Like a dispatcher that re-issues a request once the last one has ended.
        if (next->kind() == ConnectionState::Case::canceled)
            notifier.connecting();
    });
    const auto secondSubscription = notifier.addListener(
        [&](const auto& previous, const auto&) { second.emplace_back(previous->kind(), notifier.state()->kind()); });

    notifier.canceled();
    using C = ConnectionState::Case;
    EXPECT_EQ(first, (std::vector<std::pair<C, C>>{{C::disconnected, C::canceled}, {C::canceled, C::connecting}}));
    EXPECT_EQ(second, (std::vector<std::pair<C, C>>{{C::canceled, C::connecting}, {C::disconnected, C::connecting}}));
}

// Each row pairs the text a state, case or enum gives with the exact expected form, field names
// included.
TEST_F(ConnectionStatesTest, TextForms)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {ConnectionState::connected()->toString(), "ConnectionState.connected()"},
        {ConnectionState::ipAddressConnectionError("bad")->toString(),
         "ConnectionState.ipAddressConnectionError(message: bad)"},
        {ConnectionState::connectionError("lost")->toString(), "ConnectionState.connectionError(messeage: lost)"},
        {toString(ConnectionMethodState::connectionHistory), "ConnectionMethodState.connectionHistory()"},
        {ConnectionStandbyState::idle()->toString(), "ConnectionStandbyState.idle()"},
        {ConnectionStandbyState::standby(ConnectionMethod::ipAddress, QString("10.0.0.7"))->toString(),
         "ConnectionStandbyState.standby(method: ConnectionMethod.ipAddress, connectionInfo: 10.0.0.7)"},
        {DisconnectButtonState{true}.toString(), "DisconnectButtonState(enable: true)"},
        {ConnectionSharingState{false}.toString(), "ConnectionSharingState(isSharingScreen: false)"},
        {toString(ConnectionViewStatus::showPassPhraseInput), "ConnectionViewStatus.showPassPhraseInput"},
        {toString(ConnectionViewStatus::dorvVersionError), "ConnectionViewStatus.dorvVersionError"},
        {toString(ConnectionMethod::history), "ConnectionMethod.history"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

} // namespace
