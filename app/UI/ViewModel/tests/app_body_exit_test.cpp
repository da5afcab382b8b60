// The exit handler's work, in order, before the window may close: the engine is released,
// the last analytics events are sent, the tray icon is removed.
#include "UI/State/connection_state.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/app_body_view_model.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "testing/connection_manager_road.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/widget_test_support.h"

#include <QCoroTimer>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// ConnectionManagerRoad supplies the engine, the dialogs and the count() and until() helpers.
// order records each step as it happens, and the test compares it as a whole.
class AppBodyExitTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    QStringList order;
};

// Sends the last events as the real sender does: over a few turns of the event loop.
struct FlushingAnalytics : FakeAnalyticsUseCase {
    std::function<void()> onFlushed;
    // The 20 ms sleep means the flush ends on a later turn of the event loop. If the exit handler
    // did not await it, "close" would be recorded before it.
    QCoro::Task<> terminateLogEvent() override
    {
        co_await QCoro::sleepFor(20ms);
        onFlushed();
    }
};

// The base destroy runs before the hook, so the tray already counts as hidden when its removal is
// recorded.
struct RecordingTray : FakeTrayDriver {
    std::function<void()> onDestroy;
    void destroy() override
    {
        FakeTrayDriver::destroy();
        onDestroy();
    }
};

} // namespace

TEST_F(AppBodyExitTest, TheEngineIsReleasedThenAnalyticsSentThenTheTrayIconRemovedAndOnlyThenTheWindowCloses)
{
    engine.writeScenario({{"projectors", {lanProjector(1, "Room A")}}});
    auto flushing = std::make_shared<FlushingAnalytics>();
    // The number of engine uninitialize calls is read at the moment the flush ends. A value of 1
    // shows the engine was released before the analytics finished.
    flushing->onFlushed = [&] {
        order << QStringLiteral("analytics sent, engine released: %1").arg(count("VexaUtils_Uninitialize"));
    };
    auto trayDriver = std::make_shared<RecordingTray>();
    trayDriver->onDestroy = [&] { order << QStringLiteral("tray icon removed"); };
    auto window = std::make_shared<FakeWindowDriver>();
    auto bodyAnalytics = fakeAnalyticsManager(flushing);
    // The tray and the body share one analytics manager built over the flushing fake.
    auto tray = std::make_shared<SystemTrayManager>(trayDriver, window, bodyAnalytics, QStringLiteral("tray.ico"),
                                                    std::make_shared<ConnectionStateNotifier>(),
                                                    std::make_shared<ManagedConnectionInfoListState>());
    AppBodyViewModel body({appOption, std::make_shared<FakeAppInitialize>(), window, tray, bodyAnalytics,
                           [this](std::shared_ptr<ConnectionDialogs>) {
                               return std::make_shared<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
                           },
                           QStringLiteral("en_US"), nullptr, std::make_shared<BackgroundTasks>(Logger("test"))});
    body.setUp(dialogs);
    // The engine must have been initialized once before an exit can release it.
    ASSERT_TRUE(until([&] { return count("VexaUtils_Initialize") == 1; }));
    // The resident option shows the tray icon, which the exit must later remove.
    tray->updateRedidentOption(true);
    ASSERT_TRUE(trayDriver->shown);

    body.exitRequested([&] { order << QStringLiteral("close"); });
    ASSERT_TRUE(until([&] { return order.contains(QStringLiteral("close")); }));
    // The full sequence must match exactly: the flush after the release, the icon removal after
    // the flush, and "close" last.
    EXPECT_EQ(order, QStringList({"analytics sent, engine released: 1", "tray icon removed", "close"}));
    EXPECT_FALSE(trayDriver->shown);

    // A second close while exiting runs nothing again.
    body.exitRequested([&] { order << QStringLiteral("close again"); });
    // Waiting for pending work lets anything the second request started run to its end before the
    // count is checked.
    waitForTask(body.waitForPending());
    EXPECT_EQ(order.size(), 3);
}
