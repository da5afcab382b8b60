// One worker run as the parent sees it (the test worker, which misbehaves as TWX_CONV_TEST_WORKER
// says): what it inherits and runs under, how its output is read, and how it is ended. Then the
// converter over it: closing while files wait for the start, and the kept files when a worker
// dies on one or the time runs out.
#include "worker/parent/worker_process.h"

#include "closing_watch.h"
#include "roomy_worker_limits.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"
#include "worker/parent/file_spool.h"
#include "worker/parent/worker_presentation_converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Named, so that its helpers meet none of the other tests' in the unity build.
namespace worker_process_test {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kAnswer = 60s;

QByteArray aFile()
{
    return testfiles::makeZip({{"page_1.svg", testfiles::svgPage(testfiles::rect())}});
}

// Hands a file over the pipe and waits for the worker's answer to it.
WorkerFrame give(WorkerProcess& worker, const std::string& name, const QByteArray& bytes)
{
    worker.send(WorkerFrames::addFileHead(name, bytes.size()));
    worker.send(bytes);
    return waitForTask(worker.next(kAnswer));
}

// Turns the event loop for `time`, as the parent does between two files.
void turnFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// The process is gone (reaped), not a zombie.
bool gone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

// The state letter of /proc/<pid>/stat ('Z' for a process that has ended but is not reaped).
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '\0';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() ? '\0' : line.at(close + 2);
}

// The parent's resident memory in KiB.
qint64 ownResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return 0;
}

class WorkerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { qunsetenv("TWX_CONV_TEST_WORKER"); }
    void TearDown() override { qunsetenv("TWX_CONV_TEST_WORKER"); }

    static std::unique_ptr<WorkerProcess> start(const char* hook, const WorkerLimits& limits = roomyWorkerLimits(),
                                                std::optional<int> spool = std::nullopt)
    {
        qputenv("TWX_CONV_TEST_WORKER", hook);
        return std::make_unique<WorkerProcess>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, limits, spool);
    }
    // A worker whose library is up.
    static std::unique_ptr<WorkerProcess> ready(const char* hook, const WorkerLimits& limits = roomyWorkerLimits(),
                                                std::optional<int> spool = std::nullopt)
    {
        auto worker = start(hook, limits, spool);
        EXPECT_EQ(waitForTask(worker->next(kAnswer)).kind, WorkerFrameKind::ready);
        return worker;
    }
};

// A worker started during a receive would otherwise hold the application's connections (its
// descriptors close on nothing): the worker keeps its standard three and the spool only.
TEST_F(WorkerProcessTest, TheWorkerHoldsNoDescriptorOfTheParentButItsPipesAndTheSpool)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    FileSpool spool;
    ASSERT_TRUE(spool.put("PK"));
    const std::optional<int> spoolHandle = spool.readOnlyHandle();
    ASSERT_TRUE(spoolHandle);

    const auto inode = [](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        return info.st_ino;
    };
    const std::set<ino_t> parents{inode(listening), inode(pair[0]), inode(pair[1])};
    auto worker = ready("", roomyWorkerLimits(), spoolHandle);
    const QString folder = QStringLiteral("/proc/%1/fd").arg(worker->pid());
    bool holdsSpool = false;
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder + '/' + entry).constData(), &info), 0) << entry.toStdString();
        EXPECT_EQ(parents.count(info.st_ino), 0u) << "the worker holds the parent's socket as " << entry.toStdString();
        holdsSpool = holdsSpool || (entry.toInt() == *spoolHandle && info.st_ino == inode(*spoolHandle));
    }
    EXPECT_TRUE(holdsSpool);
    // The worker's standard input and output are the protocol's: it still answers.
    EXPECT_EQ(give(*worker, "a.twx2", aFile()).kind, WorkerFrameKind::accepted);
    ::close(listening);
    ::close(pair[0]);
    ::close(pair[1]);
}

