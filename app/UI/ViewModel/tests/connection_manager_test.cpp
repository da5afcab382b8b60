// The connection manager and its event dispatcher on the whole road: the real connection use
// case over the stand-in engine library, the real history list over an in-memory file, the
// screens as a script and time on a clock the test moves.
#include "Model/Driver/file_service.h"
#include "Model/Driver/https_web_api_client.h"
#include "Model/Driver/ssid_history_io_driver.h"
#include "Model/Driver/storage_check.h"
#include "Model/Driver/tcp_client_driver.h"
#include "Model/Driver/twx2_receiver.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/UseCase/connection_code_limit_usecase.h"
#include "Model/UseCase/connection_code_matching.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "Model/UseCase/convert_twx2_usecase.h"
#include "Model/UseCase/get_twx2_usecase.h"
#include "Model/UseCase/save_twx2_usecase.h"
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "Model/UseCase/vexa_utils_use_case.h"
#include "UI/ViewModel/connection_manager.h"
#include "Utility/service_locator.h"
#include "projector_control_simulator.h"
#include "projector_simulator.h"
#include "test_certificates.h"
#include "testing/engine_use_case.h"
#include "testing/fake_analytics.h"
#include "testing/fake_app_option.h"
#include "testing/fake_certificate_pin_store.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_support_directory_io.h"
#include "testing/fake_twx2_converter.h"
#include "testing/manual_clock.h"
#include "testing/connection_manager_road.h"
#include "testing/scripted_connection_dialogs.h"
#include "testing/simulated_engine.h"
#include "test_time_scale.h"
#include "wait_for_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Case = ConnectionState::Case;
using Status = ConnectionViewStatus;

// Completes with true when the connection state is one of the cases, with false when a
// minute on the clock passed first.
QCoro::Task<bool> waitForState(ConnectionStateNotifier& notifier, std::vector<Case> cases, Clock& clock)
{
    // The state kind is read on every call, so it is checked once before subscribing and again on
    // each change; the early return covers a state already reached, which no later change would
    // report.
    const auto matches = [&] { return std::find(cases.begin(), cases.end(), notifier.state()->kind()) != cases.end(); };
    if (matches())
        co_return true;
    AsyncEvent reached;
    // The listener captures matches and reached by reference, so the subscription is held in a
    // local for the whole wait and goes with this coroutine frame.
    const auto subscription = notifier.addListener([&](const auto&, const auto&) {
        if (matches())
            reached.set();
    });
    // The minute runs on the given clock, so under test it passes only as the test moves that
    // clock; false tells the caller the wanted state never came.
    const bool ok = co_await reached.waitFor(clock, std::chrono::minutes(1));
    co_return ok;
}

// gtest's SetUp and TearDown hand over to the road's setUp and tearDown, so every test here starts
// on a road already built by setUp and ends with tearDown.
class ConnectionManagerTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

// ---- the road of a connection ----

TEST_F(ConnectionManagerTest, StartUpShowsTheStoredHistoryAndAsksNothingWhenAllIsWell)
{
    // One stored history row, written before start so that the manager's first history read finds
    // it; the list is later expected to hold exactly this row.
    historyFile->content =
        R"([{"index":0,"pjName":"Room A","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.1","ssid":"AP-1","uniqInfo":"00-1a-ff-01-02-01","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1}])";
    // 26100 is the first build at which the location permission query is made (see
    // TheLocationPermissionIsAskedFromBuild26100On), so that query is the one question expected
    // here.
    dialogs->buildNumber = 26100;
    // start returns what the screens were asked; a firewall setting is not needed and a WLAN power
    // status of 2 shows no Wi-Fi-off warning, as the initialization table further down also
    // expects.
    const QStringList asked =
        start({{"returns", {{"VexaUtils_IsNeedFirewallSetting", false}}}, {"wlanPowerStatus", 2}});
    EXPECT_TRUE(states().visiblePjHistory->state());
    EXPECT_EQ(list->rows().size(), 1);
    EXPECT_EQ(manager->historyLength(), 1);
    EXPECT_EQ(asked, QStringList{"location permission query"}) << "no question, notice or dialog";
    // No close request: nothing in this start-up is treated as a failure that ends the
    // application.
    EXPECT_EQ(dialogs->closeRequests, 0);
    // The engine journal records each call, so exactly one initialize entry means start-up ran its
    // engine set-up once.
    EXPECT_EQ(engine.entriesOf("VexaUtils_Initialize").size(), 1u);
}

TEST_F(ConnectionManagerTest, ConnectByCodeStartsTheRunAtTheProjectorAndAddsItsRowThenDisconnectEndsBoth)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // connectByCode drives the whole code search until the connection is made.
    connectByCode("Room A");
    // fakeRun records the addresses the receive run was started with and whether it is still
    // polling.
    EXPECT_EQ(fakeRun().addresses, QStringList{"127.0.10.1"});
    EXPECT_TRUE(fakeRun().polling);
    EXPECT_TRUE(states().visiblePjHistory->state());
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(firstRow().connectionState, ConnectionListState::connected);
    EXPECT_EQ(firstRow().connectionHistoryInfo.pjName, "Room A");
    // The PJInfo report comes after the connection is made, so it is waited for with until instead
    // of checked at once; the Connection report must already be there exactly once.
    ASSERT_TRUE(until([&] { return !analyticsUseCase->named("PJInfo").isEmpty(); }));
    EXPECT_EQ(analyticsUseCase->named("Connection").size(), 1);

    drive(manager->startDisconnect());
    // The disconnect is confirmed by the engine's later callback, so the state is awaited rather
    // than read straight after drive.
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    EXPECT_EQ(firstRow().connectionState, ConnectionListState::disconnected);
    // The run stops polling when the connection ends.
    EXPECT_FALSE(fakeRun().polling);
    EXPECT_EQ(dialogs->take(), QStringList{}) << "reason none shows nothing";
}

