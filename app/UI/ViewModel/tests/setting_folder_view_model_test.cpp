// The save-folder settings page: the stored folder shown, a refused pick kept off screen,
// and only an accepted, different pick stored on the way back.
#include "UI/ViewModel/setting_folder_view_model.h"
#include "Utility/async_event.h"
#include "testing/fake_analytics.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace setting_folder_view_model_test {

// Ignores the start folder and hands back one scripted answer per call.
struct ScriptedPicker : FolderPickerIF {
    QList<std::optional<QString>> answers;
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return answers.takeFirst(); }
};

struct FakeSaveLocation : SelectSaveLocationUseCaseIF {
    QString stored = QStringLiteral("/boards");
    // Shared, so a test reads it also after the store's last holder has let it go.
    std::shared_ptr<QStringList> writes = std::make_shared<QStringList>();
    // Set: the registry write has completed; unset, it is still under way.
    std::shared_ptr<AsyncEvent> written;
    QCoro::Task<QString> getAppDefaultFolderPath() override { co_return QStringLiteral("/docs"); }
    QCoro::Task<QString> getFolderPath() override { co_return stored; }
    // When a test sets written, the write waits on it, so the test decides when the store
    // completes.
    QCoro::Task<> setFolderPath(QString path) override
    {
        if (written)
            co_await written->wait();
        *writes << path;
    }
    // The limit is 215 characters: a slash plus 215 x's is 216 and fails.
    QCoro::Task<bool> checkValidFolderPath(QString path) override { co_return path.size() <= 215; }
};

// The analytics manager makes its own FakeSaveLocation through the factory, separate from store;
// the view model gets a SaveFolderSettingManger that owns store, the scripted picker, the
// analytics manager and the shared background task list.
class SettingFolderViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        events->enabled = true;
        analytics = std::make_shared<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = events;
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            d.makeSelectSaveLocationUseCase = [] { return std::make_unique<FakeSaveLocation>(); };
            return d;
        });
        waitForTask(analytics->initialize());
        viewModel = std::make_shared<SettingFolderViewModel>(
            std::make_unique<SaveFolderSettingManger>(std::unique_ptr<SelectSaveLocationUseCaseIF>(store), picker),
            analytics, lastingTasks);
        // start is awaited so shownFolder already holds the stored folder.
        waitForTask(viewModel->start());
    }
    SettingFolderViewModel::Pick pick(std::optional<QString> answer)
    {
        picker->answers = {answer};
        // Each call scripts exactly one answer and returns how the view model classed it.
        return waitForTask(viewModel->selectFolder());
    }
    // back only starts the store; waiting for all background tasks lets the test check the writes
    // afterwards.
    void back()
    {
        viewModel->back();
        waitForTask(lastingTasks->waitForAll());
    }

    std::shared_ptr<FakeAnalyticsUseCase> events = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
    // Owned by the view model's manager; the raw pointer lets the test set and read its state.
    FakeSaveLocation* store = new FakeSaveLocation;
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::shared_ptr<SettingFolderViewModel> viewModel;
};

TEST_F(SettingFolderViewModelTest, AcceptedPickIsStoredOnTheWayBack)
{
    // The accepted pick shows at once but is written only by back, which also sends one FolderPath
    // event.
    EXPECT_EQ(viewModel->shownFolder().state(), u"/boards");
    EXPECT_EQ(pick(QStringLiteral("/new")), SettingFolderViewModel::Pick::accepted);
    EXPECT_EQ(viewModel->shownFolder().state(), u"/new");
    EXPECT_TRUE(store->writes->isEmpty());
    back();
    EXPECT_EQ(*store->writes, QStringList{"/new"});
    ASSERT_EQ(events->named("FolderPath").size(), 1);
}

TEST_F(SettingFolderViewModelTest, TooLongOrSamePickStoresNothing)
{
    EXPECT_EQ(pick(QStringLiteral("/") + QString(215, u'x')), SettingFolderViewModel::Pick::invalid);
    EXPECT_EQ(viewModel->shownFolder().state(), u"/boards");
    back();
    EXPECT_TRUE(store->writes->isEmpty());

    // Accepted because it is valid, yet nothing is written since it equals the stored folder.
    EXPECT_EQ(pick(QStringLiteral("/boards")), SettingFolderViewModel::Pick::accepted);
    back();
    EXPECT_TRUE(store->writes->isEmpty());

    // No answer leaves the choice unchanged.
    EXPECT_EQ(pick(std::nullopt), SettingFolderViewModel::Pick::unchanged);
    back();
    EXPECT_TRUE(store->writes->isEmpty());
}

TEST_F(SettingFolderViewModelTest, TheStoreRunsOnAfterThePageHasGone)
{
    store->written = std::make_shared<AsyncEvent>();
    EXPECT_EQ(pick(QStringLiteral("/new")), SettingFolderViewModel::Pick::accepted);
    // Copied so the writes stay readable once the view model and its store are released.
    const auto writes = store->writes;
    viewModel->back();
    std::weak_ptr<SettingFolderViewModel> page = viewModel;
    // Dropping the test's only reference frees the page while the write still waits, and one
    // background task stays running.
    viewModel.reset();
    EXPECT_TRUE(page.expired()) << "the store does not hold the page";
    EXPECT_EQ(lastingTasks->running(), 1);

    // Letting the write go on completes it after the page is gone.
    store->written->set();
    waitForTask(lastingTasks->waitForAll());
    EXPECT_EQ(*writes, QStringList{"/new"});
}

} // namespace setting_folder_view_model_test
