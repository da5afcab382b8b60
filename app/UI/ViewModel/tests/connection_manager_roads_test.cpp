// Roads of the connection manager that the main road does not take: the access-point
// restriction notice, requests the engine refuses to start, a connected notice without its
// projector, the keyword and passphrase dialogs closing without a connection, and a band
// change while nothing is connected.
#include "Model/UseCase/connection_code_matching.h"
#include "testing/connection_manager_road.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;
using Status = ConnectionViewStatus;

// This is the failure message that every failing road here is expected to show.
const QString kFailed = QStringLiteral("Connection to the projector failed.");

class ConnectionManagerRoadsTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    // The first parameters of the failures reported so far.
    QList<QStringList> failuresReported() const
    {
        QList<QStringList> reports;
        for (const AnalyticsEvent& event : analyticsUseCase->named(QStringLiteral("ConnectionFailed")))
            reports << event.params;
        return reports;
    }

    // A projector as a notice carries it; these roads never hand it to the engine.
    static PjInfoPtr projector(bool foundInManualMode)
    {
        auto pj = std::make_shared<PjInfo>();
        pj->name = QStringLiteral("Room A");
        pj->ipAddress = QStringLiteral("127.0.10.1");
        pj->isFindManualMode = foundInManualMode;
        return pj;
    }

    static ConnectionNotice noticeFor(Status status, PjInfoPtr pj)
    {
        ConnectionNotice n = noticeOf(status);
        n.pjInfo = std::move(pj);
        return n;
    }
};

// Notes the screen name analytics hold while the restriction notice is open.
struct ScreenNameAtRestriction : ScriptedConnectionDialogs {
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    QStringList screenNames;
    QCoro::Task<bool> showConnectionRestrictionDialog() override
    {
        // The name is read before the await, so it is the name in force while the dialog is open.
        screenNames << analytics->screenName();
        const bool answer = co_await ScriptedConnectionDialogs::showConnectionRestrictionDialog();
        co_return answer;
    }
};

// A projector seen only through its own access point, and the six-digit code that finds it.
const Json kAccessPoint = lanProjector(1, "Room P", {{"isFindManualMode", 0}, {"isFindEasyMode", 1}});
// The code is generated from the same name, "Room P", as kAccessPoint, so a code search finds that
// projector.
QString accessPointCode()
{
    return generateConnectionCode(QStringLiteral("Room P"), QStringLiteral("12"), true, connection_road::kSuffix);
}

} // namespace

TEST_F(ConnectionManagerRoadsTest, TheRestrictionNoticeAsksOnceAndConnectsOrCancels)
{
    // Clearing notShow makes the restriction notice appear on this road.
    restriction->notShow = false;
    auto screens = std::make_shared<ScreenNameAtRestriction>();
    dialogs = screens;
    // The refusal runs first. Each pass ends by disposing and resetting the manager, unregistering
    // the history use case and clearing the journal, so the next start() begins afresh.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "connect" : "do not connect");
        screens->analytics = analytics;
        start({{"projectors", {kAccessPoint}}});
        dialogs->restrictionAnswer = agree;
        // When the user agrees, the passphrase dialog joins the access point with "secret" and
        // reports connected.
        dialogs->passPhraseDialog = [](PjInfoPtr pj, ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
            co_await m.startSimpleAPConnect(pj, QStringLiteral("secret"), false);
            co_return ConnectionDialogResult::connected;
        };
        drive(manager->startConnectionCodeSearch(accessPointCode()));
        ASSERT_TRUE(until([&] { return state() == (agree ? Case::connected : Case::canceled); }));
        const QStringList asked = dialogs->take();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), u"restriction");
        // The notice is asked once per attempt, even though the passphrase dialog follows it.
        EXPECT_EQ(asked.count(QStringLiteral("restriction")), 1);
        EXPECT_EQ(screens->screenNames, QStringList{"ConnectionRestrictionDialog"});
        EXPECT_EQ(analytics->screenName(), u"Main") << "the screen name is restored after the dialog";

        if (!agree) {
            // The attempt ended: the next one asks again.
            drive(manager->startConnectionCodeSearch(accessPointCode()));
            // The state is already canceled from the first attempt, and take() above emptied
            // asked, so the condition also waits for the new dialog record.
            ASSERT_TRUE(until([&] { return state() == Case::canceled && !dialogs->asked.isEmpty(); }));
            EXPECT_EQ(dialogs->take(), QStringList{"restriction"});
        }
        screens->screenNames.clear();
        drive(manager->dispose());
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        engine.clearJournal();
    }
}