TEST_F(ConnectionManagerTest, TheNewRowWaitsForTheListToShowAndTheDisconnectButtonForFourSeconds)
{
    // Each moment below is recorded only the first time its condition holds, so later listener
    // calls cannot move it.
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // Shared with the listeners, which outlive this body until the manager is gone.
    struct Moments {
        QDateTime shown, row, enabled;
    };
    // Held by shared pointer because the listeners kept in subscriptions can be called after this
    // body returns.
    const auto at = std::make_shared<Moments>();
    subscriptions.push_back(states().visiblePjHistory->addListener([this, at](bool, bool shown) {
        if (shown && !at->shown.isValid())
            at->shown = clock->now();
    }));
    subscriptions.push_back(list->addListener([this, at](const auto&, const QList<ManagedConnectionInfo>& rows) {
        if (!rows.isEmpty() && rows.first().connectionState == ConnectionListState::connected && !at->row.isValid())
            at->row = clock->now();
    }));
    // The Disconnect button state is an object whose enable flag turns true once the button may be
    // pressed.
    subscriptions.push_back(states().disconnectButton->addListener([this, at](const auto&, const auto& button) {
        if (button->enable && !at->enabled.isValid())
            at->enabled = clock->now();
    }));
    connectByCode("Room A");
    // Worked numbers: list shown at t, connected row at t + 1,200 ms, button enabled at t + 5,200
    // ms, which gives the 1,200 and 4,000 ms gaps checked here.
    EXPECT_EQ(at->shown.msecsTo(at->row), 1200) << "the list is shown first";
    EXPECT_EQ(at->row.msecsTo(at->enabled), 4000);

    // With the list on screen, an address connection's row comes 500 ms after the connection.
    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    // recordStateTimes maps each state case to the clock time it was last reached, so the second
    // connection's connected time can be read below.
    const auto times = recordStateTimes();
    // Cleared so that the row listener records the second connection's row, not the first.
    at->row = QDateTime();
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return at->row.isValid(); }));
    // The whiteboard run starts and the options are read in real time first, so on a loaded
    // machine a step or two of the test's clock may pass before the 500 ms start.
    const qint64 rowAfter = times->value(Case::connected).msecsTo(at->row);
    // Worked bounds: at least the 500 ms delay, and under 1,000 ms so the result cannot be
    // mistaken for the 1,200 ms delay that applies while the list is hidden.
    EXPECT_GE(rowAfter, 500);
    EXPECT_LT(rowAfter, 1000) << "the list's own delay is 1,200 ms";
}

TEST_F(ConnectionManagerTest, DisconnectWaitsTheMinimumConnectedTime)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // Recorded from before the connection, so both the connected and the disconnecting moments are
    // captured.
    const auto times = recordStateTimes();
    connectByCode("Room A");
    // drive returns only after the disconnect has waited out the minimum connected time and sent
    // its command.
    drive(manager->startDisconnect());
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    ASSERT_TRUE(times->contains(Case::connected) && times->contains(Case::disconnecting));
    // Worked numbers: connected at t, disconnecting at t + 8,000 ms, so a disconnect asked for at
    // once still waits the full 8 seconds.
    EXPECT_EQ(times->value(Case::connected).msecsTo(times->value(Case::disconnecting)), 8000);
}

TEST_F(ConnectionManagerTest, AConnectionThatEndsByItselfDuringTheDisconnectWaitLeavesTheStateDisconnected)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    connectByCode("Room A");
    // Created but not driven yet, so the disconnect is still held in its minimum-time wait when
    // the notice below arrives.
    auto disconnect = manager->startDisconnect();
    // The projector goes away while the disconnect waits out the minimum time.
    drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
    drive(std::move(disconnect));
    EXPECT_EQ(state(), Case::disconnected);
    // No disconnect command at all: once the connection has ended by itself, the waiting
    // disconnect has nothing left to send.
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 0);
}

TEST_F(ConnectionManagerTest, AConnectionThatEndsWhileItsConnectedNoticeIsHandledGetsNoRowIndexOrReports)
{
    // Each case names a moment inside the handling of the connected notice at which the projector
    // goes away.
    const struct {
        const char* name;
        // When the projector goes away, seen from the test.
        std::function<bool()> moment;
    } cases[] = {
        {"while the new row waits for the list", [&] { return state() == Case::connected; }},
        {"while the Disconnect button waits",
         [&] {
             // The connected row is in but the button has not yet been enabled, which is the 4,000
             // ms wait.
             return !list->rows().isEmpty() && list->rows().first().connectionState == ConnectionListState::connected;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new manager, which the end of the loop body disposes and releases.
        start({{"projectors", {lanProjector(1, "Room A")}}});
        drive(manager->startConnectionCodeSearch(codeOf("Room A")));
        ASSERT_TRUE(until(c.moment));
        const int rowsBefore = list->rows().size();
        drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
        // Ten seconds pass both the 1,200 ms row wait and the 4,000 ms button wait; the short real
        // wait lets queued events run, and the last second covers anything they scheduled.
        clock->advance(10s);
        QTest::qWait(20);
        clock->advance(1s);

        EXPECT_EQ(state(), Case::disconnected);
        EXPECT_FALSE(states().disconnectButton->state()->enable);
        // Compared with the count taken just before the notice, so a row already in at the second
        // moment is allowed.
        EXPECT_EQ(list->rows().size(), rowsBefore) << "no row is added for a connection that has gone";
        for (const auto& row : list->rows())
            EXPECT_NE(row.connectionState, ConnectionListState::connected);
        EXPECT_TRUE(analyticsUseCase->named("Connection").isEmpty());
        EXPECT_TRUE(analyticsUseCase->named("PJInfo").isEmpty());

        drive(manager->dispose());
        manager.reset();
        // Unregistered so the next start can register a new history use case with the service
        // locator.
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        // The history file, list, analytics events and engine journal are all reset so that every
        // count in the next case starts from zero.
        historyFile->content.reset();
        list->clear();
        analyticsUseCase->events.clear();
        engine.clearJournal();
    }
}

// ---- one connection at a time ----

TEST_F(ConnectionManagerTest, ASecondConnectWhileConnectingCancelsAndOnlyTheLastRequestIsReissued)
{
    // Room B is stored in the history, so its row is the first row and can be used as a history
    // request.
    historyFile->content =
        R"([{"index":0,"pjName":"Room B","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.2","ssid":"AP-2","uniqInfo":"00-1a-ff-01-02-02","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1}])";
    // Engine callbacks come 400 ms late, which keeps Room A in connecting while the next two
    // requests arrive.
    start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B")}}, {"callbackDelayMs", 400}});
    const ManagedConnectionInfo rowB = firstRow();
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    EXPECT_EQ(state(), Case::connecting);
    // The history request waits behind the running attempt, and its row is shown as connecting
    // meanwhile.
    drive(manager->startHistoryConnectionSearch(rowB));
    EXPECT_EQ(firstRow().connectionState, ConnectionListState::connecting) << "parked history row";
    // The address request takes the waiting place; Room B's row goes back to disconnected, and the
    // manager stays in standby.
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    EXPECT_EQ(firstRow().connectionState, ConnectionListState::disconnected) << "replaced history row";
    EXPECT_EQ(states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::standby);

    ASSERT_TRUE(until([&] { return state() == Case::connected; }));
    // One stop-search call: the running Room A attempt is cancelled once, and the dropped history
    // request never reached the engine.
    EXPECT_EQ(count("VexaUtils_StopSearch"), 1);
    const auto manual = engine.entriesOf("VexaUtils_StartManualSearch");
    ASSERT_EQ(manual.size(), 1u) << "the parked history request was dropped";
    // The single manual search carries the address of the last request.
    EXPECT_EQ(manual[0]["args"]["ipAddress"], "127.0.10.1");
    EXPECT_EQ(states().connectionMethod->state(), ConnectionMethodState::ipAddress);
    // The standby ends once the remaining request has run.
    EXPECT_EQ(states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::idle);
}

