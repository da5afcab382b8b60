/*
 * Exercises GoogleAnalyticsManager against fakes: the analytics use case records each event's name
 * and params along with a stored connection count, while system info and the save-location use
 * case return fixed values. The manager receives its dependencies from a factory whose clock reads
 * the fixture's now field, so tests move time by changing that field. SetUp awaits initialize()
 * before any test runs. Each test then calls a send method and checks the last recorded event's
 * params, or checks that no event was recorded.
 */
#include "UI/ViewModel/google_analytics_manager.h"
#include "testing/fake_analytics.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace google_analytics_manager_test {

using Event = AnalyticsEvent;

// Fixed brand and model, which sendDeviceInfo is expected to report as "Maker" and "Unknown".
struct FakeSystemInfo : WindowsSystemInfoGatewayInterface {
    QString getBrandName() override { return "Maker"; }
    QString getModelName() override { return "Unknown"; }
};

// Only the default folder path carries a value; FolderPathRule compares against this exact string.
struct FakeSaveLocation : SelectSaveLocationUseCaseIF {
    QCoro::Task<QString> getAppDefaultFolderPath() override { co_return QStringLiteral("C:\\Docs\\Zelvo Tavlo"); }
    QCoro::Task<QString> getFolderPath() override { co_return QString(); }
    QCoro::Task<> setFolderPath(QString) override { co_return; }
    QCoro::Task<bool> checkValidFolderPath(QString) override { co_return true; }
};

class GoogleAnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = useCase;
            d.appInitializeUseCase = appInitialize;
            d.makeSystemInfoGateway = [] { return std::make_unique<FakeSystemInfo>(); };
            d.makeSelectSaveLocationUseCase = [] { return std::make_unique<FakeSaveLocation>(); };
            // The clock captures this and returns the field on each call, so later changes to now
            // are seen by the manager.
            d.now = [this] { return now; };
            return d;
        });
        // initialize must finish before a test starts; after it, consent is already true and
        // events are recorded.
        QCoro::waitFor(manager->initialize());
    }

    Event last() const { return useCase->events.back(); }

    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<FakeAppInitialize> appInitialize = std::make_shared<FakeAppInitialize>();
    // Fixed start time; ConnectTimeIsCappedAndOnlyPositive advances it by each case's elapsed
    // milliseconds.
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    std::unique_ptr<GoogleAnalyticsManager> manager;
};

TEST_F(GoogleAnalyticsManagerTest, ConsentReadAtStartOpensTheQueue)
{
    EXPECT_TRUE(manager->isAgreedUsageSurvey());
    manager->sendOpenVersionInfoEvent();
    ASSERT_EQ(useCase->events.size(), 1);
    EXPECT_EQ(last().name, "OpenVersionInfo");
    EXPECT_EQ(last().params, QStringList{"Open"});
}

TEST_F(GoogleAnalyticsManagerTest, WithoutConsentNothingIsQueuedButTheCountStillGrows)
{
    // With collection disabled, no event is recorded, yet storedCount still goes from 0 to 1.
    manager->setAnalyticsCollectionEnabled(false);
    QCoro::waitFor(manager->sendConnected(ConnectionMethodState::connectionCode, false, true, false));
    EXPECT_TRUE(useCase->events.isEmpty());
    EXPECT_EQ(useCase->storedCount, 1u);
}

TEST_F(GoogleAnalyticsManagerTest, ConnectionEventCarriesCountsAndResetsTheFailedCount)
{
    for (int i = 0; i < 3; ++i)
        manager->incrementConnectionFailedCount();
    // After three failures, the first connection event carries count "1" and failed count "3". The
    // next carries "2" and "0", because the failed count resets after its event.
    QCoro::waitFor(manager->sendConnected(ConnectionMethodState::connectionHistory, true, false, true));
    EXPECT_EQ(last().name, "Connection");
    EXPECT_EQ(last().params, (QStringList{"History", "true", "1", "3", "true", "SimpleAP"}));

    // Pinned is always "false" for the code and address methods.
    QCoro::waitFor(manager->sendConnected(ConnectionMethodState::ipAddress, false, true, true));
    EXPECT_EQ(last().params, (QStringList{"IPAddress", "false", "2", "0", "false", "Infrastructure"}));

    // A connection happened: no event at exit.
    QCoro::waitFor(manager->sendTerminateWithoutConnection(true));
    EXPECT_EQ(last().name, "Connection");
}

TEST_F(GoogleAnalyticsManagerTest, ExitWithoutConnection)
{
    manager->incrementConnectionFailedCount();
    // The stored count is preset to 7. The exit event reports 7, not 8, together with one failure,
    // so exiting does not add to the count.
    useCase->storedCount = 7;
    QCoro::waitFor(manager->sendTerminateWithoutConnection(false));
    EXPECT_EQ(last().name, "TerminateWithoutConnection");
    EXPECT_EQ(last().params, (QStringList{"None", "false", "7", "1", "false", "None"}));
}

TEST_F(GoogleAnalyticsManagerTest, ConnectTimeIsCappedAndOnlyPositive)
{
    // Elapsed time is reported in whole seconds. 500 ms gives nothing, 1500 ms gives "1", and
    // 172800000 ms (172800 s) is capped to "86400".
    const std::vector<std::tuple<qint64, std::optional<QString>>> cases = {
        {500, std::nullopt}, {1500, QStringLiteral("1")}, {172800000, QStringLiteral("86400")}};
    for (const auto& [elapsedMs, expected] : cases) {
        useCase->events.clear();
        manager->getConnectedTime();
        now = now.addMSecs(elapsedMs);
        manager->sendConnectTimeEvent();
        if (expected) {
            ASSERT_EQ(useCase->events.size(), 1);
            EXPECT_EQ(last().params, QStringList{*expected});
        } else {
            EXPECT_TRUE(useCase->events.isEmpty());
        }
        // The start is forgotten: a second report sends nothing.
        manager->sendConnectTimeEvent();
        EXPECT_EQ(useCase->events.size(), expected ? 1 : 0);
    }
}

