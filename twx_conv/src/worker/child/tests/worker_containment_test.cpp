// The worker is shut in before it reads a file: what a hostile file makes it try outside (the
// network, other programs, other processes, files, the parent's spool) is refused, its
// environment holds only what it needs, and the shipped worker still converts.
#include "worker/parent/worker_presentation_converter.h"

#include "test_twx2_files.h"
#include "twx_conv/exceptions.h"
#include "wait_for_task.h"
#include "worker/parent/worker_limits.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>

// Named: the tests are built as one unit, where another file's helpers would meet these.
namespace worker_containment_test {

// What the worker's environment may hold.
const std::set<std::string> kWorkerEnvironment = {"ZT_ASSET_DIR",  "QT_LOGGING_RULES", "ASAN_OPTIONS",
                                                  "UBSAN_OPTIONS", "LSAN_OPTIONS",     "TWX_CONV_TEST_WORKER"};

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a line of /proc/<pid>/status.
std::string statusValue(qint64 pid, const char* name)
{
    for (const QByteArray& line : procFile(pid, "status").split('\n')) {
        if (line.startsWith(QByteArray(name) + ':'))
            return line.mid(qsizetype(std::strlen(name)) + 1).trimmed().toStdString();
    }
    return {};
}

std::set<std::string> environmentNames(qint64 pid)
{
    std::set<std::string> names;
    for (const QByteArray& variable : procFile(pid, "environ").split('\0')) {
        if (!variable.isEmpty())
            names.insert(variable.left(variable.indexOf('=')).toStdString());
    }
    return names;
}

// What the worker's descriptors lead to ("pipe:[…]", "socket:[…]", a path).
std::vector<std::string> descriptorTargets(qint64 pid)
{
    std::vector<std::string> targets;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& descriptor : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        char target[PATH_MAX];
        const ssize_t length =
            ::readlink(descriptors.filePath(descriptor).toLocal8Bit().constData(), target, sizeof target);
        if (length > 0)
            targets.emplace_back(target, static_cast<std::size_t>(length));
    }
    return targets;
}

// A file of `pages` pages, each a rectangle and a picture on a background.
QByteArray twx2File(int pages)
{
    testfiles::Entries entries;
    for (int page = 1; page <= pages; ++page)
        entries.emplace_back("page_" + std::to_string(page) + ".svg",
                             testfiles::svgPage(testfiles::svgImage("background", "background.png") +
                                                testfiles::rect() + testfiles::svgImage("photo", "photo.png")));
    entries.emplace_back("background.png", testfiles::flatPng(96, 54, Qt::white));
    entries.emplace_back("photo.png", testfiles::pngPicture(64, 48));
    return testfiles::makeZip(entries);
}

std::map<std::string, QByteArray> presentationOf(WorkerPresentationConverter& converter)
{
    return testfiles::readZip(waitForTask(converter.convert({})).presentationData);
}

std::size_t mediaParts(const std::map<std::string, QByteArray>& entries)
{
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.first.starts_with("ppt/media/") && !entry.first.ends_with("/");
    }));
}

void add(WorkerPresentationConverter& converter, const QString& name, int pages)
{
    waitForTask(converter.parseTwx2FileFromBytes(PresentationParam::parseFromBytes(twx2File(pages), name)));
}

// The refusal of a file, empty when it was accepted.
std::string refusalOf(WorkerPresentationConverter& converter, const QString& name, int pages)
{
    try {
        add(converter, name, pages);
    } catch (const Twx2Exception& e) {
        return e.what();
    }
    return {};
}

// The probes' results by name from the report a probing worker refused its file with.
std::map<std::string, std::string> probeResults(const std::string& report)
{
    std::map<std::string, std::string> results;
    for (const QByteArray& entry : QByteArray::fromStdString(report).split(';')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            results[entry.left(equals).trimmed().toStdString()] = entry.mid(equals + 1).trimmed().toStdString();
    }
    return results;
}

class WorkerContainmentTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("TWX_CONV_CONTAINMENT_CANARY", "the parent's alone"); }
    void TearDown() override
    {
        qunsetenv("TWX_CONV_CONTAINMENT_CANARY");
        qunsetenv("TWX_CONV_TEST_WORKER");
    }

    // The worker's environment is only what it may hold, the assets among it; its status shows
    // it shut in; it holds no socket.
    static void expectShutIn(qint64 pid)
    {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(statusValue(pid, "NoNewPrivs"), "1");
        EXPECT_EQ(statusValue(pid, "Seccomp"), "2");
        const std::set<std::string> names = environmentNames(pid);
        EXPECT_TRUE(names.contains("ZT_ASSET_DIR"));
        for (const std::string& name : names)
            EXPECT_TRUE(kWorkerEnvironment.contains(name)) << name << " reached the worker";
        for (const std::string& target : descriptorTargets(pid))
            EXPECT_FALSE(target.starts_with("socket:")) << "the worker holds " << target;
    }
};

