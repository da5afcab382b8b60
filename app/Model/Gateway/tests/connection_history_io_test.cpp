/*
 * Tests ConnectionHistoryIO over a fake support directory whose file state the test can set and
 * inspect. The cases pin down the exact bytes written and how forgiving reading is. They check
 * that every file failure ends in a log line and an empty or unchanged result rather than an
 * exception, and they fix the list rules for adding, evicting and updating entries.
 */
#include "Model/Gateway/connection_history_io.h"
#include "testing/fake_support_directory_io.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace connection_history_io_test {

using History = QList<ConnectionHistoryInfo>;

// The file state is shared, so the test can preset and read what the store sees through its fake
// driver.
struct Fixture {
    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    ConnectionHistoryIO io{std::make_unique<FakeSupportDirectoryIO>(file), Logger("test")};
};

// An entry told apart by uniqInfo; the other fields are filler unless a case needs them.
ConnectionHistoryInfo entry(QString uniqInfo, QString pjName = "PJ", QString ipAddress = "10.0.0.1",
                            bool isConnectedManual = false, bool isPinned = false, int pinIndex = -1)
{
    // Fields in order: index, pjName, lastConnectionDate, ipAddress, ssid, uniqInfo, nickname,
    // isConnectedManual, isPinned, pinIndex.
    return {0, pjName, "01/01 24:00", ipAddress, "ssid", uniqInfo, "", isConnectedManual, isPinned, pinIndex};
}

QStringList uniqInfos(const History& history)
{
    QStringList ids;
    for (const auto& info : history)
        ids.append(info.uniqInfo);
    return ids;
}

TEST(ConnectionHistoryIOTest, FileIsWrittenByteForByte)
{
    const ConnectionHistoryInfo plain{
        0, "EB-L200", "03/07 24:12", "192.168.1.20", "DIRECT-AB12", "00:26:AB:01:02:03", "", true, false, -1};
    const ConnectionHistoryInfo special{
        1, "Pj \"A\" \\ /x", "12/31 23:59", "", "ä\tb\nc", "\x01\x1f\x7f", QString::fromUtf8("会議室 🎥 é"), false, true,
        3};
    const std::vector<std::tuple<const char*, History, QByteArray>> cases = {
        {"empty", {}, "[]"},
        {"plain",
         {plain},
         R"([{"index":0,"pjName":"EB-L200","lastConnectionDate":"03/07 24:12","ipAddress":"192.168.1.20",)"
         R"("ssid":"DIRECT-AB12","uniqInfo":"00:26:AB:01:02:03","nickname":"","isConnectedManual":true,)"
         R"("isPinned":false,"pinIndex":-1}])"},
        {"escapes and unicode",
         {special},
         R"([{"index":1,"pjName":"Pj \"A\" \\ /x","lastConnectionDate":"12/31 23:59","ipAddress":"",)"
         "\"ssid\":\"\xc3\xa4\\tb\\nc\",\"uniqInfo\":\"\\u0001\\u001f\x7f\","
         "\"nickname\":\"\xe4\xbc\x9a\xe8\xad\xb0\xe5\xae\xa4 \xf0\x9f\x8e\xa5 \xc3\xa9\",\"isConnectedManual\":false,"
         R"("isPinned":true,"pinIndex":3}])"},
        {"order kept",
         {plain, plain.copyWith(1, QString("B"))},
         R"([{"index":0,"pjName":"EB-L200","lastConnectionDate":"03/07 24:12","ipAddress":"192.168.1.20",)"
         R"("ssid":"DIRECT-AB12","uniqInfo":"00:26:AB:01:02:03","nickname":"","isConnectedManual":true,)"
         R"("isPinned":false,"pinIndex":-1},{"index":1,"pjName":"B","lastConnectionDate":"03/07 24:12",)"
         R"("ipAddress":"192.168.1.20","ssid":"DIRECT-AB12","uniqInfo":"00:26:AB:01:02:03","nickname":"",)"
         R"("isConnectedManual":true,"isPinned":false,"pinIndex":-1}])"},
    };
    for (const auto& [name, history, bytes] : cases) {
        Fixture f;
        waitForTask(f.io.init());
        waitForTask(f.io.setConnectionHistory(history));
        // Stop this case if no write happened, since the content is compared next.
        ASSERT_TRUE(f.file->content) << name;
        EXPECT_EQ(f.file->content->toUtf8(), bytes) << name;
        EXPECT_EQ(waitForTask(f.io.getConnectionHistory()), history) << name;
    }
}

