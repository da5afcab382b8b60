// The connection use case against the stand-in engine library: what it tells the
// connection manager, and what the engine's call journal shows it did.
#include "testing/engine_use_case.h"
#include "testing/fake_app_option.h"
#include "testing/simulated_engine.h"
#include "testing/fake_support_directory_io.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using Json = nlohmann::json;
using Status = ConnectionViewStatus;

// The suffix passed to every generateConnectionCode call in these tests.
const QString kSuffix = QStringLiteral("zvt");

// A projector found only on its own access point, reported as joinable after a join.
Json apProjector(int id, const std::string& name, const Json& changes = Json::object())
{
    // The base is a LAN projector with no address, manual find mode off and pjStatus 6, and
    // afterJoin gives what it reports once its access point is joined. The access point test reads
    // that pjStatus 0 back as PjStatus::standby. Json::update replaces whole top-level keys, so an
    // afterJoin given in changes replaces the default one entirely.
    Json p = lanProjector(
        id, name, {{"ipAddress", ""}, {"isFindManualMode", 0}, {"pjStatus", 6}, {"afterJoin", {{"pjStatus", 0}}}});
    p.update(changes);
    return p;
}

// Passes false as the third argument, with a salt that the tests set as the projector's
// randomData.
std::string fourDigitCode(const std::string& name, const std::string& salt)
{
    return generateConnectionCode(QString::fromStdString(name), QString::fromStdString(salt), false, kSuffix)
        .toStdString();
}

std::string sixDigitCode(const std::string& name)
{
    // Uses the fixed salt "12" and true as the third argument, so a projector's own randomData
    // plays no part in the code.
    return generateConnectionCode(QString::fromStdString(name), QStringLiteral("12"), true, kSuffix).toStdString();
}

// A connectionFailed notice with its manual flag and the failure reason the tests expect.
ConnectionNotice failedNotice(bool isManual, ConnectFailedStatusGA reason)
{
    ConnectionNotice n = noticeOf(Status::connectionFailed, isManual);
    n.failedStatus = reason;
    return n;
}

class VexaUtilsUseCaseTest : public ::testing::Test {
protected:
    // A fatal assertion here ends the test before any case runs against an engine that did not
    // load.
    void SetUp() override { ASSERT_TRUE(engine.isValid()); }

    void TearDown() override { finish(); }

    // Shuts the engine down, which reports any found record that was never handed
    // back, checks that the engine saw no misuse, and starts a fresh journal.
    void finish()
    {
        // There is nothing to shut down when no use case was built or when finish has already run
        // from build.
        if (!useCase)
            return;
        // An empty scenario makes the shutdown calls return defaults, not results a test
        // configured, such as the refused RecovaryFirewallSetting.
        writeScenario(Json::object());
        useCase->uninitialize();
        waitForTask(useCase->dispose());
        // The journal is read after dispose, so problems raised during shutdown also fail the test
        // that caused them.
        for (const auto& entry : journal())
            if (entry.contains("problem"))
                ADD_FAILURE() << "engine problem: " << entry.dump();
        useCase.reset();
        // With the journal cleared, counts and callsFrom for the next build see only that use
        // case's calls.
        engine.clearJournal();
    }

    void writeScenario(const Json& scenario) { engine.writeScenario(scenario); }

    // Builds and initialises the use case.
    void start(const Json& scenario)
    {
        build(scenario);
        // A fatal assertion in this void helper returns only from start, so the calling test keeps
        // running after a failed initialisation.
        ASSERT_EQ(useCase->initialize(QStringLiteral("en")), InitializeResult::success);
    }

    void build(const Json& scenario)
    {
        // Any earlier use case is torn down first, so one test can build several in turn, as the
        // looped tests do.
        finish();
        // The scenario is written before construction, so the use case sees it from its first
        // engine call.
        writeScenario(scenario);
        // ssidHistoryDelay is read here, so a test sets it before start. The restriction, option
        // and SSID file are reached through shared pointers, and tests change them before or after
        // start. Each suspend callback adds one to suspends.
        useCase = std::make_unique<VexaUtilsUseCase>(
            engineUseCaseDependencies(ssidFile, restriction, appOption, ssidHistoryDelay), [this] { ++suspends; },
            Logger("test"));
        // Notices and disconnect reasons are appended in arrival order, and nthNotice, statuses
        // and the tests read them back in that order.
        useCase->setCallbackManageConnectionView([this](const ConnectionNotice& n) { notices.push_back(n); });
        useCase->setCallbackDisconnectReasonDialog([this](DisconnectReason r) { reasons.push_back(r); });
    }

    // Waits for the n-th notice and returns it.
    ConnectionNotice nthNotice(std::size_t n)
    {
        // n counts from 1. After a timeout the failure is recorded and an empty ConnectionNotice
        // is returned instead of indexing past the end.
        EXPECT_TRUE(waitUntil([&] { return notices.size() >= n; })) << "only " << notices.size() << " notices";
        return notices.size() >= n ? notices[n - 1] : ConnectionNotice();
    }

    std::vector<Status> statuses() const
    {
        std::vector<Status> s;
        for (const auto& n : notices)
            s.push_back(n.status);
        return s;
    }

    std::vector<Json> journal() const { return engine.journal(); }

