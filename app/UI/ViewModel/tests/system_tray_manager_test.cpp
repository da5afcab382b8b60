// The tray icon and its menu following the keep-running option, the connection state and
// the history; its clicks and the delayed show and hide of the window.
#include "UI/State/connection_state.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include "l10n/lookup_app_localizations.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace system_tray_manager_test {

// Builds a history row with a uniqInfo and IP derived from its name and index. For example,
// entry(1, "Lab") gives uniq-Lab and 192.168.0.11.
ConnectionHistoryInfo entry(int index, QString name, QString nickname = {})
{
    ConnectionHistoryInfo info;
    info.index = index;
    info.pjName = std::move(name);
    info.nickname = std::move(nickname);
    info.uniqInfo = QStringLiteral("uniq-") + info.pjName;
    info.ipAddress = QStringLiteral("192.168.0.%1").arg(10 + index);
    return info;
}

// Wires fakes into a SystemTrayManager and inits it with English strings and two callbacks. One
// connects to a history row and the other disconnects; each appends to requests so tests can see
// what a click asked for.
struct TrayFixture {
    std::shared_ptr<FakeTrayDriver> tray = std::make_shared<FakeTrayDriver>();
    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    std::shared_ptr<ConnectionStateNotifier> state = std::make_shared<ConnectionStateNotifier>();
    std::shared_ptr<ManagedConnectionInfoListState> history = std::make_shared<ManagedConnectionInfoListState>();
    std::shared_ptr<FakeAnalyticsUseCase> events = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics = fakeAnalyticsManager(events);
    SystemTrayManager manager{tray, window, analytics, QStringLiteral("/icons/qomb_icon.ico"), state, history};
    QStringList requests;

    TrayFixture()
    {
        manager.init(lookupAppLocalizations(AppLocale(QStringLiteral("en"))),
                     {[this](ManagedConnectionInfo row) -> QCoro::Task<> {
                          requests << QStringLiteral("history %1").arg(row.connectionHistoryInfo.pjName);
                          co_return;
                      },
                      [this]() -> QCoro::Task<> {
                          requests << QStringLiteral("disconnect");
                          co_return;
                      }});
    }

    // Dereferences the fake's lookup, so the key must be in the current menu.
    const TrayMenuItem& item(const char* key) const { return *tray->item(QString::fromLatin1(key)); }
    // Sends the click by the item's id as the driver would, then waits for the manager's pending
    // work so requests and events are in place.
    void click(const char* key)
    {
        tray->listener->onTrayMenuItemClick(item(key).id);
        waitForTask(manager.waitForPending());
    }
};

TEST(SystemTray, IconExistsOnlyWhileKeepRunningIsOn)
{
    TrayFixture f;
    // No tray icon before keep running is turned on.
    EXPECT_FALSE(f.tray->shown);
    f.manager.updateRedidentOption(true);
    EXPECT_TRUE(f.tray->shown);
    EXPECT_EQ(f.tray->icon, u"/icons/qomb_icon.ico");
    EXPECT_EQ(f.tray->toolTip, u"Zelvo Tavlo");
    QStringList keys;
    for (const TrayMenuItem& item : f.tray->menu)
        keys << (item.isSeparator ? QStringLiteral("-") : item.key);
    // Five entries, with the separator written as "-", between disconnect and exit.
    EXPECT_EQ(keys, QStringList({"open_app", "connect_last_pj", "disconnect_pj", "-", "exit_app"}));
    EXPECT_EQ(f.item("open_app").label, u"Open Zelvo Tavlo");
    EXPECT_EQ(f.item("exit_app").label, u"Exit Zelvo Tavlo");

    // Turning keep running off removes the icon and leaves the manager inactive.
    f.manager.updateRedidentOption(false);
    EXPECT_FALSE(f.tray->shown);
    EXPECT_FALSE(f.manager.isTrayActive());
}

