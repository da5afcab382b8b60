// The receiver's fetch against the test projector on loopback: the file goes to its path as it
// arrives, and a body past the bound is refused and leaves nothing behind.
#include "Model/Driver/https_web_api_client.h"
#include "Model/Driver/twx2_receiver.h"
#include "projector_simulator.h"
#include "test_certificates.h"
#include "test_time_scale.h"
#include "testing/fake_certificate_pin_store.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace twx2_receiver_test {

using namespace std::chrono_literals;
using Command = ProjectorSimulator::Command;
using Fault = ProjectorSimulator::Fault;

// Whether the file holds exactly `size` bytes of the test server's generated body.
bool holdsGeneratedBody(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    qint64 offset = 0;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        for (qsizetype i = 0; i < piece.size(); ++i)
            if (piece[i] != HttpsTestServer::generatedByte(offset + i))
                return false;
        offset += piece.size();
    }
    return offset == size;
}

class Twx2ReceiverTest : public ::testing::Test {
protected:
    Twx2ReceiverTest()
    {
        ProjectorSimulator::Options options;
        options.certificate = TestCertificates::shared().selfSignedCertificate;
        options.key = TestCertificates::shared().selfSignedKey;
        projector = std::make_unique<ProjectorSimulator>(options);
        auto client = std::make_shared<HttpsWebApiClient>(
            Logger("web"),
            []() -> QCoro::Task<DigestCredentials> {
                co_return DigestCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};
            },
            std::make_shared<FakeCertificatePinStore>());
        // Long enough for the bound's worth of bytes on a loaded machine: a refusal here is the
        // bound's, never the time-out's.
        receiver = std::make_unique<Twx2Receiver>(Logger("receiver"), client, 120s * kTestTimeScale);
        waitForTask(receiver->init(QStringLiteral("127.0.0.1:%1").arg(projector->port())));
    }
    ~Twx2ReceiverTest() override { receiver->dispose(); }

    int requests(Command command) const
    {
        int n = 0;
        for (const auto& entry : projector->log())
            n += entry.command == command ? 1 : 0;
        return n;
    }

    bool loggedError(const std::string& part) const
    {
        return std::any_of(errors.lines.begin(), errors.lines.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    ErrorLogCapture errors;
    QTemporaryDir folder;
    const QString path = folder.filePath("receiving.part");
    std::unique_ptr<ProjectorSimulator> projector;
    std::unique_ptr<Twx2Receiver> receiver;
};

TEST_F(Twx2ReceiverTest, TheFileLandsByteForByteInItsPathReplacingAnEarlierOne)
{
    QByteArray sent("PK\x03\x04", 4);
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        sent.append(static_cast<char>((i * 131) >> 3));
    projector->enqueueFile(sent);
    // A partial file left by an earlier run, longer than this one.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(sent.size() + 1000, 'x'));
    stale.close();

    ASSERT_TRUE(waitForTask(receiver->requestTwx2(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == sent);
    // Deleting it is the run's decision, once the file is stored.
    EXPECT_EQ(requests(Command::remove), 0);
    EXPECT_EQ(projector->waitingFiles(), 1u);
}

TEST_F(Twx2ReceiverTest, ABodyPastTheBoundIsRefusedAndLeavesNoFile)
{
    const struct {
        qint64 size;
        bool received;
    } cases[] = {{Twx2Receiver::kMaxFileBytes, true}, {Twx2Receiver::kMaxFileBytes + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ProjectorSimulator::Options options;
        options.certificate = TestCertificates::shared().selfSignedCertificate;
        options.key = TestCertificates::shared().selfSignedKey;
        options.hugeBodyBytes = c.size;
        projector = std::make_unique<ProjectorSimulator>(options);
        waitForTask(receiver->init(QStringLiteral("127.0.0.1:%1").arg(projector->port())));
        projector->enqueueFile("waiting");
        projector->addFault(Command::fetch, Fault::hugeBody);
        errors.lines.clear();

        EXPECT_EQ(waitForTask(receiver->requestTwx2(path)), c.received);
        if (c.received) {
            EXPECT_TRUE(holdsGeneratedBody(path, c.size));
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(loggedError("Receive refused, it stays on the projector: the answer's body is larger than "
                                    "67108864 bytes"));
        }
        EXPECT_EQ(requests(Command::remove), 0);
        EXPECT_EQ(projector->waitingFiles(), 1u);
        QFile::remove(path);
    }
}

TEST_F(Twx2ReceiverTest, AnAnswerThatIsNoFileLeavesNoFile)
{
    projector->enqueueFile("waiting");
    for (const Fault fault : {Fault::errorStatus, Fault::unexpectedBody, Fault::dropConnection}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // libcurl sends a request again once when a reused connection drops it.
        projector->addFault(Command::fetch, fault, fault == Fault::dropConnection ? 2 : 1);
        EXPECT_FALSE(waitForTask(receiver->requestTwx2(path)));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace twx2_receiver_test
