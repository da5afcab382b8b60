// The driver and the gateway against the stand-in engine library, which reads a
// scenario and writes a journal of every call it received.
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/DriverInterface/vexa_utils_driver_interface.h"
#include "testing/simulated_engine.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace vexa_utils_engine_test {

using Json = nlohmann::json;

// Built from Unicode escapes, one of them beyond U+FFFF, so the round trip through the engine is
// checked for multi-byte and surrogate-pair text.
const QString kProjectorName = QStringLiteral("\u4f1a\u8b70\u5ba4 \u00c9cran \U0001F4FD");

// Builds one projector record for the scenario; ssid and uniqInfo derive from the id, e.g. id 1
// gives "AP-1" and "00-1a-ff-01-02-01", and an empty ip sets isFindManualMode to 0. The uniqInfo
// suffix stays one digit only for ids 0 to 9.
Json projector(int id, const std::string& name, const std::string& ip)
{
    return {{"id", id},
            {"ssid", "AP-" + std::to_string(id)},
            {"name", name},
            {"ipAddress", ip},
            {"uniqInfo", "00-1a-ff-01-02-0" + std::to_string(id)},
            {"pjStatus", 0},
            {"securityType", 2},
            {"isFindManualMode", ip.empty() ? 0 : 1},
            {"isFindEasyMode", 1},
            {"randomData", "00012"}};
}

class VexaUtilsEngineTest : public ::testing::Test {
protected:
    // Every test needs the simulated engine library; an assertion here stops the test before its
    // body runs.
    void SetUp() override { ASSERT_TRUE(engine.isValid()); }

    // The handlers capture this and write to events and found, so the gateway is released while
    // those members still exist.
    void TearDown() override { gateway.reset(); }

    void writeScenario(const Json& scenario) { engine.writeScenario(scenario); }

    // Each handler turns its event into a text in events, so tests compare whole sequences;
    // pjInfoFound also keeps the record in found. The library path comes from the
    // KRV_ENGN_TEST_LIBRARY macro.
    void createGateway()
    {
        VexaUtilsGatewayHandlers handlers;
        handlers.searchEnd = [this](SearchResult r) { note(toString(r)); };
        handlers.pjInfoFound = [this](PjInfoPtr p) {
            found.push_back(p);
            note(QStringLiteral("found ") + QString::number(p->id));
        };
        handlers.connected = [this] { note(QStringLiteral("connected")); };
        handlers.connectFailed = [this](ConnectFailedReason r, std::int32_t detail) {
            note(toString(r) + QStringLiteral(" ") + QString::number(detail));
        };
        handlers.disconnected = [this](DisconnectReason r) { note(toString(r)); };
        handlers.notifySuspendOS = [this] { note(QStringLiteral("suspend")); };
        gateway = VexaUtilsGatewayFactory::create(std::move(handlers), Logger("engine-test"),
                                                  QStringLiteral(KRV_ENGN_TEST_LIBRARY));
    }

    void note(const QString& event)
    {
        events.push_back(event);
        // Counts any event delivered off the application's main thread; the search test expects
        // none.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offLoopEvents++;
    }

    std::vector<Json> journal() const { return engine.journal(); }

    // Journal entries without a call key, such as problem entries, are skipped.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const auto& entry : journal())
            if (entry.contains("call"))
                names.push_back(entry["call"]);
        return names;
    }

    std::vector<Json> entriesOf(const std::string& call) const { return engine.entriesOf(call); }

    // Entries the engine flagged with a problem key; a clean run leaves none.
    std::vector<Json> problems() const
    {
        std::vector<Json> found;
        for (const auto& entry : journal())
            if (entry.contains("problem"))
                found.push_back(entry);
        return found;
    }

    SimulatedEngine engine;
    std::unique_ptr<VexaUtilsGatewayInterface> gateway;
    QStringList events;
    std::vector<PjInfoPtr> found;
    int offLoopEvents = 0;
};

TEST_F(VexaUtilsEngineTest, MissingLibraryFailsAsLibraryNotFound)
{
    try {
        // The path names a file that is not the test library, so create must throw
        // VexaUtilsDriverError of kind libraryNotFound; returning normally fails the test.
        VexaUtilsGatewayFactory::create({}, Logger("engine-test"), engine.filePath(QStringLiteral("KRV_ENGN")));
        FAIL() << "created without a library";
    } catch (const VexaUtilsDriverError& e) {
        EXPECT_EQ(e.kind(), VexaUtilsDriverError::Kind::libraryNotFound);
    }
}

