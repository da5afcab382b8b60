// One instance per user: a later start hands its arguments to the first and ends.
#include "Model/Driver/single_instance_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// When this variable holds a guard name, the probe test runs as a helper process instead of
// skipping.
constexpr const char* kProbeVariable = "ZT_SINGLE_INSTANCE_PROBE";

QString uniqueName()
{
    // A random name per test, so tests and parallel runs never share a lock file or socket.
    return QStringLiteral("zt-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TEST(SingleInstanceGuard, LaterStartHandsItsArgumentsToTheFirst)
{
    const QString name = uniqueName();
    QList<QStringList> received;
    SingleInstanceGuard first;
    // true marks the first instance, whose callback then receives the arguments of each later
    // start.
    ASSERT_TRUE(first.ensureSingleInstance({}, name, [&](const QStringList& args) { received.append(args); }));

    SingleInstanceGuard second;
    // The list holds spaces, non-ASCII characters and an empty string, all of which must arrive
    // unchanged.
    const QStringList arguments{QStringLiteral("--open"), QStringLiteral("C:\\Users\\Ada Lovelace\\b ä.twx2"), {}};
    bool secondCalled = false;
    // A later start returns false, and its own callback is never called.
    EXPECT_FALSE(second.ensureSingleInstance(arguments, name, [&](const QStringList&) { secondCalled = true; }));

    // qWaitFor runs the event loop, which the first guard needs in order to accept and read the
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QList<QStringList>{arguments});
    EXPECT_FALSE(secondCalled);

    // Every later start is heard, not only the first.
    SingleInstanceGuard third;
    // A later start may pass a null callback.
    EXPECT_FALSE(third.ensureSingleInstance({}, name, nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    // An empty argument list still arrives, as an empty list.
    EXPECT_EQ(received.last(), QStringList());
}

#if !defined(Q_OS_WIN)
TEST(SingleInstanceGuard, SocketLeftByACrashedInstanceDoesNotBlockTheNextStart)
{
    const QString name = uniqueName();
    // What a crashed instance leaves: the socket file with nobody listening.
    {
        // Creating a plain file at the socket path reproduces what a crashed server leaves behind.
        QFile stale(SingleInstanceGuard::serverName(name));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstanceGuard guard;
    // The guard must take over the name despite the stale file.
    EXPECT_TRUE(guard.ensureSingleInstance({}, name, nullptr));

    SingleInstanceGuard later;
    // The takeover has to leave a working server, which refuses the next start.
    EXPECT_FALSE(later.ensureSingleInstance({}, name, nullptr)) << "the new instance serves the name";
}

TEST(SingleInstanceGuard, TheSocketIsInTheUsersRuntimeFolderNotTheSharedTemporaryOne)
{
    const QString name = uniqueName();
    SingleInstanceGuard guard;
    ASSERT_TRUE(guard.ensureSingleInstance({}, name, nullptr));
    const QFileInfo socket(SingleInstanceGuard::serverName(name));
    EXPECT_TRUE(socket.exists());
    // The socket lies in the user's runtime folder and nothing of that name lies in the temporary
    // folder.
    EXPECT_EQ(socket.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(name)));
    // Only its user may reach it.
    EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}
#endif

TEST(SingleInstanceGuard, AStartThatCannotReachTheRunningInstanceWithinASecondEnds)
{
    const QString name = uniqueName();
    // A running instance that holds the name but does not answer (hung, or not serving yet).
    QLockFile running(SingleInstanceGuard::lockFilePath(name));
    // A timeout of 0 takes the lock without waiting.
    ASSERT_TRUE(running.tryLock(0));

    QElapsedTimer timer;
    timer.start();
    SingleInstanceGuard later;
    EXPECT_FALSE(later.ensureSingleInstance({QStringLiteral("x")}, name, nullptr)) << "no second instance";
    // The start gives up after about one second of retrying, well before five.
    EXPECT_GE(timer.elapsed(), 900) << "it tried for a second";
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(SingleInstanceGuard, TheNameIsFreeAgainOnceTheFirstInstanceHasGone)
{
    const QString name = uniqueName();
    {
        // Destroying the guard at the end of this scope releases both the lock and the server.
        SingleInstanceGuard first;
        ASSERT_TRUE(first.ensureSingleInstance({}, name, nullptr));
    }
    SingleInstanceGuard next;
    EXPECT_TRUE(next.ensureSingleInstance({}, name, nullptr));
}

#if !defined(Q_OS_WIN)
// Several processes of this test program run the guard at the same moment; each prints
// what it became, and the first prints every later start it hears until told to stop.
TEST(SingleInstanceGuardProbe, RunsOnlyWhenStartedByTheProcessTest)
{
    const QString name = qEnvironmentVariable(kProbeVariable);
    if (name.isEmpty())
        GTEST_SKIP() << "a helper process of SingleInstanceGuard.StartsAtTheSameMomentLeaveExactlyOneInstance";
    // Set once a later start sends exactly the single argument "stop".
    bool stop = false;
    SingleInstanceGuard guard;
    // Each probe sends its own pid, so the first instance's output shows which start reached it.
    const bool first = guard.ensureSingleInstance({QString::number(QCoreApplication::applicationPid())}, name,
                                                  [&](const QStringList& arguments) {
                                                      // Flushed at once, because the parent test reads
                                                      // this output while the probe is still running.
                                                      std::printf("probe:later %s\n", qPrintable(arguments.join(' ')));
                                                      std::fflush(stdout);
                                                      stop = arguments == QStringList{QStringLiteral("stop")};
                                                  });
    std::printf(first ? "probe:first\n" : "probe:second\n");
    std::fflush(stdout);
    if (first)
        (void)QTest::qWaitFor([&] { return stop; }, 60000);
}

TEST(SingleInstanceGuard, StartsAtTheSameMomentLeaveExactlyOneInstance)
{
    const QString name = uniqueName();
    // Restarts this test program, filtered to the probe test, with the shared name in its
    // environment.
    const auto launch = [&name] {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kProbeVariable), name);
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=SingleInstanceGuardProbe.*")});
        return process;
    };
    const auto output = [](QProcess& process) { return QString::fromUtf8(process.readAllStandardOutput()); };

    constexpr int kStarts = 4;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(launch());
    const auto running = [&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    // All probes start together; every one but the first instance should exit soon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() <= 1; }, 30000));
    ASSERT_EQ(running(), 1) << "exactly one instance stays";

    QProcess* first = nullptr;
    for (const auto& process : starts) {
        // The one process still running is the first instance; all others must have exited
        // normally, with code 0, saying second.
        if (process->state() != QProcess::NotRunning) {
            first = process.get();
            continue;
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(output(*process).contains(QStringLiteral("probe:second\n")));
    }
    ASSERT_NE(first, nullptr);
    QString heard;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll drains the output that has arrived so far and adds it to what was read
            // before.
            heard += output(*first);
            // Each of the kStarts - 1 later probes has to be heard by the first.
            return heard.count(QStringLiteral("probe:later ")) == kStarts - 1;
        },
        10000))
        << heard.toStdString();
    EXPECT_TRUE(heard.contains(QStringLiteral("probe:first\n")));

    // The instance crashes: what it leaves behind does not keep the next start out.
    first->kill();
    first->waitForFinished();
    // A start after the crash must become the first instance.
    auto next = launch();
    QString said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += output(*next);
            return said.contains(QStringLiteral("probe:"));
        },
        30000));
    EXPECT_TRUE(said.contains(QStringLiteral("probe:first\n"))) << said.toStdString();

    // The test itself acts as a later start that sends "stop", which ends the probe's wait; exit
    // code 0 shows the probe test passed.
    SingleInstanceGuard stopper;
    ASSERT_FALSE(stopper.ensureSingleInstance({QStringLiteral("stop")}, name, nullptr));
    EXPECT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(next->exitCode(), 0);
}
#endif

