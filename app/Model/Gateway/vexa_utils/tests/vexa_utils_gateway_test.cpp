/*
 * Tests for VexaUtilsGateway, run against FakeVexaUtilsDriver. The fake records each driver call
 * by name, returns scripted results from its results map, and keeps the last records it received.
 * The tests replay engine events through the listeners the gateway registered and check what
 * reaches the handlers. They cover enum mapping by position, the dropping of out-of-range events,
 * the searching flag, the copy-then-delete handling of found projectors, and the order of driver
 * calls.
 */
#include "Model/Gateway/vexa_utils/tests/fake_vexa_utils_driver.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway.h"
#include "Utility/wchar_utils.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// Builds an engine record with every field set. The test below expects these values to read back
// as PjStatus::appUsing, SecurityType::needPassphrase, OtherAppInfo::qomb and randomData "00012".
NativePjInfo nativeProjector()
{
    NativePjInfo native;
    // Zeroing first terminates the wide strings and leaves every unset field at 0, as the engine's
    // own records are assumed to be.
    std::memset(&native, 0, sizeof native);
    native.id = 7;
    toArrayWChar(QStringLiteral("AP-7"), native.ssid);
    toArrayWChar(QStringLiteral("Room 7"), native.name);
    toArrayWChar(QStringLiteral("10.0.0.7"), native.ipAddress);
    // Six bytes that should read back as "00-1a-ff-01-02-03", in lower-case hex joined by dashes.
    const unsigned char uniq[6] = {0x00, 0x1A, 0xFF, 0x01, 0x02, 0x03};
    std::memcpy(native.uniqInfo, uniq, 6);
    native.pjStatus = 3;
    native.securityType = 2;
    native.needKeyword = 1;
    native.isFindManualMode = 1;
    native.isFindEasyMode = 2; // anything but 1 reads as false
    // A negative value is not 1, so it must read as false.
    native.bNetworkPathWireless = -1;
    native.randomData[0] = '0';
    native.randomData[1] = '0';
    native.randomData[2] = '0';
    native.randomData[3] = '1';
    native.randomData[4] = '2';
    native.otherAppInfo = 3;
    native.nDorvVersion = 2;
    return native;
}

// Each test gets a new gateway and fake, with handlers that write one text line per event into
// events.
class VexaUtilsGatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gateway owns the fake. The raw pointer stays valid only as long as gateway exists.
        auto fake = std::make_unique<FakeVexaUtilsDriver>();
        driver = fake.get();
        VexaUtilsGatewayHandlers handlers;
        handlers.searchEnd = [this](SearchResult r) { events.push_back(toString(r)); };
        handlers.pjInfoFound = [this](PjInfoPtr p) {
            found.push_back(p);
            // Records how many records had already been deleted when the handler ran. This shows
            // whether deletion comes before the hand-on.
            deletedWhenHandedOn.push_back(driver->deleted.size());
            events.push_back(QStringLiteral("found"));
        };
        handlers.connected = [this] { events.push_back(QStringLiteral("connected")); };
        handlers.connectFailed = [this](ConnectFailedReason r, std::int32_t detail) {
            events.push_back(toString(r) + QStringLiteral(" ") + QString::number(detail));
        };
        handlers.disconnected = [this](DisconnectReason r) { events.push_back(toString(r)); };
        handlers.notifySuspendOS = [this] { events.push_back(QStringLiteral("suspend")); };
        gateway = std::make_unique<VexaUtilsGateway>(std::move(fake), std::move(handlers), Logger("test"));
    }

    // Owned by gateway; kept for scripting results and inspecting calls.
    FakeVexaUtilsDriver* driver = nullptr;
    std::unique_ptr<VexaUtilsGateway> gateway;
    QStringList events;
    std::vector<PjInfoPtr> found;
    std::vector<std::size_t> deletedWhenHandedOn;
};

// A negative result stops initialize before either listener is registered. Zero or more registers
// both, search first.
TEST_F(VexaUtilsGatewayTest, InitializeRegistersListenersOnlyForANonNegativeResult)
{
    driver->results["Initialize"] = -1;
    EXPECT_EQ(gateway->initialize(QStringLiteral("en")), -1);
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"Initialize"}));

    driver->calls.clear();
    driver->results["Initialize"] = 2;
    EXPECT_EQ(gateway->initialize(QStringLiteral("en")), 2);
    EXPECT_EQ(driver->calls,
              (std::vector<std::string>{"Initialize", "SetSearchEventListener", "SetConnectEventListener"}));
}