TEST_F(ConnectionManagerRoadsTest, ASearchTheEngineRefusesShowsItsInternalErrorThenFails)
{
    // One history row for Room A, which firstRow() hands to the history case.
    const QString historyEntry =
        R"([{"index":0,"pjName":"Room A","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.1","ssid":"AP-1","uniqInfo":"00-1a-ff-01-02-01","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1}])";
    // returns holds the engine return values forced for the scenario. dialog is the error dialog
    // expected, and method and network are the expected analytics parameters.
    struct RefusedCase {
        const char* name;
        Json returns;
        std::function<QCoro::Task<>(ConnectionManager&, const ManagedConnectionInfo&)> request;
        QString dialog;
        QString method;
        QString network;
    };
    // The five-digit case forces no return value, yet it is still expected to fail with internal
    // error 4 on the SimpleAP network.
    const std::vector<RefusedCase> cases{
        {"code",
         {{"VexaUtils_StartAutoSearch", 1}},
         [](ConnectionManager& m, const ManagedConnectionInfo&) {
             return m.startConnectionCodeSearch(codeOf("Room A"));
         },
         "internal error 4",
         "ConnectionCode",
         "Infrastructure"},
        {"code of five digits", Json::object(),
         [](ConnectionManager& m, const ManagedConnectionInfo&) { return m.startConnectionCodeSearch("12345"); },
         "internal error 4", "ConnectionCode", "SimpleAP"},
        {"address",
         {{"VexaUtils_StartManualSearch", 1}},
         [](ConnectionManager& m, const ManagedConnectionInfo&) {
             return m.startIPAddressConnectionSearch("127.0.10.1");
         },
         "internal error 6",
         "IPAddress",
         "Infrastructure"},
        {"history row",
         {{"VexaUtils_StartManualSearch", 1}},
         [](ConnectionManager& m, const ManagedConnectionInfo& row) { return m.startHistoryConnectionSearch(row); },
         "internal error 4",
         "History",
         "Infrastructure"},
    };
    // With mounted false the window is gone: no dialog is expected, but the state, the message and
    // the analytics report are unchanged.
    for (const bool mounted : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mounted ? "" : ", window gone"));
            historyFile->content = historyEntry;
            start({{"projectors", {lanProjector(1, "Room A")}}, {"returns", c.returns}});
            dialogs->mounted = mounted;
            // What the screens had shown when the failure reached the state.
            auto shownAtFailure = std::make_shared<QStringList>();
            // The listener copies the shown dialogs when the state turns connectionError. This
            // proves the error dialog was shown and closed before the failure reached the state.
            const auto subscription = states().connectionState->addListener(
                [this, shownAtFailure](const auto&, const ConnectionState::Ptr& next) {
                    if (next->kind() == Case::connectionError)
                        *shownAtFailure = dialogs->asked;
                });
            // Only the history case uses the row; the other requests ignore it.
            drive(c.request(*manager, firstRow()));

            EXPECT_EQ(state(), Case::connectionError);
            EXPECT_EQ(message(), kFailed);
            const QStringList shown = mounted ? QStringList{c.dialog} : QStringList{};
            EXPECT_EQ(*shownAtFailure, shown) << "the dialog was closed before the failure";
            EXPECT_EQ(dialogs->take(), shown);
            ASSERT_EQ(failuresReported().size(), 1);
            EXPECT_EQ(failuresReported()[0][0], c.method);
            EXPECT_EQ(failuresReported()[0][1], "Internal");
            EXPECT_EQ(failuresReported()[0][3], c.network);
            // Unlike the internal error 12 road below, these failures do not ask to close the
            // application.
            EXPECT_EQ(dialogs->closeRequests, 0) << "the application stays open";
            drive(manager->dispose());
            manager.reset();
            ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
            analyticsUseCase->events.clear();
            engine.clearJournal();
        }
    }
}

