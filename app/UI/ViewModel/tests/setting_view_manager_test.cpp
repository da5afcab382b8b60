// The settings screen stores and applies its values only on leaving, and each option
// reaches what follows it: history list, running band, analytics, tray and start with Windows.
#include "Model/UseCase/startup_usecase.h"
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"
#include "UI/ViewModel/setting_view_manager.h"
#include "Utility/async_event.h"
#include "testing/fake_analytics.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// Records each register or unregister request in order, so a test can check both which request the
// startup use case made and that none was made.
struct RecordingStartup : StartupServicetIF {
    QStringList calls;
    void registerStartup() override { calls << "register"; }
    void unregisterStartup() override { calls << "unregister"; }
};

// Opens the settings screen over fake settings, analytics, tray and startup. SetUp seeds three
// stored options, loads the screen and takes the write count at that point as the baseline. Later
// checks compare against it, so only writes made on leaving count.
class SettingViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Consent starts on, so events sent while the screen is open are recorded by the fake use
        // case.
        analyticsUseCase->enabled = true;
        analytics = std::make_shared<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = analyticsUseCase;
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            return d;
        });
        // Analytics setup is awaited before the screen is built and loaded, so it has finished
        // before any screen event is sent.
        waitForTask(analytics->initialize());
        // Keys left unset read as 0. With these three seeds the loaded state is consent on,
        // share-on-connect off, no band control, keep running on and history on, as the first test
        // expects.
        settings->values["ShowProjectorHistory"] = QVariant::fromValue(quint32(1));
        settings->values["ResidentApp"] = QVariant::fromValue(quint32(1));
        settings->values["ResearchUsageSituation"] = QVariant::fromValue(quint32(1));
        // The history starts shown, matching the stored history option. The connected test relies
        // on it staying shown.
        visibleHistory->show();

        SettingViewManager::Dependencies d;
        d.options = options;
        d.analytics = analytics;
        d.connectionState = connectionState;
        d.visibleHistory = visibleHistory;
        // Each call hands the screen three fresh callbacks: reload, stored-entry count and clear.
        // Reload first waits on historyRead when a test has set one, so the storing can be held in
        // the middle.
        d.historyList = [this]() -> QCoro::Task<SettingViewManager::HistoryList> {
            co_return SettingViewManager::HistoryList{[this]() -> QCoro::Task<> {
                                                          // The history file is read as the disk answers.
                                                          if (historyRead)
                                                              co_await historyRead->wait();
                                                          // Counted only after the wait, so a reload held on
                                                          // historyRead does not count yet.
                                                          ++reloads;
                                                      },
                                                      [this] { return storedEntries; }, [this] { ++clears; }};
        };
        // The band, resident and history followers only append what they receive. An empty list
        // means that follower was never called.
        d.setBandwidthControl = [this](BandwidthControl band) { bands << band; };
        d.updateResidentOption = [this](bool on) { trayResident << on; };
        d.updateHistoryOption = [this](bool on) { trayHistory << on; };
        d.startup = startup;
        // Storing on leave runs here, outside the screen's lifetime. leave() waits on this, and
        // the detached test inspects it directly.
        d.lastingTasks = lastingTasks;
        manager = std::make_shared<SettingViewManager>(std::move(d));
        // The unchanged-leave test sees an empty call list after this, so this init makes no
        // register or unregister request.
        waitForTask(startup->init(true));
        waitForTask(manager->load());
        // Writes made while opening form the baseline for later write counts.
        writesAtOpen = settings->writes;
    }

    // manager->leave returns before the storing ends. Waiting on the lasting tasks lets the checks
    // see the stored values and every follower.
    void leave(SettingViewManager::Exit exit = SettingViewManager::Exit::back)
    {
        manager->leave(exit);
        waitForTask(lastingTasks->waitForAll());
    }
    // A key that is absent reads as 0 through QVariant::toUInt.
    quint32 stored(const char* name) const { return settings->values.value(QString::fromLatin1(name)).toUInt(); }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<AppOptionUseCaseIF> options =
        AppOptionUsecaseFactory::makeUsecase(std::make_unique<FakePersistenceService>(settings));
    std::shared_ptr<FakeAnalyticsUseCase> analyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<ConnectionStateNotifier> connectionState = std::make_shared<ConnectionStateNotifier>();
    std::shared_ptr<VisiblePjHistoryNotifier> visibleHistory = std::make_shared<VisiblePjHistoryNotifier>();
    RecordingStartup* startupService = new RecordingStartup;
    std::shared_ptr<StartupUsecase> startup =
        std::make_shared<StartupUsecase>(std::unique_ptr<StartupServicetIF>(startupService), Logger("test"));
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::shared_ptr<AsyncEvent> historyRead;
    std::shared_ptr<SettingViewManager> manager;
    int writesAtOpen = 0;
    int reloads = 0;
    int clears = 0;
    // The entry count the history reports after a reload. One test changes it to 0 and then to 3
    // to decide whether the list is shown.
    int storedEntries = 2;
    QList<BandwidthControl> bands;
    QList<bool> trayResident;
    QList<bool> trayHistory;
};

} // namespace

