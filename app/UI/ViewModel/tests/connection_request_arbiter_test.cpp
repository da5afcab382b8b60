// The requests and their arbitration alone: the engine use case is a record, the event
// dispatcher a list of the notices handed to it.
#include "UI/ViewModel/connection_request_arbiter.h"

#include "testing/connection_manager_road.h"
#include "testing/fake_vexa_utils_use_case.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Case = ConnectionState::Case;
using Status = ConnectionViewStatus;

const char* const kTwoRows =
    R"([{"index":0,"pjName":"Room A","lastConnectionDate":"12/13 09:00","ipAddress":"127.0.10.1","ssid":"AP-1","uniqInfo":"00-1a-ff-01-02-01","nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1},
        {"index":1,"pjName":"Room B","lastConnectionDate":"12/13 10:00","ipAddress":"127.0.10.2","ssid":"AP-2","uniqInfo":"00-1a-ff-01-02-02","nickname":"","isConnectedManual":false,"isPinned":false,"pinIndex":-1}])";

// Fixture combining the gtest fixture with ConnectionManagerRoad; setUp, tearDown, historyFile,
// dialogs, clock, list and drive are used here and come from that base, so SetUp and TearDown must
// call its setUp and tearDown around the session's lifetime.
class ConnectionRequestArbiterTest : public ::testing::Test, public ConnectionManagerRoad {
protected:
    // The order matters: the road is set up first, and the history content is written before the
    // session creates its history list manager, so the list starts with Room A and Room B. The
    // fake use case and localizations are placed on the session before the arbiter is built around
    // it.
    void SetUp() override
    {
        setUp();
        historyFile->content = kTwoRows;
        session = std::make_unique<ConnectionSession>(dialogs, dependencies(), Logger("session"));
        session->vexaUtilsUseCase = useCase;
        session->localizations = dialogs->localizations();
        session->connectionHistoryListManager = drive(session->deps.createConnectionHistoryListManager());
        // Like the dispatcher, a connecting notice makes the state connecting.
        arbiter =
            std::make_unique<ConnectionRequestArbiter>(*session, [this](ConnectionNotice notice) -> QCoro::Task<> {
                // Every notice is appended in arrival order, so statuses() can compare whole
                // sequences such as connecting then connectionFailed.
                notices.append(notice);
                if (notice.status == Status::connecting)
                    session->states().connectionState->connecting();
                co_return;
            });
    }
    // Teardown runs in the reverse order of SetUp. The arbiter is dropped first because it was
    // built on *session, and the session's pending tasks are awaited before the session is
    // destroyed. Only then does the road tear down.
    void TearDown() override
    {
        arbiter.reset();
        drive(session->tasks.waitForAll());
        session.reset();
        tearDown();
    }

public:
    // Kind of the session's current connection state, the value most expectations compare against
    // Case.
    ConnectionState::Case kind() const { return session->states().connectionState->state()->kind(); }
    // Finds a row by its index in the current list. A missing row fails the test, but disconnected
    // is still returned so the caller can keep going.
    ConnectionListState rowState(int id) const
    {
        for (const auto& row : list->rows())
            if (row.index == id)
                return row.connectionState;
        ADD_FAILURE() << "no row " << id;
        return ConnectionListState::disconnected;
    }
    // The same lookup, but by pjName; on a miss it fails the test and returns a default
    // ManagedConnectionInfo.
    ManagedConnectionInfo row(const QString& name) const
    {
        for (const auto& r : list->rows())
            if (r.connectionHistoryInfo.pjName == name)
                return r;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    QList<Status> statuses() const
    {
        QList<Status> result;
        for (const auto& notice : notices)
            result.append(notice.status);
        return result;
    }

    // Fake engine use case: results maps a call name to the value it returns. take() hands back
    // the recorded calls as "name argument" strings and clears them, which is why a second take()
    // right after is empty.
    std::shared_ptr<FakeVexaUtilsUseCase> useCase = std::make_shared<FakeVexaUtilsUseCase>();
    std::unique_ptr<ConnectionSession> session;
    std::unique_ptr<ConnectionRequestArbiter> arbiter;
    QList<ConnectionNotice> notices;
};

// Table-driven test: each case issues one search while nothing is running, and the engine refuses
// it. Each case expects exactly one engine call, one error dialog, the notices connecting then
// connectionFailed, an internal failure reason and a flag equal to isManual.
TEST_F(ConnectionRequestArbiterTest, EachSearchHandsItsArgumentToTheEngineAndARefusalFailsWithItsManualFlag)
{
    struct SearchCase {
        const char* name;
        std::function<QCoro::Task<>(ConnectionRequestArbiter&, const ConnectionRequestArbiterTest&)> request;
        QString call;
        QString errorDialog;
        bool isManual;
    };
    const SearchCase cases[] = {
        {"4-digit code", [](auto& a, const auto&) { return a.startConnectionCodeSearch(QStringLiteral("1234")); },
         "startConnectionCodeSearch 1234", "internal error 4", true},
        {"6-digit code", [](auto& a, const auto&) { return a.startConnectionCodeSearch(QStringLiteral("123456")); },
         "startConnectionCodeSearch 123456", "internal error 4", false},
        {"IP address",
         [](auto& a, const auto&) { return a.startIPAddressConnectionSearch(QStringLiteral("127.0.10.9")); },
         "startIPAddressConnectionSearch 127.0.10.9", "internal error 6", true},
        {"history row found on another network",
         [](auto& a, const auto& t) { return a.startHistoryConnectionSearch(t.row(QStringLiteral("Room B"))); },
         "startHistoryConnectionSearch Room B", "internal error 4", false},
    };
    // Refusal values per call. The history search and the IP search both return 7, yet they expect
    // "internal error 4" and "internal error 6", so the dialog depends on the method as well as
    // the value. The 4-digit code expects the flag true and the 6-digit code expects false.
    useCase->results["startConnectionCodeSearch"] = -1;
    useCase->results["startIPAddressConnectionSearch"] = 7;
    useCase->results["startHistoryConnectionSearch"] = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notices are cleared per case so statuses() sees only this case's sequence.
        notices.clear();
        drive(c.request(*arbiter, *this));
        EXPECT_EQ(useCase->take(), QStringList{c.call});
        EXPECT_EQ(dialogs->take(), QStringList{c.errorDialog});
        ASSERT_EQ(statuses(), (QList<Status>{Status::connecting, Status::connectionFailed}));
        EXPECT_EQ(notices.last().flag, c.isManual);
        EXPECT_EQ(notices.last().failedStatus, ConnectFailedStatusGA::internal);
        // Moves the state out of connecting before the next case. Otherwise the next search would
        // meet a running attempt and be parked, as the next test shows.
        session->states().connectionState->connectionError(QStringLiteral("failed"));
    }
}