TEST_F(ConnectionManagerRoadsTest, AConnectTheEngineRefusesFailsTheAttempt)
{
    // The projector needs the keyword RIGHTKEY, and the engine is made to return 5 from
    // StartConnect.
    start({{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "RIGHTKEY"}})}},
           {"returns", {{"VexaUtils_StartConnect", 5}}}});
    auto results = std::make_shared<QList<int>>();
    // The keyword dialog enters the right keyword, keeps what startConnect returns, and then
    // closes without a connection.
    dialogs->keyWordDialog = [results](PjInfoPtr pj, ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
        results->append(co_await m.startConnect(pj, QStringLiteral("RIGHTKEY")));
        co_return ConnectionDialogResult::closed;
    };
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return !results->isEmpty() && state() == Case::connectionError; }));
    // startConnect hands the engine's return value back unchanged.
    EXPECT_EQ(*results, QList<int>{5});
    EXPECT_EQ(message(), kFailed);
    ASSERT_TRUE(until([&] { return !dialogs->asked.isEmpty(); }));
    EXPECT_EQ(dialogs->take(), QStringList{"keyword Room A"}) << "no dialog of its own";
    ASSERT_EQ(failuresReported().size(), 1);
    EXPECT_EQ(failuresReported()[0][1], "Internal");
    EXPECT_EQ(count("VexaUtils_DisconnectWLAN"), 0) << "found on the network: no access point to leave";
}

TEST_F(ConnectionManagerRoadsTest, ConnectedWithoutItsProjectorDisconnectsThenShowsInternalErrorTwelveAndCloses)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    const int rowsBefore = int(list->rows().size());
    // noticeOf gives a connected notice with no projector attached. The manager is expected to
    // disconnect once, show internal error 12 and ask once to close.
    drive(manager->callbackManageConnectionView(noticeOf(Status::connected)));
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    EXPECT_EQ(dialogs->take(), QStringList{"internal error 12"});
    EXPECT_EQ(dialogs->closeRequests, 1);
    EXPECT_EQ(int(list->rows().size()), rowsBefore) << "no history row for a projector nobody knows";
    EXPECT_TRUE(fakeRun().addresses.isEmpty()) << "no receive run";
    EXPECT_TRUE(analyticsUseCase->named("Connection").isEmpty());
}

