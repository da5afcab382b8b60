// Whole receive runs against the test projector on loopback: real client, storage on a
// temporary folder, a fake converter. Short time-outs and pauses keep them quick; the
// time-outs stretch with the build, as a TLS handshake under the sanitizers can outlast them.
#include "Model/Driver/file_service.h"
#include "Model/Driver/https_web_api_client.h"
#include "Model/Driver/storage_check.h"
#include "Model/Driver/twx2_receiver.h"
#include "Model/UseCase/convert_twx2_usecase.h"
#include "Model/UseCase/get_twx2_usecase.h"
#include "Model/UseCase/save_twx2_usecase.h"
#include "UI/State/file_receive_callbacks.h"
#include "Utility/background_tasks.h"
#include "projector_simulator.h"
#include "test_certificates.h"
#include "test_time_scale.h"
#include "testing/fake_certificate_pin_store.h"
#include "testing/fake_file_receive_notices.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_twx2_converter.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace receive_run_test {

using namespace std::chrono_literals;
using Command = ProjectorSimulator::Command;
using Fault = ProjectorSimulator::Fault;

// Each test gets its own simulator, temporary folder and run; the free space, converter state,
// certificate pins and notices are fakes the test can read or change while the run goes on.
class ReceiveRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These timings scale with kTestTimeScale like the request time-out, so their ratios to it
        // hold in every build.
        ProjectorSimulator::Options options;
        options.certificate = certificates->selfSignedCertificate;
        options.key = certificates->selfSignedKey;
        // A slow answer outlasts the request time-out below; a slow body's pauses are a fifth of
        // it, a stall five times it.
        options.slowMs = 1200 * kTestTimeScale;
        // Thirty pieces with an 80 ms gap make 2400 ms of pauses, six times the 400 ms request
        // time-out, while no single gap reaches it.
        options.throttlePieces = 30;
        options.throttleGapMs = 80 * kTestTimeScale;
        options.stallMs = 2000 * kTestTimeScale;
        projector = std::make_unique<ProjectorSimulator>(options);
        // The save folder comes from this setting, so every stored file lands under the temporary
        // root.
        settings->values["AnnotationFileFolderPath"] = base();

        auto files = std::make_shared<FileService>(Logger("files"));
        // Reads freeBytes through this at each check, so a test can change the free space while a
        // run is going.
        auto storage =
            std::make_shared<StorageCheck>(Logger("storage"), [this](const std::u16string&) { return freeBytes; });
        save = std::make_shared<SaveTwx2Usecase>(files, storage, std::make_shared<FakePersistenceService>(settings),
                                                 Logger("save"));
        convert = std::make_shared<ConvertTwx2UseCase>(std::make_shared<FakeTwx2Converter>(converter), files,
                                                       Logger("convert"));
        makeRun(400ms * kTestTimeScale);
        // Subscribed last, so states holds every FileReceiveState the run publishes, in order;
        // stateSubscription is the last member, so it ends before the notifier it listens to.
        stateSubscription = state.addListener([this](const FileReceiveState& s) { states.push_back(s); });
    }
    // Replaces run with one built on the given request time-out; the client shares the fixture's
    // pin store, and the receiver's storing bound reads the same freeBytes as the storage check.
    void makeRun(std::chrono::milliseconds requestTimeout)
    {
        auto client = std::make_shared<HttpsWebApiClient>(
            Logger("web"),
            []() -> QCoro::Task<DigestCredentials> {
                co_return DigestCredentials{"ZELVOINTAPP", "Qw3rT8#pLm2Zv9!kBn4Xc7&dHs6Ag1Ue"};
            },
            pins);
        // The free space is the storage check's, so the storing bound is its own 1 GiB.
        run = std::make_unique<GetTwx2Usecase>(
            std::make_shared<Twx2Receiver>(
                Logger("receiver"), client, requestTimeout, 0,
                Twx2StoringBound{Twx2StoringBound::kMaxBytes, [this](const std::u16string&) { return freeBytes; }}),
            save, convert, Logger("run"), 10ms);
    }

    QString base() const { return root.filePath("base"); }
    // Stored files go to a hidden folder inside the dated save folder; stored() lists its plain
    // files sorted by name.
    QString cache() const { return save->saveFolderPath() + "/.cache"; }
    QStringList stored() const { return QDir(cache()).entryList(QDir::Files, QDir::Name); }
    // The contents of each stored file in name order; tests sort them before comparing, since the
    // checks are about bytes and not names.
    QList<QByteArray> storedBytes() const
    {
        QList<QByteArray> out;
        for (const QString& name : stored()) {
            QFile file(QDir(cache()).filePath(name));
            file.open(QIODevice::ReadOnly);
            out.append(file.readAll());
        }
        return out;
    }
    // Counts every logged request of that kind, failed ones included, so retries show up in the
    // count.
    int requests(Command command) const
    {
        int n = 0;
        for (const auto& entry : projector->log())
            n += entry.command == command ? 1 : 0;
        return n;
    }

    // Returns once the start task is done; the fetching goes on afterwards, driven by the event
    // loop in runUntil.
    void start()
    {
        waitForTask(run->startFileReceive(QStringLiteral("127.0.0.1:%1").arg(projector->port()), true,
                                          makeFileReceiveCallbacks(state, folderImage, notices, Logger("callbacks")),
                                          tasks));
    }
    // Pumps the Qt event loop in slices of up to 10 ms until done holds or the time-out passes,
    // then asks done once more so a condition met in the last slice still counts.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000 * kTestTimeScale)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Order matters: end polling, wait for the run to end, then wait for every background task, so
    // saves and conversions are over before a test reads the folder or the converter.
    void disconnect()
    {
        run->endPolling();
        waitForTask(run->waitUntilEnd(false));
        waitForTask(tasks.waitForAll());
    }

    const TestCertificates* certificates = &TestCertificates::shared();
    QTemporaryDir root;
    std::unique_ptr<ProjectorSimulator> projector;
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeCertificatePinStore> pins = std::make_shared<FakeCertificatePinStore>();
    std::shared_ptr<FakeConverterState> converter = std::make_shared<FakeConverterState>();
    // The default room, shared by the storage check and the storing bound; the large-file and
    // full-disk tests change it.
    std::uint64_t freeBytes = 500'000'000;
    std::shared_ptr<SaveTwx2Usecase> save;
    std::shared_ptr<ConvertTwx2UseCase> convert;
    std::unique_ptr<GetTwx2Usecase> run;
    BackgroundTasks tasks{Logger("tasks")};
    FileReceiveStateNotifier state;
    FolderImageStateController folderImage;
    FakeFileReceiveNotices notices;
    std::vector<FileReceiveState> states;
    Subscription stateSubscription;
};

