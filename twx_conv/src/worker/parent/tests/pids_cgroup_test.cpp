// Where the parent's pids cgroup lies, and a worker's own cgroup beneath it: made with its bound,
// joined by a child, gone after the child is reaped; a folder a killed process left is removed by
// the next process that makes one, a live process's never; processes of one pid never share one.
#include "worker/parent/pids_cgroup.h"
#include "worker/parent/tests/forked_child.h"
#include "worker/parent/worker_tasks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace pids_cgroup_test {
namespace {

// Mount lines as the kernel writes them, with the optional fields before the dash.
const std::string kPidsMount = "39 31 0:36 / /sys/fs/cgroup/pids rw,relatime shared:17 - cgroup cgroup rw,pids\n";
const std::string kCpuMount = "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";
const std::string kUnifiedMount = "41 31 0:38 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n";

struct FolderCase {
    const char* what;
    std::string cgroups;
    std::string mountInfo;
    std::optional<std::string> path;
    bool unified = false;
};

TEST(PidsCgroupFolder, IsFoundInTheHierarchyThatCountsPids)
{
    const FolderCase cases[] = {
        {"v1 at the root", "8:pids:/\n1:cpu:/\n0::/\n", kCpuMount + kPidsMount, "/sys/fs/cgroup/pids"},
        {"v1 nested", "8:pids:/session/app\n", kPidsMount, "/sys/fs/cgroup/pids/session/app"},
        {"v1 beside other controllers", "4:cpu,pids:/a\n", "50 31 0:40 / /cg rw - cgroup cgroup rw,cpu,pids\n",
         "/cg/a"},
        {"v1 mounted from beneath its root", "8:pids:/ct/7/app\n",
         "39 31 0:36 /ct/7 /sys/fs/cgroup/pids rw - cgroup cgroup rw,pids\n", "/sys/fs/cgroup/pids/app"},
        {"v1 mount of a cgroup that is not ours", "8:pids:/ct/70\n",
         "39 31 0:36 /ct/7 /sys/fs/cgroup/pids rw - cgroup cgroup rw,pids\n", std::nullopt},
        {"v1 before the unified one", "8:pids:/a\n0::/b\n", kUnifiedMount + kPidsMount, "/sys/fs/cgroup/pids/a"},
        {"v2 alone", "0::/user.slice/app\n", kUnifiedMount, "/sys/fs/cgroup/user.slice/app", true},
        {"v2 at its root", "0::/\n", kUnifiedMount, "/sys/fs/cgroup", true},
        {"v1 pids not mounted, v2 is", "8:pids:/a\n0::/b\n", kCpuMount + kUnifiedMount, "/sys/fs/cgroup/b", true},
        {"no pids hierarchy and no unified one", "1:cpu:/\n", kCpuMount, std::nullopt},
        {"nothing readable", "", "", std::nullopt},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PidsCgroupFolder> folder = pidsCgroupFolder(c.cgroups, c.mountInfo);
        ASSERT_EQ(folder.has_value(), c.path.has_value());
        if (!folder)
            continue;
        EXPECT_EQ(folder->path, *c.path);
        EXPECT_EQ(folder->unified, c.unified);
    }
}

// Where no pids cgroup can be made, it says why, and leaves nothing behind. A plain folder stands
// for another file system mounted over the hierarchy; with a cgroup.controllers file, for a
// unified cgroup without pids.
TEST(PidsCgroup, OneThatCannotBeMadeSaysWhy)
{
    QTemporaryDir plain;
    QTemporaryDir unified;
    ASSERT_TRUE(plain.isValid() && unified.isValid());
    QFile controllers(unified.filePath(QStringLiteral("cgroup.controllers")));
    ASSERT_TRUE(controllers.open(QIODevice::WriteOnly));
    controllers.write("cpu io memory\n");
    controllers.close();
    const std::string plainPath = plain.path().toStdString();
    const struct {
        PidsCgroupFolder parent;
        std::string why;
    } cases[] = {
        {{"/nonexistent/pids", false}, "cannot look at /nonexistent/pids ("},
        {{plainPath, false}, plainPath + " is not a cgroup"},
        {{plainPath, true}, plainPath + " is not a cgroup"},
        {{unified.path().toStdString(), true},
         "the unified cgroup " + unified.path().toStdString() + " has no pids controller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent.path + (c.parent.unified ? " (unified)" : ""));
        const std::variant<PidsCgroup, std::string> made = PidsCgroup::make(c.parent, kWorkerThreads);
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_NE(std::get<std::string>(made).find(c.why), std::string::npos) << std::get<std::string>(made);
    }
    for (const QTemporaryDir* folder : {&plain, &unified})
        EXPECT_EQ(QDir(folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' ').toStdString(), "")
            << "left in " << folder->path().toStdString();
}

std::string textOf(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A root's worker: its cgroup holds kWorkerThreads, takes the child that joins it and goes once
// that child is reaped.
TEST(WorkerTaskBound, ARootWorkersCgroupCountsItAndGoesAfterItsReap)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "run by an ordinary user, whose workers RLIMIT_NPROC counts; the pids cgroup is root's";
    if (const auto made = makeRootsWorkerCgroup(); const auto* why = std::get_if<std::string>(&made))
        GTEST_SKIP() << "no pids cgroup can be made here: " << *why;
    WorkerTaskBound bound = boundWorkerTasks();
    PidsCgroup& cgroup = std::get<PidsCgroup>(bound);
    const std::string path = cgroup.path();
    EXPECT_EQ(textOf(path + "/pids.max"), "64\n");
    int joined[2];
    ASSERT_EQ(::pipe(joined), 0);
    Child child = forkChild([&] {
        enterTaskBound(bound);
        if (::write(joined[1], "x", 1) != 1)
            ::_exit(1);
        while (true)
            ::pause();
    });
    ::close(joined[1]);
    ASSERT_GT(child.pid(), 0);
    char said = 0;
    EXPECT_EQ(::read(joined[0], &said, 1), 1);
    ::close(joined[0]);
    EXPECT_EQ(textOf(path + "/cgroup.procs"), std::to_string(child.pid()) + "\n");
    // Busy while the child lives.
    EXPECT_FALSE(cgroup.remove());
    EXPECT_TRUE(exists(path));
    child.end();
    EXPECT_TRUE(cgroup.remove());
    EXPECT_FALSE(exists(path));
}

// The folder root's workers' cgroups are made beneath, or why there is none to test with.
struct RootsFolder {
    std::string path;
    std::string none;
};

RootsFolder rootsCgroupFolder()
{
    if (::getuid() != 0)
        return {{}, "run by an ordinary user: the pids cgroup is root's"};
    const std::optional<PidsCgroupFolder> folder = ownPidsCgroupFolder();
    if (!folder || folder->unified)
        return {{}, "no pids hierarchy of cgroup v1 here"};
    if (std::string why = whyNotACgroup(folder->path); !why.empty())
        return {{}, why};
    struct statvfs mount {};
    if (::statvfs(folder->path.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0)
        return {{}, "the pids hierarchy " + folder->path + " is mounted read-only"};
    if (::access(folder->path.c_str(), W_OK) != 0)
        return {{}, "the pids hierarchy " + folder->path + " cannot be written"};
    return {folder->path, {}};
}

// A child that makes a worker's cgroup and holds it until it is killed; what it made, empty when
// it made none.
struct Holder {
    Child child;
    std::string path;
};

Holder holdACgroup(const std::string& folder)
{
    int said[2];
    if (::pipe(said) != 0)
        return {};
    Child child = forkChild([&] {
        std::variant<PidsCgroup, std::string> made = PidsCgroup::make({folder, false}, kWorkerThreads);
        const std::string path = (made.index() == 0 ? std::get<PidsCgroup>(made).path() : "") + "\n";
        if (::write(said[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
            ::_exit(1);
        while (true)
            ::pause();
    });
    ::close(said[1]);
    std::string path = lineFrom(said[0]);
    ::close(said[0]);
    return {std::move(child), std::move(path)};
}

TEST(PidsCgroup, AFolderLeftByAKilledProcessIsRemovedByTheNextMakeAndALiveProcesssNever)
{
    const RootsFolder found = rootsCgroupFolder();
    if (!found.none.empty())
        GTEST_SKIP() << found.none;
    const std::string& folder = found.path;
    Holder live = holdACgroup(folder);
    Holder killed = holdACgroup(folder);
    ASSERT_NE(live.path, "");
    ASSERT_NE(killed.path, "");
    // A killed process removes nothing of its own: the next make does (another test's, running
    // meanwhile, may come first).
    killed.child.end();
    // One of an earlier version, named by its maker's pid and a count and never locked; the count
    // is this process's pid, so that runs beside each other make one each.
    const std::string older = folder + "/zelvo-worker-4194305-" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(older.c_str(), 0755), 0);

    std::variant<PidsCgroup, std::string> made = PidsCgroup::make({folder, false}, kWorkerThreads);
    ASSERT_EQ(made.index(), 0u) << std::get<std::string>(made);
    EXPECT_FALSE(exists(killed.path));
    EXPECT_FALSE(exists(older));
    EXPECT_TRUE(exists(live.path)) << "a live process's, empty, was taken";
    // Nor does a process take its own for a leftover.
    removeLeftWorkerCgroups(folder);
    EXPECT_TRUE(exists(std::get<PidsCgroup>(made).path()));

    live.child.end();
    removeLeftWorkerCgroups(folder);
    EXPECT_FALSE(exists(live.path));
}

// In a child that is pid 1 of a PID namespace of its own: makes its worker's bound, says where,
// and on the word starts a worker in it that takes every thread it may, and says how many tasks
// it then had.
[[noreturn]] void countAWorkerAsPidOne(int said, int go)
{
    if (::unshare(CLONE_NEWPID) != 0)
        ::_exit(2);
    const pid_t first = ::fork();
    // The first of the namespace takes the rest with it as it dies, and dies with this one.
    if (first == 0)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (first != 0) {
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    WorkerTaskBound bound = boundWorkerTasks();
    PidsCgroup* const cgroup = std::get_if<PidsCgroup>(&bound);
    const std::string where = std::to_string(::getpid()) + " " + (cgroup ? cgroup->path() : "none") + "\n";
    char word = 0;
    if (::write(said, where.data(), where.size()) != static_cast<ssize_t>(where.size()) || ::read(go, &word, 1) != 1)
        ::_exit(4);
    const pid_t worker = ::fork();
    if (worker == 0) {
        if (!enterTaskBound(bound))
            ::_exit(5);
        pthread_attr_t small;
        ::pthread_attr_init(&small);
        ::pthread_attr_setstacksize(&small, 64 * 1024);
        int tasks = 1;
        for (pthread_t thread; ::pthread_create(
                                   &thread, &small,
                                   [](void*) -> void* {
                                       while (true)
                                           ::pause();
                                   },
                                   nullptr) == 0;)
            ++tasks;
        const std::string count = std::to_string(tasks) + "\n";
        ::_exit(::write(said, count.data(), count.size()) == static_cast<ssize_t>(count.size()) ? 0 : 6);
    }
    ::waitpid(worker, nullptr, 0);
    if (cgroup)
        cgroup->remove();
    ::_exit(0);
}

// Two root processes of one pid, each the first of a PID namespace of its own, share the pids
// hierarchy: each has a cgroup of its own at once, and each one's worker is held to its 64 tasks.
TEST(WorkerTaskBound, TwoRootProcessesOfOnePidEachHaveACountedWorker)
{
    if (const RootsFolder found = rootsCgroupFolder(); !found.none.empty())
        GTEST_SKIP() << found.none;
    struct Side {
        int said[2];
        int go[2];
        Child child;
    } sides[2];
    for (Side& side : sides) {
        ASSERT_EQ(::pipe(side.said), 0);
        ASSERT_EQ(::pipe(side.go), 0);
        side.child = forkChild([&] { countAWorkerAsPidOne(side.said[1], side.go[0]); });
        ::close(side.said[1]);
        ::close(side.go[0]);
    }
    std::string paths[2];
    for (int at = 0; at < 2; ++at) {
        const std::string where = lineFrom(sides[at].said[0]);
        ASSERT_TRUE(where.starts_with("1 ")) << where;
        paths[at] = where.substr(2);
        EXPECT_NE(paths[at].find("/zelvo-worker-1-"), std::string::npos) << paths[at];
    }
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_TRUE(exists(paths[0]) && exists(paths[1]));
    for (int at = 0; at < 2; ++at) {
        ASSERT_EQ(::write(sides[at].go[1], "g", 1), 1);
        EXPECT_EQ(lineFrom(sides[at].said[0]), "64") << "tasks of the worker of side " << at;
        const int status = sides[at].child.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(exists(paths[at]));
        ::close(sides[at].said[0]);
        ::close(sides[at].go[1]);
    }
}

} // namespace
} // namespace pids_cgroup_test
