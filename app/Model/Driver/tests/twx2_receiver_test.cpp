// The receiver's fetch against the test projector on loopback: the file goes to its path as it
// arrives, a body past the storing bound is refused and leaves nothing behind, and a fetch ends
// when its body stops coming, not when it takes long.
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
        projector = std::make_unique<ProjectorSimulator>(projectorOptions());
        receiver = makeReceiver({});
    }
    ~Twx2ReceiverTest() override { receiver->dispose(); }

    static ProjectorSimulator::Options projectorOptions()
    {
        ProjectorSimulator::Options options;
        options.certificate = TestCertificates::shared().selfSignedCertificate;
        options.key = TestCertificates::shared().selfSignedKey;
        return options;
    }

    std::unique_ptr<Twx2Receiver> makeReceiver(Twx2StoringBound bound)
    {
        // Long enough for the bound's worth of bytes on a loaded machine: a refusal here is the
        // bound's, never the time-out's.
        auto made =
            std::make_unique<Twx2Receiver>(Logger("receiver"), client, 120s * kTestTimeScale, 0, std::move(bound));
        waitForTask(made->init(QStringLiteral("127.0.0.1:%1").arg(projector->port())));
        return made;
    }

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
    std::shared_ptr<HttpsWebApiClient> client = std::make_shared<HttpsWebApiClient>(
        Logger("web"),
        []() -> QCoro::Task<DigestCredentials> {
            co_return DigestCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};
        },
        std::make_shared<FakeCertificatePinStore>());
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

    ASSERT_EQ(waitForTask(receiver->requestTwx2(path)), FetchTwx2Result::received);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == sent);
    // Deleting it is the run's decision, once the file is stored.
    EXPECT_EQ(requests(Command::remove), 0);
    EXPECT_EQ(projector->waitingFiles(), 1u);
}

// The storing bound is the lower of its own bound and the free space less what the save keeps
// free; a body past it is refused, leaves no file, and stays on the projector.
TEST_F(Twx2ReceiverTest, ABodyPastTheStoringBoundIsRefusedAndLeavesNoFile)
{
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr std::uint64_t kPlenty = 10'000ULL * kMiB;
    constexpr std::uint64_t kKept = StorageCheck::kMinimumFreeBytes;
    const struct {
        const char* name;
        qint64 maxBytes;
        std::uint64_t freeBytes;
        qint64 size;
        const char* refusal; // empty: received
    } cases[] = {
        {"at its own bound", kMiB, kPlenty, kMiB, ""},
        {"past its own bound", kMiB, kPlenty, kMiB + 1, "the answer's body is larger than 1048576 bytes"},
        {"at the free space less the kept space", Twx2StoringBound::kMaxBytes, kKept + 4096, 4096, ""},
        {"past the free space less the kept space", Twx2StoringBound::kMaxBytes, kKept + 4096, 4097,
         "the answer's body is larger than 4096 bytes"},
        {"with less free space than is kept", Twx2StoringBound::kMaxBytes, kKept - 1, 1,
         "the answer's body is larger than 0 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectorSimulator::Options options = projectorOptions();
        options.hugeBodyBytes = c.size;
        projector = std::make_unique<ProjectorSimulator>(options);
        std::vector<std::u16string> asked;
        receiver = makeReceiver({c.maxBytes, [&asked, &c](const std::u16string& folder) {
                                     asked.push_back(folder);
                                     return c.freeBytes;
                                 }});
        projector->enqueueFile("waiting");
        projector->addFault(Command::fetch, Fault::hugeBody);
        errors.lines.clear();

        const bool received = std::string(c.refusal).empty();
        EXPECT_EQ(waitForTask(receiver->requestTwx2(path)),
                  received ? FetchTwx2Result::received : FetchTwx2Result::tooLarge);
        EXPECT_EQ(asked, std::vector<std::u16string>{folder.path().toStdU16String()});
        if (received) {
            EXPECT_TRUE(holdsGeneratedBody(path, c.size));
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(loggedError(std::string("Receive refused, it stays on the projector: ") + c.refusal));
        }
        EXPECT_EQ(requests(Command::remove), 0);
        EXPECT_EQ(projector->waitingFiles(), 1u);
        QFile::remove(path);
    }
}

// A body that keeps coming arrives however long it takes, and one that stops coming for longer
// than the time-out ends the fetch and leaves no file. Each pause of the slow body is a fifth of
// the time-out, which the whole passes six times over; the stall is five times the time-out.
TEST_F(Twx2ReceiverTest, AFetchEndsWhenItsBodyStopsComingNotWhenItTakesLong)
{
    constexpr std::chrono::milliseconds kTimeout = 400ms * kTestTimeScale;
    const struct {
        const char* name;
        Fault fault;
        FetchTwx2Result result;
    } cases[] = {
        {"slow but steady", Fault::throttled, FetchTwx2Result::received},
        {"stalled halfway", Fault::stalled, FetchTwx2Result::failed},
    };
    QByteArray sent("PK\x03\x04", 4);
    for (int i = 0; i < 300'000; ++i)
        sent.append(static_cast<char>(i * 7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectorSimulator::Options options = projectorOptions();
        options.throttlePieces = 30;
        options.throttleGapMs = static_cast<int>(kTimeout.count() / 5);
        options.stallMs = static_cast<int>(kTimeout.count() * 5);
        projector = std::make_unique<ProjectorSimulator>(options);
        receiver = std::make_unique<Twx2Receiver>(Logger("receiver"), client, kTimeout);
        waitForTask(receiver->init(QStringLiteral("127.0.0.1:%1").arg(projector->port())));
        projector->enqueueFile(sent);
        projector->addFault(Command::fetch, c.fault);
        errors.lines.clear();

        EXPECT_EQ(waitForTask(receiver->requestTwx2(path)), c.result);
        if (c.result == FetchTwx2Result::received) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray got = file.readAll();
            EXPECT_EQ(got.size(), sent.size());
            EXPECT_TRUE(got == sent);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(loggedError("Receive timed out: nothing came for " + std::to_string(kTimeout.count()) + " ms"));
        }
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
        EXPECT_EQ(waitForTask(receiver->requestTwx2(path)), FetchTwx2Result::failed);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace twx2_receiver_test