TEST_F(VexaUtilsEngineTest, StartUpPassesTheFixedTextsAndRegistersBothListeners)
{
    // With Initialize returning 1 both listeners are registered after it; with -3, in the next
    // test, none are.
    writeScenario({{"returns", {{"VexaUtils_IsNeedFirewallSetting", true}, {"VexaUtils_Initialize", 1}}}});
    createGateway();
    EXPECT_TRUE(gateway->isNeedFirewallSetting());
    EXPECT_EQ(gateway->initialize(QStringLiteral("ja-JP")), 1);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"VexaUtils_IsNeedFirewallSetting", "VexaUtils_Initialize",
                                        "VexaUtils_SetSearchEventListener", "VexaUtils_SetConnectEventListener"}));
    auto firewall = entriesOf("VexaUtils_IsNeedFirewallSetting").at(0)["args"];
    EXPECT_EQ(firewall["appName"], "Zelvo Tavlo");
    EXPECT_EQ(firewall["appPath"], "Zelvo Tavlo");
    auto init = entriesOf("VexaUtils_Initialize").at(0)["args"];
    EXPECT_EQ(init["settingKey"], "SOFTWARE\\MARUN ZELVO CORPORATION\\Zelvo Tavlo\\Setting");
    EXPECT_EQ(init["mutexName"], "Global\\Zelvo_Tavlo_Mutex");
    EXPECT_EQ(init["locale"], "ja-JP");
    auto listeners = entriesOf("VexaUtils_SetConnectEventListener").at(0)["args"];
    // Every argument recorded for SetConnectEventListener must be the boolean true.
    for (const auto& [name, registered] : listeners.items())
        EXPECT_TRUE(registered.get<bool>()) << name;
}

TEST_F(VexaUtilsEngineTest, FailedInitializeRegistersNoListener)
{
    writeScenario({{"returns", {{"VexaUtils_Initialize", -3}}}});
    createGateway();
    EXPECT_EQ(gateway->initialize(QStringLiteral("en")), -3);
    EXPECT_EQ(calls(), std::vector<std::string>{"VexaUtils_Initialize"});
}

TEST_F(VexaUtilsEngineTest, SearchHandsOnProjectorsBeforeItsEndAndReturnsEveryRecordOnce)
{
    Json spoiled = projector(3, "Broken", "10.0.0.3");
    // pjStatus 8 keeps record 3 from reaching pjInfoFound, yet it is still freed at uninitialize,
    // in engine order 1, 3, 2.
    spoiled["pjStatus"] = 8;
    writeScenario(
        {{"projectors",
          {projector(1, Json(kProjectorName.toStdString()), "10.0.0.1"), spoiled, projector(2, "AP only", "")}},
         {"callbackDelayMs", 5}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    ASSERT_EQ(gateway->startAutoSearch(false), 0);
    EXPECT_TRUE(gateway->isSearching());
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("SearchResult.success")); }));

    // Both delivered projectors arrive before the search's end, and record 3 is absent.
    EXPECT_EQ(events, (QStringList{"found 1", "found 2", "SearchResult.success"}));
    EXPECT_EQ(offLoopEvents, 0) << "handlers run on the event loop only";
    EXPECT_FALSE(gateway->isSearching());
    EXPECT_EQ(found.at(0)->name, kProjectorName);
    EXPECT_EQ(found.at(0)->uniqInfo, QStringLiteral("00-1a-ff-01-02-01"));
    // Record 2 had an empty ip, so it is reported with kAccessPointIpAddress.
    EXPECT_EQ(found.at(1)->ipAddress, kAccessPointIpAddress);

    EXPECT_EQ(gateway->uninitialize(), 0);
    std::vector<int> deletedIds;
    // Each engine record, delivered or not, is freed with DeletePjInfo, and every free must
    // succeed.
    for (const auto& entry : entriesOf("VexaUtils_DeletePjInfo")) {
        EXPECT_EQ(entry["result"], 0);
        deletedIds.push_back(entry["args"]["id"]);
    }
    EXPECT_EQ(deletedIds, (std::vector<int>{1, 3, 2}));
    // The streamed message is built only when the expectation fails, so front() is called only on
    // a non-empty list.
    EXPECT_TRUE(problems().empty()) << problems().front().dump();
}