TEST_F(ConnectionManagerTest, ConnectWhileConnectedDisconnectsAfterTheMinimumThenConnectsAgain)
{
    start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B")}}});
    const auto times = recordStateTimes();
    connectByCode("Room A");
    // Room A is connected, so this request first waits out the minimum connected time, then
    // disconnects, then searches for Room B.
    drive(manager->startConnectionCodeSearch(codeOf("Room B")));
    EXPECT_EQ(times->value(Case::connected).msecsTo(times->value(Case::disconnecting)), 8000);
    ASSERT_TRUE(
        until([&] { return state() == Case::connected && firstRow().connectionHistoryInfo.pjName == "Room B"; }));
    // Two start-connect calls, one per projector, and the list holds a row for each.
    EXPECT_EQ(count("VexaUtils_StartConnect"), 2);
    EXPECT_EQ(list->rows().size(), 2);
}

TEST_F(ConnectionManagerTest, ARequestWaitingOutTheMinimumRunsAtOnceWhenTheConnectionEndsMeanwhile)
{
    start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B")}}});
    connectByCode("Room A");
    // Room A is connected, so this request begins by waiting out the minimum connected time.
    auto request = manager->startConnectionCodeSearch(codeOf("Room B"));
    drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
    // Driven after the disconnected notice, so the request finds no connection left and goes
    // straight to its search.
    drive(std::move(request));
    ASSERT_TRUE(
        until([&] { return state() == Case::connected && firstRow().connectionHistoryInfo.pjName == "Room B"; }));
    // No disconnect command: there was nothing connected to end.
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 0);
    EXPECT_EQ(states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::idle);
}

TEST_F(ConnectionManagerTest, ARequestThatWaitedOutTheMinimumYieldsToANewerOne)
{
    // The newer connection is still being set up, or already made, when the older request resumes.
    const struct {
        const char* name;
        int callbackDelayMs;
    } cases[] = {{"newer attempt running", 600}, {"newer connection made", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B"), lanProjector(3, "Room C")}}});
        connectByCode("Room A");
        // The scenario is rewritten after Room A is connected so that this case's callback delay
        // applies to the searches that follow.
        engine.writeScenario(
            {{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B"), lanProjector(3, "Room C")}},
             {"callbackDelayMs", c.callbackDelayMs}});
        // Baseline of searches so far; exactly one more, Room C's, is expected.
        const int searches = count("VexaUtils_StartAutoSearch");
        // Waits out the minimum connected time of Room A.
        auto older = manager->startConnectionCodeSearch(codeOf("Room B"));
        // Room A goes away by itself, and the user connects to Room C.
        drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
        drive(manager->startConnectionCodeSearch(codeOf("Room C")));
        // The older request, for Room B, resumes only now, after the newer request for Room C has
        // started.
        drive(std::move(older));
        ASSERT_TRUE(
            until([&] { return state() == Case::connected && firstRow().connectionHistoryInfo.pjName == "Room C"; }));
        // Ten seconds is past the 8,000 ms minimum, so any late action of the older request would
        // show before the checks.
        clock->advance(10s);

        EXPECT_EQ(count("VexaUtils_StartAutoSearch"), searches + 1) << "only the newer request searched";
        EXPECT_EQ(count("VexaUtils_StartDisconnect"), 0) << "Room C stays connected";
        EXPECT_EQ(state(), Case::connected);
        EXPECT_EQ(states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::idle);

        // Dispose and clear everything the next case counts, so it starts from a new manager and
        // an empty journal.
        drive(manager->dispose());
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        historyFile->content.reset();
        list->clear();
        engine.clearJournal();
    }
}

TEST_F(ConnectionManagerTest, TwoKeywordTriesOneSecondApartReachTheEngineFiveSecondsApart)
{
    // The projector needs a keyword, so the manager calls the keyword dialog script below.
    start({{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "RIGHTKEY"}})}}});
    // When each try reached the engine; shared with the dialog script, which may outlive this body.
    const auto reached = std::make_shared<QList<QDateTime>>();
    // The script stands in for the user: a wrong keyword, a second on the test clock, then the
    // right one; reached records when each call returned.
    dialogs->keyWordDialog = [this, reached](PjInfoPtr pj,
                                             ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
        // A result of 0 is expected from each call, so the wrong keyword is reported later through
        // the connection state and not by this return value.
        const int first = co_await m.startConnect(pj, QStringLiteral("WRONGKEY"));
        EXPECT_EQ(first, 0);
        reached->append(clock->now());
        co_await clock->sleepFor(1s);
        const int again = co_await m.startConnect(pj, QStringLiteral("RIGHTKEY"));
        EXPECT_EQ(again, 0);
        reached->append(clock->now());
        co_return ConnectionDialogResult::connected;
    };
    const auto times = recordStateTimes();
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return state() == Case::connected && reached->size() == 2; }));
    EXPECT_EQ(count("VexaUtils_StartConnect"), 2);
    // Worked numbers: the script waits only 1,000 ms, yet the second call returns 5,000 ms after
    // the first, so the manager holds it back for the rest of the spacing.
    EXPECT_EQ(reached->at(0).msecsTo(reached->at(1)), 5000);
    // The first wrong keyword passes through keywordError, which leaves room for another try.
    EXPECT_TRUE(times->contains(Case::keywordError)) << "the first wrong keyword allows another try";
    // The keyword dialog is opened once for both tries.
    EXPECT_EQ(dialogs->take(), QStringList{"keyword Room A"});
}

TEST_F(ConnectionManagerTest, TheKeywordSpacingIsMeasuredOnAClockThatTheSystemTimeDoesNotMove)
{
    // The local time is set back or forward an hour between the tries.
    for (const int jump : {-3600, 3600}) {
        SCOPED_TRACE(jump < 0 ? "time set back" : "time set forward");
        start(
            {{"projectors",
              {lanProjector(1, "Room A", {{"ipAddress", "127.0.0.1"}, {"needKeyword", 1}, {"keyword", "RIGHTKEY"}})}}});
        const auto reached = std::make_shared<QList<std::chrono::milliseconds>>();
        dialogs->keyWordDialog = [this, reached, jump](PjInfoPtr pj,
                                                       ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
            co_await m.startConnect(pj, QStringLiteral("WRONGKEY"));
            // Timed on the monotonic clock, which setLocalTime does not move.
            reached->append(clock->monotonicNow());
            // The system time jumps an hour between the two tries.
            clock->setLocalTime(clock->now().addSecs(jump));
            co_await clock->sleepFor(1s);
            co_await m.startConnect(pj, QStringLiteral("RIGHTKEY"));
            reached->append(clock->monotonicNow());
            co_return ConnectionDialogResult::connected;
        };
        drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(until([&] { return state() == Case::connected && reached->size() == 2; }));
        EXPECT_EQ(count("VexaUtils_StartConnect"), 2);
        // Exactly one interval apart whichever way the system time jumped.
        EXPECT_EQ(reached->at(1) - reached->at(0), ConnectionManager::kStartConnectInterval);
        drive(manager->dispose());
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        // Reset for the next jump direction, so the start-connect count begins again at zero.
        engine.clearJournal();
    }
}

