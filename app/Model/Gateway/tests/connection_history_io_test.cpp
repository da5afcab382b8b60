#include "Model/Gateway/connection_history_io.h"
#include "Model/Gateway/tests/scripted_support_directory_io.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

ConnectionHistoryInfo entry(const QString& name, const QString& ip, const QString& uniq, bool manual = true)
{
    ConnectionHistoryInfo info;
    info.pjName = name;
    info.ipAddress = ip;
    info.uniqInfo = uniq;
    info.isConnectedManual = manual;
    info.lastConnectionDate = QStringLiteral("03/07 24:12");
    return info;
}

ConnectionHistoryInfo pinned(ConnectionHistoryInfo info, int pinIndex)
{
    return info.copyWith(std::nullopt, std::nullopt, true, pinIndex);
}

QStringList names(const QList<ConnectionHistoryInfo>& list)
{
    QStringList out;
    for (const auto& e : list)
        out.append(e.pjName);
    return out;
}

class ConnectionHistoryIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::setSink([this](Logger::Level level, std::string_view, std::string_view message) {
            if (level == Logger::Level::error)
                errors.append(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
        });
    }
    void TearDown() override { Logger::setSink({}); }

    std::shared_ptr<ScriptedSupportDirectoryIO> file = std::make_shared<ScriptedSupportDirectoryIO>();
    ConnectionHistoryIO io{file, Logger("test")};
    QStringList errors;
};

TEST_F(ConnectionHistoryIOTest, AddReplacesOnlyTheSameProjector)
{
    const QList<ConnectionHistoryInfo> stored{
        entry("A", "10.0.0.1", "00-00-00-aa-aa-aa"),
        entry("B", "10.0.0.2", "00-00-00-bb-bb-bb"),
        entry("C", "10.0.0.3", "00-00-00-cc-cc-cc"),
    };
    struct Case {
        const char* what;
        ConnectionHistoryInfo added;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"same name and address, found on the network", entry("A", "10.0.0.1", "11-11-11-11-11-11", true),
         {"A", "B", "C"}},
        {"same name and address, found on its access point", entry("A", "10.0.0.1", "11-11-11-11-11-11", false),
         {"A", "A", "B", "C"}},
        {"same unique information, another name", entry("X", "10.0.0.9", "00-00-00-bb-bb-bb"),
         {"X", "A", "B", "C"}},
        {"same name and unique information", entry("B", "10.0.0.9", "00-00-00-bb-bb-bb", false), {"B", "A", "C"}},
    };
    for (const Case& c : cases) {
        auto result = io.addConnectionHistoryInfo(stored, c.added);
        EXPECT_EQ(names(result), c.expected) << c.what;
        EXPECT_EQ(result.first(), c.added.copyWith(0)) << c.what;
        for (qsizetype i = 0; i < result.size(); ++i)
            EXPECT_EQ(result[i].index, i) << c.what;
    }
}

TEST_F(ConnectionHistoryIOTest, AddRemovesEveryMatchingEntry)
{
    const QList<ConnectionHistoryInfo> stored{
        entry("A", "10.0.0.1", "00-00-00-aa-aa-aa"),
        entry("B", "10.0.0.2", "00-00-00-bb-bb-bb"),
        entry("A", "10.0.0.7", "00-00-00-ff-ff-ff"),
    };
    auto result = io.addConnectionHistoryInfo(stored, entry("A", "10.0.0.1", "00-00-00-ff-ff-ff"));
    EXPECT_EQ(names(result), (QStringList{"A", "B"}));
}

TEST_F(ConnectionHistoryIOTest, FullListDropsTheOldestUnpinnedEntryOnly)
{
    QList<ConnectionHistoryInfo> stored;
    for (int i = 0; i < 30; ++i)
        stored.append(entry(QString::number(i), "10.0.1." + QString::number(i), "u" + QString::number(i)));
    stored[28] = pinned(stored[28], 0);
    stored[29] = pinned(stored[29], 1);

    auto result = io.addConnectionHistoryInfo(stored, entry("new", "10.0.2.1", "n"));
    ASSERT_EQ(result.size(), 30);
    EXPECT_FALSE(names(result).contains(QStringLiteral("27")));
    EXPECT_EQ(names(result).mid(28), (QStringList{"28", "29"}));

    QList<ConnectionHistoryInfo> allPinned;
    for (const auto& e : stored)
        allPinned.append(pinned(e, 0));
    EXPECT_EQ(io.addConnectionHistoryInfo(allPinned, pinned(entry("new", "10.0.2.1", "n"), 0)).size(), 31)
        << "nothing unpinned to drop";
}