// Twenty-one files, each a zip header plus 1000+i bytes of value i and its number, so no two are
// alike.
TEST_F(ReceiveRunTest, FilesArriveByteIdenticalAndPresentationsFollowTheTwentiethFileAndTheEnd)
{
    QList<QByteArray> sent;
    for (int i = 0; i < 21; ++i) {
        QByteArray file("PK\x03\x04", 4);
        file += QByteArray(1000 + i, static_cast<char>(i)) + QByteArray::number(i);
        sent.append(file);
        projector->enqueueFile(file);
    }
    // Every delete request must find the file already stored.
    int deletes = 0;
    int deletesBeforeStoring = 0;
    projector->setLogListener([&](const ProjectorSimulator::LogEntry& e) {
        // deletes counts successful deletes; at the nth one at least n files must already be
        // stored, so a delete that comes before its file is stored raises deletesBeforeStoring.
        if (e.command == Command::remove && e.status == 200 && stored().size() < ++deletes)
            ++deletesBeforeStoring;
    });
    std::vector<std::string> pictures;
    const auto subscription = folderImage.addListener([&](const std::string& picture) { pictures.push_back(picture); });

    start();
    // The first build marks the twentieth file; the second, for the one file left, is only checked
    // after disconnect has waited for every task.
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0 && !converter->built.isEmpty(); }));
    disconnect();

    QList<QByteArray> got = storedBytes();
    std::sort(got.begin(), got.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(got, sent);
    // The save folder sits under base and is named by today's date.
    EXPECT_TRUE(save->saveFolderPath().startsWith(base() + "/" + QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(deletes, 21);
    EXPECT_EQ(deletesBeforeStoring, 0);
    ASSERT_EQ(converter->built.size(), 2);
    EXPECT_EQ(converter->built[0].size(), 20);
    EXPECT_EQ(converter->built[1].size(), 1);
    EXPECT_EQ(QDir(save->saveFolderPath()).entryList({"*.pptx"}, QDir::Files).size(), 2);
    // The self-signed projector was pinned at first contact.
    EXPECT_EQ(pins->pins.size(), 1u);

    EXPECT_EQ(notices.received, 21);
    EXPECT_EQ(notices.countReports, 1);
    EXPECT_EQ(pictures,
              (std::vector<std::string>{FolderImageStateController::kAvailable, FolderImageStateController::kNothing}));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), FileReceiveState::polling);
    EXPECT_EQ(states.back(), FileReceiveState::pollingEnd);
    // The first file takes the run from polling through receiving, saving and save-complete back
    // to polling.
    const std::vector<FileReceiveState> firstFile{FileReceiveState::polling, FileReceiveState::fileReceiving,
                                                  FileReceiveState::fileSaving, FileReceiveState::fileSaveComplete,
                                                  FileReceiveState::polling};
    EXPECT_TRUE(std::equal(firstFile.begin(), firstFile.end(), states.begin()));
}

