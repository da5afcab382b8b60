// When the projector model query reports: not at a matching reply, but at the end of the
// stream with the model of the last matching reply, or at once at a reply that does not match.
#include "Model/Driver/tcp_client_driver.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "projector_control_simulator.h"
#include "testing/fake_analytics.h"
#include "wait_for_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A control port whose replies the test sends one at a time. The socket object closes
// itself once the query ends its sending; a handle of our own keeps the connection open
// until the test ends it.
class HandDrivenProjector {
public:
    HandDrivenProjector()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            fd = ::dup(static_cast<int>(socket->socketDescriptor()));
        });
    }
    ~HandDrivenProjector() { end(); }
    bool connected() { return QTest::qWaitFor([&] { return fd >= 0; }, 5000); }
    void send(const QByteArray& chunk)
    {
        ASSERT_EQ(::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())), chunk.size());
    }
    void end()
    {
        if (fd < 0)
            return;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        fd = -1;
    }

    QTcpServer server;
    int fd = -1;
};

class ProjectorModelReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<GoogleAnalyticsManager>([this] {
            auto d = fakeAnalyticsDependencies(useCase);
            d.makeTcpClient = [] { return std::make_unique<TcpClientDriver>(); };
            d.projectorControlPort = projector.server.serverPort();
            d.projectorQueryTimeout = std::chrono::seconds(10);
            return d;
        });
        waitForTask(manager->initialize());
        auto pj = std::make_shared<PjInfo>();
        pj->ipAddress = QStringLiteral("127.0.0.1");
        query = std::make_unique<QCoro::Task<>>(manager->sendProjectorInfo(pj));
        ASSERT_TRUE(projector.connected());
    }
    void TearDown() override
    {
        projector.end();
        finish();
    }

    // The projector has ended the stream: the query ends.
    void finish()
    {
        if (query)
            waitForTask(std::move(*std::exchange(query, nullptr)));
    }

    QList<AnalyticsEvent> reports() const { return useCase->named(QStringLiteral("PJInfo")); }
    // Lets the reply reach the query; a report it causes would be there by then.
    void deliver(const QByteArray& chunk)
    {
        projector.send(chunk);
        QTest::qWait(100);
    }

    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>();
    HandDrivenProjector projector;
    std::unique_ptr<GoogleAnalyticsManager> manager;
    std::unique_ptr<QCoro::Task<>> query;
};

} // namespace

TEST_F(ProjectorModelReportTest, MatchingRepliesReportNothingUntilTheEndWhichSendsTheLastModel)
{
    deliver(ProjectorControlSimulator::reply(QStringLiteral("W23XA00012")));
    EXPECT_TRUE(reports().isEmpty()) << "a matching reply waits for the end of the stream";
    deliver(ProjectorControlSimulator::reply(QStringLiteral("V11BB00034")));
    EXPECT_TRUE(reports().isEmpty());

    projector.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports().isEmpty(); }, 5000));
    finish();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports()[0].params, (QStringList{"V11B", "Enabled", "Enabled"}));
}

TEST_F(ProjectorModelReportTest, AReplyThatDoesNotMatchReportsAtOnceWithTheModelSoFarAndTheEndAddsNothing)
{
    deliver(ProjectorControlSimulator::reply(QStringLiteral("W23XA00012")));
    EXPECT_TRUE(reports().isEmpty());
    projector.send(ProjectorControlSimulator::reply(QStringLiteral("V11BB00034"), 0x41));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports().isEmpty(); }, 5000)) << "reported while the stream is open";
    EXPECT_EQ(reports()[0].params.first(), "W23X");

    projector.end();
    finish();
    EXPECT_EQ(reports().size(), 1);
}