TEST_F(ConnectionHistoryIOTest, UnpinningShiftsHigherPinsDownAndKeepsIndexes)
{
    QList<ConnectionHistoryInfo> stored;
    for (int i = 0; i < 4; ++i)
        stored.append(pinned(entry(QString::number(i), "10.0.0." + QString::number(i), "u" + QString::number(i)), i)
                          .copyWith(10 + i));
    stored.append(entry("free", "10.0.0.9", "u9").copyWith(14));

    auto unpin = stored[1].copyWith(std::nullopt, std::nullopt, false, -1);
    auto result = io.updateConnectionHistoryList(stored, unpin, true, 1);
    std::vector<int> pins;
    for (const auto& e : result)
        pins.push_back(e.pinIndex);
    EXPECT_EQ(pins, (std::vector<int>{0, -1, 1, 2, -1}));
    EXPECT_FALSE(result[1].isPinned);
    for (qsizetype i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i].index, 10 + i);

    auto renamed = io.updateConnectionHistoryList(stored, stored[4].copyWith(std::nullopt, QStringLiteral("Hall")),
                                                  false, 100);
    EXPECT_EQ(renamed[4].nickname, QStringLiteral("Hall"));
    EXPECT_EQ(renamed.mid(0, 4), stored.mid(0, 4));
}

TEST_F(ConnectionHistoryIOTest, WritesTheCompactArrayInFieldOrder)
{
    auto e = entry("\u4f1a\u8b70\u5ba4 \"A\"", "10.0.0.1", "00-1a-ff-01-02-03");
    e.nickname = QStringLiteral("back\\slash");
    e = pinned(e, 2);
    QCoro::waitFor(io.setConnectionHistory({e}));
    EXPECT_EQ(file->text,
              QStringLiteral("[{\"index\":0,\"pjName\":\"\u4f1a\u8b70\u5ba4 \\\"A\\\"\",\"lastConnectionDate\":\"03/07 24:12\","
                             "\"ipAddress\":\"10.0.0.1\",\"ssid\":\"\",\"uniqInfo\":\"00-1a-ff-01-02-03\","
                             "\"nickname\":\"back\\\\slash\",\"isConnectedManual\":true,\"isPinned\":true,"
                             "\"pinIndex\":2}]"));
    EXPECT_EQ(QCoro::waitFor(io.getConnectionHistory()), QList<ConnectionHistoryInfo>{e});

    file->failWrite = true;
    QCoro::waitFor(io.setConnectionHistory({}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Failed to write Json: ")));
}

TEST_F(ConnectionHistoryIOTest, UnreadableContentIsAnEmptyHistory)
{
    const QString valid = QStringLiteral(
        "{\"index\":0.9,\"pjName\":\"A\",\"lastConnectionDate\":\"d\",\"ipAddress\":\"i\",\"ssid\":\"s\","
        "\"uniqInfo\":\"u\",\"nickname\":\"n\",\"isConnectedManual\":false,\"isPinned\":false,\"pinIndex\":-1,"
        "\"extra\":1}");
    struct Case {
        QString text;
        int entries;
        bool logged;
    };
    const std::vector<Case> cases{
        {QString(), 0, false},
        {QStringLiteral("{\"a\":1}"), 0, false},
        {QStringLiteral("   "), 0, true},
        {QStringLiteral("[") + valid, 0, true},
        {QStringLiteral("[") + QString(valid).remove(QStringLiteral("\"nickname\":\"n\",")) + "]", 0, true},
        {QStringLiteral("[") + QString(valid).replace(QStringLiteral("\"isPinned\":false"),
                                                      QStringLiteral("\"isPinned\":0")) + "]",
         0, true},
        {QStringLiteral("[1]"), 0, true},
        {QStringLiteral("[") + valid + "]", 1, false},
    };
    for (const Case& c : cases) {
        errors.clear();
        file->text = c.text;
        auto list = QCoro::waitFor(io.getConnectionHistory());
        EXPECT_EQ(list.size(), c.entries) << c.text.toStdString();
        EXPECT_EQ(!errors.isEmpty(), c.logged) << c.text.toStdString();
        if (c.logged && !errors.isEmpty()) {
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Failed to parse Json: ")));
        }
    }
    file->text = QStringLiteral("[") + valid + "]";
    EXPECT_EQ(QCoro::waitFor(io.getConnectionHistory()).at(0).index, 0) << "a fraction is dropped";
}

TEST_F(ConnectionHistoryIOTest, FailedInitIsLoggedAndReadsYieldNothing)
{
    file->failInit = true;
    file->failRead = true;
    QCoro::waitFor(io.init());
    EXPECT_TRUE(QCoro::waitFor(io.getConnectionHistory()).isEmpty());
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Failed to initialize support directory io: ")));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Failed to parse Json: ")));

    file->failInit = false;
    QCoro::waitFor(io.init());
    EXPECT_EQ(file->fileName, QStringLiteral("connection_history.json"));
}

} // namespace