// The oldest file on the projector is one the converter does not take (past 64 MiB): it is
// stored and deleted like any other, handed on by name to be left out, and the files behind it
// arrive.
TEST_F(ReceiveRunTest, AFilePastTheConvertersBoundFirstInTheQueueIsStoredAndTheFilesBehindItArrive)
{
    // 70 MiB, past the converter's room of 64 MiB set below.
    constexpr qint64 kLarge = 70LL * 1024 * 1024;
    // The fetch's time-out is the run's short one: it bounds the pauses, not the whole.
    freeBytes = 2'000'000'000;
    converter->room = 64 * 1024 * 1024;
    projector->enqueueGeneratedFile(kLarge);
    projector->enqueueFile("second");
    projector->enqueueFile("third");

    start();
    // A longer wait, as 70 MiB over TLS takes far longer than the small files.
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0; }, 120000 * kTestTimeScale));
    disconnect();

    // One fetch and one delete for each of the three files: the large file is not fetched again.
    EXPECT_EQ(requests(Command::fetch), 3);
    EXPECT_EQ(requests(Command::remove), 3);
    const QStringList names = stored();
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(converter->names.size(), 3);
    // The converter was handed the large file's name first, and the file stored under that name
    // has the full 70 MiB; only the two small files went into the build.
    EXPECT_EQ(QFileInfo(QDir(cache()).filePath(converter->names[0])).size(), kLarge);
    ASSERT_EQ(converter->built.size(), 1);
    EXPECT_EQ(converter->built[0], (QList<QByteArray>{"second", "third"}));
}

// Faults on all three commands; each costs a pass, and the queue is still emptied within the usual
// wait.
TEST_F(ReceiveRunTest, FaultsOfTheProjectorCostAPassAndTheRunGoesOn)
{
    projector->enqueueFile("first");
    projector->enqueueFile("second");
    projector->addFault(Command::check, Fault::slow);
    projector->addFault(Command::check, Fault::unexpectedBody);
    projector->addFault(Command::check, Fault::errorStatus);
    projector->addFault(Command::fetch, Fault::unexpectedBody);
    projector->addFault(Command::fetch, Fault::dropConnection, 2);
    projector->addFault(Command::remove, Fault::errorStatus);

    start();
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0; }));
    disconnect();

    // The failed delete leaves the first file on the projector: it comes again, under a new name.
    QList<QByteArray> got = storedBytes();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<QByteArray>{"first", "first", "second"}));
    const QByteArray fileUrl =
        QStringLiteral("https://127.0.0.1:%1%2").arg(projector->port()).arg(ProjectorSimulator::kFilePath).toUtf8();
    for (const auto& entry : projector->log()) {
        if (entry.command == Command::fetch) {
            // Every fetch, retries included, carries the file's own URL as its referer.
            EXPECT_EQ(entry.request.headers.value("referer"), fileUrl);
        }
    }
    ASSERT_EQ(converter->built.size(), 1);
    // All three stored files, the second copy of the first included, go into one build.
    EXPECT_EQ(converter->built[0].size(), 3);
}