TEST_F(ConnectionRequestArbiterTest, OnlyTheLastRequestWaitsAndItRunsWhenReissuedAfterTheEnd)
{
    // An attempt is marked as under way, so the history request cannot start. The engine gets only
    // cancelConnect, the state becomes canceling, and Room A's row shows connecting while its
    // request is parked.
    session->states().connectionState->connecting();
    const int roomA = row(QStringLiteral("Room A")).index;
    drive(arbiter->startHistoryConnectionSearch(row(QStringLiteral("Room A"))));
    EXPECT_EQ(useCase->take(), QStringList{"cancelConnect"});
    EXPECT_EQ(kind(), Case::canceling);
    EXPECT_EQ(rowState(roomA), ConnectionListState::connecting);

    // The code replaces the parked row, whose row goes back; the attempt is not cancelled twice.
    drive(arbiter->startConnectionCodeSearch(QStringLiteral("4321")));
    // The state is already canceling, so no second cancelConnect reaches the engine. Room A's row
    // returns to disconnected, standby now holds the code 4321 under the connectionCode method,
    // and no notice has been sent.
    EXPECT_TRUE(useCase->take().isEmpty());
    EXPECT_EQ(rowState(roomA), ConnectionListState::disconnected);
    const auto parked = session->states().connectionStandby->state();
    ASSERT_EQ(parked->kind(), ConnectionStandbyState::Case::standby);
    EXPECT_EQ(parked->method(), ConnectionMethod::connectionCode);
    EXPECT_EQ(parked->connectionInfo(), ConnectionRequestInfo(QStringLiteral("4321")));
    EXPECT_TRUE(notices.isEmpty());

    // The end of the attempt re-issues the parked request, which now runs.
    session->states().connectionState->canceled();
    // After canceled(), the test re-issues the parked request itself through startSearch. It now
    // runs: standby becomes idle, the engine gets the code search, and exactly one connecting
    // notice is sent.
    drive(arbiter->startSearch(parked->method(), parked->connectionInfo()));
    EXPECT_EQ(session->states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::idle);
    EXPECT_EQ(useCase->take(), QStringList{"startConnectionCodeSearch 4321"});
    EXPECT_EQ(statuses(), QList<Status>{Status::connecting});
}