// Engine numbers are positions in the enums. Search ends 0 to 2, connect failures 0 to 7 and
// disconnects 0 to 4 are in range; anything past them, or negative, is logged and dropped. The two
// connect events with no handler raise nothing.
TEST_F(VexaUtilsGatewayTest, EngineNumbersMapByPositionAndOutOfRangeEventsAreDropped)
{
    gateway->initialize(QStringLiteral("en"));
    struct Case {
        std::function<void()> play;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {[&] { driver->search.searchEnd(0); }, QStringLiteral("SearchResult.success")},
        {[&] { driver->search.searchEnd(2); }, QStringLiteral("SearchResult.errorNicNotFound")},
        {[&] { driver->search.searchEnd(3); }, std::nullopt},
        {[&] { driver->search.searchEnd(-1); }, std::nullopt},
        {[&] { driver->connect.connectFailed(1, 42); }, QStringLiteral("ConnectFailedReason.illegalKeyword 42")},
        {[&] { driver->connect.connectFailed(7, -3); }, QStringLiteral("ConnectFailedReason.other -3")},
        {[&] { driver->connect.connectFailed(8, 0); }, std::nullopt},
        {[&] { driver->connect.disconnected(0); }, QStringLiteral("DisconnectReason.none")},
        {[&] { driver->connect.disconnected(4); }, QStringLiteral("DisconnectReason.other")},
        {[&] { driver->connect.disconnected(5); }, std::nullopt},
        {[&] { driver->connect.connected(); }, QStringLiteral("connected")},
        {[&] { driver->connect.notifySuspendOS(); }, QStringLiteral("suspend")},
        {[&] { driver->connect.multiClientConnected(); }, std::nullopt},
        {[&] { driver->connect.becomeClientMode(); }, std::nullopt},
    };
    // events is cleared per case, so each case sees only its own output.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        events.clear();
        cases[i].play();
        if (cases[i].expected)
            EXPECT_EQ(events, QStringList{*cases[i].expected}) << "case " << i;
        else
            EXPECT_TRUE(events.isEmpty()) << "case " << i;
    }
}

// Only a start that returns 0 sets the flag, and only an in-range search end clears it. A
// pre-search start leaves it alone.
TEST_F(VexaUtilsGatewayTest, SearchFlagFollowsStartsAndValidSearchEnds)
{
    gateway->initialize(QStringLiteral("en"));
    EXPECT_FALSE(gateway->isSearching());

    driver->results["StartAutoSearch(true)"] = -1;
    gateway->startAutoSearch(true);
    EXPECT_FALSE(gateway->isSearching()) << "a refused search does not count";

    // The fake's default result counts as accepted here, since the flag turns on.
    gateway->startManualSearch(QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(gateway->isSearching());
    driver->search.searchEnd(3);
    EXPECT_TRUE(gateway->isSearching()) << "an out-of-range end changes nothing";
    driver->search.searchEnd(1);
    EXPECT_FALSE(gateway->isSearching());

    gateway->startAutoSearch(false);
    EXPECT_TRUE(gateway->isSearching());
    gateway->startConnectPreSearch(PjInfo{}, ConnectPreSearchInfo{});
    driver->search.searchEnd(0);
    EXPECT_FALSE(gateway->isSearching());
}

// The record is converted, handed back through DeletePjInfo, and only then passed to the handler.
TEST_F(VexaUtilsGatewayTest, FoundProjectorIsCopiedThenReturnedBeforeItIsHandedOn)
{
    gateway->initialize(QStringLiteral("en"));
    NativePjInfo native = nativeProjector();
    // A failing delete does not stop the copy from being handed on.
    driver->results["DeletePjInfo"] = -1; // the result is ignored
    driver->search.pjInfoFound(&native);

    ASSERT_EQ(driver->deleted, std::vector<NativePjInfo*>{&native});
    ASSERT_EQ(found.size(), 1u);
    // A count of 1 at hand-on time shows the delete happened before the handler ran.
    EXPECT_EQ(deletedWhenHandedOn, std::vector<std::size_t>{1});
    const PjInfo& p = *found[0];
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.ssid, QStringLiteral("AP-7"));
    EXPECT_EQ(p.name, QStringLiteral("Room 7"));
    EXPECT_EQ(p.ipAddress, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(p.uniqInfo, QStringLiteral("00-1a-ff-01-02-03"));
    EXPECT_EQ(p.pjStatus, PjStatus::appUsing);
    EXPECT_EQ(p.securityType, SecurityType::needPassphrase);
    EXPECT_TRUE(p.needKeyword);
    EXPECT_TRUE(p.isFindManualMode);
    // The source value 2 is not exactly 1, so it reads as false.
    EXPECT_FALSE(p.isFindEasyMode);
    EXPECT_FALSE(p.bNetworkPathWireless);
    EXPECT_EQ(p.randomData, QStringLiteral("00012"));
    EXPECT_EQ(p.otherAppInfo, OtherAppInfo::qomb);
    EXPECT_EQ(p.nDorvVersion, 2);
}

// An empty address is replaced by kAccessPointIpAddress on the way in. That value is then sent
// back to the engine on connect.
TEST_F(VexaUtilsGatewayTest, ProjectorWithoutAddressGetsTheAccessPointAddress)
{
    gateway->initialize(QStringLiteral("en"));
    NativePjInfo native = nativeProjector();
    std::memset(native.ipAddress, 0, sizeof native.ipAddress);
    driver->search.pjInfoFound(&native);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->ipAddress, kAccessPointIpAddress);

    gateway->startConnect(*found[0], ConnectInfo{}, false);
    EXPECT_EQ(convertArrayWChartoString(driver->lastPjInfo.ipAddress), kAccessPointIpAddress);
}

