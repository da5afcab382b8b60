// One worker run as the parent sees it (the test worker, which misbehaves as TWX_CONV_TEST_WORKER
// says): what it inherits and runs under, how its output and error output are read, and how it
// is ended. Then the converter over it: closing while files wait for the start, and the kept
// files when a worker dies on one or the time runs out.
#include "worker/parent/worker_process.h"

#include "common/address_sanitizer.h"
#include "closing_watch.h"
#include "common/tests/log_capture.h"
#include "common/tests/log_rules.h"
#include "roomy_worker_limits.h"
#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"
#include "worker/parent/file_spool.h"
#include "worker/parent/pids_cgroup.h"
#include "worker/parent/tests/pids_cgroup_of.h"
#include "worker/parent/worker_presentation_converter.h"
#include "worker/parent/worker_tasks.h"
#include "worker_log_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <vector>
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
    worker.send(WorkerFrames::AddFile::head(name, bytes.size()));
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

// The bytes this process has read (rchar of /proc/self/io), from any descriptor.
qint64 ownReadBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// The lines of the worker `pid`'s error output in the log's records (a Qt message handler's
// lines, one record each, the record's JSON after its category and time), and whether each was
// cut; but for the worker's own log, which a debug build writes there too.
std::vector<std::pair<std::string, bool>> workerLines(const QByteArray& log, qint64 pid)
{
    std::vector<std::pair<std::string, bool>> lines;
    for (const QByteArray& record : log.split('\n')) {
        const qsizetype json = record.indexOf('{');
        if (json < 0)
            continue;
        const nlohmann::json parsed = nlohmann::json::parse(record.mid(json).toStdString(), nullptr, false);
        if (parsed.is_discarded() || !parsed.contains("data") || !parsed["data"].contains("line"))
            continue;
        const std::string line = parsed["data"]["line"];
        if (parsed["data"]["worker"] == pid && !line.starts_with("Twx2Convert."))
            lines.emplace_back(parsed["data"]["line"], parsed["data"].value("cut", false));
    }
    return lines;
}

// This process's error output, where the default Qt message handler writes the log, is a
// regular file while it lives.
class ErrorOutputToFile {
public:
    explicit ErrorOutputToFile(int file) : _saved(::dup(STDERR_FILENO)) { ::dup2(file, STDERR_FILENO); }
    ~ErrorOutputToFile()
    {
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }

private:
    const int _saved;
};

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
        EXPECT_EQ(WorkerFrames::Accepted::read(frame.payload).skipList.at("page").front().size(), 1024u * 1024);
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
    worker->send(WorkerFrames::AddFile::head("big.twx2", file.size()));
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

