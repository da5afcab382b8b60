// The settings page's controls: switches change only the screen's values, act only while no
// connection is under way, and the band list works in every state.
#include "UI/View/setting_view.h"
#include "UI/Widget/switch_button.h"
#include "Utility/async_event.h"
#include "testing/fake_app_option.h"
#include "testing/log_capture.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Starts the page over fake stored options with no connection. The manager gets the options, fake
// analytics, the connection notifier and the lasting tasks, and the view counts its back calls.
// SetUp waits until the manager's values equal the stored options before any test acts.
class SettingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mbps4 band here is what the band list later shows as "4Mbps", and resident-app
        // starts on.
        options->option = AppOption{false, false, BandwidthControl::mbps4, true, true};
        SettingViewManager::Dependencies d;
        d.options = options;
        d.analytics = fakeAnalyticsManager();
        d.connectionState = connectionState;
        d.lastingTasks = lastingTasks;
        manager = std::make_shared<SettingViewManager>(std::move(d));
        window = localizedWindow();
        view = new SettingView(
            manager, [this] { ++backs; }, {}, {}, lastingTasks, window.get());
        window->show();
        // The stored options reach the screen after its first frame.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager->values().state() == options->option; }, 2000));
    }
    // Returns null when no switch has that object name.
    SwitchButton* switchNamed(const char* name) { return view->findChild<SwitchButton*>(QString::fromLatin1(name)); }

    std::shared_ptr<FakeAppOption> options = std::make_shared<FakeAppOption>();
    std::shared_ptr<ConnectionStateNotifier> connectionState = std::make_shared<ConnectionStateNotifier>();
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::shared_ptr<SettingViewManager> manager;
    std::unique_ptr<QWidget> window;
    SettingView* view = nullptr;
    int backs = 0;
};

// The stored options arrive once they are let go.
struct HeldOptions : FakeAppOption {
    AsyncEvent read;
    int reads = 0;
    QCoro::Task<AppOption> getAppOption() override
    {
        ++reads;
        co_await read.wait();
        co_return option;
    }
};

} // namespace

// The page goes (the window closes) before the stored options have arrived: the load ends in
// the lasting tasks, and the manager goes once it has.
TEST(SettingViewGoing, DuringTheLoad)
{
    ErrorLogCapture errors;
    auto options = std::make_shared<HeldOptions>();
    auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    SettingViewManager::Dependencies d;
    d.options = options;
    d.analytics = fakeAnalyticsManager();
    d.connectionState = std::make_shared<ConnectionStateNotifier>();
    d.lastingTasks = lastingTasks;
    auto manager = std::make_shared<SettingViewManager>(std::move(d));
    std::weak_ptr<SettingViewManager> gone = manager;
    auto window = localizedWindow();
    // The view takes the only strong reference to the manager, so the weak reference shows when it
    // has gone.
    new SettingView(std::move(manager), {}, {}, {}, lastingTasks, window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options->reads == 1; }, 2000)) << "the first frame starts the load";

    window.reset();
    // The load still suspended on the read is the single handed-on task.
    EXPECT_EQ(lastingTasks->running(), 1) << "the load is handed on, not dropped";
    EXPECT_FALSE(gone.expired());
    options->read.set();
    waitForTask(lastingTasks->waitForAll());
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(errors.lines, std::vector<std::string>{}) << "nothing was left running at a disposal";
}

TEST_F(SettingViewTest, SwitchesChangeTheScreenOnly)
{
    EXPECT_TRUE(switchNamed("keepRunningSwitch")->value());
    QTest::mouseClick(switchNamed("keepRunningSwitch"), Qt::LeftButton);
    EXPECT_FALSE(switchNamed("keepRunningSwitch")->value());
    // The manager's values follow the switch while the stored option stays unchanged, so nothing
    // is written back.
    EXPECT_FALSE(manager->values().state().isResidentApp);
    EXPECT_TRUE(options->option.isResidentApp);
    EXPECT_EQ(view->findChild<QComboBox*>("bandChoice")->currentText(), u"4Mbps");
}

TEST_F(SettingViewTest, TheRowsChevronsPointTheOtherWayRightToLeft)
{
    // Points asset loading at the test assets so the chevron images can load.
    qputenv("ZT_ASSET_DIR", ZT_TEST_ASSET_DIR);
    // Index 0 holds the left-to-right images and index 1 the right-to-left ones, taken from the
    // bool comparison.
    QList<QImage> chevrons[2];
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const auto page = localizedWindow();
        page->setLayoutDirection(direction);
        auto* settings = new SettingView(manager, {}, {}, {}, lastingTasks, page.get());
        for (const QLabel* chevron : settings->findChildren<QLabel*>(QStringLiteral("nextPageChevron")))
            chevrons[direction == Qt::RightToLeft].append(chevron->pixmap().toImage());
    }
    ASSERT_EQ(chevrons[0].size(), 2) << "the save-location and version rows";
    ASSERT_EQ(chevrons[1].size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(chevrons[0].at(i).isNull());
        // An image that equals its own mirror would make the mirror check below pass in either
        // case.
        EXPECT_NE(chevrons[0].at(i), chevrons[0].at(i).mirrored(true, false)) << "a chevron that shows its way";
        EXPECT_EQ(chevrons[1].at(i), chevrons[0].at(i).mirrored(true, false));
    }
}

TEST_F(SettingViewTest, WhileConnectedOnlyTheBandCanChange)
{
    connectionState->connected();
    for (const char* name : {"usageSurveySwitch", "shareOnConnectSwitch", "keepRunningSwitch", "showHistorySwitch"}) {
        const bool before = switchNamed(name)->value();
        QTest::mouseClick(switchNamed(name), Qt::LeftButton);
        EXPECT_EQ(switchNamed(name)->value(), before) << name;
    }
    EXPECT_FALSE(view->findChild<QWidget*>("saveLocationRow")->isEnabled());
    auto* band = view->findChild<QComboBox*>("bandChoice");
    EXPECT_TRUE(band->isEnabled());
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal
    // is sent by hand to act as a pick.
    band->setCurrentIndex(band->findData(int(BandwidthControl::mbps25)));
    emit band->activated(band->currentIndex());
    EXPECT_EQ(manager->values().state().projectionBand, BandwidthControl::mbps25);

    // Once disconnected, the save-location row is enabled again.
    connectionState->disconnect();
    EXPECT_TRUE(view->findChild<QWidget*>("saveLocationRow")->isEnabled());
}