    // Export calls from the first call named `from` on, skipping DeletePjInfo.
    std::vector<std::string> callsFrom(const std::string& from = {}) const
    {
        // With from empty, every named call is kept. Otherwise calls before the first one named
        // from are dropped, and after that every call is kept, including repeats of from. For the
        // journal A, X, B, X with from X, the result is X, B, X.
        std::vector<std::string> names;
        for (const auto& entry : journal()) {
            const std::string call = entry.value("call", "");
            if (call.empty() || call == "VexaUtils_DeletePjInfo")
                continue;
            // An empty names list marks that from has not been seen yet.
            if (names.empty() && !from.empty() && call != from)
                continue;
            names.push_back(call);
        }
        return names;
    }

    std::vector<Json> entriesOf(const std::string& call) const { return engine.entriesOf(call); }

    int count(const std::string& call) const { return static_cast<int>(entriesOf(call).size()); }

    SimulatedEngine engine;
    // Tests change these objects through the pointers, both before and after start.
    std::shared_ptr<FakeConnectionRestriction> restriction = std::make_shared<FakeConnectionRestriction>();
    std::shared_ptr<FakeAppOption> appOption = std::make_shared<FakeAppOption>();
    std::shared_ptr<FakeFileState> ssidFile = std::make_shared<FakeFileState>();
    // How long the SSID history takes to become ready after the use case is built.
    std::chrono::milliseconds ssidHistoryDelay{0};
    // Reset by finish, and a null pointer makes finish do nothing.
    std::unique_ptr<VexaUtilsUseCase> useCase;
    std::vector<ConnectionNotice> notices;
    std::vector<DisconnectReason> reasons;
    int suspends = 0;
};

// ---- searches ----

struct SearchCase {
    const char* name;
    std::function<std::int32_t(VexaUtilsUseCase&)> start;
    // call names the engine call the request must add once, and args holds the arguments that
    // entry must carry.
    std::string call;
    Json args;
    // The manual flag the pjNotFound notice is expected to carry.
    bool manualFlag;
};

// With an empty scenario the engine reports no projector, so each request should end in a single
// pjNotFound notice.
TEST_F(VexaUtilsUseCaseTest, EachRequestStartsItsSearchAndAnEmptyResultIsPjNotFound)
{
    ConnectionHistoryInfo lanEntry;
    lanEntry.isConnectedManual = true;
    lanEntry.ipAddress = QStringLiteral("127.0.10.9");
    // A default history entry is not manual and has no address, and the test expects it to start
    // the same auto search as a six-digit code.
    ConnectionHistoryInfo apEntry;
    const std::vector<SearchCase> cases{
        {"4 digits",
         [](auto& u) { return u.startConnectionCodeSearch(QStringLiteral("1234")); },
         "VexaUtils_StartAutoSearch",
         {{"onlyManualSearch", true}},
         true},
        {"6 digits",
         [](auto& u) { return u.startConnectionCodeSearch(QStringLiteral("123456")); },
         "VexaUtils_StartAutoSearch",
         {{"onlyManualSearch", false}},
         false},
        {"address",
         [](auto& u) { return u.startIPAddressConnectionSearch(QStringLiteral("127.0.10.7")); },
         "VexaUtils_StartManualSearch",
         {{"ipAddress", "127.0.10.7"}},
         true},
        {"history on the network",
         [&](auto& u) { return u.startHistoryConnectionSearch(lanEntry); },
         "VexaUtils_StartManualSearch",
         {{"ipAddress", "127.0.10.9"}},
         true},
        {"history on an access point",
         [&](auto& u) { return u.startHistoryConnectionSearch(apEntry); },
         "VexaUtils_StartAutoSearch",
         {{"onlyManualSearch", false}},
         false},
    };
    start(Json::object());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so nthNotice(1) is that case's first notice.
        notices.clear();
        // Counting before and after lets all the cases share one use case and journal.
        const auto before = entriesOf(c.call).size();
        EXPECT_EQ(c.start(*useCase), 0);
        ASSERT_EQ(entriesOf(c.call).size(), before + 1);
        EXPECT_EQ(entriesOf(c.call).back()["args"], c.args);
        EXPECT_EQ(nthNotice(1), noticeOf(Status::pjNotFound, c.manualFlag));
    }
}

TEST_F(VexaUtilsUseCaseTest, ACodeOfAnotherLengthOrARefusedSearchStartsNothing)
{
    // Only StartManualSearch is refused, and its 7 is expected back unchanged from
    // startIPAddressConnectionSearch.
    start({{"returns", {{"VexaUtils_StartManualSearch", 7}}}});
    // A five-digit code and an empty code both return -1 without starting an auto search.
    EXPECT_EQ(useCase->startConnectionCodeSearch(QStringLiteral("12345")), -1);
    EXPECT_EQ(useCase->startConnectionCodeSearch(QString()), -1);
    EXPECT_EQ(count("VexaUtils_StartAutoSearch"), 0);
    EXPECT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 7);
    // A fixed 50 ms wait on a condition that never holds gives a late notice time to arrive before
    // the test checks that there is none.
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(notices.empty());
}

// ---- code matching ----

