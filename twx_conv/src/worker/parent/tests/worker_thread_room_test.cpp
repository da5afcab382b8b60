// Each worker has a thread room of its own: one that takes every thread it may takes none from
// another worker of its user, which converts a meeting whole beside it.
#include "test_twx2_files.h"
#include "worker/child/tests/idle_misbehaviours.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/proc_status.h"
#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_tasks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace worker_thread_room_test {

// The test's own user, or, for a test run by root, whom the task limit does not bind, an ordinary
// user apart from those of the other tests.
uid_t ordinaryUser()
{
    constexpr uid_t kRoomUser = 65532;
    return ::getuid() != 0 ? ::getuid() : kRoomUser;
}

// Whether the kernel counts `user`'s tasks in a user namespace apart, asked as that user.
bool namespacesCountApartFor(uid_t user)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (user != ::getuid() &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
            ::_exit(2);
        ::_exit(ownTaskLimit() == TaskLimitTrial::apart ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tool's first worker, the tool stopped as soon as it is there: the worker starts on, the
// tool hands it nothing and ends nothing until it is continued.
pid_t stopAtItsFirstWorker(const QProcess& tool, std::chrono::milliseconds most)
{
    const pid_t worker = awaitWorkerOf(tool, most);
    ::kill(static_cast<pid_t>(tool.processId()), SIGSTOP);
    return worker;
}

TEST(WorkerThreadRoom, AWorkerTakingEveryThreadItMayTakesNoneFromAnotherWorkerOfItsUser)
{
    const uid_t user = ordinaryUser();
    if (!namespacesCountApartFor(user))
        GTEST_SKIP() << "the kernel counts a worker's threads with its user's other tasks here";
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());

    // The meeting: twenty files of three pages.
    ToolFolder meeting(TWX_CONV_WORKER);
    QStringList files;
    for (int file = 1; file <= 20; ++file)
        files << meeting.write(QStringLiteral("%1.twx2").arg(file), testfiles::picturedPages(3));
    meeting.giveTo(user);
    // Its worker starts before the other takes every thread: it was given its room first.
    const std::unique_ptr<QProcess> converting = meeting.start(files, meeting.path("out.pptx"), user);
    ASSERT_GT(stopAtItsFirstWorker(*converting, most), 0);

    ToolFolder taking("export LD_PRELOAD='" TWX_CONV_IDLE_MISBEHAVIOUR "' TWX_CONV_IDLE_MISBEHAVIOUR=threads "
                      "TWX_CONV_IDLE_AFTER=0\n"
                      "export ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"\n"
                      "exec '" TWX_CONV_WORKER "' \"$@\"\n",
                      true);
    const QString file = taking.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    taking.giveTo(user);
    const std::unique_ptr<QProcess> greedy = taking.start({file}, QStringLiteral("-"), user);
    const pid_t greedyWorker = stopAtItsFirstWorker(*greedy, most);
    ASSERT_GT(greedyWorker, 0);
    ASSERT_TRUE(lookUntil([&] { return hasThreadNamed(greedyWorker, kThreadsTaken); }, most));
    // The room the docs give a worker.
    EXPECT_LE(std::stoull(statusValue(greedyWorker, "Threads")), 64u);

    ::kill(static_cast<pid_t>(converting->processId()), SIGCONT);
    ASSERT_TRUE(converting->waitForFinished(static_cast<int>(most.count()) * 4));
    const QStringList figures = QString::fromLocal8Bit(converting->readAllStandardOutput()).trimmed().split(' ');
    const QString errors = QString::fromLocal8Bit(converting->readAllStandardError());
    EXPECT_EQ(converting->exitCode(), 0) << errors.toStdString();
    ASSERT_EQ(figures.size(), 8) << errors.toStdString();
    EXPECT_EQ(figures[6], "1") << "presentations";
    EXPECT_EQ(figures[7], "0") << "files left out: " << errors.toStdString();
    QFile written(meeting.path("out.pptx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(testfiles::slideCount(testfiles::readZip(written.readAll())), 20 * 3);

    // Its worker dies with it.
    greedy->kill();
    greedy->waitForFinished();
}

} // namespace worker_thread_room_test