TEST_F(SettingViewManagerTest, ChangesWaitForLeavingThenReachEveryFollower)
{
    // AppOption order, as the later checks bear out: consent, share-on-connect, band, keep
    // running, history.
    EXPECT_EQ(manager->values().state(), (AppOption{true, false, BandwidthControl::noControl, true, true}));
    manager->setValues(AppOption{false, true, BandwidthControl::mbps7, false, true});
    // Changing values on the screen stores nothing until the screen is left.
    EXPECT_EQ(settings->writes, writesAtOpen);

    // Consent is turned off, so the analytics use case ends up disabled. Keep running is turned
    // off, which gives one unregister and a false to the tray. History stays on, which still
    // reaches the tray as true.
    leave(SettingViewManager::Exit::versionInfo);
    EXPECT_EQ(stored("ResearchUsageSituation"), 0u);
    EXPECT_EQ(stored("ConnectAndProjection"), 1u);
    EXPECT_EQ(stored("ProjectionBand"), quint32(BandwidthControl::mbps7));
    EXPECT_EQ(stored("ResidentApp"), 0u);
    EXPECT_FALSE(analyticsUseCase->enabled);
    EXPECT_EQ(trayResident, QList<bool>{false});
    EXPECT_EQ(trayHistory, QList<bool>{true});
    EXPECT_EQ(startupService->calls, QStringList{"unregister"});
    EXPECT_TRUE(bands.isEmpty()); // no connection: the band waits for the next one
    // The screen was left under the consent it was opened with.
    EXPECT_EQ(analyticsUseCase->named("OpenVersionInfo").size(), 1);
}

// Each case first leaves with consentBefore to settle the screen, then changes consent to
// consentChosen and leaves by the case's exit. The leaving event counts only when the consent held
// on the screen was on. For example, {false, true, back} opens with consent off, so no
// ScreenShareOption is sent even though analytics is enabled afterwards.
TEST_F(SettingViewManagerTest, LeavingReportsUnderTheConsentHeldOnTheScreen)
{
    struct Case {
        bool consentBefore;
        bool consentChosen;
        SettingViewManager::Exit exit;
        const char* event;
        int expected;
    };
    using Exit = SettingViewManager::Exit;
    const Case cases[] = {
        {true, false, Exit::back, "ScreenShareOption", 1},
        {true, false, Exit::versionInfo, "OpenVersionInfo", 1},
        {false, true, Exit::back, "ScreenShareOption", 0},
        {false, true, Exit::versionInfo, "OpenVersionInfo", 0},
    };
    for (const Case& c : cases) {
        analyticsUseCase->events.clear();
        // The empty braces keep the other four fields, so only consent changes.
        manager->setValues(manager->values().state().copyWith(c.consentBefore, {}, {}, {}, {}));
        leave();
        // Drops events from the settling leave, so only the second leave is counted.
        analyticsUseCase->events.clear();

        manager->setValues(manager->values().state().copyWith(c.consentChosen, {}, {}, {}, {}));
        leave(c.exit);
        EXPECT_EQ(analyticsUseCase->named(c.event).size(), c.expected) << c.event << " consent " << c.consentBefore;
        EXPECT_EQ(analyticsUseCase->enabled, c.consentChosen);
    }
}

