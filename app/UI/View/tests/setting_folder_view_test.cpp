// The save-folder page: a refused pick shows the error while the page lives, and a page that
// goes during its read or its pick hands that work on instead of dropping it.
#include "UI/View/setting_folder_view.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "Utility/async_event.h"
#include "testing/log_capture.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers the pick once let go.
struct HeldPicker : FolderPickerIF {
    std::optional<QString> answer;
    AsyncEvent answered;
    int opened = 0;
    QCoro::Task<std::optional<QString>> pickFolder(QString) override
    {
        ++opened;
        co_await answered.wait();
        co_return answer;
    }
};

// Only short paths pass; the stored folder is read once let go.
struct HeldSaveLocation : SelectSaveLocationUseCaseIF {
    std::shared_ptr<AsyncEvent> read = std::make_shared<AsyncEvent>();
    int reads = 0;
    QCoro::Task<QString> getAppDefaultFolderPath() override { co_return QStringLiteral("/docs"); }
    QCoro::Task<QString> getFolderPath() override
    {
        ++reads;
        co_await read->wait();
        co_return QStringLiteral("/boards");
    }
    QCoro::Task<> setFolderPath(QString) override { co_return; }
    QCoro::Task<bool> checkValidFolderPath(QString path) override { co_return path.size() <= 215; }
};

// Analytics that reports the folder shown, over the same rule.
std::shared_ptr<GoogleAnalyticsManager> analytics()
{
    auto analytics = std::make_shared<GoogleAnalyticsManager>([] {
        GoogleAnalyticsManager::Dependencies d;
        d.googleAnalyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
        d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
        d.makeSelectSaveLocationUseCase = [] { return std::make_unique<HeldSaveLocation>(); };
        return d;
    });
    waitForTask(analytics->initialize());
    return analytics;
}

struct SettingFolderPage {
    std::shared_ptr<HeldPicker> picker = std::make_shared<HeldPicker>();
    HeldSaveLocation* store = new HeldSaveLocation;
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::weak_ptr<SettingFolderViewModel> viewModel;
    std::unique_ptr<QWidget> window = localizedWindow();

    SettingFolderPage()
    {
        auto model = std::make_shared<SettingFolderViewModel>(
            std::make_unique<SaveFolderSettingManger>(std::unique_ptr<SelectSaveLocationUseCaseIF>(store), picker),
            analytics(), lastingTasks);
        viewModel = model;
        new SettingFolderView(std::move(model), {}, lastingTasks, window.get());
        window->show();
    }

    void pick(std::optional<QString> answer)
    {
        picker->answer = std::move(answer);
        QTest::mouseClick(window->findChild<QPushButton*>("selectFolderButton"), Qt::LeftButton);
        ASSERT_EQ(picker->opened, 1);
    }
};

} // namespace

TEST(SettingFolderView, RefusedPickShowsTheErrorWhileThePageLives)
{
    SettingFolderPage page;
    page.store->read->set();
    page.pick(QString(300, u'a'));
    page.picker->answered.set();
    NotificationDialog* error = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (error = openNotificationDialog()) != nullptr; }, 2000));
    auto* ok = error->findChild<QWidget*>("okButton");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    QPointer<NotificationDialog> closed = error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 2000)) << "its wait has ended";
    page.window.reset();
    waitForTask(page.lastingTasks->waitForAll());
    EXPECT_TRUE(page.viewModel.expired());
}

// The page goes (the window closes) while the stored folder is read, or while the picker is
// open with a pick that will be refused: the work ends in the lasting tasks, no error shows
// for a page that has gone, and the view model goes once its work has ended.
TEST(SettingFolderView, GoingDuringTheReadOrThePick)
{
    for (const bool duringPick : {false, true}) {
        ErrorLogCapture errors;
        SettingFolderPage page;
        if (duringPick) {
            page.store->read->set();
            page.pick(QString(300, u'a'));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.store->reads == 1; }, 2000)) << "the first frame starts it";
        }

        page.window.reset();
        EXPECT_EQ(page.lastingTasks->running(), 1) << duringPick;
        EXPECT_FALSE(page.viewModel.expired());
        page.store->read->set();
        page.picker->answered.set();
        waitForTask(page.lastingTasks->waitForAll());
        EXPECT_TRUE(page.viewModel.expired()) << duringPick;
        EXPECT_EQ(openNotificationDialog(), nullptr) << duringPick;
        EXPECT_EQ(errors.lines, std::vector<std::string>{}) << "nothing was left running at a disposal";
    }
}