// Each spoiled field makes the converter throw. The gateway logs the error, still deletes the
// record once, and hands nothing on.
TEST_F(VexaUtilsGatewayTest, ProjectorWithAnOutOfRangeNumberIsReturnedOnceAndNotHandedOn)
{
    gateway->initialize(QStringLiteral("en"));
    const std::vector<std::function<void(NativePjInfo&)>> spoil{
        [](NativePjInfo& n) { n.pjStatus = 8; },
        [](NativePjInfo& n) { n.pjStatus = -1; },
        [](NativePjInfo& n) { n.securityType = 3; },
        [](NativePjInfo& n) { n.otherAppInfo = 4; },
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        NativePjInfo native = nativeProjector();
        spoil[i](native);
        // Cleared per case so each case checks exactly one delete.
        driver->deleted.clear();
        driver->search.pjInfoFound(&native);
        EXPECT_EQ(driver->deleted, std::vector<NativePjInfo*>{&native}) << "case " << i;
    }
    EXPECT_TRUE(found.empty());
}

// Encryption, audio and pen are switched on before every connect. Screen sharing is switched off
// only when a cancel is pending, just before StartConnect.
TEST_F(VexaUtilsGatewayTest, ConnectSequenceSwitchesSharingOffOnlyWhenACancelIsPending)
{
    PjInfo pj;
    pj.id = 4;
    pj.uniqInfo = QStringLiteral("0a-0b");
    ConnectInfo info{ConnectMode::easy, kConnectUserName, QStringLiteral("KEYWORD")};
    driver->results["StartConnect"] = 9;

    EXPECT_EQ(gateway->startConnect(pj, info, false), 9);
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"SetEncryption(true)", "SetAudioTransfer(true)",
                                                       "SetUseInteractivePen(true)", "StartConnect"}));
    // ConnectMode::easy is position 1.
    EXPECT_EQ(driver->lastConnectInfo.connectMode, 1);
    // The user name always comes from kConnectUserName, never from ConnectInfo.
    EXPECT_EQ(convertArrayWChartoString(driver->lastConnectInfo.userName), QStringLiteral("JUVU Okhj"));
    EXPECT_EQ(convertArrayWChartoString(driver->lastConnectInfo.keyword), QStringLiteral("KEYWORD"));
    // Only two bytes are parsed from "0a-0b"; the zero-filled record keeps the rest at 0.
    const unsigned char expectedUniq[6] = {0x0a, 0x0b, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(driver->lastPjInfo.uniqInfo, expectedUniq, 6), 0);

    driver->calls.clear();
    gateway->startConnect(pj, info, true);
    EXPECT_EQ(driver->calls,
              (std::vector<std::string>{"SetEncryption(true)", "SetAudioTransfer(true)", "SetUseInteractivePen(true)",
                                        "SetScreenSharingOnConnect(false)", "StartConnect"}));
}