TEST_F(ConnectionManagerRoadsTest, TheKeywordDialogClosingWithoutAConnectionCancelsAndLeavesAnAccessPoint)
{
    struct KeywordCase {
        const char* name;
        bool foundInManualMode;
        bool failsMeanwhile;
        Case state;
        int leavesAccessPoint;
    };
    // An access point is left only when the projector was not found in manual mode. A failure
    // reported during the dialog turns the expected canceled into connectionError.
    const KeywordCase cases[] = {
        {"on the network", true, false, Case::canceled, 0},
        {"through its access point", false, false, Case::canceled, 1},
        {"after a failure", false, true, Case::connectionError, 1},
        {"after a failure on the network", true, true, Case::connectionError, 0},
    };
    // The manager is started once for all rows. Each row opens its own attempt with a connecting
    // notice.
    start({{"projectors", {lanProjector(1, "Room A")}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fails = c.failsMeanwhile;
        // When fails is set, the dialog sends a pjNotFound notice through the manager before it
        // closes.
        dialogs->keyWordDialog = [fails](PjInfoPtr, ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
            if (fails)
                co_await m.callbackManageConnectionView(noticeOf(Status::pjNotFound, true));
            co_return ConnectionDialogResult::closed;
        };
        drive(manager->callbackManageConnectionView(noticeOf(Status::connecting)));
        // Disconnects counted before the dialog, so that the difference below belongs to this row.
        const int wlan = count("VexaUtils_DisconnectWLAN");
        // Records the states reached from here on, so the test can see that canceled was not set
        // even briefly.
        const auto times = recordStateTimes();
        drive(
            manager->callbackManageConnectionView(noticeFor(Status::showKeywordInput, projector(c.foundInManualMode))));
        EXPECT_EQ(state(), c.state);
        if (c.failsMeanwhile) {
            EXPECT_FALSE(times->contains(Case::canceled)) << "canceled is held back";
        }
        EXPECT_EQ(count("VexaUtils_DisconnectWLAN") - wlan, c.leavesAccessPoint);
        EXPECT_EQ(dialogs->take(), QStringList{"keyword Room A"});
    }
}

TEST_F(ConnectionManagerRoadsTest, ThePassphraseDialogClosingWithoutAConnectionLeavesAFailedAccessPoint)
{
    struct PassphraseCase {
        const char* name;
        std::optional<ConnectionNotice> meanwhile;
        Case state;
        int leavesAccessPoint;
    };
    ConnectionNotice codeFailed = noticeOf(Status::connectionCodeSearchFailed, true);
    // Only the failed access point change leaves the access point. pjNotFound and the code search
    // failure keep their own error states and leave none.
    const PassphraseCase cases[] = {
        {"cancelled", std::nullopt, Case::canceled, 0},
        {"after a failed access point change", noticeOf(Status::wifiChangeFailed), Case::canceled, 1},
        {"after a failure", noticeOf(Status::pjNotFound, true), Case::connectionError, 0},
        {"after a code error", codeFailed, Case::connectionCodeError, 0},
    };
    start({{"projectors", {lanProjector(1, "Room A")}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto meanwhile = c.meanwhile;
        // Shared with the coroutine, so the state it reads inside the dialog can be checked after
        // the dialog has closed.
        auto stateInDialog = std::make_shared<std::optional<Case>>();
        dialogs->passPhraseDialog =
            [meanwhile, stateInDialog](PjInfoPtr, ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
            if (meanwhile) {
                co_await m.callbackManageConnectionView(*meanwhile);
                *stateInDialog = m.states().connectionState->state()->kind();
            }
            co_return ConnectionDialogResult::closed;
        };
        drive(manager->callbackManageConnectionView(noticeOf(Status::connecting)));
        const int wlan = count("VexaUtils_DisconnectWLAN");
        const auto times = recordStateTimes();
        // projector(false) is a projector found through its access point.
        drive(manager->callbackManageConnectionView(noticeFor(Status::showPassPhraseInput, projector(false))));
        EXPECT_EQ(state(), c.state);
        if (c.state != Case::canceled) {
            EXPECT_FALSE(times->contains(Case::canceled)) << "canceled is held back";
        }
        // In the wifiChangeFailed row the state inside the dialog was wifiChangeError, and the
        // dialog stayed open. Closing it cancels the attempt and leaves the access point once.
        if (c.leavesAccessPoint) {
            EXPECT_EQ(*stateInDialog, Case::wifiChangeError) << "the dialog stayed open for another passphrase";
        }
        EXPECT_EQ(count("VexaUtils_DisconnectWLAN") - wlan, c.leavesAccessPoint);
        EXPECT_EQ(dialogs->take(), QStringList{"passphrase Room A"});
    }
}

TEST_F(ConnectionManagerRoadsTest, ABandChangeReachesTheEngineOnlyWhileConnected)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // Neither connecting nor canceled is a connected state, so neither band change reaches the
    // engine.
    for (const auto notice : {Status::connecting, Status::canceled}) {
        drive(manager->callbackManageConnectionView(noticeOf(notice)));
        manager->setBandwidthControl(BandwidthControl::mbps2);
    }
    EXPECT_EQ(count("VexaUtils_SetProjectionBand"), 0);

    // Connecting may set a band on its own, so the count taken after connecting is the baseline.
    connectByCode("Room A");
    const int atConnect = count("VexaUtils_SetProjectionBand");
    manager->setBandwidthControl(BandwidthControl::mbps2);
    EXPECT_EQ(count("VexaUtils_SetProjectionBand"), atConnect + 1);
}

// ---- the exit ----

namespace {

// Where each engine call or callback stands in the journal; -1 when it is not there.
struct JournalOrder {
    // The engine journal in order. Each entry holds a call or callback name, and a callback may
    // also carry a kind.
    std::vector<nlohmann::json> entries;

    // Returns the first index whose key equals name and, when kind is given, whose kind matches as
    // well. value() gives an empty string for a missing key, so a call entry does not match a
    // callback search.
    int first(const std::string& key, const std::string& name, const std::string& kind = {}) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].value(key, "") == name && (kind.empty() || entries[i].value("kind", "") == kind))
                return int(i);
        return -1;
    }
    int call(const std::string& name) const { return first("call", name); }
    int callback(const std::string& name, const std::string& kind = {}) const { return first("callback", name, kind); }
    // No engine call follows its release (an engine never initialised is not released).
    bool nothingAfterTheRelease() const
    {
        const int released = call("VexaUtils_Uninitialize");
        for (size_t i = released + 1; released >= 0 && i < entries.size(); ++i)
            if (entries[i].contains("call"))
                return false;
        return true;
    }
};

// A projector found only on its own access point, joined with a passphrase, by its 6-digit code.
const Json kJoinedAccessPoint{
    {"projectors",
     {lanProjector(3, "AP Room",
                   {{"ipAddress", ""}, {"isFindManualMode", 0}, {"pjStatus", 6}, {"afterJoin", {{"pjStatus", 0}}}})}}};

QString joinedAccessPointCode()
{
    return generateConnectionCode(QStringLiteral("AP Room"), QStringLiteral("12"), true, connection_road::kSuffix);
}

// Real milliseconds the engine takes to answer once the user pressed Connect: the exit comes first.
constexpr int kLateAnswerMs = 150;

} // namespace