TEST_F(GoogleAnalyticsManagerTest, ConnectionStateWord)
{
    // The state word follows updateConnectionState. The tag event still reports Disconnected, and
    // "room" matching a candidate gives HistoryInput, while "Room" against {"room"} gives
    // DirectInput, so the match is case-sensitive. The other-method button reports "false" when
    // connected and "true" when disconnected.
    manager->updateConnectionState(ConnectionViewStatus::connecting);
    manager->sendConnectButtonEvent("ConnectionCode");
    EXPECT_EQ(last().params, (QStringList{"ConnectionCode", "Connecting"}));
    QCoro::waitFor(manager->sendTagNameEvent("room", {"room", "lab"}));
    EXPECT_EQ(last().params, (QStringList{"4", "2", "HistoryInput", "Disconnected"}));

    manager->updateConnectionState(ConnectionViewStatus::connected);
    manager->sendButtonAnotherConnectionMethodEvent(1);
    EXPECT_EQ(last().params, (QStringList{"false", "Connected"}));
    manager->updateConnectionState(ConnectionViewStatus::disconnected);
    manager->sendButtonAnotherConnectionMethodEvent(1);
    EXPECT_EQ(last().params, (QStringList{"true", "Disconnected"}));
    QCoro::waitFor(manager->sendTagNameEvent("Room", {"room"}));
    EXPECT_EQ(last().params[2], "DirectInput");
}

TEST_F(GoogleAnalyticsManagerTest, LabelMappings)
{
    // Six bands have labels, and mbps1 and the slower ones fall to "Unknown", as does the unmapped
    // tray key "settings".
    const std::vector<std::pair<BandwidthControl, QString>> bands = {
        {BandwidthControl::noControl, "Auto"}, {BandwidthControl::mbps25, "25Mbps"},
        {BandwidthControl::mbps15, "15Mbps"},  {BandwidthControl::mbps7, "7Mbps"},
        {BandwidthControl::mbps4, "4Mbps"},    {BandwidthControl::mbps2, "2Mbps"},
        {BandwidthControl::mbps1, "Unknown"},  {BandwidthControl::kbps512, "Unknown"},
        {BandwidthControl::kbps256, "Unknown"}};
    for (const auto& [band, label] : bands)
        EXPECT_EQ(GoogleAnalyticsManager::bandLabel(band), label);

    const std::vector<std::pair<QString, QString>> tray = {{"open_app", "OpenAppFromTrayItem"},
                                                           {"connect_last_pj", "ConnectPreviousPJ"},
                                                           {"disconnect_pj", "Disconnect"},
                                                           {"exit_app", "ExitApp"},
                                                           {"settings", "Unknown"}};
    for (const auto& [key, item] : tray) {
        manager->sendTraySelectedEvent(key);
        EXPECT_EQ(last().params, QStringList{item});
    }

    const std::vector<std::pair<ConnectFailedStatusGA, QString>> reasons = {
        {ConnectFailedStatusGA::internal, "Internal"},
        {ConnectFailedStatusGA::pjNotFound, "PJNotFound"},
        {ConnectFailedStatusGA::linkupErrorAfterWiFiChanged, "LinkupErrorAfterWifiChanged"},
        {ConnectFailedStatusGA::other, "Other"}};
    for (const auto& [reason, label] : reasons) {
        manager->sendConnectionFailed(ConnectionMethodState::connectionCode, reason, false, true);
        EXPECT_EQ(last().params, (QStringList{"ConnectionCode", label, "false", "SimpleAP"}));
    }
}

TEST_F(GoogleAnalyticsManagerTest, FolderPathRule)
{
    const QString defaultFolder = "C:\\Docs\\Zelvo Tavlo";
    // Nothing until a previous folder is known.
    manager->sendConfirmFolderPathEvent(defaultFolder, true);
    EXPECT_TRUE(useCase->events.isEmpty());

    // Once the previous folder is known, confirming the default path with the flag true gives
    // Default and InitialWizard. A repeat without reading again sends nothing. A different path
    // with the flag false gives Changed and SettingMenu.
    QCoro::waitFor(manager->getPreviousFolderPath(defaultFolder));
    manager->sendConfirmFolderPathEvent(defaultFolder, true);
    EXPECT_EQ(last().params, (QStringList{"Default", "InitialWizard"}));
    manager->sendConfirmFolderPathEvent(defaultFolder, true);
    EXPECT_EQ(useCase->events.size(), 1) << "a second confirmation without reopening sends nothing";

    QCoro::waitFor(manager->getPreviousFolderPath("D:\\Mine"));
    manager->sendConfirmFolderPathEvent("D:\\Mine", false);
    EXPECT_EQ(last().params, (QStringList{"Changed", "SettingMenu"}));
}

TEST_F(GoogleAnalyticsManagerTest, ReceiveCountResetsAfterItsEvent)
{
    manager->incrementReceiveCount();
    manager->incrementReceiveCount();
    // Two receives report "2", and the count then resets, so the next report is "0".
    manager->sendReceiveTwx2CountEvent();
    EXPECT_EQ(last().params, QStringList{"2"});
    manager->sendReceiveTwx2CountEvent();
    EXPECT_EQ(last().params, QStringList{"0"});
    manager->sendDeviceInfo();
    EXPECT_EQ(last().params, (QStringList{"Maker", "Unknown"}));
}

} // namespace google_analytics_manager_test