// The outgoing record copies ids, strings, bytes, enums and flags. otherAppInfo and nDorvVersion
// are not written, so they stay 0 from zero-filling.
TEST_F(VexaUtilsGatewayTest, PjInfoToNativeWritesFlagsAndLeavesAppInfoAndVersionZero)
{
    PjInfo pj;
    pj.id = 11;
    pj.name = QStringLiteral("Proj");
    pj.uniqInfo = QStringLiteral("00-1a-ff-01-02-03");
    pj.pjStatus = PjStatus::needPreConnectSearch;
    pj.securityType = SecurityType::needPassphrase;
    pj.needKeyword = true;
    pj.isFindEasyMode = true;
    pj.randomData = QStringLiteral("00012");
    pj.otherAppInfo = OtherAppInfo::dorv;
    pj.nDorvVersion = 3;
    gateway->startConnect(pj, ConnectInfo{}, false);

    const NativePjInfo& n = driver->lastPjInfo;
    EXPECT_EQ(n.id, 11);
    // PjStatus::needPreConnectSearch is position 6.
    EXPECT_EQ(n.pjStatus, 6);
    EXPECT_EQ(n.securityType, 2);
    EXPECT_EQ(n.needKeyword, 1);
    EXPECT_EQ(n.isFindManualMode, 0);
    EXPECT_EQ(n.isFindEasyMode, 1);
    EXPECT_EQ(n.otherAppInfo, 0);
    EXPECT_EQ(n.nDorvVersion, 0);
    EXPECT_EQ(convertArrayUnsignedCharToStr(n.randomData), QStringLiteral("00012"));
    EXPECT_EQ(convertArrayUnsignedCharToStrUniqueInfo(n.uniqInfo), QStringLiteral("00-1a-ff-01-02-03"));
}

// The pre-search record is always easy mode, even when info asks for manual. The passphrase and
// save flag are passed through.
TEST_F(VexaUtilsGatewayTest, JoinAlwaysUsesEasyModeAndPassesThePassphrase)
{
    // A 63-character passphrase must survive the copy into the wide array.
    ConnectPreSearchInfo info{ConnectMode::manual, QString(63, QLatin1Char('p')), true};
    driver->results["StartConnectPreSearch"] = 5;
    EXPECT_EQ(gateway->startConnectPreSearch(PjInfo{}, info), 5);
    EXPECT_EQ(driver->lastPreSearchInfo.connectMode, 1);
    EXPECT_EQ(convertArrayWChartoString(driver->lastPreSearchInfo.wszPassPhrase), info.passPhrase);
    EXPECT_EQ(driver->lastPreSearchInfo.bSavePassPhrase, 1);

    // A default request clears the save flag and leaves the passphrase empty.
    gateway->startConnectPreSearch(PjInfo{}, ConnectPreSearchInfo{});
    EXPECT_EQ(driver->lastPreSearchInfo.bSavePassPhrase, 0);
    EXPECT_EQ(driver->lastPreSearchInfo.wszPassPhrase[0], u'\0');
}

// Wi-Fi counts as on only when the status read returns 0 and bit value 2 is set. For example,
// status 3 gives 3 & 2 = 2, so on; status 1 gives 0, so off; result 1 with status 2 is off.
TEST_F(VexaUtilsGatewayTest, WifiIsOnOnlyWithResultZeroAndPowerBitTwo)
{
    struct Case {
        std::int32_t result;
        std::int32_t status;
        bool on;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0, 1, false}, Case{0, 2, true}, Case{0, 3, true}, Case{1, 2, false},
                          Case{-1, 3, false}}) {
        driver->results["GetWLANPowerStatus"] = c.result;
        driver->wlanStatus = c.status;
        EXPECT_EQ(gateway->isWifiAvailable(), c.on) << c.result << "/" << c.status;
    }
}

// Options are sent as enum positions, so mbps4 becomes 1, mbps25 becomes 8 and stop becomes 1.
TEST_F(VexaUtilsGatewayTest, OptionsPassTheirPositions)
{
    gateway->setProjectionBand(BandwidthControl::mbps4);
    gateway->setProjectionBand(BandwidthControl::mbps25);
    gateway->setProjectionStatus(ProjectionStatus::stop);
    gateway->setScreenSharingOnconnect(true);
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"SetProjectionBand(1)", "SetProjectionBand(8)",
                                                       "SetProjectionStatus(1)", "SetScreenSharingOnConnect(true)"}));
}

// Both listeners are cleared before Uninitialize, and the engine's result is returned unchanged.
// No prior initialize is needed.
TEST_F(VexaUtilsGatewayTest, UninitializeClearsBothListenersFirst)
{
    driver->results["Uninitialize"] = 4;
    EXPECT_EQ(gateway->uninitialize(), 4);
    EXPECT_EQ(driver->calls,
              (std::vector<std::string>{"ClearSearchEventListener", "ClearConnectEventListener", "Uninitialize"}));
}

} // namespace