TEST_F(VexaUtilsUseCaseTest, FourDigitCodeConnectsTheOneMatchWithTheCodeKeywordAndTheConnectSequence)
{
    // Both options are set so the first two connect calls carry checkable values: true, and the
    // band number 1 for mbps4.
    appOption->option.isConnectAndProjection = true;
    appOption->option.projectionBand = BandwidthControl::mbps4;
    // This code is for Room A with salt 00034. Projector 1 differs in name and projector 3 has an
    // empty salt, so only projector 2 should match.
    const std::string code = fourDigitCode("Room A", "00034");
    start({{"projectors",
            {lanProjector(1, "Room B", {{"randomData", "00034"}}),
             lanProjector(2, "Room A", {{"randomData", "00034"}, {"needKeyword", 1}, {"keyword", "ZELVOKEY"}}),
             lanProjector(3, "Room A", {{"randomData", ""}})}}});
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(code)), 0);

    const ConnectionNotice connected = nthNotice(1);
    ASSERT_EQ(connected.status, Status::connected);
    ASSERT_TRUE(connected.pjInfo);
    EXPECT_EQ(connected.pjInfo->id, 2);
    // All the setting calls must come in this order before StartConnect.
    EXPECT_EQ(callsFrom("VexaUtils_SetScreenSharingOnConnect"),
              (std::vector<std::string>{"VexaUtils_SetScreenSharingOnConnect", "VexaUtils_SetProjectionBand",
                                        "VexaUtils_SetEncryption", "VexaUtils_SetAudioTransfer",
                                        "VexaUtils_SetUseInteractivePen", "VexaUtils_StartConnect"}));
    EXPECT_EQ(entriesOf("VexaUtils_SetScreenSharingOnConnect").at(0)["args"]["value"], true);
    EXPECT_EQ(entriesOf("VexaUtils_SetProjectionBand").at(0)["args"]["value"], 1);
    for (const char* flag : {"VexaUtils_SetEncryption", "VexaUtils_SetAudioTransfer", "VexaUtils_SetUseInteractivePen"})
        EXPECT_EQ(entriesOf(flag).at(0)["args"]["value"], true) << flag;
    // The keyword sent is the matched projector's own, and no keyword dialog comes first.
    const Json command = entriesOf("VexaUtils_StartConnect").at(0)["args"];
    EXPECT_EQ(command["keyword"], "ZELVOKEY");
    // connectMode is 0 for a projector reached on the network, while the access point tests expect
    // 1.
    EXPECT_EQ(command["connectMode"], 0);
    EXPECT_EQ(command["userName"], "JUVU Okhj");
    EXPECT_EQ(command["pjInfo"]["id"], 2);
}

TEST_F(VexaUtilsUseCaseTest, CodeWithoutMatchIsAWrongCodeAndSeveralMatchesAskTheUser)
{
    struct Case {
        const char* name;
        std::string code;
        ConnectionNotice expected;
    };
    const std::string twice = fourDigitCode("Twin", "00034");
    const std::vector<Case> cases{
        {"4 digits, none", twice == "0000" ? "0001" : "0000", noticeOf(Status::connectionCodeSearchFailed, true)},
        {"6 digits, none", "990000", noticeOf(Status::connectionCodeSearchFailed, false)},
    };
    start({{"projectors",
            {lanProjector(1, "Twin", {{"randomData", "00034"}}), lanProjector(2, "Twin", {{"randomData", "00034"}}),
             lanProjector(3, "Other", {{"randomData", "00034"}})}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(c.code)), 0);
        EXPECT_EQ(nthNotice(1), c.expected);
    }
    notices.clear();
    // Projectors 1 and 2 share name and salt, so both match and the user is asked to choose, with
    // no join and no connect.
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(twice)), 0);
    const ConnectionNotice list = nthNotice(1);
    EXPECT_EQ(list.status, Status::showConnectionListDialog);
    ASSERT_EQ(list.pjInfoList.size(), 2u);
    // The list keeps the order in which the projectors were reported.
    EXPECT_EQ(list.pjInfoList[0]->id, 1);
    EXPECT_EQ(list.pjInfoList[1]->id, 2);
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 0);
    EXPECT_EQ(count("VexaUtils_StartConnect"), 0);
}

TEST_F(VexaUtilsUseCaseTest, ALaterReportOfTheSameProjectorReplacesItInPlace)
{
    // Projector 1 is reported twice, and the expected list still holds two entries, with id 1
    // first carrying the later report's ssid.
    start({{"projectors",
            {lanProjector(1, "Twin", {{"randomData", "00034"}}), lanProjector(2, "Twin", {{"randomData", "00034"}}),
             lanProjector(1, "Twin", {{"randomData", "00034"}, {"ssid", "Renamed"}})}}});
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(fourDigitCode("Twin", "00034"))), 0);
    const ConnectionNotice list = nthNotice(1);
    ASSERT_EQ(list.pjInfoList.size(), 2u);
    EXPECT_EQ(list.pjInfoList[0]->id, 1);
    EXPECT_EQ(list.pjInfoList[0]->ssid, QStringLiteral("Renamed"));
}

// ---- access point ----

