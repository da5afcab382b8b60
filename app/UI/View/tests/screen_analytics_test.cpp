// What the main screens report to analytics when the user acts on them, driven by mouse and
// keyboard against the connection manager over the stand-in engine.
#include "UI/View/another_connection_view.h"
#include "UI/View/connection_code_view.h"
#include "UI/View/connection_history_list_view.h"
#include "UI/Widget/connection_code_field.h"
#include "UI/Widget/ip_address_tab.h"
#include "UI/Widget/pin_button.h"
#include "UI/Widget/segment_field.h"
#include "UI/Widget/share_screen_button.h"
#include "UI/Widget/waitable_button.h"
#include "testing/connection_manager_road.h"
#include "testing/widget_test_support.h"

#include <QTest>

namespace screen_analytics_test {

using namespace std::chrono_literals;
using Case = ConnectionState::Case;

// Joins a gtest fixture to the connection-manager harness. SetUp and TearDown delegate to the
// harness, and each test drives real view widgets whose analytics events are read back from the
// fake use case.
class ScreenAnalyticsTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override
    {
        // The views are destroyed first, then the fixture waits for every background task to end,
        // and only then is the harness torn down beneath them.
        views.clear();
        until([&] { return tasks->running() == 0; });
        tearDown();
    }

    // Sizes the view to 480 by 600, keeps it alive until TearDown, and shows the window. The raw
    // pointer it returns is used to drive the view.
    template <class View>
    View* keep(std::unique_ptr<View> view)
    {
        View* raw = view.get();
        view->resize(480, 600);
        views.push_back(std::move(view));
        window->show();
        return raw;
    }

    // The first parameter of each event of the name, in order.
    QStringList reported(const char* name) const
    {
        // QStringList::value(0) yields an empty string for an event that has no parameters, so
        // such an event still adds one entry.
        QStringList firsts;
        for (const AnalyticsEvent& event : analyticsUseCase->named(QString::fromLatin1(name)))
            firsts << event.params.value(0);
        return firsts;
    }

    std::unique_ptr<QWidget> window = localizedWindow();
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::vector<std::unique_ptr<QWidget>> views;
};

QString storedEntry(int index, const QString& name)
{
    return QStringLiteral(
               R"({"index":%1,"pjName":"%2","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.%3","ssid":"AP-%3","uniqInfo":"00-1a-ff-01-02-0%3","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1})")
        .arg(index)
        .arg(name)
        .arg(index + 1);
}

TEST_F(ScreenAnalyticsTest, TheCodeViewsConnectReportsTheConnectionCodeMethod)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    ConnectionCodeViewModel::States viewStates{states().connectionState, states().connectionMethod,
                                               states().connectionStandby, states().visiblePjHistory};
    auto* view = keep(std::make_unique<ConnectionCodeView>(
        std::make_unique<ConnectionCodeViewModel>(viewStates, ConnectionViewRequests::of(*manager, tasks), analytics,
                                                  [] { return false; }),
        window.get(), window.get()));
    ASSERT_TRUE(until([&] { return view->field()->input()->hasFocus(); }));
    QTest::keyClicks(view->field()->input(), codeOf("Room A"));
    EXPECT_TRUE(reported("ConnectButton").isEmpty()) << "typing reports nothing";
    QTest::mouseClick(view->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    ASSERT_EQ(analyticsUseCase->named("ConnectButton").size(), 1);
    // Reported after the request started.
    EXPECT_EQ(analyticsUseCase->named("ConnectButton")[0].params, QStringList({"ConnectionCode", "Connecting"}));
}

TEST_F(ScreenAnalyticsTest, TheAddressTabsConnectReportsTheAddressMethodAndLeavingReportsTheMainScreen)
{
    // The first two parts of an address take two digits.
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", "127.10.0.1"}})}}});
    // The screen is first set to another page, so the later "Main" can only come from this page
    // leaving.
    analytics->sendScreenView(QStringLiteral("AnotherConnection"));
    IpAddressTabViewModel::States tabStates{states().connectionState, states().connectionMethod,
                                            states().connectionStandby};
    // Counts calls to the back callback, which the page makes on its own once connected.
    int backs = 0;
    auto* view = keep(std::make_unique<AnotherConnectionView>(
        std::make_unique<IpAddressTabViewModel>(tabStates, ConnectionViewRequests::of(*manager, tasks), analytics,
                                                QStringLiteral("IP address is invalid.")),
        analytics, [&] { ++backs; }, window.get(), window.get()));
    ASSERT_TRUE(until([&] { return view->tab()->field(0)->hasFocus(); }));
    // Characters are sent one at a time to whichever widget has focus, so focus moving between
    // segment fields is followed.
    for (QChar c : QStringLiteral("127.10.0.1"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::mouseClick(view->tab()->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !reported("ConnectButton").isEmpty(); }));
    EXPECT_EQ(reported("ConnectButton"), QStringList{"IPAddress"});

    // Connected, the page leaves by itself back to the main screen.
    ASSERT_TRUE(until([&] { return backs == 1; }));
    EXPECT_EQ(analytics->screenName(), u"Main");
}