TEST_F(ConnectionManagerTest, AConnectionThatEndsDuringTheLastOptionsReadSendsNoSettingsOrModelQuery)
{
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", "127.0.0.1"}})}}});
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    // The new row is in: the handling waits for the Disconnect button; its next read is the last.
    ASSERT_TRUE(until([&] {
        return !list->rows().isEmpty() && list->rows().first().connectionState == ConnectionListState::connected;
    }));
    // holdNextRead parks the next options read on this event; heldReads counts reads that are
    // parked.
    const auto held = appOption->holdNextRead = std::make_shared<AsyncEvent>();
    ASSERT_TRUE(until([&] { return appOption->heldReads == 1; }));
    ASSERT_EQ(analyticsUseCase->named("Connection").size(), 1);
    // The connection ends while the last read is held; the state must already be disconnected.
    drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
    ASSERT_EQ(state(), Case::disconnected);
    // Releasing the read lets the handling go on after the connection has gone; the clock steps
    // and the real wait give it time to act.
    held->set();
    clock->advance(1s);
    QTest::qWait(50);
    clock->advance(1s);
    // Nothing that belongs to a live connection follows: no settings report, no projector report,
    // no model query to the control side.
    EXPECT_TRUE(analyticsUseCase->named("ConnectedSettings").isEmpty());
    EXPECT_TRUE(analyticsUseCase->named("PJInfo").isEmpty());
    EXPECT_TRUE(control.requests().isEmpty()) << "no model query";
}

TEST_F(ConnectionManagerTest, TheFourthWrongKeywordEndsTheAttempt)
{
    start({{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "RIGHTKEY"}})}}});
    // Four tries with a wrong keyword; each waits for the resulting state and stops early if the
    // attempt has ended.
    dialogs->keyWordDialog = [&](PjInfoPtr pj, ConnectionManager& m) -> QCoro::Task<ConnectionDialogResult> {
        const std::vector<Case> answers{Case::keywordError, Case::connectionError};
        for (int i = 0; i < 4; ++i) {
            co_await m.startConnect(pj, QStringLiteral("WRONGKEY"));
            // waitForState returns false after a clock minute, which fails the expectation below.
            const bool answered = co_await waitForState(*m.states().connectionState, answers, *clock);
            EXPECT_TRUE(answered);
            if (m.states().connectionState->state()->kind() == Case::connectionError)
                co_return ConnectionDialogResult::closed;
        }
        co_return ConnectionDialogResult::closed;
    };
    drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1")));
    ASSERT_TRUE(until([&] { return state() == Case::connectionError; }));
    EXPECT_EQ(message(), "Connection failed due to projector keyword mismatch.");
    // Four start-connect calls: the first three end in keywordError and allow another try, and the
    // fourth ends the attempt in connectionError.
    EXPECT_EQ(count("VexaUtils_StartConnect"), 4);
}

// ---- failures and what they show ----

TEST_F(ConnectionManagerTest, EachFailureNoticeSetsItsStateDialogAndHistoryRow)
{
    // A row that was not a manual connection, so each failure starts from the history list.
    const QString rowEntry =
        R"([{"index":0,"pjName":"Room A","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.1","ssid":"AP-1","uniqInfo":"00-1a-ff-01-02-01","nickname":"","isConnectedManual":false,"isPinned":false,"pinIndex":-1}])";
    // The expected state, message, dialogs and history row text for one failure notice.
    struct FailureCase {
        const char* name;
        ConnectionNotice notice;
        Case state;
        QString message;
        QStringList dialogs;
        QString rowMessage;
        // leavesAccessPoint is how many WLAN disconnect calls the failure causes; failedCount is
        // how much it adds to the failed connections reported at exit.
        int leavesAccessPoint;
        int failedCount;
    };
    // Builds a connection-failed notice with its manual flag and failure kind.
    auto failed = [](bool manual, ConnectFailedStatusGA kind) {
        ConnectionNotice n = noticeOf(Status::connectionFailed, manual);
        n.failedStatus = kind;
        return n;
    };
    const QString failedText = "Connection to the projector failed.";
    // clang-format off
    const std::vector<FailureCase> cases{
        {"failed on the access point", failed(false, ConnectFailedStatusGA::other), Case::connectionError, failedText, {},
         failedText, 1, 1},
        {"failed on the network", failed(true, ConnectFailedStatusGA::searchFailed), Case::connectionError, failedText,
         {}, failedText, 0, 1},
        {"not found", noticeOf(Status::pjNotFound, false), Case::connectionError, "No projector was found.", {},
         "No projector was found.", 0, 1},
        {"in use", noticeOf(Status::alreadyConnected, false), Case::connectionError,
         "Another user is already using the selected projector.", {},
         "Another user is already using the selected projector.", 1, 0},
        {"version", noticeOf(Status::dorvVersionError, true), Case::connectionError, failedText,
         {"DialogType.error: Cannot connect to the projector using this version of Zelvo Tavlo.\nInstall the latest "
          "version of Zelvo Tavlo."},
         failedText, 0, 1},
        {"Wi-Fi change without the passphrase dialog", noticeOf(Status::wifiChangeFailed), Case::connectionError,
         failedText, {}, failedText, 1, 1},
        {"keyword without the dialog", noticeOf(Status::keywordError, true), Case::connectionError,
         "Connection failed due to projector keyword mismatch.", {},
         "Connection failed due to projector keyword mismatch.", 0, 0},
    };
    // clang-format on
    int failedSoFar = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        historyFile->content = rowEntry;
        // The automatic search returns 0 in this scenario, so the history request starts normally.
        start({{"projectors", {lanProjector(1, "Room A")}}, {"returns", {{"VexaUtils_StartAutoSearch", 0}}}});
        const ManagedConnectionInfo row = firstRow();
        // The engine's own callbacks wait a minute, so only the injected notice decides each case.
        engine.writeScenario({{"callbackDelayMs", 60000}});
        drive(manager->startHistoryConnectionSearch(row));
        const int opensBefore = dialogs->windowOpens;
        const int wlanBefore = count("VexaUtils_DisconnectWLAN");
        drive(manager->callbackManageConnectionView(c.notice));
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(dialogs->take(), c.dialogs);
        EXPECT_EQ(firstRow().connectionState, ConnectionListState::connectionFailed);
        EXPECT_EQ(firstRow().errrorMessage, c.rowMessage);
        EXPECT_EQ(count("VexaUtils_DisconnectWLAN") - wlanBefore, c.leavesAccessPoint);
        // The window count must grow: every failure brings the window back from the tray.
        EXPECT_GT(dialogs->windowOpens, opensBefore) << "a failure brings the window out of the tray";
        const auto reports = analyticsUseCase->named("ConnectionFailed");
        ASSERT_FALSE(reports.isEmpty());
        // The first report parameter names the history list as where the attempt came from.
        EXPECT_EQ(reports.last().params.first(), "History");
        drive(manager->dispose());
        // The exit event carries the failed connections counted so far.
        failedSoFar += c.failedCount;
        ASSERT_EQ(analyticsUseCase->named("TerminateWithoutConnection").size(), 1);
        EXPECT_EQ(analyticsUseCase->named("TerminateWithoutConnection")[0].params[3], QString::number(failedSoFar));
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        analyticsUseCase->events.clear();
        engine.clearJournal();
    }
}

