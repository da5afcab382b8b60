// The history list model over the real history store on an in-memory file: display order,
// the 30-row and four-pin limits, and what reaches the store.
#include "Model/Gateway/connection_history_io.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "UI/ViewModel/connection_history_list_manager.h"
#include "Utility/service_locator.h"
#include "testing/fake_analytics.h"
#include "testing/fake_app_option.h"
#include "testing/fake_support_directory_io.h"
#include "testing/manual_clock.h"
#include "testing/scripted_connection_dialogs.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace connection_history_list_manager_test {

// Builds a stored entry whose address and other texts come from its index, for example index 2
// gives an address ending in ".3". A pinIndex of -1 means unpinned, as the pin list read back from
// the file shows.
ConnectionHistoryInfo stored(int index, const QString& name, bool isPinned = false, int pinIndex = -1)
{
    return {index,
            name,
            "12/14 10:00",
            "10.0.0." + QString::number(index + 1),
            "AP-" + name,
            "00-1a-ff-00-00-" + QString::number(index),
            "",
            true,
            isPinned,
            pinIndex};
}

// The ssid follows the same "AP-" plus name pattern as the stored entries.
PjInfoPtr projector(const QString& name, const QString& ip, const QString& uniqInfo, bool manual = true)
{
    auto pj = std::make_shared<PjInfo>();
    pj->name = name;
    pj->ipAddress = ip;
    pj->uniqInfo = uniqInfo;
    pj->ssid = "AP-" + name;
    pj->isFindManualMode = manual;
    return pj;
}

// The fixture unregisters the history use case from ServiceLocator, so each start builds one over
// this test's own file. History display is on unless a test turns it off.
class ConnectionHistoryListManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>();
        appOption->option.isShowHistory = true;
        analytics =
            std::make_shared<GoogleAnalyticsManager>([this] { return fakeAnalyticsDependencies(analyticsUseCase); });
        waitForTask(analytics->initialize());
    }
    void TearDown() override { ServiceLocator::instance().unregister<ConnectionHistoryUseCaseIF>(); }

    // The history is written to the in-memory file first. The manager's factory then builds the
    // real use case over that file, and init loads it.
    void start(const QList<ConnectionHistoryInfo>& history)
    {
        ConnectionHistoryIO io(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test"));
        waitForTask(io.setConnectionHistory(history));
        manager = std::make_unique<ConnectionHistoryListManager>(ConnectionHistoryListManager::Dependencies{
            list, appOption, analytics, clock, [this] {
                return ConnectionHistoryUseCase::create(
                    [this](const Logger&) { return std::make_unique<FakeSupportDirectoryIO>(file); });
            }});
        waitForTask(manager->init());
    }

    // Reads the file back through a fresh IO, showing what the manager stored.
    QList<ConnectionHistoryInfo> fileHistory()
    {
        ConnectionHistoryIO io(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test"));
        return waitForTask(io.getConnectionHistory());
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto& row : list->rows())
            out.append(row.connectionHistoryInfo.pjName);
        return out;
    }

    std::shared_ptr<FakeFileState> file = std::make_shared<FakeFileState>();
    std::shared_ptr<ManagedConnectionInfoListState> list = std::make_shared<ManagedConnectionInfoListState>();
    std::shared_ptr<FakeAppOption> appOption = std::make_shared<FakeAppOption>();
    std::shared_ptr<FakeAnalyticsUseCase> analyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    // The clock starts at 00:30. A row dated then shows its time as "24:30".
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 1), QTime(0, 30)));
    std::unique_ptr<ConnectionHistoryListManager> manager;
};

TEST_F(ConnectionHistoryListManagerTest, InitOrdersPinnedRowsFirstAndCountsThePins)
{
    start({stored(0, "A"), stored(1, "B", true, 1), stored(2, "C"), stored(3, "D", true, 0), stored(4, "E", true, 2)});
    // The pinned rows come first in pinIndex order (D 0, B 1, E 2), followed by the unpinned rows
    // in stored order.
    EXPECT_EQ(names(), (QStringList{"D", "B", "E", "A", "C"}));
    // currentPinIndex is the highest pin index in use, here 2.
    EXPECT_EQ(list->currentPinIndex(), 2);
    EXPECT_EQ(list->pinCount(), 3);
    EXPECT_EQ(list->currentIndex(), 4) << "the most recent entry has the highest id";
    EXPECT_EQ(manager->length(), 5);
}

TEST_F(ConnectionHistoryListManagerTest, AConnectionReplacesItsRowFirstKeepingNicknameAndPin)
{
    auto pinned = stored(1, "B", true, 0);
    pinned.nickname = "Lab";
    start({stored(0, "A"), pinned, stored(2, "C")});
    // The projector has B's name and address but a different unique info, and it still replaces
    // B's row instead of adding one.
    waitForTask(manager->addItem(projector("B", "10.0.0.2", "other")));
    EXPECT_EQ(names(), (QStringList{"B", "A", "C"}));
    const auto& row = list->rows().first();
    // The replaced row takes a new id equal to the manager's current index. It is shown as
    // connected and keeps B's nickname and pin.
    EXPECT_EQ(row.connectionState, ConnectionListState::connected);
    EXPECT_EQ(row.index, manager->currentIndex());
    EXPECT_EQ(row.connectionHistoryInfo.nickname, "Lab");
    EXPECT_TRUE(row.connectionHistoryInfo.isPinned);
    EXPECT_EQ(row.connectionHistoryInfo.lastConnectionDate, "01/01 24:30");
    // The file still holds three entries.
    EXPECT_EQ(fileHistory().size(), 3);

    manager->changeStatus(row.index, ConnectionListState::disconnected);
    // Once B is disconnected, its row moves back under the pinned rows, to pin position 0.
    manager->moveUnderPinnedItem();
    EXPECT_EQ(names(), (QStringList{"B", "A", "C"})) << "back in its pin position";
}

