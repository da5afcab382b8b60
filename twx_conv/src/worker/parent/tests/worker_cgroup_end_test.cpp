// A process that ends with a worker still running takes the worker's cgroup with it, however it
// ends but killed: what a killed one leaves, the next process that makes one removes. Once its end
// has begun it makes none; its end's handlers take no signal it ignores or handles itself; a
// forked child names its cgroups apart from its parent's.
#include "test_twx2_files.h"
#include "worker/parent/pids_cgroup.h"
#include "worker/parent/tests/forked_child.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/pids_cgroup_of.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_cgroup_end.h"
#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_tasks.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace worker_cgroup_end_test {

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The folders in `folder` whose names begin with `prefix`.
QStringList foldersOf(const std::string& folder, const std::string& prefix)
{
    return QDir(QString::fromStdString(folder))
        .entryList({QString::fromStdString(prefix) + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Why the test cannot run here; empty when it can.
std::string whyNot()
{
    if (::getuid() != 0)
        return "run by an ordinary user, whose workers RLIMIT_NPROC counts; the pids cgroup is root's";
    if (const auto made = makeRootsWorkerCgroup(); const auto* why = std::get_if<std::string>(&made))
        return "no pids cgroup can be made here: " + *why;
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
    Child parent = forkChild([&] {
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
    });
    ::close(said[1]);
    const std::string where = lineFrom(said[0]);
    ::close(said[0]);
    const int status = parent.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t space = where.find(' ');
    ASSERT_NE(space, std::string::npos) << where;
    EXPECT_TRUE(waitWithoutTheEventLoopUntilEnded(std::stoi(where.substr(0, space)), std::chrono::seconds(10)));
    EXPECT_FALSE(exists(where.substr(space + 1))) << where.substr(space + 1) << " is left";
}

// As exit or a signal begins the end while another thread is making a worker's cgroup: once it
// has begun, a make removes the folder it made and says why, and nothing of the process's is left.
TEST(WorkerCgroupEnd, NoCgroupIsMadeOnceTheEndHasBegun)
{
    if (const std::string why = whyNot(); !why.empty())
        GTEST_SKIP() << why;
    const std::optional<PidsCgroupFolder> folder = ownPidsCgroupFolder();
    ASSERT_TRUE(folder);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    // The end is the process's once begun: a child of its own begins it.
    Child child = forkChild([&] {
        const std::variant<PidsCgroup, std::string> before = PidsCgroup::make(*folder, kWorkerThreads);
        removeOwnWorkerCgroups();
        const std::variant<PidsCgroup, std::string> after = PidsCgroup::make(*folder, kWorkerThreads);
        if (!writeLine(said[1], ownWorkerCgroupPrefix()) ||
            !writeLine(said[1], before.index() == 0 ? "made" : std::get<std::string>(before)) ||
            !writeLine(said[1], after.index() == 0 ? "made " + std::get<PidsCgroup>(after).path()
                                                   : std::get<std::string>(after)))
            ::_exit(1);
        // Holds what it has until it is killed.
        while (true)
            ::pause();
    });
    ::close(said[1]);
    const std::string prefix = lineFrom(said[0]);
    const std::string before = lineFrom(said[0]);
    const std::string after = lineFrom(said[0]);
    ::close(said[0]);
    ASSERT_TRUE(prefix.starts_with("zelvo-worker-")) << prefix;
    EXPECT_EQ(before, "made");
    EXPECT_TRUE(after.starts_with("cannot make " + folder->path + "/" + prefix) &&
                after.ends_with(": the process is ending"))
        << after;
    EXPECT_EQ(foldersOf(folder->path, prefix).join(' ').toStdString(), "");
    child.end();
    // What a failing run left, its maker now gone.
    removeLeftWorkerCgroups(folder->path);
}

volatile sig_atomic_t handled = 0;

void handle(int)
{
    handled = 1;
}

// The end's handlers are set only over a signal at its default. One the process ignores stays
// ignored: a tool started under nohup lives on through SIGHUP. One it handles stays its own. At
// its default, the signal ends the process's cgroups (plain folders here) and then the process,
// as it would have; another process's folder stays.
TEST(WorkerCgroupEnd, TheEndTakesOnlySignalsAtTheirDefault)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)
            GTEST_SKIP() << "SIG" << sigabbrev_np(signal)
                         << " has a handler in this process already, which its children keep (a test before made a "
                            "worker's cgroup here): run alone, as ctest runs each test";
    }
    enum class Before { Default, Ignored, Handled };
    const struct {
        const char* what;
        int signal;
        Before before;
    } cases[] = {
        {"SIGHUP ignored, as under nohup", SIGHUP, Before::Ignored},
        {"SIGINT handled by the process", SIGINT, Before::Handled},
        {"SIGTERM at its default", SIGTERM, Before::Default},
        {"SIGINT at its default", SIGINT, Before::Default},
        {"SIGHUP at its default", SIGHUP, Before::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ends = c.before == Before::Default;
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const std::string folder = temporary.path().toStdString();
        const std::string others = "zelvo-worker-1-0123456789abcdef-0";
        ASSERT_EQ(::mkdir((folder + "/" + others).c_str(), 0755), 0);
        Child child = forkChild([&] {
            struct sigaction action {};
            action.sa_handler = c.before == Before::Ignored ? SIG_IGN : c.before == Before::Handled ? handle : SIG_DFL;
            ::sigaction(c.signal, &action, nullptr);
            removeOwnWorkerCgroupsAtEnd(folder);
            if (::mkdir((folder + "/" + ownWorkerCgroupPrefix() + "0").c_str(), 0755) != 0)
                ::_exit(2);
            ::raise(c.signal);
            // Lives on; a handler of its own ran, and is still set.
            struct sigaction after {};
            ::sigaction(c.signal, nullptr, &after);
            const bool own = c.before != Before::Handled || (handled && after.sa_handler == handle);
            ::_exit(own ? 0 : 3);
        });
        ASSERT_GT(child.pid(), 0);
        const int status = child.wait();
        if (ends)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const QStringList left = foldersOf(folder, "zelvo-worker-");
        EXPECT_TRUE(left.contains(QString::fromStdString(others))) << "another process's was taken";
        EXPECT_EQ(left.size(), ends ? 1 : 2) << left.join(' ').toStdString();
    }
}

// The token in a prefix, "zelvo-worker-<pid>-<token>-"; empty when it has none.
std::string tokenOf(const std::string& prefix)
{
    const std::string start = "zelvo-worker-";
    const std::size_t dash = prefix.find('-', start.size());
    if (!prefix.starts_with(start) || !prefix.ends_with('-') || dash == std::string::npos || dash + 1 >= prefix.size())
        return {};
    return prefix.substr(dash + 1, prefix.size() - dash - 2);
}

// A child forked after its parent named its cgroups takes a token of its own, and the parent keeps
// its: of two processes of one pid in PID namespaces of their own, neither takes the other's.
TEST(WorkerCgroupEnd, AForkedChildNamesItsCgroupsWithATokenOfItsOwn)
{
    const std::string parents = ownWorkerCgroupPrefix();
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    Child child = forkChild([&] {
        if (!writeLine(said[1], ownWorkerCgroupPrefix()))
            ::_exit(1);
    });
    ::close(said[1]);
    const std::string childs = lineFrom(said[0]);
    ::close(said[0]);
    EXPECT_TRUE(childs.starts_with("zelvo-worker-" + std::to_string(child.pid()) + "-")) << childs;
    EXPECT_EQ(tokenOf(parents).size(), 16u) << parents;
    EXPECT_EQ(tokenOf(childs).size(), 16u) << childs;
    EXPECT_NE(tokenOf(childs), tokenOf(parents));
    EXPECT_EQ(ownWorkerCgroupPrefix(), parents);
}

} // namespace worker_cgroup_end_test