TEST_F(VexaUtilsEngineTest, StoppedSearchStillEndsOnce)
{
    writeScenario(
        {{"projectors", {projector(1, "A", "10.0.0.1"), projector(2, "B", "10.0.0.2")}}, {"callbackDelayMs", 50}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    // Stopped right after starting, with 50 ms between callbacks: the gateway stays searching
    // until the engine's end arrives, and no projector is reported.
    ASSERT_EQ(gateway->startAutoSearch(true), 0);
    ASSERT_EQ(gateway->stopSearch(), 0);
    EXPECT_TRUE(gateway->isSearching()) << "the search runs until its end arrives";
    ASSERT_TRUE(waitUntil([&] { return !gateway->isSearching(); }));
    // A condition that never holds turns this into a plain wait, giving late callbacks time to
    // show up before events is checked.
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(events, QStringList{"SearchResult.success"});
    gateway->uninitialize();
    EXPECT_TRUE(problems().empty());
}

TEST_F(VexaUtilsEngineTest, ConnectSequenceReachesTheEngineInOrderWithTheRecords)
{
    writeScenario({{"projectors", {projector(1, Json(kProjectorName.toStdString()), "10.0.0.1")}}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    gateway->startManualSearch(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return !gateway->isSearching(); }));
    ASSERT_EQ(found.size(), 1u);

    gateway->setScreenSharingOnconnect(true);
    gateway->setProjectionBand(BandwidthControl::mbps15);
    ConnectInfo info{ConnectMode::manual, kConnectUserName, QStringLiteral("\u00c4BC\u00df")};
    ASSERT_EQ(gateway->startConnect(*found[0], info, true), 0);
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("connected")); }));

    std::vector<std::string> sequence;
    std::vector<Json> values;
    bool inSequence = false;
    // Collects every call from the first SetScreenSharingOnConnect on, with its value argument or
    // null when it has none.
    for (const auto& entry : journal()) {
        if (!entry.contains("call"))
            continue;
        inSequence = inSequence || entry["call"] == "VexaUtils_SetScreenSharingOnConnect";
        if (inSequence) {
            sequence.push_back(entry["call"]);
            values.push_back(entry["args"].value("value", Json()));
        }
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"VexaUtils_SetScreenSharingOnConnect", "VexaUtils_SetProjectionBand",
                                                  "VexaUtils_SetEncryption", "VexaUtils_SetAudioTransfer",
                                                  "VexaUtils_SetUseInteractivePen",
                                                  "VexaUtils_SetScreenSharingOnConnect", "VexaUtils_StartConnect"}));
    // mbps15 reaches the engine as 7; the final null belongs to StartConnect, which has no value
    // argument.
    EXPECT_EQ(values, (std::vector<Json>{true, 7, true, true, true, false, Json()}));

    auto connect = entriesOf("VexaUtils_StartConnect").at(0)["args"];
    // ConnectMode::manual is sent as 0 here, while startConnectPreSearch sends manual as 1 in the
    // last test.
    EXPECT_EQ(connect["connectMode"], 0);
    EXPECT_EQ(connect["userName"], "JUVU Okhj");
    EXPECT_EQ(connect["keyword"], info.keyword.toStdString());
    EXPECT_EQ(connect["pjInfo"]["name"], kProjectorName.toStdString());
    EXPECT_EQ(connect["pjInfo"]["ipAddress"], "10.0.0.1");
    EXPECT_EQ(connect["pjInfo"]["uniqInfo"], "00-1a-ff-01-02-01");
    EXPECT_EQ(connect["pjInfo"]["isFindManualMode"], 1);
}

TEST_F(VexaUtilsEngineTest, ConnectFailureAndEngineNoticesArriveInCallOrder)
{
    Json keywordProjector = projector(1, "Keyword", "10.0.0.1");
    // The projector requires the keyword RIGHT: the attempt with WRONG fails as illegalKeyword
    // with detail 0, and the next one connects, followed in order by the scenario's afterConnect
    // events.
    keywordProjector["needKeyword"] = 1;
    keywordProjector["keyword"] = "RIGHT";
    writeScenario({{"projectors", {keywordProjector}},
                   {"afterConnect", {{{"event", "suspendOS"}}, {{"event", "disconnected"}, {"reason", 2}}}}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    PjInfo pj;
    pj.id = 1;
    pj.uniqInfo = QStringLiteral("00-1a-ff-01-02-01");

    gateway->startConnect(pj, ConnectInfo{ConnectMode::manual, kConnectUserName, QStringLiteral("WRONG")}, false);
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"ConnectFailedReason.illegalKeyword 0"});

    events.clear();
    gateway->startConnect(pj, ConnectInfo{ConnectMode::manual, kConnectUserName, QStringLiteral("RIGHT")}, false);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    // The scenario's disconnect reason 2 surfaces as DisconnectReason.pjPowerOff.
    EXPECT_EQ(events, (QStringList{"connected", "suspend", "DisconnectReason.pjPowerOff"}));
}