// The window closes its dialogs and the manager's exit runs, in either order, and the engine may
// have the connection up before the dialog closes: the exit ends what the engine has under way
// whatever the closed dialog reported meanwhile.
TEST_F(ConnectionManagerRoadsTest, AnExitDuringAConnectFromADialogWaitsForTheEnginesOwnEnd)
{
    // Room K is at the loopback address, and its keyword is the 2468 that pressConnect enters.
    const Json keywordProjector{
        {"projectors",
         {lanProjector(1, "Room K", {{"ipAddress", "127.0.0.1"}, {"needKeyword", 1}, {"keyword", "2468"}})}}};
    // open starts the search that leads to the dialog. handedOver is the engine call that shows
    // the connect reached the engine. ends and reported are the call that ends the attempt and the
    // callback and kind that report its end.
    struct ExitCase {
        const char* name;
        Json scenario;
        std::function<void()> open;
        std::string handedOver;
        // What ends the attempt on the engine, and the engine's report of its end.
        std::string ends;
        std::pair<std::string, std::string> reported;
    };
    // The keyword attempt is ended with StartDisconnect and reported as disconnected. The
    // passphrase attempt leaves the access point with DisconnectWLAN and is reported by a
    // searchEnd callback of kind preSearch.
    const ExitCase cases[] = {
        {"keyword",
         keywordProjector,
         [&] { drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.0.1"))); },
         "VexaUtils_StartConnect",
         "VexaUtils_StartDisconnect",
         {"disconnected", ""}},
        {"passphrase",
         kJoinedAccessPoint,
         [&] { drive(manager->startConnectionCodeSearch(joinedAccessPointCode())); },
         "VexaUtils_StartConnectPreSearch",
         "VexaUtils_DisconnectWLAN",
         {"searchEnd", "preSearch"}},
    };
    // Three orders times two cases gives six runs.
    enum class Order { exitFirst, dialogClosesFirst, connectedThenDialogCloses };
    const std::map<Order, std::string> orderNames{
        {Order::exitFirst, ", the exit first"},
        {Order::dialogClosesFirst, ", the dialog closes first"},
        {Order::connectedThenDialogCloses, ", connected, then the dialog closes"}};
    // std::map iterates in key order, so the runs go exit first, then dialog closes first, then
    // connected.
    for (const auto& [order, orderName] : orderNames) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + orderName);
            const bool connected = order == Order::connectedThenDialogCloses;
            dialogs = std::make_shared<ScriptedConnectionDialogs>();
            // The user presses Connect, the engine answers late, and the dialog stays open meanwhile.
            const auto stayOpen = std::make_shared<AsyncEvent>();
            // Counts the dialogs currently inside pressConnect.
            const auto open = std::make_shared<int>(0);
            // The late scenario is written only when Connect is pressed, so from that press on the
            // engine answers after kLateAnswerMs.
            Json late = c.scenario;
            late["callbackDelayMs"] = kLateAnswerMs;
            const auto pressConnect = [this, stayOpen, open,
                                       late](PjInfoPtr pj, ConnectionManager& m,
                                             bool accessPoint) -> QCoro::Task<ConnectionDialogResult> {
                ++*open;
                engine.writeScenario(late);
                if (accessPoint)
                    co_await m.startSimpleAPConnect(pj, QStringLiteral("secret"), false);
                else
                    co_await m.startConnect(pj, QStringLiteral("2468"));
                // The dialog stays open until stayOpen is set. In the exit-first order this
                // happens only after the exit has finished.
                co_await stayOpen->wait();
                --*open;
                co_return ConnectionDialogResult::closed;
            };
            dialogs->keyWordDialog = [pressConnect](PjInfoPtr pj, ConnectionManager& m) {
                return pressConnect(pj, m, false);
            };
            dialogs->passPhraseDialog = [pressConnect](PjInfoPtr pj, ConnectionManager& m) {
                return pressConnect(pj, m, true);
            };
            start(c.scenario);
            c.open();
            // The handover call appears once, which means the engine has the attempt under way.
            ASSERT_TRUE(until([&] { return count(c.handedOver) == 1; }));

            if (order == Order::dialogClosesFirst) {
                // The closed dialog reports the attempt ended before the exit looks.
                stayOpen->set();
                ASSERT_TRUE(until([&] { return *open == 0 && state() == Case::canceled; }));
                // Closing the dialog alone has not ended the attempt on the engine; that is left
                // to the exit.
                ASSERT_EQ(count(c.ends), 0);
            }
            if (connected) {
                // The engine has the connection up while the dialog is open; closed, the dialog
                // reports the attempt canceled, and the exit must still end the connection.
                ASSERT_TRUE(until([&] { return JournalOrder{engine.journal()}.callback("connected") >= 0; }));
                ASSERT_EQ(*open, 1);
                stayOpen->set();
                ASSERT_TRUE(until([&] { return *open == 0 && state() == Case::canceled; }));
            }
            const auto exitBegan = clock->monotonicNow();
            drive(manager->dispose());
            // The exit ends well inside kTerminateWaitTime because the engine reports its own end,
            // and the recorded wait of false confirms the bound did not run out.
            EXPECT_LT(clock->monotonicNow() - exitBegan, ConnectionManager::kTerminateWaitTime);
            EXPECT_EQ(fakeRun().waits, QList<bool>{false}) << "the exit's wait did not run out";
            const JournalOrder journal{engine.journal()};
            const int released = journal.call("VexaUtils_Uninitialize");
            ASSERT_GE(released, 0);
            // Once connected, a disconnect is what ends the attempt, whichever dialog led there.
            const int ended = journal.call(connected ? "VexaUtils_StartDisconnect" : c.ends);
            EXPECT_GE(ended, 0) << "the attempt is ended on the engine";
            EXPECT_LT(ended, released);
            const int reported =
                connected ? journal.callback("disconnected") : journal.callback(c.reported.first, c.reported.second);
            EXPECT_GE(reported, 0) << "the exit waits for the engine's report of the end";
            EXPECT_LT(reported, released);
            EXPECT_TRUE(journal.nothingAfterTheRelease());
            // The state follows the engine's report: disconnected after a connection, canceled
            // otherwise.
            EXPECT_EQ(state(), connected ? Case::disconnected : Case::canceled);

            stayOpen->set();
            ASSERT_TRUE(until([&] { return *open == 0; })) << "the window closes the dialog";
            manager.reset();
            ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
            engine.clearJournal();
            fakeRun().waits.clear();
        }
    }
}