TEST_F(VexaUtilsUseCaseTest, SixDigitCodeJoinsTheAccessPointAsksThePassphraseOnceAndRemembersIt)
{
    start({{"projectors", {apProjector(1, "Hall")}}});
    const QString code = QString::fromStdString(sixDigitCode("Hall"));
    ASSERT_EQ(useCase->startConnectionCodeSearch(code), 0);
    const ConnectionNotice ask = nthNotice(1);
    ASSERT_EQ(ask.status, Status::showPassPhraseInput);
    // No join is tried before the passphrase dialog answers.
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 0);

    // The passphrase dialog answers: save it.
    EXPECT_EQ(waitForTask(useCase->connectToSimpleAP(
                  ask.pjInfo, ConnectPreSearchInfo{ConnectMode::easy, QStringLiteral("secret"), true}, true)),
              0);
    const ConnectionNotice connected = nthNotice(2);
    ASSERT_EQ(connected.status, Status::connected);
    // pjStatus 0 comes from afterJoin, while the record found by the search had 6.
    EXPECT_EQ(connected.pjInfo->pjStatus, PjStatus::standby) << "the projector as reported after the join";
    const Json join = entriesOf("VexaUtils_StartConnectPreSearch").at(0)["args"];
    // connectMode 1 corresponds to ConnectMode::easy, and the save request is sent as the number
    // 1.
    EXPECT_EQ(join["connectMode"], 1);
    EXPECT_EQ(join["passPhraseMatches"], true);
    EXPECT_EQ(join["bSavePassPhrase"], 1);
    EXPECT_EQ(entriesOf("VexaUtils_StartConnect").at(0)["args"]["connectMode"], 1);
    // Once joined, the connect command targets kAccessPointIpAddress, not the empty address found
    // by the search.
    EXPECT_EQ(entriesOf("VexaUtils_StartConnect").at(0)["args"]["pjInfo"]["ipAddress"],
              kAccessPointIpAddress.toStdString());
    // The history file is written asynchronously, so the test waits for the SSID to appear.
    ASSERT_TRUE(waitUntil([&] { return ssidFile->content == QStringLiteral("AP-1\n"); }));

    // Disconnect, then connect again: the saved passphrase is used without asking.
    ASSERT_EQ(useCase->startDisconnect(), 0);
    ASSERT_EQ(nthNotice(3).status, Status::disconnected);
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 1) << "the PC leaves the access point";
    ASSERT_EQ(useCase->startConnectionCodeSearch(code), 0);
    ASSERT_EQ(nthNotice(4).status, Status::connected);
    const Json rejoin = entriesOf("VexaUtils_StartConnectPreSearch").at(1)["args"];
    // The rejoin neither sends nor saves a passphrase, and the history file must still hold a
    // single line.
    EXPECT_EQ(rejoin["passPhraseGiven"], false);
    EXPECT_EQ(rejoin["bSavePassPhrase"], 0);
    // A short wait lets a late duplicate write show up before the final check.
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(ssidFile->content, QStringLiteral("AP-1\n"));
}

TEST_F(VexaUtilsUseCaseTest, TheFirstJoinWaitsForTheSSIDHistory)
{
    // The history becomes ready 100 ms after the build, and the join should still wait for it and
    // find AP-1 with its saved passphrase.
    ssidHistoryDelay = std::chrono::milliseconds(100);
    ssidFile->content = QStringLiteral("AP-1\n");
    start({{"projectors", {apProjector(1, "Hall")}}, {"savedPassPhrases", {{"AP-1", "secret"}}}});
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    EXPECT_EQ(nthNotice(1).status, Status::connected) << "the remembered access point is joined without asking";
    EXPECT_EQ(entriesOf("VexaUtils_StartConnectPreSearch").at(0)["args"]["passPhraseGiven"], false);
}

TEST_F(VexaUtilsUseCaseTest, FailedJoinsAskAgainOnlyAfterTheSavedPassphraseFailed)
{
    // Remembered here, but the engine no longer holds the passphrase.
    ssidFile->content = QStringLiteral("AP-1\n");
    start({{"projectors", {apProjector(1, "Hall")}}});
    const QString code = QString::fromStdString(sixDigitCode("Hall"));
    ASSERT_EQ(useCase->startConnectionCodeSearch(code), 0);
    const ConnectionNotice ask = nthNotice(1);
    ASSERT_EQ(ask.status, Status::showPassPhraseInput);
    EXPECT_EQ(ask.pjInfo->id, 1);
    // Exactly one join, with the remembered passphrase, is tried before the user is asked.
    EXPECT_EQ(entriesOf("VexaUtils_StartConnectPreSearch").size(), 1u);

    // A wrong passphrase typed by the user ends as a failed Wi-Fi change.
    EXPECT_EQ(waitForTask(useCase->connectToSimpleAP(
                  ask.pjInfo, ConnectPreSearchInfo{ConnectMode::easy, QStringLiteral("wrong"), true}, true)),
              0);
    EXPECT_EQ(nthNotice(2).status, Status::wifiChangeFailed);
    // A failed join with a typed passphrase leaves the history file unchanged.
    EXPECT_EQ(ssidFile->content, QStringLiteral("AP-1\n"));
}