TEST(SingleInstanceGuard, OnlyArraysOfStringsAreArguments)
{
    // A JSON array of strings decodes to the same list.
    EXPECT_EQ(SingleInstanceGuard::decodeArguments(R"(["a","b c"])"), QStringList({"a", "b c"}));
    EXPECT_EQ(SingleInstanceGuard::decodeArguments("[]"), QStringList());
    // Empty input, a non-array, an array holding a non-string, and truncated JSON all give
    // nullopt.
    for (const char* bad : {"", "{}", "[1]", "[\"a\",null]", "\"a\"", "[\"a\""})
        EXPECT_EQ(SingleInstanceGuard::decodeArguments(bad), std::nullopt) << bad;
    const QStringList args{QStringLiteral("\"quoted\""), QStringLiteral("ü")};
    // Quotes and non-ASCII text survive an encode followed by a decode.
    EXPECT_EQ(SingleInstanceGuard::decodeArguments(SingleInstanceGuard::encodeArguments(args)), args);
}

TEST(SingleInstanceGuard, MessageThatIsNoArgumentListIsIgnored)
{
    const QString name = uniqueName();
    int calls = 0;
    SingleInstanceGuard first;
    ASSERT_TRUE(first.ensureSingleInstance({}, name, [&](const QStringList&) { ++calls; }));
    QLocalSocket socket;
    socket.connectToServer(SingleInstanceGuard::serverName(name));
    ASSERT_TRUE(socket.waitForConnected(2000));
    // A raw message that is not an argument list must not reach the callback.
    socket.write("not json");
    socket.flush();
    socket.disconnectFromServer();
    // Gives the first guard time to read and reject the message.
    QTest::qWait(200);
    EXPECT_EQ(calls, 0);
}