TEST_F(ConnectionManagerTest, AWrongCodeNamesTheLockThatTheNextErrorsWouldBring)
{
    // Each row below stores a number of earlier code errors and expects the lock length that the
    // message names.
    start({{"projectors", {lanProjector(1, "Room A")}}});
    const struct {
        int earlier;
        const char* minutes;
    } cases[] = {{0, "1"}, {8, "1"}, {9, "5"}, {18, "5"}, {19, "10"}, {40, "10"}};
    for (const auto& c : cases) {
        // The earlier errors are written into the settings and loadState reloads them before the
        // notice is handled.
        settings->values["ConnectionCodeAttemptCount"] = static_cast<quint32>(c.earlier);
        waitForTask(codeLimit->loadState());
        drive(manager->callbackManageConnectionView(noticeOf(Status::connectionCodeSearchFailed, true)));
        EXPECT_EQ(state(), Case::connectionCodeError);
        EXPECT_EQ(message(), QString("Connection code error. This app will be locked for %1 min if the connection code "
                                     "is entered incorrectly 10 times in a row.")
                                 .arg(c.minutes))
            << c.earlier;
    }
}

TEST_F(ConnectionManagerTest, AConnectionCodeMatchingNoProjectorIsACodeErrorForTheLockToCount)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    // Picks a code that cannot be Room A's: 0000, or 1111 if 0000 happens to be Room A's code.
    drive(manager->startConnectionCodeSearch(QStringLiteral("0000") == codeOf("Room A") ? "1111" : "0000"));
    ASSERT_TRUE(until([&] { return state() == Case::connectionCodeError; }));
    // The second parameter of the failure report is the failure kind.
    EXPECT_EQ(analyticsUseCase->named("ConnectionFailed").last().params[1], "ConnectionCodeSearchFailed");
}

TEST_F(ConnectionManagerTest, TheDisconnectReasonSaysWhyAConnectionEnded)
{
    const struct {
        DisconnectReason reason;
        QStringList shown;
    } cases[] = {
        {DisconnectReason::none, {}},
        {DisconnectReason::networkError, {"DialogType.error: A network error occurred."}},
        {DisconnectReason::pjPowerOff, {"DialogType.information: The projector has disconnected."}},
        {DisconnectReason::internalError,
         {"DialogType.error: Cannot connect to the projector using this version of Zelvo Tavlo.\nInstall the latest "
          "version of Zelvo Tavlo."}},
        {DisconnectReason::other, {"internal error 3"}},
    };
    // One manager handles every reason in turn; each take clears what the previous reason showed.
    start({{"projectors", {lanProjector(1, "Room A")}}});
    for (const auto& c : cases) {
        drive(manager->callbackDisconnectReasonDialog(c.reason));
        EXPECT_EQ(dialogs->take(), c.shown) << toString(c.reason).toStdString();
    }
    // None of the reasons, internal error 3 included, closes the application.
    EXPECT_EQ(dialogs->closeRequests, 0);
    // With the dialogs not mounted, a reason that would show a dialog shows nothing.
    dialogs->mounted = false;
    drive(manager->callbackDisconnectReasonDialog(DisconnectReason::networkError));
    EXPECT_EQ(dialogs->take(), QStringList{});
}

TEST_F(ConnectionManagerTest, ANoticeWithoutItsArgumentIsAnInternalErrorThatClosesTheApplication)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    const struct {
        Status status;
        int code;
    } cases[] = {{Status::showPassPhraseInput, 8},
                 {Status::showKeywordInput, 9},
                 {Status::showConnectionListDialog, 10},
                 {static_cast<Status>(42), 7}};
    for (const auto& c : cases) {
        const int closes = dialogs->closeRequests;
        drive(manager->callbackManageConnectionView(noticeOf(c.status)));
        // Worked codes: passphrase input 8, keyword input 9, connection list 10, unknown status 7.
        EXPECT_EQ(dialogs->take(), QStringList{"internal error " + QString::number(c.code)});
        // Each of these errors adds exactly one close request.
        EXPECT_EQ(dialogs->closeRequests, closes + 1);
    }
}

TEST_F(ConnectionManagerTest, TheSurveyIsShownAtTheEndOfEveryTenthConnection)
{
    // Nine stored connections make the first connection here the tenth.
    analyticsUseCase->storedCount = 9;
    start({{"projectors", {lanProjector(1, "Room A")}}});
    connectByCode("Room A");
    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    // The survey is asked at the end of the tenth connection.
    ASSERT_TRUE(until([&] { return dialogs->asked.contains("satisfaction survey"); }));
    connectByCode("Room A");
    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return state() == Case::disconnected; }));
    // Only one survey in all: the second connection here is the eleventh and shows none.
    EXPECT_EQ(dialogs->take(), QStringList{"satisfaction survey"});
}

// ---- start-up ----

