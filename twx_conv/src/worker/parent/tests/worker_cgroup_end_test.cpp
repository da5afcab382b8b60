// A process that ends with a worker still running takes the worker's cgroup with it, however it
// ends but killed: what a killed one leaves, the next process that makes one removes.
#include "test_twx2_files.h"
#include "worker/parent/pids_cgroup.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/pids_cgroup_of.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_tasks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace worker_cgroup_end_test {

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Why the test cannot run here; empty when it can.
std::string whyNot()
{
    if (::getuid() != 0)
        return "run by an ordinary user, whose workers RLIMIT_NPROC counts; the pids cgroup is root's";
    if (const WorkerTaskBound bound = boundWorkerTasks(); const auto* none = std::get_if<NoTaskBound>(&bound))
        return "no pids cgroup can be made here: " + none->why;
    return {};
}

TEST(WorkerCgroupEnd, AConvertToolEndedBySignalWhileItsWorkerRunsLeavesNoCgroup)
{
    if (const std::string why = whyNot(); !why.empty())
        GTEST_SKIP() << why;
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    ToolFolder tool(TWX_CONV_TEST_WORKER);
    const QString file = tool.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    QProcessEnvironment sleeping;
    sleeping.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("sleep:a.twx2"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        const std::unique_ptr<QProcess> parent = tool.start({file}, QStringLiteral("-"), ::getuid(), sleeping);
        const pid_t worker = awaitWorkerOf(*parent, most);
        ASSERT_GT(worker, 0);
        const std::string cgroup = pidsCgroupOf(worker);
        ASSERT_NE(cgroup.find("/zelvo-worker-"), std::string::npos) << cgroup;
        ::kill(static_cast<pid_t>(parent->processId()), signal);
        ASSERT_TRUE(parent->waitForFinished(static_cast<int>(most.count())));
        // Ended by the signal, as it would have been.
        EXPECT_EQ(parent->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(parent->exitCode(), signal);
        EXPECT_TRUE(waitWithoutTheEventLoopUntilEnded(worker, most));
        if (signal != SIGKILL) {
            EXPECT_FALSE(exists(cgroup)) << cgroup << " is left";
            continue;
        }
        // A killed process removes nothing: the next make does (another test's, running meanwhile, may
        // come first).
        const std::optional<PidsCgroupFolder> folder = ownPidsCgroupFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(PidsCgroup::make(*folder, kWorkerThreads).index(), 0u);
        EXPECT_FALSE(exists(cgroup)) << cgroup << " is left after the next make";
    }
}

// As the application does when its window closes: main returns, the worker not yet ended.
TEST(WorkerCgroupEnd, AProcessThatExitsWithItsWorkerInItsCgroupRemovesIt)
{
    if (const std::string why = whyNot(); !why.empty())
        GTEST_SKIP() << why;
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t parent = ::fork();
    if (parent == 0) {
        WorkerTaskBound bound = boundWorkerTasks();
        const pid_t worker = ::fork();
        if (worker == 0) {
            // Dies with its parent all the same: a failing run strands nothing.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(said[0]);
            ::close(said[1]);
            if (enterTaskBound(bound))
                ::pause();
            ::_exit(1);
        }
        // Once the worker is in.
        const std::string path = std::get<PidsCgroup>(bound).path();
        while (pidsCgroupOf(worker) != path)
            ::usleep(1000);
        const std::string where = std::to_string(worker) + " " + path + "\n";
        if (::write(said[1], where.data(), where.size()) != static_cast<ssize_t>(where.size()))
            ::_exit(2);
        std::exit(0);
    }
    ::close(said[1]);
    std::string where;
    for (char c = 0; ::read(said[0], &c, 1) == 1 && c != '\n';)
        where += c;
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t space = where.find(' ');
    ASSERT_NE(space, std::string::npos) << where;
    EXPECT_TRUE(waitWithoutTheEventLoopUntilEnded(std::stoi(where.substr(0, space)), std::chrono::seconds(10)));
    EXPECT_FALSE(exists(where.substr(space + 1))) << where.substr(space + 1) << " is left";
}

} // namespace worker_cgroup_end_test
