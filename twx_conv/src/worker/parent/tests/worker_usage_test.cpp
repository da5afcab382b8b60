// What the watch makes of a worker's /proc, on a /proc of the test's own: its peak memory, and
// whether its main thread has ended (the threads of a process on its way out look much like those
// of one whose main thread alone ended, and the kernel is seldom caught between the two).
#include "worker/parent/worker_usage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace worker_usage_test {
namespace {

constexpr std::int64_t kPid = 100;

struct Thread {
    char state;
    unsigned long long flags = 0;
    unsigned long long pending = 0; // its own pending signals
};

// A stat line as the kernel writes it, with a name that holds a space and a parenthesis.
QByteArray statLine(int id, const Thread& thread)
{
    std::vector<std::string> fields(50, "0");
    fields[0] = std::string(1, thread.state);
    fields[6] = std::to_string(thread.flags);
    fields[28] = std::to_string(thread.pending);
    QByteArray line = QByteArray::number(id) + " (twx conv) worker)";
    for (const std::string& field : fields)
        line += ' ' + QByteArray::fromStdString(field);
    return line + '\n';
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The worker's main thread and its other threads, numbered from kPid + 1, in /proc at `root`.
void lay(const QString& root, const Thread& main, const std::vector<Thread>& others)
{
    const QString process = QStringLiteral("%1/%2").arg(root).arg(kPid);
    write(process + "/stat", statLine(kPid, main));
    write(QStringLiteral("%1/task/%2/stat").arg(process).arg(kPid), statLine(kPid, main));
    for (std::size_t at = 0; at < others.size(); ++at) {
        const int id = static_cast<int>(kPid + 1 + at);
        write(QStringLiteral("%1/task/%2/stat").arg(process).arg(id), statLine(id, others[at]));
    }
}

TEST(WorkerUsage, TheMainThreadHasEndedOnlyWhileAThreadRunsOnThatIsNotOnItsWayOut)
{
    constexpr unsigned long long kExiting = 0x4;
    constexpr unsigned long long kKill = 1ULL << (SIGKILL - 1);
    const Thread running{'R'};
    const Thread ended{'Z', kExiting};
    const struct {
        const char* name;
        Thread main;
        std::vector<Thread> others;
        bool mainEnded;
    } cases[] = {
        {"all run", running, {running, {'S'}}, false},
        {"the main thread ended, another runs", ended, {running}, true},
        {"the main thread ended, another sleeps", ended, {{'S', 0x40}}, true},
        {"the process exits: the other thread is in its exit", ended, {{'R', kExiting}}, false},
        {"the process exits: the other thread has its SIGKILL coming", ended, {{'R', 0, kKill | 0x1}}, false},
        {"the process ended", ended, {ended}, false},
        {"the main thread alone, ended", ended, {}, false},
        {"one on its way out, one running on", ended, {{'D', kExiting}, running}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir proc;
        ASSERT_TRUE(proc.isValid());
        lay(proc.path(), each.main, each.others);
        EXPECT_EQ(workerMainThreadEnded(kPid, proc.path()), each.mainEnded);
    }
}

// The peak, which the kernel keeps as memory is let go, not the memory held as the watch looks: a
// picture decoded and dropped between two looks passed the bound all the same.
TEST(WorkerUsage, ThePeakIsReadFromAThreadThatStillShowsMemory)
{
    const QByteArray memory = "Name:\tworker\nVmPeak:\t 900000 kB\nVmHWM:\t   70000 kB\nVmRSS:\t   30000 kB\n";
    const QByteArray none = "Name:\tworker\nState:\tZ (zombie)\n";
    const struct {
        const char* name;
        QByteArray main;
        std::vector<QByteArray> others;
        std::int64_t peak;
    } cases[] = {
        {"running", memory, {}, 70000},
        {"the main thread ended, another runs on", none, {none, memory}, 70000},
        {"gone", none, {none}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir proc;
        ASSERT_TRUE(proc.isValid());
        const QString process = QStringLiteral("%1/%2").arg(proc.path()).arg(kPid);
        write(process + "/status", each.main);
        for (std::size_t at = 0; at < each.others.size(); ++at)
            write(QStringLiteral("%1/task/%2/status").arg(process).arg(kPid + 1 + at), each.others[at]);
        EXPECT_EQ(workerPeakKiB(kPid, proc.path()), each.peak);
    }
}

} // namespace
} // namespace worker_usage_test
