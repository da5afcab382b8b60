/*
 * Tests the connection history use case against a fake file state. Create loads the file once and
 * registers one shared instance, changes edit an in-memory copy and return at once while the file
 * is written in the background, and reads go straight to the file. FileOnDisk reads and writes
 * that state through the real store, so tests can lay out or inspect the file. The slow file and
 * store subclasses add delays that expose overlapping loads and the order of writes.
 */
#include "Model/Gateway/connection_history_io.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "Utility/service_locator.h"
#include "testing/fake_support_directory_io.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace connection_history_usecase_test {

using History = QList<ConnectionHistoryInfo>;

// Every field except uniqInfo and the pin is fixed, with index 0. Expected lists apply copyWith(n)
// to the entry standing at position n, following how an addition shifts the others down.
ConnectionHistoryInfo entry(QString uniqInfo, bool isPinned = false, int pinIndex = -1)
{
    return {0, "PJ", "05/04 24:01", "10.0.0.1", "ssid", uniqInfo, "", false, isPinned, pinIndex};
}

// The file as the store writes it, so a test can lay out a file and read one back.
struct FileOnDisk {
    std::shared_ptr<FakeFileState> state = std::make_shared<FakeFileState>();

    // Each call builds a fresh store on the shared state, so nothing is cached between a store and
    // a later load, and the content is what the use case's own file objects see.
    void store(const History& history)
    {
        ConnectionHistoryIO io(std::make_unique<FakeSupportDirectoryIO>(state), Logger("test"));
        waitForTask(io.setConnectionHistory(history));
    }
    History load()
    {
        ConnectionHistoryIO io(std::make_unique<FakeSupportDirectoryIO>(state), Logger("test"));
        return waitForTask(io.getConnectionHistory());
    }
};

// A file object whose read takes a while, as background file work would.
struct SlowReadingFile : FakeSupportDirectoryIO {
    using FakeSupportDirectoryIO::FakeSupportDirectoryIO;
    // The 20 ms delay keeps the first create pending, so a second create can run while the load is
    // still in progress.
    QCoro::Task<QString> readFile() override
    {
        co_await QCoro::sleepFor(20ms);
        co_return co_await FakeSupportDirectoryIO::readFile();
    }
};

class ConnectionHistoryUseCaseTest : public ::testing::Test {
protected:
    // The instance lives in the service locator, so it is dropped before and after each test.
    // Otherwise create could hand back an instance left over from another test.
    void SetUp() override { ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>(); }
    void TearDown() override { ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>(); }

    std::shared_ptr<ConnectionHistoryUseCaseIF> create()
    {
        return waitForTask(ConnectionHistoryUseCase::create(maker()));
    }
    ConnectionHistoryUseCase::FileIOMaker maker()
    {
        // filesMade counts the file objects made, which shows whether create read the file more
        // than once.
        return [this](const Logger&) {
            ++filesMade;
            return std::make_unique<FakeSupportDirectoryIO>(file.state);
        };
    }

    FileOnDisk file;
    int filesMade = 0;
};

TEST_F(ConnectionHistoryUseCaseTest, CreateLoadsTheFileOnceAndKeepsOneInstance)
{
    file.store({entry("a"), entry("b").copyWith(1)});
    const auto useCase = create();
    EXPECT_EQ(ServiceLocator::instance().get<ConnectionHistoryUseCaseIF>(), useCase);
    EXPECT_EQ(create(), useCase);
    EXPECT_EQ(filesMade, 1);

    const History added = useCase->addConnectionHistoryInfo(entry("c"));
    EXPECT_EQ(added, (History{entry("c"), entry("a").copyWith(1), entry("b").copyWith(2)}));
    EXPECT_EQ(file.load(), added);
}

TEST_F(ConnectionHistoryUseCaseTest, ACreateDuringTheLoadGetsTheSameInstanceAtOnce)
{
    file.store({entry("a")});
    auto first = ConnectionHistoryUseCase::create([this](const Logger&) {
        ++filesMade;
        return std::make_unique<SlowReadingFile>(file.state);
    });
    ASSERT_FALSE(first.isReady());
    auto second = ConnectionHistoryUseCase::create(maker());
    ASSERT_TRUE(second.isReady());
    const auto early = waitForTask(std::move(second));
    EXPECT_EQ(waitForTask(std::move(first)), early);
    EXPECT_EQ(filesMade, 1);
    // The add runs only after the first create has finished, so the loaded "a" is present and
    // shifts behind "b".
    EXPECT_EQ(early->addConnectionHistoryInfo(entry("b")), (History{entry("b"), entry("a").copyWith(1)}));
}

TEST_F(ConnectionHistoryUseCaseTest, ReadingGoesToTheFileWhileChangesGoToTheCopy)
{
    file.store({entry("a"), entry("b").copyWith(1)});
    const auto useCase = create();
    file.store({entry("z")});

    // The file was replaced after create, and reading returns the new content rather than the copy
    // loaded at start.
    EXPECT_EQ(waitForTask(useCase->getConnectionHistory()), (History{entry("z")}));

    // Pinning with the defaults moves no other pin; the file follows the copy, not the other way.
    const History pinned = useCase->updateConnectionHistoryList(entry("b", true, 0));
    EXPECT_EQ(pinned, (History{entry("a"), entry("b", true, 0).copyWith(1)}));
    EXPECT_EQ(file.load(), pinned);
}

TEST_F(ConnectionHistoryUseCaseTest, AnUnreadableFileStartsAnEmptyHistory)
{
    // The JSON is truncated. Create logs one error and starts from an empty history instead of
    // failing.
    file.state->content = "[{\"index\":0";
    ErrorLogCapture log;
    const auto useCase = create();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(useCase->addConnectionHistoryInfo(entry("n")), (History{entry("n")}));
    EXPECT_EQ(file.load(), (History{entry("n")}));
}

// Store whose first write is slower than the later ones.
struct SlowFirstWriteIO : ConnectionHistoryIO {
    using ConnectionHistoryIO::ConnectionHistoryIO;
    std::vector<History> written;
    int started = 0;

    QCoro::Task<> setConnectionHistory(History list) override
    {
        // started counts the writes begun, so only the first one sleeps 30 ms. If writes
        // overlapped, the second and third would be recorded before the first.
        co_await QCoro::sleepFor(++started == 1 ? 30ms : 1ms);
        written.push_back(list);
        co_await ConnectionHistoryIO::setConnectionHistory(std::move(list));
    }
};

TEST_F(ConnectionHistoryUseCaseTest, WritesFinishInTheOrderOfTheChanges)
{
    auto io = std::make_unique<SlowFirstWriteIO>(std::make_unique<FakeSupportDirectoryIO>(file.state), Logger("test"));
    // A raw pointer is kept to read the records after ownership moves into the use case, which
    // outlives every use of it.
    SlowFirstWriteIO* writes = io.get();
    const auto useCase = std::make_shared<ConnectionHistoryUseCase>(std::move(io));

    const History first = useCase->addConnectionHistoryInfo(entry("a"));
    const History second = useCase->addConnectionHistoryInfo(entry("b"));
    const History third = useCase->updateConnectionHistoryList(entry("a", true, 0));
    EXPECT_EQ(writes->written.size(), 0u) << "changes return before the file is written";

    // The writes run in the background; wait for the third rather than for a guessed time.
    QElapsedTimer timer;
    timer.start();
    while (writes->written.size() < 3 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The order holds only if the use case starts each write after the one before it has ended.
    EXPECT_EQ(writes->written, (std::vector{first, second, third}));
    EXPECT_EQ(file.load(), third);
}

} // namespace connection_history_usecase_test
