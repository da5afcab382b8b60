// Root where no pids cgroup can be made, as in a container (the hierarchy read-only, or something
// else mounted over it), with user namespaces and Landlock open or refused: a meeting still
// converts whole, and a worker that starts threads until one is refused is held by the kernel,
// the worker's real user one of its own (or, where root may take no other, the overflow user), and
// dies with its parent.
#include "test_twx2_files.h"
#include "worker/child/tests/idle_misbehaviours.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/proc_status.h"
#include "worker/parent/tests/root_without_cgroup.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_tasks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <set>
#include <sched.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace root_without_cgroup_test {

constexpr uid_t kMeetingsOverflowUser = 65528;
constexpr uid_t kBombsOverflowUser = 65527;
constexpr uid_t kRoomOverflowUser = 65526;

struct Road {
    const char* what;
    Hierarchy hierarchy;
    // User namespaces and Landlock refused besides.
    bool containerFilter;
    // No real user may be taken but the overflow user.
    bool overflowOnly = false;
};

const Road kRoads[] = {
    {"hierarchy read-only", Hierarchy::readOnly, false},
    {"hierarchy not a cgroup", Hierarchy::notACgroup, false},
    {"hierarchy read-only, user namespaces and Landlock refused", Hierarchy::readOnly, true},
    {"hierarchy not a cgroup, user namespaces and Landlock refused", Hierarchy::notACgroup, true},
    {"hierarchy read-only, no real user but the overflow one", Hierarchy::readOnly, false, true},
    {"hierarchy read-only, user namespaces and Landlock refused, no real user but the overflow one",
     Hierarchy::readOnly, true, true},
};

const Road kContainerRoad = kRoads[2];

// What the convert tool's child enters before it runs the tool there, with `overflowUser` as the
// overflow user.
class RoadSetUp {
public:
    RoadSetUp(const Road& road, uid_t overflowUser, const ToolFolder& tool)
        : _namespace(road.hierarchy, overflowUser, tool.path(".").toStdString()),
          _filter({.userNamespaces = road.containerFilter,
                   .landlock = road.containerFilter,
                   .realUsersBut = road.overflowOnly ? std::optional(overflowUser) : std::nullopt}),
          _filtered(road.containerFilter || road.overflowOnly)
    {
    }
    std::string whyNot() const
    {
        if (_filtered && !_filter.built())
            return "the container's filter could not be built";
        return _namespace.whyNot();
    }
    // With `more` (system calls only) after the road's own.
    std::function<bool()> enter(std::function<bool()> more = {}) const
    {
        return [this, more] { return _namespace.enter() && (!_filtered || _filter.load()) && (!more || more()); };
    }

private:
    NoCgroupNamespace _namespace;
    ContainerFilter _filter;
    bool _filtered;
};

// The tool's log of which bound holds its workers.
QProcessEnvironment loggingTheBound()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("Twx2Convert.*=false\nTwx2Convert.Info=true\nTwx2Convert.Warn=true"));
    return environment;
}

// Whether the road's workers on the overflow user count their tasks in a user namespace of their
// own: where the filter leaves them open, and the kernel here counts them apart.
bool countedApart(const Road& road, uid_t overflowUser)
{
    return !road.containerFilter && tryTaskLimit(overflowUser) == TaskLimitTrial::apart;
}

std::string boundSaid(const Road& road, uid_t overflowUser)
{
    if (!road.overflowOnly)
        return "each take a real user of their own, whom no other process has";
    return countedApart(road, overflowUser)
               ? "takes the overflow user as its real user and counts its threads in a user namespace of its own"
               : "takes the overflow user as its real user, whose task limit counts its threads";
}

struct ToolRun {
    int exitCode = -1;
    QStringList figures;
    std::string errors;
};

ToolRun finished(QProcess& tool, std::chrono::milliseconds most)
{
    EXPECT_TRUE(tool.waitForFinished(static_cast<int>(most.count()) * 4));
    ToolRun run{tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed().split(' '),
                tool.readAllStandardError().toStdString()};
    EXPECT_NE(run.exitCode, ToolFolder::kNotSetUp) << "the tool's namespace could not be made";
    return run;
}