TEST_F(ConnectionRequestArbiterTest, AParkedHistoryRequestGoesBackWhenTheUserCancels)
{
    // While a disconnect is under way, a history search is parked without any engine call.
    // cancelConnect then drops it: the row goes back to disconnected, standby becomes idle, the
    // state becomes canceling, and the engine receives cancelConnect.
    session->states().connectionState->disconnecting();
    const int roomB = row(QStringLiteral("Room B")).index;
    drive(arbiter->startHistoryConnectionSearch(row(QStringLiteral("Room B"))));
    EXPECT_EQ(rowState(roomB), ConnectionListState::connecting);
    EXPECT_TRUE(useCase->take().isEmpty()) << "a disconnect under way needs nothing more";

    arbiter->cancelConnect();
    EXPECT_EQ(rowState(roomB), ConnectionListState::disconnected);
    EXPECT_EQ(session->states().connectionStandby->state()->kind(), ConnectionStandbyState::Case::idle);
    EXPECT_EQ(kind(), Case::canceling);
    EXPECT_EQ(useCase->take(), QStringList{"cancelConnect"});
}

TEST_F(ConnectionRequestArbiterTest, OnceTheExitBeganOnlyTheExitsOwnEndReachesTheEngine)
{
    auto info = std::make_shared<PjInfo>();
    info->name = QStringLiteral("Room A");
    const PjInfoPtr pj = info;
    session->states().connectionState->connected();
    session->connectedTime = clock->monotonicNow() - 10s;
    // Connected for 10 seconds by the road's clock, with termination under way. Every request and
    // setting below must then be ignored: startConnect and startSimpleAPConnect return -1, no
    // engine call or notice appears, and the state stays connected.
    session->isTerminating = true;

    drive(arbiter->startConnectionCodeSearch(QStringLiteral("1234")));
    drive(arbiter->startHistoryConnectionSearch(row(QStringLiteral("Room A"))));
    EXPECT_EQ(drive(arbiter->startConnect(pj, QStringLiteral("KEY"))), -1);
    EXPECT_EQ(drive(arbiter->startSimpleAPConnect(pj, QStringLiteral("secret"), false)), -1);
    arbiter->cancelConnect();
    drive(arbiter->startDisconnect());
    arbiter->setBandwidthControl(BandwidthControl::noControl);
    arbiter->setScreenSharingStatus(true);
    EXPECT_TRUE(useCase->take().isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(kind(), Case::connected);

    // The exit ends the connection the engine holds, whatever a closed dialog reported meanwhile.
    session->startEngineWork();
    // The engine work starts and reports connected, and then the state is set to canceled as a
    // closed dialog would do. disconnectAtExit still sends startDisconnect, the state becomes
    // disconnecting, and the engine work is marked ending.
    session->engineWorkStarted(0);
    session->engineNoticeArrived(Status::connected);
    session->states().connectionState->canceled();
    drive(arbiter->disconnectAtExit());
    EXPECT_EQ(useCase->take(), QStringList{"startDisconnect"});
    EXPECT_EQ(kind(), Case::disconnecting);
    EXPECT_EQ(session->engineWorkUnderWay(), ConnectionSession::EngineWork::ending);
    drive(arbiter->disconnectAtExit());
    EXPECT_TRUE(useCase->take().isEmpty()) << "its end is asked for once";
}

} // namespace