// A frame of a kind the worker does not take (one it sends) ends it, and its last line names it.
TEST_F(WorkerProcessTest, AFrameOfAKindTheWorkerDoesNotTakeEndsItByName)
{
    LogCapture capture;
    const WorkerLogRules refusalLogged("Twx2Convert.Error=true");
    auto worker = ready("");
    const qint64 pid = worker->pid();
    worker->send(WorkerFrames::Ready{}.encode());
    EXPECT_THROW(waitForTask(worker->next(kAnswer)), WorkerEnded);
    worker.reset();
    bool named = false;
    for (const LogCapture::Record& record : capture.records) {
        const nlohmann::json data = nlohmann::json::parse(record.json)["data"];
        if (data.contains("worker") && data["worker"] == pid && data.contains("line"))
            named = named || data["line"].get<std::string>().find("kind ready (16)") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

// The application's log is a file (`app 2>log`): the worker can neither cut it short nor lose its
// messages to it (RLIMIT_FSIZE refuses the worker every write to a file). Its Qt message, a C
// library's and a raw write reach the log as records naming the worker, a line past the bound
// cut and marked; its last words too, when it dies before the event loop turns again.
TEST_F(WorkerProcessTest, WhatTheWorkerWritesToItsErrorOutputIsLoggedAndTheApplicationsLogFileIsNotItsToCut)
{
    QTemporaryFile logFile;
    ASSERT_TRUE(logFile.open());
    const QByteArray before = "the application's log so far\n";
    ASSERT_EQ(logFile.write(before), before.size());
    ASSERT_TRUE(logFile.flush());
    qint64 pid = 0;
    {
        const LogRules workerLinesLogged(QStringLiteral("Twx2Convert.Warn=true"));
        const ErrorOutputToFile toFile(logFile.handle());
        auto worker = ready("error-output:a.twx2,crash:a.twx2");
        pid = worker->pid();
        const QByteArray file = aFile();
        worker->send(WorkerFrames::AddFile::head("a.twx2", file.size()));
        worker->send(file);
        QElapsedTimer waited;
        waited.start();
        while (processState(pid) != 'Z' && waited.elapsed() < 60000)
            std::this_thread::sleep_for(10ms);
        // Ending the worker reads the last of its error output.
    }
    QFile written(logFile.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray log = written.readAll();
    EXPECT_TRUE(log.startsWith(before)) << log.left(200).toStdString();
    const std::vector<std::pair<std::string, bool>> expected{{"a Qt message", false},
                                                             {"a C library's message", false},
                                                             {"a raw write", false},
                                                             {std::string(WorkerErrorLines::kLongestLine, 'x'), true}};
    EXPECT_EQ(workerLines(log, pid), expected);
}

// A worker that writes to its error output without pause has a few hundred of its lines logged
// each second, and the rest said to be left out: the parent reads a bounded share of what it
// writes, and the worker's pipe, full, holds it back.
TEST_F(WorkerProcessTest, AWorkerFloodingItsErrorOutputGetsABoundedShareOfTheLogAndOfTheParent)
{
    LogCapture capture;
    auto worker = ready("error-flood:a.twx2");
    const QByteArray file = aFile();
    const qint64 readBefore = ownReadBytes();
    // Not waited for: the flood runs, nothing ends it.
    worker->send(WorkerFrames::AddFile::head("a.twx2", file.size()));
    worker->send(file);
    QElapsedTimer flooding;
    flooding.start();
    turnFor(2500ms);
    const qint64 read = ownReadBytes() - readBefore;
    const qint64 seconds = flooding.elapsed() / 1000 + 2; // each second begun, and the drain at the end
    const qint64 pid = worker->pid();
    worker.reset();
    // Beside the error output, the process reads the worker's status every 10 ms (1.5 KB each) and
    // the test's own files.
    constexpr qint64 kOtherReads = 1024 * 1024;
    // Unbounded, the parent read all the worker wrote: 0.9 GB in those 2.5 s on a loaded machine.
    EXPECT_LE(read, seconds * WorkerErrorLines::kMostBytesPerSecond + kOtherReads);
    qint64 lines = 0;
    qint64 leftOut = 0;
    for (const LogCapture::Record& record : capture.records) {
        const nlohmann::json data = nlohmann::json::parse(record.json)["data"];
        if (!data.contains("worker") || data["worker"] != pid)
            continue;
        if (data.contains("line")) {
            lines += data["line"] == "the same line again, and again" ? 1 : 0;
        } else {
            leftOut += data["leftOutBytes"].get<qint64>();
        }
    }
    EXPECT_GT(lines, 0);
    EXPECT_LE(lines, seconds * WorkerErrorLines::kMostLinesPerSecond);
    EXPECT_GT(leftOut, 0);
}

// A worker whose main thread ends while another thread holds memory and spins: its leader, a
// zombie, shows neither, but the parent sees its memory in the thread that runs on, and ends it
// at once, naming why, whether or not a wait is on; not at the wall clock.
TEST_F(WorkerProcessTest, AWorkerWhoseMainThreadEndsIsSeenWholeAndEndedAtOnce)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Longer than a start under the sanitizer on a loaded machine takes, by far.
    limits.wall = 60s;
    auto worker = ready("main-exit:a.twx2", limits);
    const QByteArray file = aFile();
    // Not waited for: the worker is watched all the same as its main thread ends.
    worker->send(WorkerFrames::AddFile::head("a.twx2", file.size()));
    worker->send(file);
    QElapsedTimer waited;
    waited.start();
    while (!worker->ended() && waited.elapsed() < 60000)
        turnFor(10ms);
    // One look of the watch once the main thread has ended; the wall clock would take 60 s.
    EXPECT_LT(waited.elapsed(), 12000);
    EXPECT_EQ(worker->brokenBound(), "the converter's worker ended its main thread while its other threads ran on");
    // The test worker's other thread holds 128 MiB by then.
    EXPECT_GE(worker->peakResidentKiB(), 128 * 1024);
    try {
        waitForTask(worker->next(kAnswer));
        ADD_FAILURE() << "the worker answered";
    } catch (const WorkerEnded& e) {
        EXPECT_STREQ(e.what(), "the converter's worker ended its main thread while its other threads ran on");
    }
}

// A parent holding more than a worker may starts its workers all the same: before the exec the
// child shares the parent's memory, which is not the worker's. The worker is watched from the
// exec on: the start returns once the child runs the worker program.
TEST_F(WorkerProcessTest, AParentHoldingMoreThanTheWorkersBoundStartsItsWorkers)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    WorkerLimits limits = roomyWorkerLimits();
    // Far above what the worker holds as it starts, the sanitizer's too.
    limits.residentBytes = (underAddressSanitizer() ? 320 : 160) * kMiB;
    const std::vector<char> held(2 * limits.residentBytes, 1);
    const auto worker = start("", limits);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(worker->pid())).symLinkTarget(),
              QFileInfo(QStringLiteral(TWX_CONV_TEST_WORKER)).canonicalFilePath());
    EXPECT_EQ(waitForTask(worker->next(kAnswer)).kind, WorkerFrameKind::ready);
}