// The tool wrote one presentation of `slides`, no file left out.
void expectWhole(const ToolRun& run, const ToolFolder& folder, int slides)
{
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.figures.size(), 8) << run.errors;
    EXPECT_EQ(run.figures[6], "1") << "presentations";
    EXPECT_EQ(run.figures[7], "0") << "files left out: " << run.errors;
    QFile written(folder.path("out.pptx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(testfiles::slideCount(testfiles::readZip(written.readAll())), slides);
}

// `count` files of three pages with a picture each, in `folder`.
QStringList meetingIn(const ToolFolder& folder, int count)
{
    QStringList files;
    for (int file = 1; file <= count; ++file)
        files << folder.write(QStringLiteral("%1.twx2").arg(file), testfiles::picturedPages(3));
    return files;
}

// The processes, other than `except`, with `user` as their real, effective, saved or file-system user.
std::vector<pid_t> othersWithUser(uid_t user, pid_t except)
{
    std::vector<pid_t> others;
    DIR* const processes = ::opendir("/proc");
    while (const dirent* entry = processes ? ::readdir(processes) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == except)
            continue;
        std::istringstream ids(statusValue(pid, "Uid"));
        for (uid_t id = 0; ids >> id;) {
            if (id == user) {
                others.push_back(pid);
                break;
            }
        }
    }
    if (processes)
        ::closedir(processes);
    return others;
}

// The users of each thread of `pid`: real, effective, saved and file-system, as its status gives them.
std::set<std::string> usersOfItsThreads(pid_t pid)
{
    std::set<std::string> users;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* const threads = ::opendir(tasks.c_str());
    while (const dirent* entry = threads ? ::readdir(threads) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Uid:"))
                users.insert(line.substr(4));
        }
    }
    if (threads)
        ::closedir(threads);
    return users;
}

// What a process of `user` (a child that becomes it) may do to `target`: stop it, lower its
// priority, pin it to one core. A bit for each that the kernel let through.
int whatAnotherUserMayDo(uid_t user, pid_t target)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(64);
        int done = 0;
        if (::kill(target, SIGSTOP) == 0) {
            ::kill(target, SIGCONT);
            done |= 1;
        }
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(target), 19) == 0)
            done |= 2;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (::sched_setaffinity(target, sizeof one, &one) == 0)
            done |= 4;
        ::_exit(done);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 64;
}

TEST(RootWithoutACgroup, AMeetingConvertsWhole)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.what);
        // In a folder only root may enter: the worker program, its assets and the files.
        ToolFolder meeting(TWX_CONV_WORKER);
        const RoadSetUp setUp(road, kMeetingsOverflowUser, meeting);
        if (const std::string why = setUp.whyNot(); !why.empty())
            GTEST_SKIP() << why;
        const QStringList files = meetingIn(meeting, 8);
        const std::unique_ptr<QProcess> tool =
            meeting.start(files, meeting.path("out.pptx"), ::getuid(), loggingTheBound(), setUp.enter());
        const ToolRun run = finished(*tool, most);
        expectWhole(run, meeting, 8 * 3);
        EXPECT_NE(run.errors.find(boundSaid(road, kMeetingsOverflowUser)), std::string::npos) << run.errors;
        // Landlock refused by the filter is said to be refused, not missing.
        const std::string said = road.containerFilter ? kLandlockRefused : landlockSaidHere();
        for (const std::string& line : {kLandlockRefused, kNoLandlock})
            EXPECT_EQ(run.errors.find(line) != std::string::npos, line == said) << line << ": " << run.errors;
    }
}