TEST(ConnectionHistoryIOTest, ReadingIsLenientOnNumbersAndExtraKeys)
{
    Fixture f;
    f.file->content =
        R"([{"extra":[1],"pinIndex":2.9,"isPinned":true,"isConnectedManual":false,"nickname":"n",)"
        R"("uniqInfo":"u","ssid":"s","ipAddress":"i","lastConnectionDate":"d","pjName":"p","index":-1.5},)"
        R"({"index":1e0,"pjName":"q","lastConnectionDate":"","ipAddress":"","ssid":"","uniqInfo":"",)"
        R"("nickname":"","isConnectedManual":true,"isPinned":false,"pinIndex":-1}])";
    // Keys may come in any order and unknown keys are skipped; fractions are cut toward zero (2.9
    // gives 2, -1.5 gives -1) and 1e0 reads as 1.
    const History expected = {{-1, "p", "d", "i", "s", "u", "n", false, true, 2},
                              {1, "q", "", "", "", "", "", true, false, -1}};
    EXPECT_EQ(waitForTask(f.io.getConnectionHistory()), expected);
}

TEST(ConnectionHistoryIOTest, UnusableFileIsAnEmptyHistory)
{
    const QString valid = R"({"index":0,"pjName":"p","lastConnectionDate":"d","ipAddress":"i","ssid":"s",)"
                          R"("uniqInfo":"u","nickname":"n","isConnectedManual":true,"isPinned":false,"pinIndex":-1})";

    struct Case {
        const char* name;
        std::optional<QString> content; // none: the read fails
        bool logged;
    };
    // A file that is empty or holds a lone object or number is silently an empty history. Blanks,
    // broken or overly deep JSON and a failed read each log one parse line; the deep case nests
    // 100000 arrays inside the list.
    const std::vector<Case> cases = {
        {"empty", QString(), false},
        {"object", R"({"index":0})", false},
        {"number", "7", false},
        {"blanks", "  \n ", true},
        {"truncated", "[" + valid, true},
        {"too deep", "[" + valid + "," + QString(100000, '[') + QString(100000, ']') + "]", true},
        {"unreadable", std::nullopt, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.file->content = c.content;
        // A case without content makes the fake's read fail instead.
        f.file->failRead = !c.content;
        ErrorLogCapture log;
        EXPECT_TRUE(waitForTask(f.io.getConnectionHistory()).isEmpty()) << c.name;
        ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_EQ(log.lines[0].rfind("Failed to parse Json: ", 0), 0u) << c.name;
        }
        // Reading never rewrites the file, not even an unusable one.
        EXPECT_EQ(f.file->content, c.content) << c.name;
    }
}

TEST(ConnectionHistoryIOTest, AMalformedEntryIsDroppedAndTheOthersKept)
{
    const QString valid = R"({"index":0,"pjName":"p","lastConnectionDate":"d","ipAddress":"i","ssid":"s",)"
                          R"("uniqInfo":"u","nickname":"n","isConnectedManual":true,"isPinned":false,"pinIndex":-1})";
    QString second = valid;
    second.replace(R"("uniqInfo":"u")", R"("uniqInfo":"v")");
    const auto malformed = [&](const char* from, const char* to) {
        QString text = valid;
        text.replace(QLatin1String(from), QLatin1String(to));
        return text;
    };
    // Each case spoils one entry between two valid ones: a missing key, a text flag, an index of
    // 1e20 beyond int range, a null name, or a non-object.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"no nickname", malformed(R"("nickname":"n",)", "")},
        {"text flag", malformed(R"("isPinned":false)", R"("isPinned":"false")")},
        {"index out of range", malformed(R"("index":0)", R"("index":1e20)")},
        {"null name", malformed(R"("pjName":"p")", R"("pjName":null)")},
        {"not an object", "[]"},
    };
    for (const auto& [name, bad] : cases) {
        Fixture f;
        f.file->content = "[" + valid + "," + bad + "," + second + "]";
        ErrorLogCapture log;
        // Only the bad entry is dropped; the neighbours on both sides survive in order, and the
        // drop costs one log line.
        EXPECT_EQ(uniqInfos(waitForTask(f.io.getConnectionHistory())), QStringList({"u", "v"})) << name;
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_EQ(log.lines[0].rfind("Failed to parse Json: ", 0), 0u) << name;
    }
}

