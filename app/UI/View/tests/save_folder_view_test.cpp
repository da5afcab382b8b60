// The save-folder strip: Open reports and opens, and a confirmed tag reaches the receive run.
#include "UI/View/save_folder_view.h"
#include "testing/fake_analytics.h"
#include "testing/manual_clock.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RecordingOpen : OpenSaveFolderUseCaseIF {
    QStringList calls;
    QCoro::Task<> openFolder(QString date, QString tag) override
    {
        calls << date + u'|' + tag;
        co_return;
    }
};

} // namespace

TEST(SaveFolderView, OpenAndTagFromTheStrip)
{
    auto* open = new RecordingOpen;
    QStringList tags;
    SaveFolderViewManger::Dependencies d;
    d.openSaveFolder = std::unique_ptr<OpenSaveFolderUseCaseIF>(open);
    d.setFolderTag = [&tags](QString tag) -> QCoro::Task<bool> {
        tags << tag;
        co_return false;
    };
    d.folderImage = std::make_shared<FolderImageStateController>();
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
    d.clock = clock;
    auto manager = std::make_shared<SaveFolderViewManger>(std::move(d));
    auto events = std::make_shared<FakeAnalyticsUseCase>();
    events->enabled = true;

    auto window = localizedWindow();
    auto* strip = new SaveFolderView(manager, fakeAnalyticsManager(events), {}, window.get());
    window->show();
    EXPECT_EQ(strip->findChild<QPushButton*>("openButton")->text(), u"Open");
    EXPECT_EQ(strip->findChild<QLabel*>("datedFolder")->text(), u"/ 20260307 _ ");

    auto* tag = strip->findChild<QLineEdit*>("tagField");
    QTest::keyClicks(tag, QStringLiteral("abc"));
    QTest::keyClick(tag, Qt::Key_Return);
    QTest::mouseClick(strip->findChild<QPushButton*>("openButton"), Qt::LeftButton);
    EXPECT_EQ(tags, QStringList {"abc"});
    EXPECT_EQ(open->calls, QStringList {"20260307|abc"});
    EXPECT_EQ(events->named("OpenSaveFolder").size(), 1);
    clock->advance(SaveFolderViewManger::kOpenLock);
    waitForTask(manager->waitForPending());
}