TEST_F(ScreenAnalyticsTest, AHistoryRowReportsItsConnectSharingDisconnectAndPins)
{
    appOption->option.isShowHistory = true;
    QStringList entries;
    // Five stored rows, Room A to Room E, with indexes 0 to 4. Only Room A is also served as a
    // live projector.
    for (int i = 0; i < 5; ++i)
        entries.append(storedEntry(i, QStringLiteral("Room %1").arg(QChar('A' + i))));
    historyFile->content = "[" + entries.join(',') + "]";
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // Builds the view model for each history row the list asks for, all sharing the same states,
    // manager, dialogs and tasks.
    auto makeRow = [this](int itemId) {
        ConnectionHistoryListItemViewModel::Dependencies deps{list,
                                                              states().connectionState,
                                                              states().disconnectButton,
                                                              states().connectionSharing,
                                                              ConnectionViewRequests::of(*manager, tasks),
                                                              manager->connectionHistoryListManager(),
                                                              dialogs.get(),
                                                              appOption,
                                                              analytics,
                                                              tasks};
        return std::make_unique<ConnectionHistoryListItemViewModel>(itemId, std::move(deps));
    };
    auto* view = keep(std::make_unique<ProjectorListView>(
        list, makeRow,
        HistoryRowTexts{"Connect", "Cancel", "Disconnect", "Connected", "Share", "Stop", "Nickname", "Connecting..."},
        QStringLiteral("History"), window.get()));
    const auto rowNamed = [view](const QString& name) -> ConnectionHistoryListItem* {
        for (auto* row : view->rows())
            if (row->viewModel().row() && row->viewModel().row()->connectionHistoryInfo.pjName == name)
                return row;
        return nullptr;
    };
    // The condition is never true, so this simply waits 300 ms for the list to fill from the
    // stored history.
    until([] { return false; }, 300ms);

    ConnectionHistoryListItem* row = rowNamed(QStringLiteral("Room A"));
    ASSERT_NE(row, nullptr);
    hover(row, true);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !reported("ConnectButton").isEmpty(); }));
    EXPECT_EQ(reported("ConnectButton"), QStringList{"History"});
    // Waits until the disconnect button is enabled as well, so the later disconnect click is not
    // ignored.
    ASSERT_TRUE(until([&] { return state() == Case::connected && states().disconnectButton->state()->enable; }));
    hover(row, false);

    row = view->rows().first();
    // The two share clicks start and then stop sharing, and the next click on the row's button
    // disconnects. That gives three ConnectedScreen reports in this order.
    QTest::mouseClick(row->shareButton(), Qt::LeftButton);
    QTest::mouseClick(row->shareButton(), Qt::LeftButton);
    QTest::mouseClick(row->buttonSlot()->button(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    EXPECT_EQ(reported("ConnectedScreen"), QStringList({"StartSharing", "StopSharing", "Disconnect"}));

    // Four pins are taken; the fifth is refused and still reports what the user asked for.
    analyticsUseCase->events.clear();
    for (int i = 0; i < 5; ++i) {
        row = rowNamed(QStringLiteral("Room %1").arg(QChar('A' + i)));
        hover(row, true);
        ASSERT_TRUE(until([&] { return row->pinButton()->isVisibleTo(row); }));
        const int before = int(analyticsUseCase->events.size());
        QTest::mouseClick(row->pinButton(), Qt::LeftButton);
        // Each pin click is finished only when no task runs and at least one new event has
        // arrived.
        ASSERT_TRUE(until([&] { return tasks->running() == 0 && int(analyticsUseCase->events.size()) > before; }));
        hover(row, false);
    }
    EXPECT_EQ(dialogs->take(),
              QStringList{"DialogType.information: You can pin up to 4 projectors.Unpin a projector and try again."});
    // Room B was pinned in the loop, so clicking its pin again unpins it. This adds "Unpinned"
    // after five "Pinned", one of which came from the refused fifth pin.
    row = rowNamed(QStringLiteral("Room B"));
    ASSERT_TRUE(row->viewModel().row()->connectionHistoryInfo.isPinned);
    hover(row, true);
    QTest::mouseClick(row->pinButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return tasks->running() == 0; }));
    EXPECT_EQ(reported("ConnectedScreen"), QStringList({"Pinned", "Pinned", "Pinned", "Pinned", "Pinned", "Unpinned"}));
}

} // namespace screen_analytics_test
