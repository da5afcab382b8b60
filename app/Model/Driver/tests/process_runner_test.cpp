/*
 * Runs /bin/sh with short scripts to test ProcessRunner. The awaited task gives the program's exit
 * code, each argument arrives unsplit, and run returns while the program still runs. Start
 * failures throw ProcessStartError, either when the task is awaited or straight from
 * startDetached. dispose kills the remembered process, and a failed start leaves that process as
 * it was.
 */
#include "Model/Driver/process_runner.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

TEST(ProcessRunnerTest, ReturnsTheExitCode)
{
    // Codes 0, 3 and 255 cover success, an ordinary failure and the largest 8-bit exit status;
    // each code gets a fresh runner.
    for (int code : {0, 3, 255}) {
        ProcessRunner runner;
        EXPECT_EQ(waitForTask(runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("exit %1").arg(code)})), code);
    }
}

TEST(ProcessRunnerTest, EachArgumentArrivesWhole)
{
    ProcessRunner runner;
    const QString script = QStringLiteral(
        "test \"$#\" -eq 3 && test \"$1\" = 'https://x/?LangId=01&AppId=0111' && test \"$2\" = 'C:\\Program Files\\a b' "
        "&& test \"$3\" = '\"quoted\" & %PATH%'");
    // With -c, the word after the script becomes $0 ("sh") and the next three become $1 to $3. The
    // script exits 0 only if there are exactly three arguments and each matches byte for byte
    // despite its &, ?, spaces, backslashes, quotes and %.
    EXPECT_EQ(waitForTask(runner.run(kShell, {QStringLiteral("-c"), script, QStringLiteral("sh"),
                                              QStringLiteral("https://x/?LangId=01&AppId=0111"),
                                              QStringLiteral("C:\\Program Files\\a b"),
                                              QStringLiteral("\"quoted\" & %PATH%")})),
              0);
}

TEST(ProcessRunnerTest, WaitingLeavesTheEventLoopRunning)
{
    ProcessRunner runner;
    QElapsedTimer clock;
    clock.start();
    // A run that waited for the program would return after its 30 s.
    auto task = runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 30")});
    EXPECT_FALSE(task.isReady());
    EXPECT_LT(clock.elapsed(), 1000) << "run must return to the caller while the program runs";

    bool timerFired = false;
    // A zero-delay timer fires only when control returns to the event loop, so timerFired shows
    // that waitForTask kept the loop running.
    QTimer::singleShot(0, [&] { timerFired = true; });
    runner.dispose();
    waitForTask(std::move(task));
    EXPECT_TRUE(timerFired);
}

TEST(ProcessRunnerTest, StartFailureKeepsTheEarlierProcessForDispose)
{
    ProcessRunner runner;
    runner.dispose(); // nothing started yet: nothing happens

    auto longRunning = runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 30")});
    // A missing program fails after start() returns, an empty name at once.
    for (const QString& program : {QStringLiteral("/nonexistent/program"), QString()})
        EXPECT_THROW(waitForTask(runner.run(program, {})), ProcessStartError) << program.toStdString();

    QElapsedTimer clock;
    clock.start();
    runner.dispose(); // kills the sleeping shell, which is still the remembered process
    waitForTask(std::move(longRunning));
    // This is far below the 30 s sleep, so the task ended through the kill.
    EXPECT_LT(clock.elapsed(), 10000);
    runner.dispose(); // forgotten: nothing left to kill
}

} // namespace

TEST(ProcessRunnerTest, DetachedStartOutlivesTheRunnerAndReportsAStartFailure)
{
    const QString marker =
        QDir::temp().filePath(QStringLiteral("zt_detached_%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(marker);
    {
        ProcessRunner runner;
        // The marker path becomes $0, and the shell touches it 0.2 s later, after the runner has
        // already been destroyed.
        runner.startDetached(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 0.2; touch \"$0\""), marker});
    }
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(marker) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    QFile::remove(marker);

    ProcessRunner runner;
    EXPECT_THROW(runner.startDetached(QStringLiteral("/nonexistent/program"), {}), ProcessStartError);
}