TEST(SystemTray, MenuFollowsConnectionStateHistoryAndHistoryOption)
{
    TrayFixture f;
    f.history->init({entry(0, "Hall", "Big hall"), entry(1, "Lab")});
    f.manager.updateRedidentOption(true);
    // Entries exist, but with the history option off the item stays disabled and keeps its generic
    // label.
    EXPECT_FALSE(f.item("connect_last_pj").enabled) << "history option off";
    EXPECT_EQ(f.item("connect_last_pj").label, u"Connect to last projector");

    f.manager.updateHistoryOption(true);
    EXPECT_TRUE(f.item("connect_last_pj").enabled);
    // Index 0 is the most recent entry, and its nickname "Big hall" is used in place of its name
    // "Hall".
    EXPECT_EQ(f.item("connect_last_pj").label, u"Connect to Big hall projector") << "the most recent entry's nickname";
    EXPECT_FALSE(f.item("disconnect_pj").enabled);

    using N = ConnectionStateNotifier;
    // Each state is applied in turn to the same manager, then both items are checked. Connect-last
    // stays enabled through connected, and disconnect is enabled only while connected.
    const struct {
        std::function<void(N&)> set;
        bool connectLast;
        bool disconnect;
    } cases[] = {
        {&N::connecting, false, false},
        {&N::connected, true, true},
        {&N::disconnecting, false, false},
        {&N::canceling, false, false},
        {&N::canceled, true, false},
        // A failed attempt leaves the way back to the last projector open ...
        {[](N& n) { n.connectionError(QStringLiteral("failed")); }, true, false},
        {[](N& n) { n.connectionCodeError(QStringLiteral("no such code")); }, true, false},
        {&N::wifiChangeError, true, false},
        // ... an attempt still waiting on the user does not.
        {&N::keywordError, false, false},
        {[](N& n) { n.ipAddressConnectionError(QStringLiteral("unreachable")); }, false, false},
        {&N::disconnect, true, false},
    };
    for (const auto& c : cases) {
        c.set(*f.state);
        EXPECT_EQ(f.item("connect_last_pj").enabled, c.connectLast) << f.state->state()->toString().toStdString();
        EXPECT_EQ(f.item("disconnect_pj").enabled, c.disconnect) << f.state->state()->toString().toStdString();
    }

    // Clearing the history drops the last row, so connect-last is disabled even in the idle state
    // left by disconnect.
    f.history->clear();
    EXPECT_FALSE(f.manager.lastHistoryRow().has_value()) << "an empty history clears the last row";
    EXPECT_FALSE(f.item("connect_last_pj").enabled);
}

TEST(SystemTray, MenuItemsActAndReport)
{
    TrayFixture f;
    f.history->init({entry(0, "Hall")});
    f.manager.updateHistoryOption(true);
    f.manager.updateRedidentOption(true);

    f.click("connect_last_pj");
    // The row passed is entry 0, so the request names "Hall".
    EXPECT_EQ(f.requests, QStringList({"history Hall"}));

    // Connected first, so disconnect is enabled for the click.
    f.state->connected();
    f.click("disconnect_pj");
    EXPECT_EQ(f.requests.last(), u"disconnect");

    f.click("exit_app");
    EXPECT_TRUE(f.window->calls.contains("close"));

    // Exit added no request, so two requests remain after the unknown id.
    f.tray->listener->onTrayMenuItemClick(999);
    EXPECT_EQ(f.requests.size(), 2) << "an unknown id is ignored";

    QStringList reported;
    for (const AnalyticsEvent& event : f.events->named(QStringLiteral("SelectTrayItem")))
        reported << event.params.first();
    // Each click reports its item in click order. Connect-last also reports a ConnectButton event
    // from History.
    EXPECT_EQ(reported, QStringList({"ConnectPreviousPJ", "Disconnect", "ExitApp"}));
    ASSERT_EQ(f.events->named(QStringLiteral("ConnectButton")).size(), 1);
    EXPECT_EQ(f.events->named(QStringLiteral("ConnectButton")).first().params.first(), u"History");

    // A right click pops the menu up once.
    f.tray->listener->onTrayIconRightMouseDown();
    EXPECT_EQ(f.tray->popUps, 1);
}

TEST(SystemTray, WindowShowsAfterReadyAndTheDelayAndHidesAfterTheDelay)
{
    TrayFixture f;
    f.manager.updateRedidentOption(true);
    // Starts minimized so the check below can see it restored.
    f.window->minimized = true;
    f.tray->listener->onTrayIconMouseDown();
    // Waits past the delay while the window is not ready: nothing may be shown yet.
    QTest::qWait(SystemTrayManager::kWindowDelayMs + 50);
    EXPECT_FALSE(f.window->visible) << "not before the window is ready";

    QElapsedTimer sinceReady;
    sinceReady.start();
    f.window->markReady();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->visible; }, 10 * SystemTrayManager::kWindowDelayMs));
    // Shown no sooner than half the delay after ready, which leaves slack for timer jitter.
    EXPECT_GE(sinceReady.elapsed(), SystemTrayManager::kWindowDelayMs / 2) << "not before the delay";
    EXPECT_FALSE(f.window->minimized) << "restored first";

    f.manager.hideAppWindow();
    // Hiding is delayed as well: right after the call the window is still visible.
    EXPECT_TRUE(f.window->visible);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.window->visible; }, 1000));
}

} // namespace system_tray_manager_test