// The parent reads the worker's output only as far as the frame under way, and no further while
// a frame waits to be taken: a worker that writes without pause fills its pipe, and a head that
// claims more than follows holds only what came.
TEST_F(WorkerProcessTest, AWorkerThatWritesWithoutPauseFillsItsPipeNotTheParentsMemory)
{
    auto flooding = start("flood");
    constexpr qint64 kFrameBytes = 8 + 1024 * 1024 + 16;
    // The flood is under way once a whole frame waits to be taken.
    QElapsedTimer starting;
    starting.start();
    while (flooding->heldOutputBytes() < kFrameBytes && starting.elapsed() < 60000)
        turnFor(20ms);
    const qint64 before = ownResidentKiB();
    // Before, QProcess took all of it: 28 to 938 MiB in 4 s. At most one 1 MiB frame now.
    constexpr qint64 kMostGrowthKiB = 64 * 1024;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && ownResidentKiB() - before < kMostGrowthKiB)
        turnFor(50ms);
    EXPECT_LT(ownResidentKiB() - before, kMostGrowthKiB);
    EXPECT_GE(flooding->heldOutputBytes(), kFrameBytes);
    EXPECT_LE(flooding->heldOutputBytes(), 2 * kFrameBytes);
    // Frames taken, the next come, one at a time.
    for (int taken = 0; taken < 3; ++taken) {
        const WorkerFrame frame = waitForTask(flooding->next(kAnswer));
        EXPECT_EQ(frame.kind, WorkerFrameKind::accepted);
        EXPECT_EQ(WorkerFrames::readAccepted(frame.payload).skipList.at("page").front().size(), 1024u * 1024);
    }

    auto claiming = start("claim");
    constexpr qint64 kCameBytes = 8 + 100;
    starting.restart();
    while (claiming->heldOutputBytes() < kCameBytes && starting.elapsed() < 60000)
        turnFor(20ms);
    turnFor(100ms);
    EXPECT_GE(claiming->heldOutputBytes(), kCameBytes);
    EXPECT_LE(claiming->heldOutputBytes(), 2 * kCameBytes);
}

// Files larger than the pipe go through it (when the spool cannot take them) without blocking
// the parent: what the pipe does not take waits, and goes as the worker reads.
TEST_F(WorkerProcessTest, AFileLargerThanThePipeCrossesItWhole)
{
    auto worker = ready("");
    testfiles::Entries entries{{"page_1.svg", testfiles::svgPage(testfiles::rect())}};
    QByteArray noise(6 * 1024 * 1024, '\0');
    std::uint32_t seed = 7;
    for (char& byte : noise) {
        seed = seed * 1664525U + 1013904223U;
        byte = static_cast<char>(seed >> 24);
    }
    entries.emplace_back("noise.bin", noise);
    const QByteArray file = testfiles::makeZip(entries, true);
    ASSERT_GT(file.size(), 4 * 1024 * 1024);
    worker->send(WorkerFrames::addFileHead("big.twx2", file.size()));
    QElapsedTimer sending;
    sending.start();
    worker->send(file);
    // The send returns while the worker is still taking the file; the answer shows it all came.
    EXPECT_LT(sending.elapsed(), 1000);
    EXPECT_EQ(waitForTask(worker->next(kAnswer)).kind, WorkerFrameKind::accepted);
}

// A library that writes to standard output in the worker writes to its error output: the
// protocol keeps its own descriptor.
TEST_F(WorkerProcessTest, WhatALibraryWritesToStandardOutputDoesNotReachTheProtocol)
{
    auto worker = ready("stdout:b.twx2");
    EXPECT_EQ(give(*worker, "a.twx2", aFile()).kind, WorkerFrameKind::accepted);
    EXPECT_EQ(give(*worker, "b.twx2", aFile()).kind, WorkerFrameKind::accepted);
    EXPECT_EQ(give(*worker, "c.twx2", aFile()).kind, WorkerFrameKind::accepted);
}

// The worker leaves no core file, and dies with its parent.
TEST_F(WorkerProcessTest, TheWorkerRunsWithoutCoreFilesAndDiesWithItsParent)
{
    auto worker = ready("report:a.twx2");
    const WorkerFrame frame = give(*worker, "a.twx2", aFile());
    ASSERT_EQ(frame.kind, WorkerFrameKind::refused);
    EXPECT_EQ(WorkerFrames::readFailure(frame.payload).reason, "pdeathsig=" + std::to_string(SIGKILL) + " core=0/0");
}

// Closing gives no grace: a worker that ignores SIGTERM is ended all the same, and reaped before
// the close returns (no zombie waits for the event loop).
TEST_F(WorkerProcessTest, ClosingKillsAndReapsAWorkerThatIgnoresSigterm)
{
    auto worker = ready("ignore-term");
    const qint64 pid = worker->pid();
    ASSERT_GT(pid, 0);
    worker.reset();
    EXPECT_TRUE(gone(pid)) << "state " << processState(pid);
}

QCoro::Task<> add(WorkerPresentationConverter& converter, QByteArray file, ClosingWatch& waiter)
{
    try {
        co_await converter.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(file, "a.twx2"));
    } catch (const ConverterClosedError&) {
        waiter.closed = true;
    }
    waiter.ended = true;
}