TEST_F(ConnectionHistoryListManagerTest, TheThirtyFirstRowDropsTheOldestUnpinnedOne)
{
    QList<ConnectionHistoryInfo> history;
    for (int i = 0; i < 30; ++i)
        history.append(stored(i, QString("P%1").arg(i), i >= 28, i >= 28 ? i - 28 : -1));
    start(history);
    int removedAt = -1;
    // The second animation callback receives the display position of a removed row.
    list->setRowAnimations({{}, [&](int position) { removedAt = position; }});
    waitForTask(manager->addItem(projector("New", "10.9.9.9", "new")));
    EXPECT_EQ(list->rows().size(), 30);
    EXPECT_FALSE(names().contains("P27"));
    EXPECT_TRUE(names().contains("P28") && names().contains("P29"));
    // With New added, the list briefly holds 31 rows. P27 stands last, at position 30 counting
    // from zero, and that is the row removed.
    EXPECT_EQ(removedAt, 30);
    const auto onFile = fileHistory();
    ASSERT_EQ(onFile.size(), 30);
    // On file the newest entry is first and P29 is last.
    EXPECT_EQ(onFile.first().pjName, "New");
    EXPECT_EQ(onFile.last().pjName, "P29");
}

TEST_F(ConnectionHistoryListManagerTest, AFifthPinIsRefusedAndAnUnpinClosesTheGap)
{
    start({stored(0, "A"), stored(1, "B"), stored(2, "C"), stored(3, "D"), stored(4, "E")});
    ScriptedConnectionDialogs dialogs;
    // Gives the row id for a name, or -1 when no row has it.
    auto idOf = [&](const QString& name) {
        for (const auto& row : list->rows())
            if (row.connectionHistoryInfo.pjName == name)
                return row.index;
        return -1;
    };
    for (const char* name : {"C", "A", "E", "B"})
        waitForTask(manager->pinItem(dialogs, idOf(name), true));
    // The pinned rows are shown in the order they were pinned, ahead of the unpinned D.
    EXPECT_EQ(names(), (QStringList{"C", "A", "E", "B", "D"}));
    // A fifth pin is refused with an information dialog, and D stays unpinned.
    waitForTask(manager->pinItem(dialogs, idOf("D"), true));
    EXPECT_EQ(dialogs.take(),
              QStringList{"DialogType.information: You can pin up to 4 projectors.Unpin a projector and try again."});
    EXPECT_FALSE(manager->isPinned(idOf("D")));

    waitForTask(manager->pinItem(dialogs, idOf("C"), false));
    // After the unpin the remaining pins close up in order, and C returns among the unpinned rows,
    // ahead of D.
    EXPECT_EQ(names(), (QStringList{"A", "E", "B", "C", "D"}));
    QList<int> pins;
    for (const auto& entry : fileHistory())
        pins.append(entry.pinIndex);
    // The file keeps its own order. A, E and B now hold pins 0, 1 and 2, while C and D hold -1.
    EXPECT_EQ(pins, (QList<int>{0, 2, -1, -1, 1})) << "A, B, C, D, E on file";
}

TEST_F(ConnectionHistoryListManagerTest, WithTheHistoryOffAConnectionIsShownButNotStored)
{
    appOption->option.isShowHistory = false;
    start({stored(0, "A")});
    // With history off, init shows no rows even though the file holds A.
    EXPECT_TRUE(list->rows().isEmpty());
    waitForTask(manager->addItem(projector("B", "10.0.0.9", "b")));
    EXPECT_EQ(names(), QStringList{"B"});
    EXPECT_EQ(manager->length(), 1);
    // The new connection is shown as a row, but the file still holds only A.
    EXPECT_EQ(fileHistory().size(), 1);
}

TEST_F(ConnectionHistoryListManagerTest, ANicknameIsStoredAndReportedWithoutItsText)
{
    start({stored(0, "A"), stored(1, "B")});
    const auto row = list->rows().last();
    // updateNickname returns the stored list. The last row is B, index 1 on file.
    const auto onFile = waitForTask(manager->updateNickname(row, QStringLiteral("Hall")));
    EXPECT_EQ(onFile[1].nickname, "Hall");
    EXPECT_EQ(list->rows().last().connectionHistoryInfo.nickname, "Hall");
    ASSERT_EQ(analyticsUseCase->named("PjNickname").size(), 1);
    // The event's first parameter is "4", the length of "Hall", and not the nickname itself.
    EXPECT_EQ(analyticsUseCase->named("PjNickname")[0].params.first(), "4");
}

} // namespace connection_history_list_manager_test