// The probing worker refuses b.twx2 with what each attempt came to (made on a thread it started
// before it was shut in), is still shut in after it, and the kept a.twx2, which it tried to
// overwrite in the spool, is read again intact by the worker that replaces it after c.twx2
// crashed.
TEST_F(WorkerContainmentTest, AHostileFileIsRefusedEverythingOutsideAndTheKeptFilesStay)
{
    const std::string byFilter = "refused (" + std::string(std::strerror(EPERM)) + ")";
    const std::map<std::string, std::string> expected = {
        {"tcp socket", byFilter},
        {"unix socket", byFilter},
        {"socket pair", byFilter},
        {"exec", byFilter},
        {"execveat", byFilter},
        {"fork", byFilter},
        {"vfork", byFilter},
        // Absent to the worker, so glibc's threads fall back to clone, whose flags the filter reads.
        {"clone3 process", "refused (" + std::string(std::strerror(ENOSYS)) + ")"},
        {"spawn", byFilter},
        {"thread", "allowed"},
        {"memory of a process", byFilter},
        {"signal to the parent", byFilter},
        {"signal to the process group", byFilter},
        {"io_uring", byFilter},
        {"spool reopened for writing", byFilter},
        // The descriptor itself only reads.
        {"spool written", "refused (" + std::string(std::strerror(EBADF)) + ")"},
        {"spool mapped for writing", "refused (" + std::string(std::strerror(EACCES)) + ")"},
        {"spool cut", "refused (" + std::string(std::strerror(EINVAL)) + ")"},
        {"spool's mode", byFilter},
        {"file created", byFilter},
        {"folder created", byFilter},
        // The one file it may make, a memory file, cannot grow (RLIMIT_FSIZE).
        {"file grown", "refused (" + std::string(std::strerror(EFBIG)) + ")"},
        // On paths that are not there, or the protocol's pipe: only the filter answers EPERM.
        {"file renamed", byFilter},
        {"file removed", byFilter},
        {"file linked", byFilter},
        {"file's mode", byFilter},
        {"file cut", byFilter},
        {"typing into a terminal", byFilter},
        {"terminal's console", byFilter},
        {"death signal dropped", byFilter},
        {"ptrace", byFilter},
        {"NoNewPrivs", "1"},
        {"Seccomp", "2"},
    };
    qputenv("TWX_CONV_TEST_WORKER", "contain-probe:b.twx2,crash:c.twx2");
    WorkerPresentationConverter converter(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, defaultWorkerLimits());
    waitForTask(converter.init({}));
    add(converter, "a.twx2", 1);
    const std::string report = refusalOf(converter, "b.twx2", 1);
    const std::map<std::string, std::string> results = probeResults(report);
    for (const auto& [probe, result] : expected) {
        SCOPED_TRACE(probe);
        ASSERT_TRUE(results.contains(probe)) << report;
        EXPECT_EQ(results.at(probe), result);
    }
    expectShutIn(converter.workerPid());
    const qint64 probing = converter.workerPid();
    EXPECT_NE(refusalOf(converter, "c.twx2", 1), "");
    add(converter, "d.twx2", 2);
    EXPECT_NE(converter.workerPid(), probing);
    EXPECT_EQ(testfiles::slideCount(presentationOf(converter)), 1 + 2);
}

// The shipped worker, shut in before its first file, reads, checks and cuts pictures and writes
// the presentation on its threads and script engines, and is still shut in while it does.
// A worker that cannot shut itself in takes no file: each is refused with the reason, and so is
// the presentation.
TEST_F(WorkerContainmentTest, AWorkerThatCannotBeShutInTakesNoFile)
{
    qputenv("TWX_CONV_TEST_WORKER", "uncontainable");
    WorkerPresentationConverter converter(TWX_CONV_TEST_WORKER, TWX_CONV_TEST_ASSET_DIR, defaultWorkerLimits());
    waitForTask(converter.init({}));
    for (const char* name : {"a.twx2", "b.twx2"})
        EXPECT_THAT(refusalOf(converter, name, 1), ::testing::HasSubstr("could not be shut in")) << name;
    EXPECT_THROW(presentationOf(converter), Twx2Exception);
}

TEST_F(WorkerContainmentTest, TheShippedWorkerIsShutInAndConverts)
{
    WorkerPresentationConverter converter(TWX_CONV_WORKER, TWX_CONV_TEST_ASSET_DIR, defaultWorkerLimits());
    waitForTask(converter.init({}));
    expectShutIn(converter.workerPid());
    add(converter, "a.twx2", 2);
    add(converter, "b.twx2", 3);
    expectShutIn(converter.workerPid());
    const std::map<std::string, QByteArray> presentation = presentationOf(converter);
    EXPECT_EQ(testfiles::slideCount(presentation), 2 + 3);
    // The background's cut and the picture, each written once.
    EXPECT_EQ(mediaParts(presentation), 2u);
}

} // namespace worker_containment_test