// A file waits for the worker's start; the start is over and the file's turn is on its way (on
// the event loop) when the converter closes: the file's work ends all the same.
TEST(WorkerConverterClosing, ClosingRightAfterTheStartEndsTheFilesWaitingForIt)
{
    qunsetenv("TWX_CONV_TEST_WORKER");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto made = std::make_unique<WorkerPresentationConverter>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR,
                                                                  roomyWorkerLimits());
        ClosingWatch starting;
        QCoro::Task<> start = watchedStart(*made, starting);
        ClosingWatch adding;
        QCoro::Task<> file = add(*made, aFile(), adding);
        // One pass of the event loop at a time: what the start's end posts is not yet delivered.
        QElapsedTimer waited;
        waited.start();
        while (!starting.ended && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_TRUE(starting.ended);
        made.reset();
        EXPECT_TRUE(adding.ended);
        EXPECT_TRUE(adding.closed);
    }
}

int writtenSlides(const QByteArray& pptx)
{
    return testfiles::slideCount(testfiles::readZip(pptx));
}

// Adds each file (one page each); the refusals by file name.
std::map<std::string, std::string> addAll(WorkerPresentationConverter& converter, const std::vector<std::string>& names)
{
    std::map<std::string, std::string> refused;
    for (const std::string& name : names) {
        try {
            waitForTask(converter.parseTwx2FileFromBytes(
                PresentationParam::parseFromBytes(aFile(), QString::fromStdString(name))));
        } catch (const Twx2Exception& e) {
            refused[name] = e.what();
        }
    }
    return refused;
}

class WorkerConverterKeptFiles : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("TWX_CONV_TEST_WORKER"); }

    static std::unique_ptr<WorkerPresentationConverter> converter(const char* hook, const WorkerLimits& limits)
    {
        qputenv("TWX_CONV_TEST_WORKER", hook);
        return std::make_unique<WorkerPresentationConverter>(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, limits);
    }
};

// b.twx2 is read once, then kills each worker it is given to again: the worker that replaces the
// one c.twx2 killed goes on without it, and later files are read.
TEST_F(WorkerConverterKeptFiles, AKeptFileThatKillsANewWorkerIsLeftOut)
{
    // The worker can make no file: the test marks b.twx2 as read.
    const QString mark =
        QDir::temp().filePath(QStringLiteral("twx_conv_test_worker.%1.b.twx2").arg(QCoreApplication::applicationPid()));
    QFile::remove(mark);
    auto made = converter("crash-again:b.twx2,crash:c.twx2", roomyWorkerLimits());
    auto refused = addAll(*made, {"a.twx2", "b.twx2"});
    QFile(mark).open(QIODevice::WriteOnly);
    refused.merge(addAll(*made, {"c.twx2", "d.twx2"}));
    QFile::remove(mark);
    ASSERT_EQ(refused.size(), 1u) << refused.rbegin()->second;
    EXPECT_NE(refused.at("c.twx2").find("the converter's worker failed"), std::string::npos) << refused.at("c.twx2");
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 2);
}

// The search for the file that fails a conversion meets b.twx2, which spins: each try has a CPU
// budget of its own, so b.twx2 is left out for its time and c.twx2 for its failure, and the
// presentation keeps a.twx2, now and at a later conversion.
TEST_F(WorkerConverterKeptFiles, TheSearchForTheFailingFileLeavesOutASpinningOneAndKeepsTheRest)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Far more than a conversion of these files takes, and what a spinning one is ended at.
    limits.conversionCpu = workerUnderAddressSanitizer() ? 4s : 2s;
    auto made = converter("convert-fail:c.twx2,convert-cpu:b.twx2", limits);
    EXPECT_TRUE(addAll(*made, {"a.twx2", "b.twx2", "c.twx2"}).empty());
    for (int conversion = 0; conversion < 2; ++conversion) {
        SCOPED_TRACE(conversion);
        EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 1);
    }
}

// Dropping the latest files from a conversion past the worker's memory meets c.twx2, which spins:
// that conversion fails for its time, not its memory, so the search for the failing file takes
// over and the presentation keeps a.twx2 and b.twx2.
TEST_F(WorkerConverterKeptFiles, DroppingTheLatestFilesThenASpinningOneKeepsTheRest)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Far more than a conversion of these files takes, and what a spinning one is ended at.
    limits.conversionCpu = workerUnderAddressSanitizer() ? 4s : 2s;
    auto made = converter("convert-nomem:d.twx2,convert-cpu:c.twx2", limits);
    EXPECT_TRUE(addAll(*made, {"a.twx2", "b.twx2", "c.twx2", "d.twx2"}).empty());
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 2);
}

} // namespace
} // namespace worker_process_test