TEST(RootWithoutACgroup, AThreadBombStopsAtTheWorkersBoundAndTheWorkerDiesWithItsParent)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    // The orphaned workers come to this process, which reaps them.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.what);
        ToolFolder tool(TWX_CONV_TEST_WORKER);
        const RoadSetUp setUp(road, kBombsOverflowUser, tool);
        if (const std::string why = setUp.whyNot(); !why.empty())
            GTEST_SKIP() << why;
        const QString file = tool.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
        QProcessEnvironment misbehaving = loggingTheBound();
        misbehaving.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("idle-threads"));
        // The room a worker is given where its limit counts the overflow user's tasks: those there
        // are, 64 and 256 beside.
        const std::uint64_t room = !road.overflowOnly || countedApart(road, kBombsOverflowUser)
                                       ? kWorkerThreads
                                       : tasksOfUser(kBombsOverflowUser) + kWorkerThreads + kBesideTheWorkerThreads;
        const std::unique_ptr<QProcess> parent =
            tool.start({file}, QStringLiteral("-"), ::getuid(), misbehaving, setUp.enter());
        const pid_t worker = awaitWorkerOf(*parent, most);
        ASSERT_GT(worker, 0) << parent->readAllStandardError().toStdString();
        // Nothing hands it a file nor ends it meanwhile.
        ::kill(static_cast<pid_t>(parent->processId()), SIGSTOP);
        ASSERT_TRUE(lookUntil([&] { return catchesSignal(worker, SIGUSR1); }, most));
        std::istringstream ids(statusValue(worker, "Uid"));
        uid_t real = 0;
        uid_t effective = 0;
        ids >> real >> effective;
        EXPECT_EQ(effective, 0u);
        // The parent's own users are root's on every thread: the child changed its own alone.
        EXPECT_EQ(usersOfItsThreads(static_cast<pid_t>(parent->processId())), std::set<std::string>{"\t0\t0\t0\t0"});
        if (road.overflowOnly) {
            EXPECT_EQ(real, kBombsOverflowUser);
        } else {
            // One of its own: no other process has it, and another user's may not touch the worker.
            EXPECT_NE(real, 0u);
            EXPECT_NE(real, kBombsOverflowUser);
            EXPECT_EQ(othersWithUser(real, worker), std::vector<pid_t>{});
            EXPECT_EQ(whatAnotherUserMayDo(kBombsOverflowUser, worker), 0) << "1 stop, 2 renice, 4 re-pin";
        }
        ::kill(worker, SIGUSR1);
        ASSERT_TRUE(lookUntil([&] { return hasThreadNamed(worker, kThreadsTaken); }, most));
        EXPECT_LE(std::stoull(statusValue(worker, "Threads")), room);
        // Its parent-death signal holds though its start was a secure one, which drops it. Stopped,
        // it does not end for the end of its input.
        ::kill(worker, SIGSTOP);
        parent->kill();
        parent->waitForFinished();
        const bool died = waitWithoutTheEventLoopUntilEnded(worker, std::chrono::seconds(10));
        EXPECT_TRUE(died) << "the worker outlived its parent";
        if (!died)
            ::kill(worker, SIGKILL);
        // Reaped here, and its threads with it: the next road's room counts the user's tasks.
        EXPECT_EQ(::waitpid(worker, nullptr, 0), worker);
    }
}

// On the container's road every root process's workers would share the overflow user's room: with
// a user of each one's own, a worker that takes every thread it may takes none from the worker of
// another process, which converts its meeting whole beside it.
TEST(RootWithoutACgroup, OnTheContainersRoadAWorkerTakingEveryThreadTakesNoneFromAnotherProcesss)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ToolFolder meeting(TWX_CONV_WORKER);
    const RoadSetUp meetingsRoad(kContainerRoad, kRoomOverflowUser, meeting);
    if (const std::string why = meetingsRoad.whyNot(); !why.empty())
        GTEST_SKIP() << why;
    const QStringList files = meetingIn(meeting, 20);
    // Its worker starts before the other takes every thread: its room was counted first.
    const std::unique_ptr<QProcess> converting =
        meeting.start(files, meeting.path("out.pptx"), ::getuid(), {}, meetingsRoad.enter());
    ASSERT_GT(awaitWorkerOf(*converting, most), 0);
    ::kill(static_cast<pid_t>(converting->processId()), SIGSTOP);

    ToolFolder taking(TWX_CONV_TEST_WORKER);
    const RoadSetUp takingsRoad(kContainerRoad, kRoomOverflowUser, taking);
    const QString file = taking.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    QProcessEnvironment misbehaving;
    misbehaving.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("idle-threads"));
    const std::unique_ptr<QProcess> greedy =
        taking.start({file}, QStringLiteral("-"), ::getuid(), misbehaving, takingsRoad.enter());
    const pid_t greedyWorker = awaitWorkerOf(*greedy, most);
    ASSERT_GT(greedyWorker, 0);
    ::kill(static_cast<pid_t>(greedy->processId()), SIGSTOP);
    ASSERT_TRUE(lookUntil([&] { return catchesSignal(greedyWorker, SIGUSR1); }, most));
    ::kill(greedyWorker, SIGUSR1);
    ASSERT_TRUE(lookUntil([&] { return hasThreadNamed(greedyWorker, kThreadsTaken); }, most));

    ::kill(static_cast<pid_t>(converting->processId()), SIGCONT);
    expectWhole(finished(*converting, most), meeting, 20 * 3);

    // Its worker dies with it.
    greedy->kill();
    greedy->waitForFinished();
    waitWithoutTheEventLoopUntilEnded(greedyWorker, std::chrono::seconds(10));
    ::waitpid(greedyWorker, nullptr, 0);
}

