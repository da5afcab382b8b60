#include "UI/State/state_notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Phase {
    std::string name;
};

TEST(StateNotifierTest, SameObjectNotifiesNobody)
{
    const auto idle = std::make_shared<const Phase>(Phase{"idle"});
    StateNotifier<std::shared_ptr<const Phase>> notifier(idle);
    int calls = 0;
    notifier.addListener([&](const auto&) { ++calls; });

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
    notifier.addListener([&](bool v) { seen.push_back(v); });
    notifier.setState(false);
    notifier.setState(true);
    notifier.setState(true);
    notifier.setState(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(notifier.state());
}

TEST(StateNotifierTest, ListenerMayRemoveItselfWhileNotified)
{
    StateNotifier<int> notifier(0);
    int first = 0;
    int second = 0;
    int id = 0;
    id = notifier.addListener([&](int) { ++first; notifier.removeListener(id); });
    notifier.addListener([&](int) { ++second; });
    notifier.setState(1);
    notifier.setState(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(StateNotifierTest, ListenerRemovedByAnEarlierOneIsNotCalled)
{
    // A view that one listener destroys takes its own listener with it.
    StateNotifier<int> notifier(0);
    int later = 0;
    int laterId = 0;
    notifier.addListener([&](int) { notifier.removeListener(laterId); });
    laterId = notifier.addListener([&](int) { ++later; });
    notifier.setState(1);
    EXPECT_EQ(later, 0);
}

} // namespace