TEST_F(ConnectionManagerRoadsTest, AnExitDuringTheStartUpEndsCleanlyWithNoEngineCallAfterItsRelease)
{
    struct StartUpCase {
        const char* name;
        Json scenario;
        // The start-up waits inside the history read, before the engine's callbacks are set.
        bool historyReadHeld;
        // The user stays away from the start-up's dialogs.
        bool userAway;
    };
    // The first row holds the history read. The second row makes the engine ask for a firewall
    // setting while the user is away, so the start-up waits inside the question.
    const StartUpCase cases[] = {
        {"right after the start", Json::object(), true, false},
        {"during the firewall question", {{"returns", {{"VexaUtils_IsNeedFirewallSetting", true}}}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        if (c.userAway)
            dialogs->userBack = std::make_shared<AsyncEvent>();
        const auto historyRead = std::make_shared<AsyncEvent>();
        if (c.historyReadHeld)
            appOption->holdNextRead = historyRead;
        engine.writeScenario(c.scenario);
        // The manager is built directly, without start(), so that the coroutine below runs its
        // start-up by hand.
        manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
        // The coroutine starts eagerly and suspends at the held read or at the open firewall
        // question.
        auto startUp = [](ConnectionManager& m) -> QCoro::Task<> {
            co_await m.connectionManagerInitialize();
            co_await m.initialize();
        }(*manager);
        if (c.userAway) {
            ASSERT_TRUE(until([&] { return !dialogs->asked.isEmpty(); }));
        }
        if (c.historyReadHeld) {
            ASSERT_TRUE(until([&] { return appOption->heldReads == 1; }));
        }
        // The exit's own awaits end at once; the held read ends only once the exit began.
        auto exiting = manager->dispose();
        historyRead->set();
        drive(std::move(exiting));
        // Any call entry that appears after this size was made by the resumed start-up after the
        // exit had ended.
        const size_t atTheEnd = engine.journal().size();
        drive(std::move(startUp));

        const JournalOrder order{engine.journal()};
        for (size_t i = atTheEnd; i < order.entries.size(); ++i)
            if (order.entries[i].contains("call"))
                ADD_FAILURE() << "engine called after the exit ended: " << order.entries[i].dump();
        EXPECT_TRUE(order.nothingAfterTheRelease());
        for (const auto& entry : order.entries)
            EXPECT_FALSE(entry.contains("problem")) << entry.dump();
        EXPECT_EQ(count("VexaUtils_SetFirewallSetting"), 0) << "a question the exit closed counts as a no";
        if (c.userAway) {
            dialogs->userBack->set();
            ASSERT_TRUE(until([&] { return dialogs->waitingForUser == 0; }));
        }
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        engine.clearJournal();
    }
}

TEST_F(ConnectionManagerRoadsTest, TheSurveyOfAnEarlierConnectionEndingDuringTheExitDoesNotEndItsWait)
{
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", "127.0.0.1"}})}}});
    // storedCount is set before the connection; the disconnect below is then expected to open the
    // satisfaction survey.
    analyticsUseCase->storedCount = 9;
    connectByCode("Room A");
    // userBack keeps the survey open while the next connection and the exit run.
    dialogs->userBack = std::make_shared<AsyncEvent>();
    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return dialogs->asked.contains(QStringLiteral("satisfaction survey")); }));
    ASSERT_EQ(state(), Case::disconnected);

    // Another connection starts from the history while the survey is open; the engine answers late.
    engine.writeScenario({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", "127.0.0.1"}})}},
                          {"callbackDelayMs", kLateAnswerMs}});
    const int searches = count("VexaUtils_StartAutoSearch");
    // A new code search starts while the survey is open, and it is still connecting when the exit
    // begins.
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    ASSERT_EQ(count("VexaUtils_StartAutoSearch"), searches + 1);
    ASSERT_EQ(state(), Case::connecting);

    drive(manager->dispose());
    const JournalOrder order{engine.journal()};
    const int released = order.call("VexaUtils_Uninitialize");
    // The earlier connection also reported a searchEnd, so the last one is taken.
    int lastSearchEnd = -1;
    for (size_t i = 0; i < order.entries.size(); ++i)
        if (order.entries[i].value("callback", "") == "searchEnd")
            lastSearchEnd = int(i);
    // The search the exit cancelled reported its end after StopSearch and before the engine was
    // uninitialized.
    EXPECT_GT(lastSearchEnd, order.call("VexaUtils_StopSearch")) << "the cancelled search reported its end";
    EXPECT_LT(lastSearchEnd, released) << "before the engine was released";
    EXPECT_EQ(state(), Case::canceled);
    // The survey ends before the test's screens go, as the window closes it.
    dialogs->userBack->set();
    ASSERT_TRUE(until([&] { return dialogs->waitingForUser == 0; }));
}