TEST_F(VexaUtilsEngineTest, ShutdownClearsListenersThenUninitializesAndDropsLateEvents)
{
    // Callbacks are delayed 100 ms, so the disconnect's event would arrive after uninitialize; an
    // empty events list after 300 ms shows late events are dropped.
    writeScenario({{"callbackDelayMs", 100}, {"disconnectReason", 1}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    ASSERT_EQ(gateway->startDisconnect(), 0);
    ASSERT_EQ(gateway->recoveryFirewallSetting(), 0);
    ASSERT_EQ(gateway->uninitialize(), 0);

    std::vector<std::string> all = calls();
    // Takes the last four calls, expecting both listeners cleared after the firewall restore and
    // before Uninitialize.
    std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"VexaUtils_RecovaryFirewallSetting", "VexaUtils_ClearSearchEventListener",
                                              "VexaUtils_ClearConnectEventListener", "VexaUtils_Uninitialize"}));
    // recoveryFirewallSetting reaches the engine with the value false.
    EXPECT_EQ(entriesOf("VexaUtils_RecovaryFirewallSetting").at(0)["args"]["value"], false);
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(VexaUtilsEngineTest, AFailedFirewallRestoreLeavesTheListenersRegisteredPastTheDriversEnd)
{
    // With the firewall restore returning 3, destroying the gateway makes none of the clear or
    // Uninitialize calls, and the delayed disconnect event must still not reach the handlers.
    writeScenario(
        {{"callbackDelayMs", 100}, {"disconnectReason", 1}, {"returns", {{"VexaUtils_RecovaryFirewallSetting", 3}}}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    ASSERT_EQ(gateway->startDisconnect(), 0);
    ASSERT_EQ(gateway->recoveryFirewallSetting(), 3);
    gateway.reset();

    for (const char* call :
         {"VexaUtils_ClearSearchEventListener", "VexaUtils_ClearConnectEventListener", "VexaUtils_Uninitialize"})
        EXPECT_TRUE(entriesOf(call).empty()) << call;
    // The engine's late event reaches an entry point whose receiver is gone: dropped.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(VexaUtilsEngineTest, JoinReachesTheEngineInEasyModeAndThePassphraseStaysOutOfTheJournal)
{
    Json guarded = projector(2, "Guarded", "");
    guarded["passPhrase"] = "\u00fcber-secret-phrase";
    // pjStatus 6 becomes 0 after the join and the record gains an ip; found reports it as
    // PjStatus::standby.
    guarded["pjStatus"] = 6;
    guarded["afterJoin"] = {{"pjStatus", 0}, {"ipAddress", "192.168.88.1"}};
    writeScenario({{"projectors", {guarded}}});
    createGateway();
    gateway->initialize(QStringLiteral("en"));
    PjInfo pj;
    pj.id = 2;
    pj.ssid = QStringLiteral("AP-2");
    pj.uniqInfo = QStringLiteral("00-1a-ff-01-02-02");

    ConnectPreSearchInfo withPassphrase{ConnectMode::manual, QStringLiteral("\u00fcber-secret-phrase"), true};
    ASSERT_EQ(gateway->startConnectPreSearch(pj, withPassphrase), 0);
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("SearchResult.success")); }));
    EXPECT_EQ(found.at(0)->pjStatus, PjStatus::standby);

    events.clear();
    // An empty ConnectPreSearchInfo gives no passphrase, yet the second join still ends with
    // success.
    ASSERT_EQ(gateway->startConnectPreSearch(pj, ConnectPreSearchInfo{}), 0);
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("SearchResult.success")); }))
        << "the saved passphrase is used";

    auto joins = entriesOf("VexaUtils_StartConnectPreSearch");
    ASSERT_EQ(joins.size(), 2u);
    // The engine records only whether the passphrase matched and whether one was given, never the
    // passphrase text.
    EXPECT_EQ(joins[0]["args"]["connectMode"], 1);
    EXPECT_EQ(joins[0]["args"]["passPhraseMatches"], true);
    EXPECT_EQ(joins[0]["args"]["bSavePassPhrase"], 1);
    EXPECT_EQ(joins[1]["args"]["passPhraseGiven"], false);
    // The whole journal file is scanned, so any copy of the passphrase text, even outside the
    // checked entries, fails the test.
    std::ifstream in(engine.journalPath());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

} // namespace vexa_utils_engine_test
