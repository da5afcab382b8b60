// Root where no pids cgroup can be made, as in a container (the hierarchy read-only, or something
// else mounted over it), with user namespaces and Landlock open or refused: a meeting still
// converts whole, and a worker that starts threads until one is refused is held by the kernel,
// the worker's real user the overflow user, and dies with its parent.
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
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sstream>

namespace root_without_cgroup_test {

constexpr uid_t kMeetingsOverflowUser = 65528;
constexpr uid_t kBombsOverflowUser = 65527;

struct Road {
    const char* what;
    Hierarchy hierarchy;
    // User namespaces and Landlock refused besides.
    bool containerFilter;
};

const Road kRoads[] = {
    {"hierarchy read-only", Hierarchy::readOnly, false},
    {"hierarchy not a cgroup", Hierarchy::notACgroup, false},
    {"hierarchy read-only, user namespaces and Landlock refused", Hierarchy::readOnly, true},
    {"hierarchy not a cgroup, user namespaces and Landlock refused", Hierarchy::notACgroup, true},
};

// What the convert tool's child enters before it runs the tool there, with `overflowUser` as the
// overflow user.
class RoadSetUp {
public:
    RoadSetUp(const Road& road, uid_t overflowUser, const ToolFolder& tool)
        : _namespace(road.hierarchy, overflowUser, tool.path(".").toStdString()),
          _filter(true),
          _filtered(road.containerFilter)
    {
    }
    std::string whyNot() const
    {
        if (_filtered && !_filter.built())
            return "the container's filter could not be built";
        return _namespace.whyNot();
    }
    std::function<bool()> enter() const
    {
        return [this] { return _namespace.enter() && (!_filtered || _filter.load()); };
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

// Whether the road's workers count their tasks in a user namespace of their own: where the filter
// leaves them open, and the kernel here counts them apart (as the test's own worker would).
bool countedApart(const Road& road)
{
    return !road.containerFilter && workerTaskCounting() == WorkerTaskCounting::apart;
}

std::string boundSaid(const Road& road)
{
    return countedApart(road) ? "takes the overflow user as its real user and counts its threads in a user "
                                "namespace of its own"
                              : "takes the overflow user as its real user, whose task limit counts its threads";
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
        QStringList files;
        for (int file = 1; file <= 8; ++file)
            files << meeting.write(QStringLiteral("%1.twx2").arg(file), testfiles::picturedPages(3));
        const std::unique_ptr<QProcess> tool =
            meeting.start(files, meeting.path("out.pptx"), ::getuid(), loggingTheBound(), setUp.enter());
        ASSERT_TRUE(tool->waitForFinished(static_cast<int>(most.count()) * 4));
        const std::string errors = tool->readAllStandardError().toStdString();
        ASSERT_NE(tool->exitCode(), ToolFolder::kNotSetUp) << "the tool's namespace could not be made";
        EXPECT_EQ(tool->exitCode(), 0) << errors;
        const QStringList figures = QString::fromLocal8Bit(tool->readAllStandardOutput()).trimmed().split(' ');
        ASSERT_EQ(figures.size(), 8) << errors;
        EXPECT_EQ(figures[6], "1") << "presentations";
        EXPECT_EQ(figures[7], "0") << "files left out: " << errors;
        QFile written(meeting.path("out.pptx"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(testfiles::slideCount(testfiles::readZip(written.readAll())), 8 * 3);
        EXPECT_NE(errors.find(boundSaid(road)), std::string::npos) << errors;
        EXPECT_EQ(errors.find("The kernel has no Landlock") != std::string::npos,
                  road.containerFilter || !landlockOffered())
            << errors;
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
        // The room a worker is given where its limit counts its user's tasks: those there are, 64
        // and 256 beside.
        const std::uint64_t room = countedApart(road)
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
        EXPECT_EQ(real, kBombsOverflowUser);
        EXPECT_EQ(effective, 0u);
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

} // namespace root_without_cgroup_test