// A fetch whose body stops coming fails and leaves no part file, and the file is fetched again
// at a later pass; a body that comes slowly but steadily, for six times the time-out, arrives.
TEST_F(ReceiveRunTest, AStalledFetchIsFetchedAgainAtALaterPassAndASlowOneArrives)
{
    // Two 30 000-byte files; the first fetch stalls and a later one is throttled. The stalled
    // fetch fails and each file then arrives with one fetch, three fetches in all.
    const QByteArray first(30'000, 'a');
    const QByteArray second(30'000, 'b');
    projector->enqueueFile(first);
    projector->enqueueFile(second);
    projector->addFault(Command::fetch, Fault::stalled);
    projector->addFault(Command::fetch, Fault::throttled);
    // No fetch is under way while the projector is checked: a part file then is a leftover.
    int partFilesAtChecks = 0;
    projector->setLogListener([&](const ProjectorSimulator::LogEntry& e) {
        if (e.command == Command::check && QFileInfo::exists(cache() + "/receiving.part"))
            ++partFilesAtChecks;
    });

    start();
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0; }));
    disconnect();

    EXPECT_EQ(requests(Command::fetch), 3);
    // No part file was found at any check, the stalled fetch included.
    EXPECT_EQ(partFilesAtChecks, 0);
    QList<QByteArray> got = storedBytes();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<QByteArray>{first, second}));
}

// Three unauthorized answers to the check count as failed checks, and the file is still stored
// once in the end.
TEST_F(ReceiveRunTest, RepeatedUnauthorizedAnswersAreFailedChecks)
{
    projector->enqueueFile("file");
    projector->addFault(Command::check, Fault::unauthorized, 3);
    start();
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0; }));
    disconnect();
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(ReceiveRunTest, AFullDiskKeepsTheFileOnTheProjectorUntilThereIsRoom)
{
    // One byte below the 104'857'600 bytes the save keeps free, so the first try finds no room.
    freeBytes = 104'857'599;
    projector->enqueueFile("file");
    // Room for the file beside the free space that the save keeps.
    notices.onStorageFull = [this] { freeBytes = 104'857'600 + 1'000'000; };
    start();
    ASSERT_TRUE(runUntil([&] { return projector->waitingFiles() == 0; }));
    disconnect();
    // One dialog and one delete: the file left the projector only after it was stored.
    EXPECT_EQ(notices.storageFullDialogs, 1);
    EXPECT_EQ(requests(Command::remove), 1);
    EXPECT_EQ(storedBytes(), QList<QByteArray>{"file"});
}

TEST_F(ReceiveRunTest, AFolderThatCannotBeCreatedLeavesTheFileOnTheProjector)
{
    // A plain file at the base path, so the dated folder beneath it cannot be made.
    QFile blocker(base());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    projector->enqueueFile("file");
    start();
    // Two failed-save dialogs show that at least two passes tried and failed.
    ASSERT_TRUE(runUntil([&] { return notices.saveFailedDialogs.size() >= 2; }));
    disconnect();
    EXPECT_EQ(notices.saveFailedDialogs[0], SaveFileErrorCode::createFolderError);
    EXPECT_EQ(requests(Command::remove), 0);
    EXPECT_EQ(projector->waitingFiles(), 1u);
    EXPECT_TRUE(converter->built.isEmpty());
}

} // namespace receive_run_test
