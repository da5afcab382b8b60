// The pick of one page: start folder, retry without it, remembered pick and what is stored.
#include "UI/ViewModel/save_folder_setting_manager.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace save_folder_setting_manager_test {

// Picker that logs every start folder it is given and hands back the scripted answers in order,
// one per call, with nullopt standing for a cancelled pick; asked to start in the unopenable
// folder, it throws instead.
struct ScriptedPicker : FolderPickerIF {
    QStringList startFolders;
    QList<std::optional<QString>> answers;
    QString unopenable;
    QCoro::Task<std::optional<QString>> pickFolder(QString startFolder) override
    {
        startFolders.append(startFolder);
        // The empty check keeps a call with no start folder from throwing even when unopenable is
        // left empty.
        if (!startFolder.isEmpty() && startFolder == unopenable)
            throw std::runtime_error("cannot open there");
        co_return answers.takeFirst();
    }
};

// Store that keeps one folder, logs every write and calls a path valid unless it contains "bad".
struct FakeSaveLocation : SelectSaveLocationUseCaseIF {
    QString stored;
    QStringList writes;
    QCoro::Task<QString> getAppDefaultFolderPath() override
    {
        co_return QStringLiteral("/home/u/Documents/Zelvo Tavlo");
    }
    QCoro::Task<QString> getFolderPath() override { co_return stored; }
    QCoro::Task<> setFolderPath(QString path) override
    {
        writes.append(path);
        stored = path;
        co_return;
    }
    QCoro::Task<bool> checkValidFolderPath(QString path) override { co_return !path.contains(u"bad"); }
};

class SaveFolderSettingManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
    // Owned by the manager through the unique_ptr below; the raw pointer stays usable as long as
    // the fixture's manager lives.
    FakeSaveLocation* usecase = new FakeSaveLocation;
    SaveFolderSettingManger manager{std::unique_ptr<SelectSaveLocationUseCaseIF>(usecase), picker};
};

// Each pick starts in the folder init returned, never in the previous pick.
TEST_F(SaveFolderSettingManagerTest, EveryPickStartsInTheOpeningFolder)
{
    usecase->stored = QStringLiteral("/boards");
    EXPECT_EQ(waitForTask(manager.init()), u"/boards");
    picker->answers = {QStringLiteral("/a"), QStringLiteral("/b")};
    EXPECT_EQ(waitForTask(manager.getFolderSetting()), u"/a");
    EXPECT_EQ(waitForTask(manager.getFolderSetting()), u"/b");
    EXPECT_EQ(picker->startFolders, (QStringList{"/boards", "/boards"}));

    // initWithDefaultPath answers the store's application default folder instead of the stored
    // one.
    SaveFolderSettingManger wizard(std::make_unique<FakeSaveLocation>(), picker);
    EXPECT_EQ(waitForTask(wizard.initWithDefaultPath()), u"/home/u/Documents/Zelvo Tavlo");
}

TEST_F(SaveFolderSettingManagerTest, UnopenableStartFolderOpensThePickerWithoutOne)
{
    usecase->stored = QStringLiteral("/deleted");
    picker->unopenable = QStringLiteral("/deleted");
    waitForTask(manager.init());
    picker->answers = {QStringLiteral("/new")};
    EXPECT_EQ(waitForTask(manager.getFolderSetting()), u"/new");
    // After the picker throws for the stored folder, it is asked again with no start folder.
    EXPECT_EQ(picker->startFolders, (QStringList{"/deleted", ""}));
}

// A cancelled pick answers an empty string, leaves no selection, and saving then writes nothing.
TEST_F(SaveFolderSettingManagerTest, CancelledPickAnswersEmptyAndStoresNothing)
{
    waitForTask(manager.init());
    picker->answers = {std::nullopt};
    EXPECT_EQ(waitForTask(manager.getFolderSetting()), QString());
    EXPECT_FALSE(manager.selectedFolderPath().has_value());
    waitForTask(manager.saveFolderSetting());
    EXPECT_TRUE(usecase->writes.isEmpty());
}

TEST_F(SaveFolderSettingManagerTest, StoresOnlyAPickThatDiffers)
{
    usecase->stored = QStringLiteral("/boards");
    waitForTask(manager.init());
    // The first pick equals the stored folder; the second differs only in letter case.
    picker->answers = {QStringLiteral("/boards"), QStringLiteral("/Boards")};
    waitForTask(manager.getFolderSetting());
    waitForTask(manager.saveFolderSetting());
    EXPECT_TRUE(usecase->writes.isEmpty());
    waitForTask(manager.getFolderSetting());
    waitForTask(manager.saveFolderSetting());
    EXPECT_EQ(usecase->writes, QStringList{"/Boards"}); // letter case counts

    EXPECT_TRUE(waitForTask(manager.checkFolderPath(QStringLiteral("/ok"))));
    EXPECT_FALSE(waitForTask(manager.checkFolderPath(QStringLiteral("/bad"))));
}

} // namespace save_folder_setting_manager_test