// The worker leaves no core file, and dies with its parent.
TEST_F(WorkerProcessTest, TheWorkerRunsWithoutCoreFilesAndDiesWithItsParent)
{
    auto worker = ready("report:a.twx2");
    const WorkerFrame frame = give(*worker, "a.twx2", aFile());
    ASSERT_EQ(frame.kind, WorkerFrameKind::refused);
    EXPECT_EQ(WorkerFrames::Refused::read(frame.payload).reason, "pdeathsig=" + std::to_string(SIGKILL) + " core=0/0");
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

// The cgroups this process made for its workers that are still there.
QStringList workerCgroupsLeft()
{
    const QDir parent(QString::fromStdString(ownPidsCgroupFolder().value_or(PidsCgroupFolder{}).path));
    return parent.entryList({QStringLiteral("zelvo-worker-%1-*").arg(::getpid())}, QDir::Dirs);
}

// A worker of root's runs in a pids cgroup of its own, which goes once the worker is reaped:
// when it dies while the parent holds it, when the parent ends it, and when it never started.
TEST_F(WorkerProcessTest, ARootWorkersCgroupGoesOnceTheWorkerIsReaped)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "run by an ordinary user, whose workers RLIMIT_NPROC counts; the pids cgroup is root's";
    if (const auto made = makeRootsWorkerCgroup(); const auto* why = std::get_if<std::string>(&made))
        GTEST_SKIP() << "no pids cgroup can be made here: " << *why;
    for (const bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "it dies" : "the parent ends it");
        auto worker = ready("crash:a.twx2");
        const std::string cgroup = pidsCgroupOf(static_cast<pid_t>(worker->pid()));
        ASSERT_NE(cgroup.find("/zelvo-worker-"), std::string::npos) << cgroup;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(cgroup + "/pids.max")));
        if (dies)
            EXPECT_THROW(give(*worker, "a.twx2", aFile()), WorkerEnded);
        else
            worker.reset();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(cgroup))) << cgroup << " is left";
    }
    {
        const WorkerProcess neverStarted("/nonexistent/twx_conv_worker", TWX_CONV_TEST_ASSET_DIR, roomyWorkerLimits());
    }
    EXPECT_EQ(workerCgroupsLeft(), QStringList());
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
    limits.conversionCpu = underAddressSanitizer() ? 4s : 2s;
    auto made = converter("convert-fail:c.twx2,convert-cpu:b.twx2", limits);
    EXPECT_TRUE(addAll(*made, {"a.twx2", "b.twx2", "c.twx2"}).empty());
    for (int conversion = 0; conversion < 2; ++conversion) {
        SCOPED_TRACE(conversion);
        EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 1);
    }
}

// A worker that ends its main thread on b.twx2 is ended like one that fails on it: b.twx2 is left
// out by name, and a fresh worker goes on with the others.
TEST_F(WorkerConverterKeptFiles, AFileOnWhichTheWorkerEndsItsMainThreadIsLeftOutByName)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Longer than a start under the sanitizer on a loaded machine takes, by far.
    limits.wall = 60s;
    auto made = converter("main-exit:b.twx2", limits);
    const auto refused = addAll(*made, {"a.twx2", "b.twx2", "c.twx2"});
    ASSERT_EQ(refused.size(), 1u) << refused.begin()->second;
    EXPECT_EQ(refused.at("b.twx2"),
              "b.twx2 left out: the converter's worker ended its main thread while its other threads ran on");
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 2);
}

// Dropping the latest files from a conversion past the worker's memory meets c.twx2, which spins:
// that conversion fails for its time, not its memory, so the search for the failing file takes
// over and the presentation keeps a.twx2 and b.twx2.
TEST_F(WorkerConverterKeptFiles, DroppingTheLatestFilesThenASpinningOneKeepsTheRest)
{
    WorkerLimits limits = roomyWorkerLimits();
    // Far more than a conversion of these files takes, and what a spinning one is ended at.
    limits.conversionCpu = underAddressSanitizer() ? 4s : 2s;
    auto made = converter("convert-nomem:d.twx2,convert-cpu:c.twx2", limits);
    EXPECT_TRUE(addAll(*made, {"a.twx2", "b.twx2", "c.twx2", "d.twx2"}).empty());
    EXPECT_EQ(writtenSlides(waitForTask(made->convert({})).presentationData), 2);
}

} // namespace
} // namespace worker_process_test
