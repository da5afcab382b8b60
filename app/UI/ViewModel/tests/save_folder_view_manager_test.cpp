// The strip's Open action with its lock, the date it uses, and the tag's effect on the
// folder picture.
#include "UI/ViewModel/save_folder_view_manager.h"
#include "testing/manual_clock.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace save_folder_view_manager_test {

// Records each open as date and tag joined by a bar, so both arguments show in one string.
struct RecordingOpen : OpenSaveFolderUseCaseIF {
    QStringList calls;
    QCoro::Task<> openFolder(QString date, QString tag) override
    {
        calls << date + u'|' + tag;
        co_return;
    }
};

class SaveFolderViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaveFolderViewManger::Dependencies d;
        d.openSaveFolder = std::unique_ptr<OpenSaveFolderUseCaseIF>(open);
        // The tag setter logs each tag and answers folderChanges, which tells the manager whether
        // the folder changed.
        d.setFolderTag = [this](QString tag) -> QCoro::Task<bool> {
            tags << tag;
            co_return folderChanges;
        };
        d.folderImage = folderImage;
        d.clock = clock;
        manager = std::make_shared<SaveFolderViewManger>(std::move(d));
    }

    RecordingOpen* open = new RecordingOpen;
    QStringList tags;
    bool folderChanges = true;
    std::shared_ptr<FolderImageStateController> folderImage = std::make_shared<FolderImageStateController>();
    // The manual clock starts one minute before midnight, so a two-minute step crosses into the
    // next day.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 7), QTime(23, 59)));
    std::shared_ptr<SaveFolderViewManger> manager;
};

TEST_F(SaveFolderViewManagerTest, OpenUsesTheShownDateAndLocksForTwoSeconds)
{
    EXPECT_EQ(manager->getNowDate(), u"20260307");
    clock->advance(std::chrono::minutes(2)); // past midnight, not yet rebuilt
    manager->startOpenSaveFolder(QStringLiteral("abc"));
    // The second call falls inside the lock and is dropped, leaving one recorded open with the
    // date shown before midnight.
    manager->startOpenSaveFolder(QStringLiteral("abc"));
    EXPECT_EQ(open->calls, QStringList{"20260307|abc"});
    EXPECT_TRUE(manager->isOpenLocked());
    // The lock lasts 2000 ms on the manual clock: still locked at 1999 ms, free at 2000 ms.
    clock->advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(manager->isOpenLocked());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(manager->isOpenLocked());
    // Only getNowDate moves the shown date to the new day; the next open uses it, with an empty
    // tag after the bar.
    manager->getNowDate();
    manager->startOpenSaveFolder(QString());
    EXPECT_EQ(open->calls.last(), u"20260308|");
    waitForTask(manager->dispose());
    EXPECT_FALSE(manager->isOpenLocked()) << "disposing ends the lock";
}

TEST_F(SaveFolderViewManagerTest, ChangedFolderResetsThePicture)
{
    folderImage->showAvailable();
    // With folderChanges false the available picture stays; with true it is reset to kNothing.
    folderChanges = false;
    manager->startUpdateTag(QStringLiteral("abc"));
    EXPECT_EQ(folderImage->state(), FolderImageStateController::kAvailable);
    folderChanges = true;
    manager->startUpdateTag(QString());
    EXPECT_EQ(folderImage->state(), FolderImageStateController::kNothing);
    EXPECT_EQ(tags, (QStringList{"abc", ""}));
}

} // namespace save_folder_view_manager_test
