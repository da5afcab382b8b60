// When the projector model query answers: not at a matching reply, but at the end of the
// stream with the model of the last matching reply, or at once at a reply that does not match.
// And how a reply chunk is judged.
#include "Model/Driver/tcp_client_driver.h"
#include "Model/Gateway/projector_control_gateway.h"
#include "projector_control_simulator.h"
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
    bool connected()
    {
        return QTest::qWaitFor([&] { return fd >= 0; }, 5000);
    }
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
        query = std::make_unique<QCoro::Task<>>(gateway.queryModel(
            QStringLiteral("127.0.0.1"), [this](std::optional<QString> model) { answers.append(model); }));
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

    // Lets the reply reach the query; an answer it causes would be there by then.
    void deliver(const QByteArray& chunk)
    {
        projector.send(chunk);
        QTest::qWait(100);
    }

    HandDrivenProjector projector;
    ProjectorControlGateway gateway{[] { return std::make_unique<TcpClientDriver>(); }, projector.server.serverPort(),
                                    std::chrono::seconds(10)};
    QList<std::optional<QString>> answers;
    std::unique_ptr<QCoro::Task<>> query;
};

} // namespace

TEST_F(ProjectorModelReportTest, MatchingRepliesAnswerNothingUntilTheEndWhichGivesTheLastModel)
{
    deliver(ProjectorControlSimulator::reply(QStringLiteral("W23XA00012")));
    EXPECT_TRUE(answers.isEmpty()) << "a matching reply waits for the end of the stream";
    deliver(ProjectorControlSimulator::reply(QStringLiteral("V11BB00034")));
    EXPECT_TRUE(answers.isEmpty());

    projector.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000));
    finish();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], QStringLiteral("V11B"));
}

TEST_F(ProjectorModelReportTest, AReplyThatDoesNotMatchAnswersAtOnceWithTheModelSoFarAndTheEndAddsNothing)
{
    deliver(ProjectorControlSimulator::reply(QStringLiteral("W23XA00012")));
    EXPECT_TRUE(answers.isEmpty());
    projector.send(ProjectorControlSimulator::reply(QStringLiteral("V11BB00034"), 0x41));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000)) << "answered while the stream is open";
    EXPECT_EQ(answers[0], QStringLiteral("W23X"));

    projector.end();
    finish();
    EXPECT_EQ(answers.size(), 1);
}

TEST(ProjectorModelReply, EachHeaderByteDecidesAndTheModelNeedsFourValidCharacters)
{
    const QByteArray good = ProjectorControlSimulator::reply(QStringLiteral("AB12345678"));
    EXPECT_TRUE(ProjectorControlGateway::analyzeRecvPackets(good));
    EXPECT_FALSE(ProjectorControlGateway::analyzeRecvPackets(good.left(17)));
    EXPECT_FALSE(ProjectorControlGateway::analyzeRecvPackets(QByteArray("QDR/PL.net")));
    for (const int at : {0, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
        QByteArray changed = good;
        changed[at] = static_cast<char>(changed[at] ^ 0x7f);
        EXPECT_FALSE(ProjectorControlGateway::analyzeRecvPackets(changed)) << "byte " << at;
    }
    EXPECT_EQ(ProjectorControlGateway::getPJModelNumber(good, 18), QStringLiteral("AB12"));
    EXPECT_EQ(ProjectorControlGateway::getPJModelNumber(good.left(21), 18), std::nullopt);
    EXPECT_EQ(ProjectorControlGateway::getPJModelNumber(good.left(18) + "\xff\xfe\xfd\xfc", 18), std::nullopt);
}