TEST_F(ConnectionManagerTest, EachInitializationResultShowsItsNoticeAndFailuresCloseTheApplication)
{
    // The warning expected whenever Wi-Fi is found off at start-up.
    const QString wifiOff = "DialogType.warning: Wi-Fi is off\nTurn on Wi-Fi to find the projector.";
    const struct {
        const char* name;
        Json returns;
        int wlanPower;
        QStringList shown;
        bool closes;
    } cases[] = {
        {"success, Wi-Fi on", {{"VexaUtils_Initialize", 0}}, 2, {}, false},
        {"success, Wi-Fi off", {{"VexaUtils_Initialize", 0}}, 0, {wifiOff}, false},
        {"no access-point adapter", {{"VexaUtils_Initialize", 1}}, 0, {wifiOff}, false},
        {"audio driver", {{"VexaUtils_Initialize", 2}}, 2, {}, false},
        {"engine error", {{"VexaUtils_Initialize", -1}}, 2, {"internal error 2"}, true},
        {"driver or service",
         {{"VexaUtils_Initialize", -2}},
         2,
         {"DialogType.error: Failed to start Zelvo Tavlo because of an unexpected error."},
         true},
        {"other projector software",
         {{"VexaUtils_Initialize", -3}},
         2,
         {"DialogType.error: Cannot start this application because other ZELVO Projector software is already "
          "running."},
         true},
        {"own mutex", {{"VexaUtils_Initialize", -5}}, 2, {"internal error 2"}, true},
        {"firewall refused",
         {{"VexaUtils_IsNeedFirewallSetting", true}},
         2,
         {"question: Unable to search for projectors due to firewall. Do you want to disable the firewall? [OK|Cancel]"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog script for each case, so its shown list and close count start empty.
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        // Every question is answered with Cancel, which is how the firewall case is refused.
        dialogs->questionAnswer = false;
        engine.writeScenario({{"returns", c.returns}, {"wlanPowerStatus", c.wlanPower}});
        // Built directly instead of through start, so that the scenario for this case is written
        // before initialization.
        manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
        // Both initialization steps run, in this order, as in every start-up test.
        drive(manager->connectionManagerInitialize());
        drive(manager->initialize());
        EXPECT_EQ(dialogs->take(), c.shown);
        EXPECT_EQ(dialogs->closeRequests, c.closes ? 1 : 0);
        drive(manager->dispose());
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
    }
}

TEST_F(ConnectionManagerTest, AMissingEngineLibraryShowsItsErrorAfterTheFirstFrameAndCloses)
{
    // engineMissing makes dependencies() give a road without the engine library.
    engineMissing = true;
    manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
    drive(manager->connectionManagerInitialize());
    drive(manager->initialize());
    // The error comes after the first frame, so the close is waited for with until.
    ASSERT_TRUE(until([&] { return dialogs->closeRequests == 1; }));
    EXPECT_EQ(dialogs->take(), QStringList{"internal error 1"});
}

TEST_F(ConnectionManagerTest, AManagerGoneBeforeTheFirstFrameLeavesTheLibraryErrorUnshown)
{
    engineMissing = true;
    manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
    drive(manager->connectionManagerInitialize());
    // The manager is gone after the first step, before the first frame.
    manager.reset();
    // A real wait gives any queued display a chance to run; nothing may be shown or closed.
    QTest::qWait(50);
    EXPECT_EQ(dialogs->closeRequests, 0);
    EXPECT_TRUE(dialogs->take().isEmpty());
}

TEST_F(ConnectionManagerTest, AnExitBeforeTheFirstFrameLeavesTheLibraryErrorUnshownAndNoTaskBehind)
{
    engineMissing = true;
    manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
    drive(manager->connectionManagerInitialize());
    // Here the exit is asked for instead of releasing the manager, with the same result: nothing
    // shown, nothing closed.
    drive(manager->dispose());
    QTest::qWait(50);
    EXPECT_EQ(dialogs->closeRequests, 0);
    EXPECT_TRUE(dialogs->take().isEmpty());
}

TEST_F(ConnectionManagerTest, TheLocationPermissionIsAskedFromBuild26100On)
{
    const struct {
        int build;
        bool denied;
        QStringList asked;
    } cases[] = {{26099, true, {}},
                 {26100, false, {"location permission query"}},
                 {26100, true, {"location permission query", "location"}}};
    for (const auto& c : cases) {
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        dialogs->buildNumber = c.build;
        dialogs->locationDenied = c.denied;
        engine.writeScenario({{"wlanPowerStatus", 2}});
        manager = std::make_unique<ConnectionManager>(dialogs, dependencies(), Logger("manager"));
        drive(manager->connectionManagerInitialize());
        drive(manager->initialize());
        EXPECT_EQ(dialogs->take(), c.asked) << c.build;
        drive(manager->dispose());
        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
    }
}

// ---- exit ----

TEST_F(ConnectionManagerTest, ExitWhileConnectedDisconnectsThenWaitsForTheRun)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    connectByCode("Room A");
    // The exit ends the connection: one disconnect command, the disconnected state and one engine
    // uninitialize.
    drive(manager->dispose());
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    EXPECT_EQ(state(), Case::disconnected);
    // The run is waited for once with false, that is without being told to end at once.
    EXPECT_EQ(fakeRun().waits, QList<bool>{false});
    EXPECT_EQ(count("VexaUtils_Uninitialize"), 1);
    // No report of an exit without connection, since a connection was made.
    EXPECT_TRUE(analyticsUseCase->named("TerminateWithoutConnection").isEmpty());
    manager.reset();
}

TEST_F(ConnectionManagerTest, ExitGivesUpWaitingForTheDisconnectionAfterThirtySeconds)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    connectByCode("Room A");
    // The engine takes the disconnect command but never reports the end.
    engine.writeScenario({{"callbackDelayMs", 600000}});
    const QDateTime exitAt = clock->now();
    drive(manager->dispose());
    // Worked bound: at least the 30,000 ms give-up wait, and at most that plus the 8,000 ms
    // minimum connected time and 200 ms of slack.
    EXPECT_GE(exitAt.msecsTo(clock->now()), 30000);
    EXPECT_LE(exitAt.msecsTo(clock->now()), 30000 + 8000 + 200);
    // Having given up, the exit waits for the run with true, telling it to end at once.
    EXPECT_EQ(fakeRun().waits, QList<bool>{true}) << "the run is told to end at once";
    manager.reset();
}

TEST_F(ConnectionManagerTest, NoDialogOpensOnceTheExitHasBegun)
{
    // The survey is due at the end of this connection, which the exit ends.
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", "127.0.0.1"}})}}});
    // Nine stored connections make this connection the tenth, whose end would bring the survey.
    analyticsUseCase->storedCount = 9;
    connectByCode("Room A");
    // Clears what the connection itself showed, so only dialogs after the exit are checked.
    dialogs->take();
    drive(manager->dispose());
    EXPECT_EQ(state(), Case::disconnected);
    // Nothing is shown after the exit began, the survey included.
    EXPECT_EQ(dialogs->take(), QStringList{});
    manager.reset();
}

TEST_F(ConnectionManagerTest, ARequestParkedBeforeTheExitStartsNoSearch)
{
    start({{"projectors", {lanProjector(1, "Room A"), lanProjector(2, "Room B")}}});
    connectByCode("Room A");
    const int searches = count("VexaUtils_StartAutoSearch");
    // Waits out the minimum connected time, then parks behind the disconnect.
    auto request = manager->startConnectionCodeSearch(codeOf("Room B"));
    drive(manager->dispose());
    drive(std::move(request));
    // The search count is unchanged: the parked request starts no search once the exit has begun.
    EXPECT_EQ(count("VexaUtils_StartAutoSearch"), searches);
    // Only the exit's own disconnect is sent.
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    EXPECT_EQ(state(), Case::disconnected);
    manager.reset();
}

TEST_F(ConnectionManagerTest, ExitWhileConnectingCancelsFirst)
{
    // A 20 ms callback delay leaves the attempt in connecting when the exit comes.
    start({{"projectors", {lanProjector(1, "Room A")}}, {"callbackDelayMs", 20}});
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    ASSERT_EQ(state(), Case::connecting);
    drive(manager->dispose());
    // The exit cancels the search once, and the state ends as canceled, not disconnected.
    EXPECT_EQ(count("VexaUtils_StopSearch"), 1);
    EXPECT_EQ(state(), Case::canceled);
    // No connection was made, so the exit without connection is reported once.
    EXPECT_EQ(analyticsUseCase->named("TerminateWithoutConnection").size(), 1);
    manager.reset();
}