TEST(ConnectionHistoryIOTest, FileFailuresAreLoggedNotRaised)
{
    Fixture f;
    f.file->failWrite = true;
    ErrorLogCapture log;
    // A failed write is swallowed after one log line; awaiting the task must not throw.
    waitForTask(f.io.setConnectionHistory({entry("a")}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Failed to write Json: ", 0), 0u);
}

TEST(ConnectionHistoryIOTest, InitCreatesTheEmptyFileOrLogsItsFailure)
{
    Fixture f;
    waitForTask(f.io.init());
    // init names the file and creates it empty, and that empty file reads as an empty history.
    EXPECT_EQ(f.file->fileName, "connection_history.json");
    EXPECT_EQ(f.file->content, QString());
    EXPECT_TRUE(waitForTask(f.io.getConnectionHistory()).isEmpty());

    struct FailingInit : FakeSupportDirectoryIO {
        using FakeSupportDirectoryIO::FakeSupportDirectoryIO;
        // An init that throws stands for a directory that cannot be set up.
        QCoro::Task<> init(QString) override { throw GeneralException("Failed to create file: denied"); }
    };
    ConnectionHistoryIO failing(std::make_unique<FailingInit>(std::make_shared<FakeFileState>()), Logger("test"));
    ErrorLogCapture log;
    waitForTask(failing.init());
    ASSERT_EQ(log.lines.size(), 1u);
    // The driver's message follows a fixed prefix, with nothing else in the line.
    EXPECT_EQ(log.lines[0], "Failed to initialize support directory io: Failed to create file: denied");
}

TEST(ConnectionHistoryIOTest, AddReplacesTheSameProjectorOnly)
{
    struct Case {
        const char* name;
        History stored;
        ConnectionHistoryInfo added;
        QStringList expected;
    };
    // From the cases, a stored entry is removed when its name matches exactly, case included, and
    // either its uniqInfo matches or the new entry is manual and its address matches. The stored
    // entry's own manual flag plays no part, and in every case the new entry comes first.
    const std::vector<Case> cases = {
        {"manual search matches by name and address",
         {entry("a"), entry("b", "PJ", "10.0.0.9")},
         entry("n", "PJ", "10.0.0.1", true),
         {"n", "b"}},
        {"access point search ignores the address",
         {entry("a"), entry("b", "PJ", "10.0.0.9")},
         entry("n", "PJ", "10.0.0.1", false),
         {"n", "a", "b"}},
        {"only the new entry's manual flag counts",
         {entry("a", "PJ", "10.0.0.1", true)},
         entry("n", "PJ", "10.0.0.1", false),
         {"n", "a"}},
        {"same id, same name", {entry("x"), entry("a")}, entry("a", "PJ", "10.9.9.9"), {"a", "x"}},
        {"same id, other name", {entry("a", "Other")}, entry("a"), {"a", "a"}},
        {"name compares with case", {entry("a", "pj")}, entry("a", "PJ", "10.0.0.1", true), {"a", "a"}},
        {"two stored entries match",
         {entry("a"), entry("x", "PJ", "10.0.0.2"), entry("n", "PJ", "10.0.0.3")},
         entry("n", "PJ", "10.0.0.1", true),
         {"n", "x"}},
    };
    // One fixture for all cases; each case passes its own stored list in.
    Fixture f;
    for (const auto& c : cases) {
        const History result = f.io.addConnectionHistoryInfo(c.stored, c.added);
        EXPECT_EQ(uniqInfos(result), c.expected) << c.name;
        EXPECT_EQ(result.front().pjName, c.added.pjName) << c.name;
        EXPECT_EQ(result.front().ipAddress, c.added.ipAddress) << c.name;
    }
}

TEST(ConnectionHistoryIOTest, AddEvictsTheOldestUnpinnedEntryAndRenumbers)
{
    Fixture f;
    History full;
    // Thirty entries with indexes 7 to 36; the last two are pinned, so the oldest unpinned entry
    // is the one with uniqInfo 27.
    for (int i = 0; i < 30; ++i)
        full.append(entry(QString::number(i)).copyWith(i + 7));
    full[28] = full[28].copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, 0);
    full[29] = full[29].copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, 1);

    // The pinned new entry makes 31, one more than the 30 the result is held to, so uniqInfo 27
    // goes and positions 27 to 29 hold 26, 28 and 29.
    const History result = f.io.addConnectionHistoryInfo(
        full, entry("new").copyWith(99, {}, {}, {}, {}, {}, QString("nick"), {}, true, 2));
    ASSERT_EQ(result.size(), 30);
    // The new entry keeps its nickname and pin, but its index is rewritten to 0, and every index
    // becomes its position.
    EXPECT_EQ(result[0], entry("new").copyWith(0, {}, {}, {}, {}, {}, QString("nick"), {}, true, 2));
    EXPECT_FALSE(uniqInfos(result).contains("27"));
    EXPECT_EQ(uniqInfos(result).mid(27), (QStringList{"26", "28", "29"}));
    for (int i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i].index, i);
    EXPECT_EQ(full[0].index, 7) << "the caller's list stays as it was";

    // Every entry pinned, the new one too: nothing goes, the list grows.
    History pinned;
    for (int i = 0; i < 30; ++i)
        pinned.append(entry(QString::number(i)).copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, 0));
    const auto pinnedNew = entry("new").copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, 1);
    EXPECT_EQ(f.io.addConnectionHistoryInfo(pinned, pinnedNew).size(), 31);

    // A list already longer than the limit loses only one entry per add.
    History longer;
    for (int i = 0; i < 33; ++i)
        longer.append(entry(QString::number(i)));
    // 33 plus the new one is 34, and one eviction brings it back to 33, not down to 30.
    EXPECT_EQ(f.io.addConnectionHistoryInfo(longer, entry("new")).size(), 33);
}

