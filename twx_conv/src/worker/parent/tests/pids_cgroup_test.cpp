// Where the parent's pids cgroup lies, and a worker's own cgroup beneath it: made with its bound,
// joined by a child, gone after the child is reaped.
#include "worker/parent/pids_cgroup.h"
#include "worker/parent/worker_tasks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Where no pids cgroup can be made, it says why, and leaves nothing behind.
TEST(PidsCgroup, OneThatCannotBeMadeSaysWhy)
{
    QTemporaryDir unified;
    ASSERT_TRUE(unified.isValid());
    QFile controllers(unified.filePath(QStringLiteral("cgroup.controllers")));
    ASSERT_TRUE(controllers.open(QIODevice::WriteOnly));
    controllers.write("cpu io memory\n");
    controllers.close();
    const struct {
        PidsCgroupFolder parent;
        std::string why;
    } cases[] = {
        {{"/nonexistent/pids", false}, "cannot make /nonexistent/pids/zelvo-worker-"},
        {{unified.path().toStdString(), true}, "has no pids controller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent.path);
        const std::variant<PidsCgroup, std::string> made = PidsCgroup::make(c.parent, kWorkerThreads);
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_NE(std::get<std::string>(made).find(c.why), std::string::npos) << std::get<std::string>(made);
    }
    EXPECT_EQ(QDir(unified.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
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
    WorkerTaskBound bound = boundWorkerTasks();
    if (const auto* uncounted = std::get_if<UncountedTasks>(&bound))
        GTEST_SKIP() << "no pids cgroup can be made here: " << uncounted->why;
    PidsCgroup& cgroup = std::get<PidsCgroup>(bound);
    const std::string path = cgroup.path();
    EXPECT_EQ(textOf(path + "/pids.max"), "64\n");
    int joined[2];
    ASSERT_EQ(::pipe(joined), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        enterTaskBound(bound);
        if (::write(joined[1], "x", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    char said = 0;
    EXPECT_EQ(::read(joined[0], &said, 1), 1);
    ::close(joined[0]);
    ::close(joined[1]);
    EXPECT_EQ(textOf(path + "/cgroup.procs"), std::to_string(child) + "\n");
    // Busy while the child lives.
    EXPECT_FALSE(cgroup.remove());
    EXPECT_TRUE(exists(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(cgroup.remove());
    EXPECT_FALSE(exists(path));
}

} // namespace
} // namespace pids_cgroup_test