// Root that may take no other real user (no CAP_SETUID) and has no pids cgroup: nothing would count
// its workers' threads, so none is started, and each file is left out saying why.
TEST(RootWithoutACgroup, WithoutTheRightToTakeAnotherUserNoWorkerIsStarted)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    ToolFolder meeting(TWX_CONV_WORKER);
    const RoadSetUp setUp(kRoads[0], kMeetingsOverflowUser, meeting);
    if (const std::string why = setUp.whyNot(); !why.empty())
        GTEST_SKIP() << why;
    const QStringList files{meeting.write(QStringLiteral("1.twx2"), testfiles::picturedPages(1)),
                            meeting.write(QStringLiteral("2.twx2"), testfiles::picturedPages(1))};
    // The tool starts with CAP_SETUID neither held nor to be had.
    const std::unique_ptr<QProcess> tool =
        meeting.start(files, meeting.path("out.pptx"), ::getuid(), loggingTheBound(),
                      setUp.enter([] { return ::prctl(PR_CAPBSET_DROP, CAP_SETUID, 0, 0, 0) == 0; }));
    const ToolRun run = finished(*tool, most);
    EXPECT_NE(run.errors.find("no worker is started"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("its threads cannot be counted"), std::string::npos) << run.errors;
    EXPECT_FALSE(QFile::exists(meeting.path("out.pptx")));
    if (run.exitCode == 0) {
        ASSERT_EQ(run.figures.size(), 8) << run.errors;
        EXPECT_EQ(run.figures[7], "2") << "files left out";
    }
}

// Root of a user namespace that maps one user, as an ordinary user's sandbox gives: the task limit
// binds it as it binds that user, so its workers take an ordinary user's bound, a user namespace of
// each one's own, and its meeting converts whole.
TEST(RootOfAOneUserNamespace, ConvertsAndItsWorkersThreadsStopAtTheirBound)
{
    constexpr uid_t kSandboxUser = 65525;
    const uid_t user = ::getuid() != 0 ? ::getuid() : kSandboxUser;
    if (tryTaskLimit(::getuid() != 0 ? std::nullopt : std::optional(user)) != TaskLimitTrial::apart)
        GTEST_SKIP() << "the kernel counts a worker's threads with its user's other tasks here";
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // As a user's sandbox starts it: that user, then root of a namespace of its own mapping that
    // user alone (util-linux's `unshare -r`).
    QStringList sandboxed{QStringLiteral("unshare"), QStringLiteral("-r")};
    if (::getuid() != user)
        sandboxed = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(user),
                                QStringLiteral("--regid=%1").arg(user), QStringLiteral("--clear-groups")} +
                    sandboxed;
    ToolFolder meeting(TWX_CONV_WORKER);
    const QStringList files = meetingIn(meeting, 8);
    meeting.giveTo(user);
    const std::unique_ptr<QProcess> tool =
        meeting.start(files, meeting.path("out.pptx"), ::getuid(), loggingTheBound(), {}, sandboxed);
    const ToolRun run = finished(*tool, most);
    if (run.exitCode != 0 && run.errors.find("unshare failed") != std::string::npos)
        GTEST_SKIP() << "no user namespace of the test's own can be made here: " << run.errors;
    expectWhole(run, meeting, 8 * 3);
    EXPECT_NE(run.errors.find("count their threads in a user namespace of each one's own"), std::string::npos)
        << run.errors;

    ToolFolder tool2(TWX_CONV_TEST_WORKER);
    const QString file = tool2.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    tool2.giveTo(user);
    QProcessEnvironment misbehaving;
    misbehaving.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("idle-threads"));
    const std::unique_ptr<QProcess> parent =
        tool2.start({file}, QStringLiteral("-"), ::getuid(), misbehaving, {}, sandboxed);
    const pid_t worker = awaitWorkerOf(*parent, most);
    ASSERT_GT(worker, 0) << parent->readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(parent->processId()), SIGSTOP);
    ASSERT_TRUE(lookUntil([&] { return catchesSignal(worker, SIGUSR1); }, most));
    uid_t real = 0;
    std::istringstream(statusValue(worker, "Uid")) >> real;
    EXPECT_EQ(real, user);
    ::kill(worker, SIGUSR1);
    ASSERT_TRUE(lookUntil([&] { return hasThreadNamed(worker, kThreadsTaken); }, most));
    EXPECT_LE(std::stoull(statusValue(worker, "Threads")), kWorkerThreads);
    parent->kill();
    parent->waitForFinished();
    waitWithoutTheEventLoopUntilEnded(worker, std::chrono::seconds(10));
    ::waitpid(worker, nullptr, 0);
}

} // namespace root_without_cgroup_test