TEST_F(ConnectionManagerTest, ExitWithADialogLeftOpenEndsInTimeAndLeavesTheReleasedEngineAlone)
{
    // Two projectors with the same name share one code, so the search brings up the list of two.
    const Json twins{{"projectors", {lanProjector(4, "Twin Room"), lanProjector(5, "Twin Room")}}};
    // Its keyword matches what the script below enters.
    const Json keyword{{"projectors", {lanProjector(1, "Room A", {{"needKeyword", 1}, {"keyword", "2468"}})}}};
    // Found only on its own access point, by its 6-digit code.
    const Json accessPoint{
        {"projectors",
         {lanProjector(
             3, "AP Room",
             {{"ipAddress", ""}, {"isFindManualMode", 0}, {"pjStatus", 6}, {"afterJoin", {{"pjStatus", 0}}}})}}};
    // The code typed for AP Room in the passphrase and access-point notice cases.
    const QString accessPointCode =
        generateConnectionCode(QStringLiteral("AP Room"), QStringLiteral("12"), true, connection_road::kSuffix);
    const Json lan{{"projectors", {lanProjector(1, "Room A")}}};
    const struct {
        const char* name;
        Json scenario;
        // Brings the dialog up; the user stays away from it.
        std::function<void()> open;
        QString dialog;
    } cases[] = {
        {"same-code list", twins, [&] { drive(manager->startConnectionCodeSearch(codeOf("Twin Room"))); },
         "same code list 2"},
        {"keyword", keyword, [&] { drive(manager->startIPAddressConnectionSearch(QStringLiteral("127.0.10.1"))); },
         "keyword Room A"},
        {"passphrase", accessPoint, [&] { drive(manager->startConnectionCodeSearch(accessPointCode)); },
         "passphrase AP Room"},
        {"access-point notice", accessPoint,
         [&] {
             // The access-point notice is allowed to show; the end of the loop body sets notShow
             // back to true.
             restriction->notShow = false;
             drive(manager->startConnectionCodeSearch(accessPointCode));
         },
         "restriction"},
        {"satisfaction survey", lan,
         [&] {
             analyticsUseCase->storedCount = 9;
             connectByCode("Room A");
             drive(manager->startDisconnect());
         },
         "satisfaction survey"},
        {"disconnect reason", Json{{"projectors", {lanProjector(1, "Room A")}}, {"disconnectReason", 1}},
         [&] {
             connectByCode("Room A");
             drive(manager->startDisconnect());
         },
         "DialogType.error: A network error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = std::make_shared<ScriptedConnectionDialogs>();
        // The dialog scripts wait on this event, so the dialog stays open across the exit until
        // the test sets it.
        const auto back = dialogs->userBack = std::make_shared<AsyncEvent>();
        // The user comes back after the exit and answers the dialog as if to connect.
        const auto pressOk = [back](PjInfoPtr pj, ConnectionManager& m,
                                    bool accessPoint) -> QCoro::Task<ConnectionDialogResult> {
            co_await back->wait();
            // An access-point dialog answers with a passphrase; the keyword and list dialogs
            // answer with the keyword.
            const int result = accessPoint ? co_await m.startSimpleAPConnect(pj, QStringLiteral("secret"), false)
                                           : co_await m.startConnect(pj, QStringLiteral("2468"));
            co_return result == 0 ? ConnectionDialogResult::connected : ConnectionDialogResult::closed;
        };
        // Each dialog script answers as if the user pressed OK; the list script picks the first
        // projector.
        dialogs->keyWordDialog = [pressOk](PjInfoPtr pj, ConnectionManager& m) { return pressOk(pj, m, false); };
        dialogs->passPhraseDialog = [pressOk](PjInfoPtr pj, ConnectionManager& m) { return pressOk(pj, m, true); };
        dialogs->listDialog = [pressOk](std::vector<PjInfoPtr> list, ConnectionManager& m) {
            return pressOk(list.front(), m, false);
        };
        start(c.scenario);
        c.open();
        // On failure, prints everything that was asked.
        ASSERT_TRUE(until([&] { return dialogs->asked.contains(c.dialog); }))
            << dialogs->asked.join(", ").toStdString();

        const QDateTime exitAt = clock->now();
        drive(manager->dispose());
        // The exit must finish before kTerminateWaitTime, so it does not wait for the open dialog.
        EXPECT_LT(exitAt.msecsTo(clock->now()), ConnectionManager::kTerminateWaitTime.count());
        EXPECT_EQ(count("VexaUtils_Uninitialize"), 1);
        // Journal entries from here on come after the release; none of them may be a call into the
        // engine.
        const size_t released = engine.journal().size();
        // The user comes back and answers the dialog that is still open.
        back->set();
        QTest::qWait(20);
        const auto journal = engine.journal();
        for (size_t i = released; i < journal.size(); ++i)
            if (journal[i].contains("call"))
                ADD_FAILURE() << "engine called after its release: " << journal[i].dump();

        manager.reset();
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        engine.clearJournal();
        // Sets back the shared settings that single cases changed.
        restriction->notShow = true;
        analyticsUseCase->storedCount = 0;
    }
}

TEST_F(ConnectionManagerTest, TheDisconnectMinimumIsMeasuredOnAClockThatTheSystemTimeDoesNotMove)
{
    start({{"projectors", {lanProjector(1, "Room A")}}});
    connectByCode("Room A");
    // Monotonic time at the moment the connection is made.
    const auto connectedFor = clock->monotonicNow();
    // The system time is set back an hour while the projector is connected.
    clock->setLocalTime(clock->now().addSecs(-3600));
    drive(manager->startDisconnect());
    EXPECT_EQ(count("VexaUtils_StartDisconnect"), 1);
    // The disconnect came no later than kMinConnectedTime on the monotonic clock.
    EXPECT_LE(clock->monotonicNow() - connectedFor, ConnectionManager::kMinConnectedTime);
}

// ---- the whole road with the whiteboard run ----

// The real receive run against the test projector, with the converter faked. The run's client
// reads its credentials each time it starts; the test may hold that read. The default time-out
// leaves a loaded machine time for each TLS handshake.
struct WhiteboardRoad {
    // requestTimeout is the receiver's request time-out; slowMs is passed to the simulator, and
    // the last test sets it to how late a slow fetch is answered.
    explicit WhiteboardRoad(std::chrono::milliseconds requestTimeout = 2s * kTestTimeScale, int slowMs = 6000)
    {
        // The simulator serves TLS with the shared self-signed test certificate and key.
        ProjectorSimulator::Options options;
        options.certificate = TestCertificates::shared().selfSignedCertificate;
        options.key = TestCertificates::shared().selfSignedKey;
        options.slowMs = slowMs;
        projector = std::make_unique<ProjectorSimulator>(options);
        // The receive folder is under the temporary directory, so each road uses its own files.
        saveSettings->values["AnnotationFileFolderPath"] = root.filePath("base");
        auto client = std::make_shared<HttpsWebApiClient>(
            Logger("web"),
            [this]() -> QCoro::Task<DigestCredentials> {
                ++credentialReads;
                if (const auto held = credentialsHeld)
                    co_await held->wait();
                co_return DigestCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};
            },
            std::make_shared<FakeCertificatePinStore>());
        auto files = std::make_shared<FileService>(Logger("files"));
        auto storage =
            std::make_shared<StorageCheck>(Logger("storage"), [](const std::u16string&) { return 500'000'000ull; });
        save = std::make_shared<SaveTwx2Usecase>(files, storage, std::make_shared<FakePersistenceService>(saveSettings),
                                                 Logger("save"));
        // The converter is faked; its shared state records what was built.
        auto convert = std::make_shared<ConvertTwx2UseCase>(std::make_shared<FakeTwx2Converter>(converter), files,
                                                            Logger("convert"));
        // The run chains the receiver, the save and the convert use cases built above.
        run =
            std::make_shared<GetTwx2Usecase>(std::make_shared<Twx2Receiver>(Logger("receiver"), client, requestTimeout),
                                             save, convert, Logger("run"), 10ms);
    }
    // Counts the simulator's log entries for one command.
    int requests(ProjectorSimulator::Command command) const
    {
        return static_cast<int>(std::count_if(projector->log().begin(), projector->log().end(),
                                              [command](const auto& entry) { return entry.command == command; }));
    }

    // Host and port of the simulator, given to the projectors as their address.
    std::string address() const { return "127.0.0.1:" + std::to_string(projector->port()); }
    // Built presentations lie in the save folder itself.
    QStringList presentations() const { return QDir(save->saveFolderPath()).entryList({"*.pptx"}, QDir::Files); }
    // Not the file being received, which waits beside them until it is complete.
    QStringList storedFiles() const
    {
        return QDir(save->saveFolderPath() + "/.cache").entryList({"*.twx2"}, QDir::Files);
    }

    QTemporaryDir root;
    std::unique_ptr<ProjectorSimulator> projector;
    std::shared_ptr<FakeSettings> saveSettings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeConverterState> converter = std::make_shared<FakeConverterState>();
    std::shared_ptr<SaveTwx2Usecase> save;
    std::shared_ptr<GetTwx2Usecase> run;
    int credentialReads = 0;
    // Set while the test holds the start of the run's client; the test sets it to let go.
    std::shared_ptr<AsyncEvent> credentialsHeld;
};

