// The worker knows its parent: the converter names it as it starts the worker, and a worker whose
// parent is gone before it starts ends at once rather than run on unwatched.
#include "test_twx2_files.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_limits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace worker_parent_test {

std::vector<std::string> argumentsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

TEST(WorkerParent, TheConverterNamesItselfToTheWorkerAsItsParent)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    ToolFolder tool(TWX_CONV_TEST_WORKER);
    const QString file = tool.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    QProcessEnvironment sleeping;
    sleeping.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("sleep:a.twx2"));
    const std::unique_ptr<QProcess> parent = tool.start({file}, QStringLiteral("-"), ::getuid(), sleeping);
    const pid_t worker = awaitWorkerOf(*parent, most);
    ASSERT_GT(worker, 0);
    // Its arguments are there once its exec has laid them out, a moment after its name.
    std::vector<std::string> arguments;
    EXPECT_TRUE(lookUntil([&] { return !(arguments = argumentsOf(worker)).empty(); }, most));
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--parent=" + std::to_string(parent->processId())),
              arguments.end());
    parent->kill();
    parent->waitForFinished();
}

// The parent named is gone as the worker's first instruction runs: the worker, whose parent-death
// signal came too late to be sent, ends by itself.
TEST(WorkerParent, AWorkerWhoseParentIsGoneBeforeItStartsEndsAtOnce)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    // The worker comes to this process once its parent is gone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    std::string program = TWX_CONV_WORKER;
    std::string assets = std::string("ZT_ASSET_DIR=") + TWX_CONV_TEST_ASSET_DIR;
    const pid_t parent = ::fork();
    if (parent == 0) {
        const pid_t gone = ::getpid();
        std::string argument = "--parent=" + std::to_string(gone);
        const pid_t worker = ::fork();
        if (worker == 0) {
            while (::getppid() == gone)
                ::usleep(1000);
            ::dup2(input[0], STDIN_FILENO);
            const int nowhere = ::open("/dev/null", O_WRONLY);
            ::dup2(nowhere, STDOUT_FILENO);
            char* const arguments[] = {program.data(), argument.data(), nullptr};
            char* const environment[] = {assets.data(), nullptr};
            ::execve(program.c_str(), arguments, environment);
            ::_exit(127);
        }
        [[maybe_unused]] const ssize_t said = ::write(told[1], &worker, sizeof worker);
        ::_exit(0);
    }
    ::close(told[1]);
    ::close(input[0]);
    pid_t worker = 0;
    ASSERT_EQ(::read(told[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    ::close(told[0]);
    ::waitpid(parent, nullptr, 0);
    // Its input stays open: a worker that ran on would wait for files.
    const bool ended = waitWithoutTheEventLoopUntilEnded(worker, most);
    EXPECT_TRUE(ended) << "the worker ran on without its parent";
    if (!ended)
        ::kill(worker, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(worker, &status, 0), worker);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    ::close(input[1]);
}

} // namespace worker_parent_test
