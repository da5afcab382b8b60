// The projector model query against the test projector's control port, through the real
// socket driver: one PJInfo event per query, whatever the projector does.
#include "Model/Driver/tcp_client_driver.h"
#include "Model/Gateway/projector_control_gateway.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "projector_control_simulator.h"
#include "testing/fake_analytics.h"
#include "wait_for_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace projector_model_query_test {

using Fault = ProjectorControlSimulator::Fault;

// The analytics manager is wired to the fake analytics use case and to a real
// ProjectorControlGateway whose TcpClientDriver reaches the simulator's port, so every query
// crosses a real socket.
class ProjectorModelQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = useCase;
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            d.projectorControlGateway = std::make_shared<ProjectorControlGateway>(
                [] { return std::make_unique<TcpClientDriver>(); }, projector.port(), std::chrono::milliseconds(300));
            return d;
        });
        // Initialization is awaited in SetUp so every test starts its query from a ready manager.
        waitForTask(manager->initialize());
    }

    // Runs one query and then lets the event loop run a while, so a second report would show.
    QList<AnalyticsEvent> query()
    {
        // Only the address is set, the loopback one on which the simulator is reached.
        auto pj = std::make_shared<PjInfo>();
        pj->ipAddress = QStringLiteral("127.0.0.1");
        waitForTask(manager->sendProjectorInfo(pj));
        // The 100 ms pause lets a late second PJInfo event arrive before the events are counted.
        waitForTask(QCoro::sleepFor(std::chrono::milliseconds(100)));
        return useCase->named("PJInfo");
    }

    // Its serial number, "W23XA00012", is where the model in the reports comes from.
    ProjectorControlSimulator projector{QStringLiteral("W23XA00012")};
    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>();
    std::unique_ptr<GoogleAnalyticsManager> manager;
};

// From serial "W23XA00012" the model parameter is "W23X"; the one request sent is 18 fixed bytes
// followed by 16 zero bytes, 34 bytes in all.
TEST_F(ProjectorModelQueryTest, TheModelIsTheSerialNumbersFirstFourCharactersAndTheRequestIsTheFixedFrame)
{
    const auto events = query();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].params, (QStringList{"W23X", "Enabled", "Enabled"}));
    ASSERT_EQ(projector.requests().size(), 1);
    EXPECT_EQ(projector.requests()[0],
              QByteArray("QDR/PL.net\x20\x02\x00\x00\x00\x01\x06\x01", 18) + QByteArray(16, '\0'));
}

TEST_F(ProjectorModelQueryTest, EveryFaultStillReportsOnceWithTheModelUnknown)
{
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"no answer", Fault::noAnswer},
        {"short reply", Fault::shortReply},
        {"status 0x41", Fault::garbled},
        {"reply in two chunks", Fault::split},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each fault's event count starts at zero.
        useCase->events.clear();
        projector.setFault(c.fault);
        const auto events = query();
        ASSERT_EQ(events.size(), 1);
        // Each fault still yields exactly one event, with "Unknown." in place of the model.
        EXPECT_EQ(events[0].params.first(), "Unknown.");
    }
}

TEST_F(ProjectorModelQueryTest, ARefusedConnectionReportsUnknown)
{
    // With the connection refused, exactly one event still arrives.
    projector.refuseConnections();
    const auto events = query();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].params.first(), "Unknown.");
}

TEST_F(ProjectorModelQueryTest, WithoutConsentTheProjectorIsStillAskedButNothingIsQueued)
{
    // With consent off, the projector still gets its one request, but no PJInfo event is recorded.
    manager->setAnalyticsCollectionEnabled(false);
    EXPECT_TRUE(query().isEmpty());
    EXPECT_EQ(projector.requests().size(), 1);
}

} // namespace projector_model_query_test