TEST_F(VexaUtilsUseCaseTest, NoMatchAfterAJoinLeavesTheAccessPointAsAWrongCode)
{
    // After the join the projector reports a salt of another code.
    start({{"projectors", {apProjector(1, "Hall", {{"afterJoin", {{"pjStatus", 0}, {"randomData", "00099"}}}})}},
           {"savedPassPhrases", {{"AP-1", "secret"}}}});
    // This is set after start, and the join below still reads it through the shared pointer.
    ssidFile->content = QStringLiteral("AP-1\n");
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    EXPECT_EQ(nthNotice(1), noticeOf(Status::connectionCodeSearchFailed, false));
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 1);
    // The test expects one join, then leaving the access point again, and no connect command.
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 1);
    EXPECT_EQ(count("VexaUtils_StartConnect"), 0);
}

TEST_F(VexaUtilsUseCaseTest, RestrictionDialogComesFirstUnlessTurnedOffOrShown)
{
    // With notShow false the restriction dialog is wanted, so the search is expected to stop at it
    // before any join.
    restriction->notShow = false;
    start({{"projectors", {apProjector(1, "Hall")}}, {"savedPassPhrases", {{"AP-1", "secret"}}}});
    ssidFile->content = QStringLiteral("AP-1\n");
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    const ConnectionNotice warn = nthNotice(1);
    ASSERT_EQ(warn.status, Status::showConnectionRestrictionDialog);
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 0);

    // Marking the dialog as shown lets startConnect go on to the join.
    useCase->setConnectionRestrictionDialogShown(true);
    // An empty keyword, because this projector needs none.
    EXPECT_EQ(waitForTask(useCase->startConnect(warn.pjInfo, QString())), 0);
    EXPECT_EQ(nthNotice(2).status, Status::connected);
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 1);
}

TEST_F(VexaUtilsUseCaseTest, AnAccessPointWithoutPassphraseOrARefusedJoinFailsAsInternal)
{
    // With securityType 0 there is no passphrase to use, and the test expects an internal failure
    // without a join.
    start({{"projectors", {apProjector(1, "Open", {{"securityType", 0}})}}});
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Open"))), 0);
    EXPECT_EQ(nthNotice(1), failedNotice(false, ConnectFailedStatusGA::internal));
    EXPECT_EQ(count("VexaUtils_StartConnectPreSearch"), 0);

    // This is rewritten on the live use case: the next projector has a saved passphrase, but the
    // join call itself is refused with 9.
    writeScenario({{"projectors", {apProjector(1, "Hall")}}, {"returns", {{"VexaUtils_StartConnectPreSearch", 9}}}});
    ssidFile->content = QStringLiteral("AP-1\n");
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    EXPECT_EQ(nthNotice(2), failedNotice(false, ConnectFailedStatusGA::internal));
}

// ---- selection by address and history ----

TEST_F(VexaUtilsUseCaseTest, AddressAndHistorySelectTheirProjector)
{
    start({{"projectors",
            {lanProjector(1, "Desk"), lanProjector(2, "Desk", {{"ipAddress", "127.0.10.1"}}),
             apProjector(3, "Far", {{"ipAddress", "127.0.10.3"}, {"uniqInfo", "00-11-22-d4-e5-f6"}})}},
           {"savedPassPhrases", {{"AP-3", "secret"}}}});
    ssidFile->content = QStringLiteral("AP-3\n");

    // Found only on its access point: not reachable by address.
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.3")), 0);
    EXPECT_EQ(nthNotice(1), noticeOf(Status::pjNotFound, true));

    // Both Desk projectors are candidates for this entry, and the test expects the first one
    // reported, id 1.
    ConnectionHistoryInfo byName;
    byName.isConnectedManual = true;
    byName.ipAddress = QStringLiteral("127.0.10.1");
    byName.pjName = QStringLiteral("Desk");
    ASSERT_EQ(useCase->startHistoryConnectionSearch(byName), 0);
    ASSERT_EQ(nthNotice(2).status, Status::connected);
    EXPECT_EQ(nthNotice(2).pjInfo->id, 1);
    ASSERT_EQ(useCase->startDisconnect(), 0);
    ASSERT_EQ(nthNotice(3).status, Status::disconnected);

    ConnectionHistoryInfo byUniq;
    byUniq.pjName = QStringLiteral("Far");
    // This entry is not manual, so selection goes by uniqInfo. It differs from projector 3's value
    // in the first three groups and is still expected to select it.
    byUniq.uniqInfo = QStringLiteral("a1-b2-c3-d4-e5-f6");
    ASSERT_EQ(useCase->startHistoryConnectionSearch(byUniq), 0);
    ASSERT_EQ(nthNotice(4).status, Status::connected);
    EXPECT_EQ(nthNotice(4).pjInfo->id, 3);
    ASSERT_EQ(useCase->startDisconnect(), 0);
    ASSERT_EQ(nthNotice(5).status, Status::disconnected);

    // With the last group changed too, no projector matches, and pjNotFound comes without the
    // manual flag.
    byUniq.uniqInfo = QStringLiteral("a1-b2-c3-d4-e5-00");
    ASSERT_EQ(useCase->startHistoryConnectionSearch(byUniq), 0);
    EXPECT_EQ(nthNotice(6), noticeOf(Status::pjNotFound, false));
}

// ---- checks before the connect command and engine failures ----