// Two files wait on the projector before the connection.
TEST_F(ConnectionManagerTest, FilesSavedOnTheProjectorArriveWhileConnectedAndThePresentationFollowsTheDisconnect)
{
    WhiteboardRoad road;
    receiveRun = road.run;
    road.projector->enqueueFile(QByteArray("PK\x03\x04 first page", 15));
    road.projector->enqueueFile(QByteArray("PK\x03\x04 second page", 16));
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", road.address()}})}}});
    connectByCode("Room A");
    // Both files are received while connected; no presentation is built yet.
    ASSERT_TRUE(until([&] { return road.projector->waitingFiles() == 0 && road.storedFiles().size() == 2; }));
    EXPECT_TRUE(road.presentations().isEmpty());
    EXPECT_EQ(states().folderImage->state(), FolderImageStateController::kAvailable);

    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return state() == Case::disconnected && road.presentations().size() == 1; }));
    // After the disconnect a single presentation is built from the received files.
    EXPECT_EQ(road.converter->built.size(), 1);
    EXPECT_EQ(firstRow().connectionState, ConnectionListState::disconnected);
    EXPECT_EQ(firstRow().connectionHistoryInfo.ipAddress, QString::fromStdString(road.address()));
    ASSERT_TRUE(until([&] { return !analyticsUseCase->named("ReceiveTWX2Count").isEmpty(); }));
    // The receive count report carries the two files.
    EXPECT_EQ(analyticsUseCase->named("ReceiveTWX2Count").last().params, QStringList{"2"});
}

TEST_F(ConnectionManagerTest, AnEndWhileTheRunsClientStartsIsKeptSoTheExitInDisconnectedEnds)
{
    WhiteboardRoad road;
    receiveRun = road.run;
    road.projector->enqueueFile(QByteArray("PK\x03\x04 page", 9));
    // The run's client will park on its credential read until the test sets this event.
    road.credentialsHeld = std::make_shared<AsyncEvent>();
    start({{"projectors", {lanProjector(1, "Room A", {{"ipAddress", road.address()}})}}});
    drive(manager->startConnectionCodeSearch(codeOf("Room A")));
    // One read means the run's client is starting and is held there.
    ASSERT_TRUE(until([&] { return road.credentialReads == 1; }));
    // The projector goes away while the run's client is starting.
    drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
    road.credentialsHeld->set();

    // The exit must finish from the disconnected state although the run ended while its client was
    // starting.
    drive(manager->dispose());
    EXPECT_EQ(state(), Case::disconnected);
    EXPECT_EQ(states().fileReceive->state(), FileReceiveState::pollingEnd);
    // No check request reached the projector, so the ended run did not start polling.
    EXPECT_EQ(road.requests(ProjectorSimulator::Command::check), 0) << "the ended run went on polling";
    // The queued file is never fetched.
    EXPECT_EQ(road.projector->waitingFiles(), 1u);
    manager.reset();
}

TEST_F(ConnectionManagerTest, ANewConnectionDuringTheLastFetchOfTheEndedRunKeepsBothPresentations)
{
    // The last fetch of the first run is answered late, while the next connection is made, and
    // well within the request time-out.
    constexpr auto kLate = 1500ms;
    WhiteboardRoad road(5 * kLate * kTestTimeScale, static_cast<int>(kLate.count()));
    receiveRun = road.run;
    // Both projectors point at the same simulator.
    const Json projectors{lanProjector(1, "Room A", {{"ipAddress", road.address()}}),
                          lanProjector(2, "Room B", {{"ipAddress", road.address()}})};
    road.projector->enqueueFile(QByteArray("PK\x03\x04 A1", 7));
    start({{"projectors", projectors}});
    connectByCode("Room A");
    ASSERT_TRUE(until([&] { return road.storedFiles().size() == 1; }));

    bool lastFetch = false;
    // Set when the simulator logs a fetch; it captures lastFetch by reference and is removed
    // before that local goes.
    road.projector->setLogListener([&](const ProjectorSimulator::LogEntry& entry) {
        if (entry.command == ProjectorSimulator::Command::fetch)
            lastFetch = true;
    });
    // From here on fetches are answered late, and the second file is queued for the first run to
    // fetch.
    road.projector->addFault(ProjectorSimulator::Command::fetch, ProjectorSimulator::Fault::slow);
    road.projector->enqueueFile(QByteArray("PK\x03\x04 A2", 7));
    ASSERT_TRUE(until([&] { return lastFetch; }));
    // Room A goes away and Room B is connected while that fetch is answered.
    drive(manager->callbackManageConnectionView(noticeOf(Status::disconnected)));
    drive(manager->startConnectionCodeSearch(codeOf("Room B")));
    ASSERT_TRUE(until([&] {
        return !list->rows().isEmpty() && firstRow().connectionHistoryInfo.pjName == "Room B" &&
               firstRow().connectionState == ConnectionListState::connected;
    }));
    road.projector->setLogListener({});
    // One presentation so far, and it holds both of Room A's files, the late one included.
    ASSERT_EQ(road.converter->built.size(), 1);
    EXPECT_EQ(road.converter->built[0],
              (QList<QByteArray>{QByteArray("PK\x03\x04 A1", 7), QByteArray("PK\x03\x04 A2", 7)}));

    road.projector->enqueueFile(QByteArray("PK\x03\x04 B1", 7));
    // Room B's file joins the stored files: three in all.
    ASSERT_TRUE(until([&] { return road.projector->waitingFiles() == 0 && road.storedFiles().size() == 3; }));
    drive(manager->startDisconnect());
    ASSERT_TRUE(until([&] { return state() == Case::disconnected && road.converter->built.size() == 2; }));
    // Room B's presentation holds only its own file.
    EXPECT_EQ(road.converter->built[1], QList<QByteArray>{QByteArray("PK\x03\x04 B1", 7)});
}

} // namespace
