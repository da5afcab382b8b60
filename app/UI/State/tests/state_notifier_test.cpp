/*
 * Checks StateNotifier and the Subscription that addListener returns. A listener hears a new value
 * only when it differs from the current one, and for shared pointers that means a different
 * object. The tests tie each listener's life to its Subscription through scope end, move,
 * reassignment and reset, let a Subscription outlive its notifier, and remove listeners, its own
 * or a later one, while a notification is under way.
 */
#include "UI/State/state_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Has no equality operator, so the notifier compares the shared pointers: the same object is no
// change, an equal new one is.
struct Phase {
    std::string name;
};

TEST(StateNotifierTest, SameObjectNotifiesNobody)
{
    const auto idle = std::make_shared<const Phase>(Phase{"idle"});
    StateNotifier<std::shared_ptr<const Phase>> notifier(idle);
    int calls = 0;
    const auto subscription = notifier.addListener([&](const auto&) { ++calls; });

    notifier.setState(idle);
    EXPECT_EQ(calls, 0);

    // An equal but new object is a new state.
    notifier.setState(std::make_shared<const Phase>(Phase{"idle"}));
    EXPECT_EQ(calls, 1);
}

TEST(StateNotifierTest, PlainValuesNotifyOnlyOnChange)
{
    StateNotifier<bool> notifier(false);
    std::vector<bool> seen;
    const auto subscription = notifier.addListener([&](bool v) { seen.push_back(v); });
    notifier.setState(false);
    notifier.setState(true);
    notifier.setState(true);
    notifier.setState(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(notifier.state());
}

TEST(StateNotifierTest, SubscriptionEndsWithItsOwner)
{
    StateNotifier<int> notifier(0);
    std::vector<int> seen;
    {
        const auto subscription = notifier.addListener([&](int v) { seen.push_back(v); });
        notifier.setState(1);
    }
    notifier.setState(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

// Trace: after the move the listener hears 1, after the move-assignment it hears 2, and assigning
// an empty Subscription ends it, so 3 is never seen.
TEST(StateNotifierTest, MovedSubscriptionKeepsListeningUntilTheNewOwnerEnds)
{
    StateNotifier<int> notifier(0);
    std::vector<int> seen;
    auto original = notifier.addListener([&](int v) { seen.push_back(v); });
    std::optional<Subscription> moved(std::move(original));
    // The moved-from object no longer owns the registration.
    original.reset();
    notifier.setState(1);

    Subscription assigned;
    assigned = std::move(*moved);
    moved.reset();
    notifier.setState(2);

    assigned = Subscription();
    notifier.setState(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(StateNotifierTest, ReassignedSubscriptionEndsTheListenerItHeld)
{
    StateNotifier<int> notifier(0);
    int first = 0;
    int second = 0;
    auto subscription = notifier.addListener([&](int) { ++first; });
    subscription = notifier.addListener([&](int) { ++second; });
    notifier.setState(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The notifier goes first; the later reset finds nothing to remove and does not fail.
TEST(StateNotifierTest, SubscriptionMayOutliveItsNotifier)
{
    auto notifier = std::make_unique<StateNotifier<int>>(0);
    int calls = 0;
    auto subscription = notifier->addListener([&](int) { ++calls; });
    notifier->setState(1);
    notifier.reset();
    subscription.reset();
    EXPECT_EQ(calls, 1);
}

// The listener resets its own Subscription on the first notification, so it runs once while the
// other hears both values.
TEST(StateNotifierTest, ListenerMayDropItsOwnSubscriptionWhileNotified)
{
    StateNotifier<int> notifier(0);
    std::vector<std::string> seen;
    int second = 0;
    Subscription own;
    // The listener goes on using what it captured after dropping itself.
    own = notifier.addListener([&, label = std::string(64, 'x')](int) {
        own.reset();
        seen.push_back(label);
    });
    const auto other = notifier.addListener([&](int) { ++second; });
    notifier.setState(1);
    notifier.setState(2);
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(64, 'x')}));
    EXPECT_EQ(second, 2);
}

// Removing a later listener during a pass keeps it from being called in that same pass.
TEST(StateNotifierTest, ListenerDroppedByAnEarlierOneIsNotCalled)
{
    // A view that one listener destroys takes its own listener with it.
    StateNotifier<int> notifier(0);
    int later = 0;
    std::optional<Subscription> laterSubscription;
    const auto earlier = notifier.addListener([&](int) { laterSubscription.reset(); });
    laterSubscription = notifier.addListener([&](int) { ++later; });
    notifier.setState(1);
    EXPECT_EQ(later, 0);
}

} // namespace