TEST_F(VexaUtilsUseCaseTest, ChecksBeforeTheConnectCommand)
{
    struct Case {
        const char* name;
        Json changes;
        Status expected;
    };
    const std::vector<Case> cases{
        {"version 3", {{"nDorvVersion", 3}}, Status::dorvVersionError},
        {"version 2", {{"nDorvVersion", 2}}, Status::connected},
        {"used by this application elsewhere", {{"pjStatus", 3}, {"otherAppInfo", 3}}, Status::alreadyConnected},
        {"used by an unnamed application", {{"pjStatus", 3}, {"otherAppInfo", 0}}, Status::alreadyConnected},
        {"used by a multi-PC application", {{"pjStatus", 3}, {"otherAppInfo", 1}}, Status::connected},
        {"keyword needed", {{"needKeyword", 1}}, Status::showKeywordInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        // start rebuilds the use case through finish for each case, so every case begins with a
        // fresh journal and no connection.
        start({{"projectors", {lanProjector(1, "Desk", c.changes)}}});
        ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
        const ConnectionNotice n = nthNotice(1);
        EXPECT_EQ(n.status, c.expected);
        // Refusals carry the address search's manual flag, while connected and keyword input are
        // not checked for it.
        if (c.expected != Status::connected && c.expected != Status::showKeywordInput) {
            EXPECT_TRUE(n.flag) << "the manual flag";
        }
        EXPECT_EQ(count("VexaUtils_StartConnect"), c.expected == Status::connected ? 1 : 0);
    }
}

TEST_F(VexaUtilsUseCaseTest, KeywordFromTheDialogIsSentAndAWrongOneIsAKeywordError)
{
    start({{"projectors", {lanProjector(1, "Desk", {{"needKeyword", 1}, {"keyword", "KEY1"}})}}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    const PjInfoPtr pj = nthNotice(1).pjInfo;
    ASSERT_TRUE(pj);
    // startConnect returns 0 even for a wrong keyword, and the error arrives only as a
    // keywordError notice.
    EXPECT_EQ(waitForTask(useCase->startConnect(pj, QStringLiteral("NOPE"))), 0);
    EXPECT_EQ(nthNotice(2), noticeOf(Status::keywordError, true));
    EXPECT_EQ(waitForTask(useCase->startConnect(pj, QStringLiteral("KEY1"))), 0);
    EXPECT_EQ(nthNotice(3).status, Status::connected);
    // The second StartConnect entry is the retry carrying the dialog's keyword.
    EXPECT_EQ(entriesOf("VexaUtils_StartConnect").at(1)["args"]["keyword"], "KEY1");
}

TEST_F(VexaUtilsUseCaseTest, EngineConnectFailuresAreReportedWithTheirReason)
{
    // Each engine failReason is paired with the reason the notice should carry, and failDetail
    // stays 7 throughout.
    const std::vector<std::pair<int, ConnectFailedStatusGA>> cases{
        {0, ConnectFailedStatusGA::versionError},
        {2, ConnectFailedStatusGA::wifiChangeFailed},
        {3, ConnectFailedStatusGA::wifiChangeCanceled},
        {4, ConnectFailedStatusGA::searchFailed},
        {5, ConnectFailedStatusGA::searchFailedWhenWirelessManualMode},
        {6, ConnectFailedStatusGA::linkupErrorAfterWiFiChanged},
        {7, ConnectFailedStatusGA::other},
    };
    start(Json::object());
    for (const auto& [reason, status] : cases) {
        SCOPED_TRACE(reason);
        notices.clear();
        // The scenario is rewritten on the same use case, so one initialisation serves every case.
        writeScenario(
            {{"projectors", {lanProjector(1, "Desk")}}, {"connect", {{"failReason", reason}, {"failDetail", 7}}}});
        ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
        EXPECT_EQ(nthNotice(1), failedNotice(true, status));
    }
    notices.clear();
    // A non-zero return from StartConnect itself, rather than a failure callback, is expected to
    // be reported as internal.
    writeScenario({{"projectors", {lanProjector(1, "Desk")}}, {"returns", {{"VexaUtils_StartConnect", 4}}}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    EXPECT_EQ(nthNotice(1), failedNotice(true, ConnectFailedStatusGA::internal));
}

TEST_F(VexaUtilsUseCaseTest, BandwidthNoControlDependsOnTheNetworkPath)
{
    start(Json::object());
    // Each tuple gives the control, whether the path is wireless, and the band number expected in
    // SetProjectionBand. noControl sends 7 on wireless but 8 otherwise.
    const std::vector<std::tuple<BandwidthControl, bool, int>> cases{
        {BandwidthControl::noControl, true, 7},
        {BandwidthControl::noControl, false, 8},
        {BandwidthControl::mbps4, true, 1},
        {BandwidthControl::mbps25, false, 8},
    };
    for (const auto& [control, wireless, sent] : cases) {
        useCase->setBandwidthControl(control, wireless);
        EXPECT_EQ(entriesOf("VexaUtils_SetProjectionBand").back()["args"]["value"], sent);
    }
    // The projection status is sent inverted: false goes out as 1 and true as 0.
    useCase->setScreenSharingStatus(false);
    useCase->setScreenSharingStatus(true);
    EXPECT_EQ(entriesOf("VexaUtils_SetProjectionStatus").at(0)["args"]["value"], 1);
    EXPECT_EQ(entriesOf("VexaUtils_SetProjectionStatus").at(1)["args"]["value"], 0);
}

// ---- disconnection ----

TEST_F(VexaUtilsUseCaseTest, EveryDisconnectReasonReachesTheDialogAndTheSuspendNoticeItsHandler)
{
    // Reasons 0 to 4 each get a new use case, and afterConnect makes the engine send a suspend
    // event followed by a disconnect with that reason.
    for (int reason = 0; reason < 5; ++reason) {
        SCOPED_TRACE(reason);
        notices.clear();
        reasons.clear();
        suspends = 0;
        start({{"projectors", {lanProjector(1, "Desk")}},
               {"afterConnect", {{{"event", "suspendOS"}}, {{"event", "disconnected"}, {"reason", reason}}}}});
        ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
        ASSERT_TRUE(waitUntil([&] { return reasons.size() == 1; }));
        EXPECT_EQ(statuses(), (std::vector<Status>{Status::connected, Status::disconnected}));
        EXPECT_EQ(reasons[0], static_cast<DisconnectReason>(reason));
        // The suspend event reaches the callback given at build exactly once.
        EXPECT_EQ(suspends, 1);
        EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 0) << "no access point was joined";
    }
}

// ---- cancel ----

TEST_F(VexaUtilsUseCaseTest, CancelDuringTheSearchStopsItAndEndsCanceled)
{
    // A 100 ms callback delay lets cancelConnect arrive while the search is still running.
    start({{"projectors", {lanProjector(1, "Desk")}}, {"callbackDelayMs", 100}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    useCase->cancelConnect();
    // The second cancel must not stop the search again, so StopSearch is counted once.
    useCase->cancelConnect();
    EXPECT_EQ(nthNotice(1).status, Status::canceled);
    EXPECT_EQ(count("VexaUtils_StopSearch"), 1);
    EXPECT_EQ(count("VexaUtils_StartConnect"), 0);

    // The next attempt is not cancelled.
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    EXPECT_EQ(nthNotice(2).status, Status::connected);
}

TEST_F(VexaUtilsUseCaseTest, CancelDuringTheJoinLeavesTheAccessPoint)
{
    start({{"projectors", {apProjector(1, "Hall")}},
           {"savedPassPhrases", {{"AP-1", "secret"}}},
           {"callbackDelayMs", 100}});
    ssidFile->content = QStringLiteral("AP-1\n");
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    // The cancel waits until the join has been sent, so it falls on the join step.
    ASSERT_TRUE(waitUntil([&] { return count("VexaUtils_StartConnectPreSearch") == 1; }));
    useCase->cancelConnect();
    EXPECT_EQ(nthNotice(1).status, Status::canceled);
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 1);
    EXPECT_EQ(count("VexaUtils_StartConnect"), 0);
}

TEST_F(VexaUtilsUseCaseTest, CancelDuringTheConnectCommandDisconnectsWithoutTheReasonDialog)
{
    start({{"projectors", {apProjector(1, "Hall")}},
           {"savedPassPhrases", {{"AP-1", "secret"}}},
           {"callbackDelayMs", 100}});
    ssidFile->content = QStringLiteral("AP-1\n");
    ASSERT_EQ(useCase->startConnectionCodeSearch(QString::fromStdString(sixDigitCode("Hall"))), 0);
    // The cancel falls during the connect command, and the test expects a disconnect and leaving
    // the access point, with only a canceled notice and no reason dialog.
    ASSERT_TRUE(waitUntil([&] { return count("VexaUtils_StartConnect") == 1; }));
    useCase->cancelConnect();
    EXPECT_EQ(nthNotice(1).status, Status::canceled);
    EXPECT_EQ(statuses(), std::vector<Status>{Status::canceled});
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 1);
    EXPECT_TRUE(reasons.empty());
}

TEST_F(VexaUtilsUseCaseTest, CancelBeforeTheCommandTurnsSharingOffAndARefusedDisconnectIsAnInternalError)
{
    // The keyword prompt gives a point before the connect command to cancel at, and
    // StartDisconnect is refused with 3.
    start({{"projectors", {lanProjector(1, "Desk", {{"needKeyword", 1}, {"keyword", "KEY1"}})}},
           {"returns", {{"VexaUtils_StartDisconnect", 3}}}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    const PjInfoPtr pj = nthNotice(1).pjInfo;
    // After this cancel, startConnect still sends the settings but turns screen sharing off again
    // just before StartConnect.
    useCase->cancelConnect();
    EXPECT_EQ(waitForTask(useCase->startConnect(pj, QStringLiteral("KEY1"))), 0);
    EXPECT_EQ(callsFrom("VexaUtils_SetScreenSharingOnConnect"),
              (std::vector<std::string>{"VexaUtils_SetScreenSharingOnConnect", "VexaUtils_SetProjectionBand",
                                        "VexaUtils_SetEncryption", "VexaUtils_SetAudioTransfer",
                                        "VexaUtils_SetUseInteractivePen", "VexaUtils_SetScreenSharingOnConnect",
                                        "VexaUtils_StartConnect"}));
    EXPECT_EQ(entriesOf("VexaUtils_SetScreenSharingOnConnect").at(1)["args"]["value"], false);
    ConnectionNotice internal;
    internal.status = Status::internalError;
    internal.errorCode = ErrorCode::disconnectError;
    // The refused disconnect is reported as internalError with disconnectError instead of
    // canceled.
    EXPECT_EQ(nthNotice(2), internal);

    // The refused disconnect leaves no cancel behind for the next attempt.
    writeScenario({{"projectors", {lanProjector(1, "Desk")}}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    EXPECT_EQ(nthNotice(3).status, Status::connected);
}

TEST_F(VexaUtilsUseCaseTest, CancelFollowedByAConnectFailureReportsTheFailure)
{
    // failReason 4 maps to searchFailed, and the cancel that follows StartConnect is expected not
    // to hide that failure.
    start({{"projectors", {lanProjector(1, "Desk")}}, {"connect", {{"failReason", 4}}}, {"callbackDelayMs", 100}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    ASSERT_TRUE(waitUntil([&] { return count("VexaUtils_StartConnect") == 1; }));
    useCase->cancelConnect();
    EXPECT_EQ(nthNotice(1), failedNotice(true, ConnectFailedStatusGA::searchFailed));

    writeScenario({{"projectors", {lanProjector(1, "Desk")}}});
    ASSERT_EQ(useCase->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")), 0);
    EXPECT_EQ(nthNotice(2).status, Status::connected);
}

// ---- start-up and shutdown ----

TEST_F(VexaUtilsUseCaseTest, FirewallStepAsksOnlyWhenNeeded)
{
    struct Case {
        const char* name;
        bool need;
        bool answer;
        int setResult;
        FirewallSettingResult expected;
        int asked;
    };
    // asked counts prompts. SetFirewallSetting is expected only when the setting is needed and the
    // answer is yes, and a result of 5 from it gives error.
    const std::vector<Case> cases{
        {"not needed", false, true, 0, FirewallSettingResult::success, 0},
        {"refused", true, false, 0, FirewallSettingResult::deny, 1},
        {"set", true, true, 0, FirewallSettingResult::success, 1},
        {"failed", true, true, 5, FirewallSettingResult::error, 1},
    };
    start(Json::object());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeScenario({{"returns",
                        {{"VexaUtils_IsNeedFirewallSetting", c.need}, {"VexaUtils_SetFirewallSetting", c.setResult}}}});
        int asked = 0;
        const auto before = count("VexaUtils_SetFirewallSetting");
        // The prompt is a coroutine that returns the user's answer.
        const FirewallSettingResult result = waitForTask(useCase->setFirewallSetting([&]() -> QCoro::Task<bool> {
            ++asked;
            co_return c.answer;
        }));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(count("VexaUtils_SetFirewallSetting") - before, c.need && c.answer ? 1 : 0);
    }
}

TEST_F(VexaUtilsUseCaseTest, ShutdownRestoresTheFirewallBeforeUninitialising)
{
    // A non-zero result from RecovaryFirewallSetting is returned by uninitialize, and neither the
    // listener clears nor Uninitialize follow.
    start({{"returns", {{"VexaUtils_RecovaryFirewallSetting", 2}}}});
    EXPECT_EQ(useCase->uninitialize(), 2);
    EXPECT_EQ(count("VexaUtils_Uninitialize"), 0);
    EXPECT_EQ(count("VexaUtils_ClearSearchEventListener"), 0);

    writeScenario(Json::object());
    EXPECT_EQ(useCase->uninitialize(), 0);
    // Counting from the first, refused call gives 5: that call, the second shutdown's
    // RecovaryFirewallSetting, both listener clears and Uninitialize.
    EXPECT_EQ(callsFrom("VexaUtils_RecovaryFirewallSetting").size(), 5u);
    EXPECT_EQ(callsFrom("VexaUtils_ClearSearchEventListener"),
              (std::vector<std::string>{"VexaUtils_ClearSearchEventListener", "VexaUtils_ClearConnectEventListener",
                                        "VexaUtils_Uninitialize"}));
    // at(1) is the entry from the second shutdown.
    EXPECT_EQ(entriesOf("VexaUtils_RecovaryFirewallSetting").at(1)["args"]["value"], false);
}

TEST_F(VexaUtilsUseCaseTest, ShutdownWithoutInitialisationCallsNothing)
{
    // Built without start, so the failed initialize can be checked here, and uninitialize then
    // returns -1.
    build({{"returns", {{"VexaUtils_Initialize", -1}}}});
    EXPECT_EQ(useCase->initialize(QStringLiteral("en")), InitializeResult::engineInitalizeError);
    EXPECT_EQ(useCase->uninitialize(), -1);
    // With no name, callsFrom returns every named call except DeletePjInfo.
    EXPECT_EQ(callsFrom(), std::vector<std::string>{"VexaUtils_Initialize"});
}

TEST_F(VexaUtilsUseCaseTest, AnEngineNumberThatNamesNoResultIsAnErrorYetANonNegativeOneInitialises)
{
    // Neither number is expected to name a result, so initialize must throw std::invalid_argument
    // with the number in its message.
    const struct {
        int number;
        int uninitializeCalls;
    } cases[] = {{-4, 0}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        build({{"returns", {{"VexaUtils_Initialize", c.number}}}});
        try {
            useCase->initialize(QStringLiteral("en"));
            // Reached only if initialize returns normally.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid id: " + std::to_string(c.number));
        }
        writeScenario(Json::object());
        useCase->uninitialize();
        EXPECT_EQ(count("VexaUtils_Uninitialize"), c.uninitializeCalls);
    }
}

} // namespace