TEST_F(SettingViewManagerTest, LeavingUnchangedWritesNothing)
{
    leave();
    EXPECT_EQ(settings->writes, writesAtOpen);
    EXPECT_TRUE(startupService->calls.isEmpty());
    // History was left unchanged, so it is neither reloaded nor cleared.
    EXPECT_EQ(reloads + clears, 0);
    // Back always reports the share-on-connect value shown.
    ASSERT_EQ(analyticsUseCase->named("ScreenShareOption").size(), 1);
    // "Disabled" because share-on-connect was never seeded and so loads as off.
    EXPECT_EQ(analyticsUseCase->named("ScreenShareOption")[0].params, QStringList{"Disabled"});
}

// Without a connection, turning history off hides the list and clears it. Turning it on reloads
// the list and shows it only when the reload reports entries.
TEST_F(SettingViewManagerTest, HistoryFollowsWhileIdle)
{
    manager->setValues(manager->values().state().copyWith({}, {}, {}, {}, false));
    leave();
    EXPECT_FALSE(visibleHistory->state());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(stored("ShowProjectorHistory"), 0u);

    // On again: shown only when the stored history has an entry.
    storedEntries = 0;
    manager->setValues(manager->values().state().copyWith({}, {}, {}, {}, true));
    leave();
    // One reload when the option turned on, but with 0 entries the list stays hidden. The
    // off-then-on round with 3 entries that follows shows it.
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(visibleHistory->state());
    manager->setValues(manager->values().state().copyWith({}, {}, {}, {}, false));
    leave();
    storedEntries = 3;
    manager->setValues(manager->values().state().copyWith({}, {}, {}, {}, true));
    leave();
    EXPECT_TRUE(visibleHistory->state());
}

// While connected, the history option is still stored as off, but the list is neither hidden nor
// cleared. The band reaches its follower at once, exactly once.
TEST_F(SettingViewManagerTest, WhileConnectedTheListStaysAndTheBandAppliesAtOnce)
{
    connectionState->connected();
    // A connected state is not idle, so the idle-only history actions are skipped.
    EXPECT_FALSE(manager->isIdle());
    manager->setValues(manager->values().state().copyWith({}, {}, BandwidthControl::mbps2, {}, false));
    leave();
    EXPECT_EQ(stored("ShowProjectorHistory"), 0u);
    EXPECT_TRUE(visibleHistory->state());
    EXPECT_EQ(clears, 0);
    EXPECT_EQ(bands, QList<BandwidthControl>{BandwidthControl::mbps2});
}

// Leaving slides the screen away at once; the storing runs on without it and reaches every
// follower, and the exit's wait on the lasting tasks covers it.
TEST_F(SettingViewManagerTest, StoringRunsOnAfterTheScreenHasGone)
{
    // Hidden first, so seeing it shown later proves the reload ran after the screen was gone.
    visibleHistory->hide();
    // An unset event holds the reload, keeping the storing in progress.
    historyRead = std::make_shared<AsyncEvent>();
    manager->setValues(manager->values().state().copyWith(false, {}, {}, false, true));
    manager->leave(SettingViewManager::Exit::back);
    // Resetting the only strong pointer while the storing is held must destroy the screen.
    std::weak_ptr<SettingViewManager> screen = manager;
    manager.reset();
    EXPECT_TRUE(screen.expired()) << "the storing does not hold the screen";
    // The whole storing is one lasting task.
    EXPECT_EQ(lastingTasks->running(), 1);
    // The tray has not yet heard of keep running: its update comes after the held history reload.
    EXPECT_TRUE(trayResident.isEmpty());

    historyRead->set();
    waitForTask(lastingTasks->waitForAll());
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(visibleHistory->state());
    EXPECT_FALSE(analyticsUseCase->enabled);
    EXPECT_EQ(trayResident, QList<bool>{false});
    EXPECT_EQ(startupService->calls, QStringList{"unregister"});
}

// Errors that end an attempt, cancelled and disconnected count as idle. Connecting, connected,
// canceling, disconnecting, and the keyword and IP-address errors do not.
TEST(SettingViewIdle, SwitchesActOnlyWithoutAConnectionUnderWay)
{
    using Case = ConnectionState::Case;
    for (Case c :
         {Case::wifiChangeError, Case::connectionCodeError, Case::connectionError, Case::canceled, Case::disconnected})
        EXPECT_TRUE(SettingViewManager::isIdle(c)) << int(c);
    for (Case c : {Case::connecting, Case::connected, Case::canceling, Case::disconnecting, Case::keywordError,
                   Case::ipAddressConnectionError})
        EXPECT_FALSE(SettingViewManager::isIdle(c)) << int(c);
}