TEST(ConnectionHistoryIOTest, UpdateCopiesNicknameAndPinAndShiftsHigherPinsOnUnpin)
{
    Fixture f;
    const History pins = {
        entry("a", "PJ", "10.0.0.1", false, true, 0).copyWith(5),
        entry("b", "PJ", "10.0.0.2", false, true, 1).copyWith(3),
        entry("c", "PJ", "10.0.0.3", false, true, 2),
        entry("d", "PJ", "10.0.0.4", false, true, 3),
        entry("e"),
    };
    // Same uniqInfo as b but another address and date, a new nickname, and the pin cleared.
    const ConnectionHistoryInfo unpinB =
        entry("b", "PJ", "other", false, false, -1).copyWith({}, {}, QString("later"), {}, {}, {}, QString("Lab"));
    // Called with true and 1, every pin above 1 moves down one: c goes from 2 to 1 and d from 3 to
    // 2, while a stays 0 and e stays unpinned.
    const History unpinned = f.io.updateConnectionHistoryList(pins, unpinB, true, 1);
    std::vector<int> pinIndexes;
    for (const auto& info : unpinned)
        pinIndexes.push_back(info.pinIndex);
    EXPECT_EQ(pinIndexes, (std::vector{0, -1, 1, 2, -1}));
    // The matched entry takes only nickname and pin; index, date and address stay.
    EXPECT_EQ(unpinned[1], pins[1].copyWith({}, {}, {}, {}, {}, {}, QString("Lab"), {}, false, -1));
    EXPECT_EQ(unpinned[0].index, 5);

    // A nickname change or a pin does not shift the others.
    const History renamed = f.io.updateConnectionHistoryList(
        pins, pins[4].copyWith({}, {}, {}, {}, {}, {}, QString("Hall"), {}, true, 4), false, 100);
    // Called with false and 100, entries a to d come back unchanged, while e takes nickname Hall
    // and pin 4.
    EXPECT_EQ(renamed.mid(0, 4), pins.mid(0, 4));
    EXPECT_EQ(renamed[4].nickname, "Hall");
    EXPECT_EQ(renamed[4].pinIndex, 4);
}

} // namespace connection_history_io_test
