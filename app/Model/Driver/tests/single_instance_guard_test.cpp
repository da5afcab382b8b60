// One instance per user: a later start hands its arguments to the first and ends.
#include "Model/Driver/single_instance_guard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QUuid>

namespace {

QString uniqueName()
{
    return QStringLiteral("zt-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TEST(SingleInstanceGuard, LaterStartHandsItsArgumentsToTheFirst)
{
    const QString name = uniqueName();
    QList<QStringList> received;
    SingleInstanceGuard first;
    ASSERT_TRUE(first.ensureSingleInstance({}, name, [&](const QStringList& args) { received.append(args); }));

    SingleInstanceGuard second;
    const QStringList arguments {QStringLiteral("--open"), QStringLiteral("C:\\Users\\Ada Lovelace\\b ä.twx2"), {}};
    bool secondCalled = false;
    EXPECT_FALSE(second.ensureSingleInstance(arguments, name, [&](const QStringList&) { secondCalled = true; }));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QList<QStringList>{arguments});
    EXPECT_FALSE(secondCalled);

    // Every later start is heard, not only the first.
    SingleInstanceGuard third;
    EXPECT_FALSE(third.ensureSingleInstance({}, name, nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received.last(), QStringList());
}

#if !defined(Q_OS_WIN)
TEST(SingleInstanceGuard, SocketLeftByACrashedInstanceDoesNotBlockTheNextStart)
{
    const QString name = uniqueName();
    // What a crashed instance leaves: the socket file with nobody listening.
    const QString path = QDir::temp().filePath(name);
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstanceGuard guard;
    EXPECT_TRUE(guard.ensureSingleInstance({}, name, nullptr));

    SingleInstanceGuard later;
    EXPECT_FALSE(later.ensureSingleInstance({}, name, nullptr)) << "the new instance serves the name";
}
#endif

TEST(SingleInstanceGuard, OnlyArraysOfStringsAreArguments)
{
    EXPECT_EQ(SingleInstanceGuard::decodeArguments(R"(["a","b c"])"), QStringList({"a", "b c"}));
    EXPECT_EQ(SingleInstanceGuard::decodeArguments("[]"), QStringList());
    for (const char* bad : {"", "{}", "[1]", "[\"a\",null]", "\"a\"", "[\"a\""})
        EXPECT_EQ(SingleInstanceGuard::decodeArguments(bad), std::nullopt) << bad;
    const QStringList args {QStringLiteral("\"quoted\""), QStringLiteral("ü")};
    EXPECT_EQ(SingleInstanceGuard::decodeArguments(SingleInstanceGuard::encodeArguments(args)), args);
}

TEST(SingleInstanceGuard, MessageThatIsNoArgumentListIsIgnored)
{
    const QString name = uniqueName();
    int calls = 0;
    SingleInstanceGuard first;
    ASSERT_TRUE(first.ensureSingleInstance({}, name, [&](const QStringList&) { ++calls; }));
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("not json");
    socket.flush();
    socket.disconnectFromServer();
    QTest::qWait(200);
    EXPECT_EQ(calls, 0);
}
