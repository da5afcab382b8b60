// The save-folder strip: Open reports and opens, and a confirmed tag reaches the receive run.
#include "UI/View/save_folder_view.h"
#include "Utility/async_event.h"
#include "testing/fake_analytics.h"
#include "testing/manual_clock.h"
#include "testing/widget_test_support.h"
#include "tools/text_fit_check.h"
#include "wait_for_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace save_folder_view_test {

struct RecordingOpen : OpenSaveFolderUseCaseIF {
    QStringList calls;
    // Set: the explorer has ended; unset, it stays open as a running process does.
    std::shared_ptr<AsyncEvent> explorerEnded;
    QCoro::Task<> openFolder(QString date, QString tag) override
    {
        calls << date + u'|' + tag;
        if (explorerEnded)
            co_await explorerEnded->wait();
    }
};

// Typing the tag and pressing Return confirms it, so setFolderTag has seen "abc" by the time Open
// is clicked. The open call then carries the fixed clock's day as year, month and day digits,
// joined to the tag by '|'. One OpenSaveFolder event is recorded, and afterwards the manager
// reports its Open lock as held.
TEST(SaveFolderView, OpenAndTagFromTheStrip)
{
    // A raw pointer is kept so the recorded calls can still be read after the unique_ptr in
    // Dependencies takes ownership.
    auto* open = new RecordingOpen;
    QStringList tags;
    SaveFolderViewManger::Dependencies d;
    d.openSaveFolder = std::unique_ptr<OpenSaveFolderUseCaseIF>(open);
    // Records every tag it receives and always answers false; only the arrival of the tag is
    // checked.
    d.setFolderTag = [&tags](QString tag) -> QCoro::Task<bool> {
        tags << tag;
        co_return false;
    };
    d.folderImage = std::make_shared<FolderImageStateController>();
    // The fixed clock sets both the digits in the datedFolder label and the date part of the open
    // call.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
    d.clock = clock;
    auto manager = std::make_shared<SaveFolderViewManger>(std::move(d));
    auto events = std::make_shared<FakeAnalyticsUseCase>();
    // Switched on so the single OpenSaveFolder event can be counted from the fake.
    events->enabled = true;

    // Work that outlives the strip is handed to this set of tasks, which is drained only after the
    // window has gone.
    auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    auto window = localizedWindow();
    // The strip is parented to the window, so this pointer becomes invalid at window.reset().
    auto* strip = new SaveFolderView(manager, fakeAnalyticsManager(events), {}, lastingTasks, window.get());
    window->show();
    EXPECT_EQ(strip->findChild<QPushButton*>("openButton")->text(), u"Open");
    // The label holds the parts that sit between the folder picture and the tag field: "/", the
    // date and "_".
    EXPECT_EQ(strip->findChild<QLabel*>("datedFolder")->text(), u"/ 20260307 _ ");

    auto* tag = strip->findChild<QLineEdit*>("tagField");
    QTest::keyClicks(tag, QStringLiteral("abc"));
    QTest::keyClick(tag, Qt::Key_Return);
    QTest::mouseClick(strip->findChild<QPushButton*>("openButton"), Qt::LeftButton);
    EXPECT_EQ(tags, QStringList{"abc"});
    EXPECT_EQ(open->calls, QStringList{"20260307|abc"});
    EXPECT_EQ(events->named("OpenSaveFolder").size(), 1);
    EXPECT_TRUE(manager->isOpenLocked());
    // The strip is destroyed before its tasks are drained, so whatever it handed on has to finish
    // without it.
    window.reset();
    waitForTask(lastingTasks->waitForAll());
}

// The strip reads as the folder's path does: picture, "/", the date, "_", the tag; in a mirrored
// strip from the right.
TEST(SaveFolderView, TheStripReadsInTheScreensDirection)
{
    SaveFolderViewManger::Dependencies d;
    d.openSaveFolder = std::make_unique<RecordingOpen>();
    d.setFolderTag = [](QString) -> QCoro::Task<bool> { co_return false; };
    d.folderImage = std::make_shared<FolderImageStateController>();
    d.clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
    auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    auto window = localizedWindow();
    auto* strip = new SaveFolderView(std::make_shared<SaveFolderViewManger>(std::move(d)), fakeAnalyticsManager(), {},
                                     lastingTasks, window.get());
    window->show();
    // Right to left is checked first, so the switch back to left to right is also exercised.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        window->setLayoutDirection(direction);
        // Lets the layout re-run under the new direction before any positions are read.
        QApplication::processEvents();
        // Where each part's middle stands across the strip.
        const auto middleOf = [strip](const QWidget* part) { return part->mapTo(strip, part->rect().center()).x(); };
        // Finds the first visible label whose text contains the piece and measures the drawn span
        // of the piece's middle character. For "20260307" in "/ 20260307 _ " the piece starts at
        // index 2, so the character measured is 2 + 8/2 = 6. The midpoint of that span is then
        // mapped into strip coordinates.
        const auto middleOfText = [strip](const QString& piece) {
            for (const QLabel* label : strip->findChildren<QLabel*>()) {
                const int at = int(label->text().indexOf(piece));
                if (label->isVisible() && at >= 0) {
                    const auto [left, right] = drawnSpan(label, at + int(piece.size()) / 2);
                    return label->mapTo(strip, QPoint(qRound((left + right) / 2), 0)).x();
                }
            }
            // Returns -1 so the ordering loop below still runs while the test is already marked
            // failed.
            ADD_FAILURE() << "no part shows " << piece.toStdString();
            return -1;
        };
        QList<int> order{middleOf(strip->findChild<QWidget*>("folderPicture")), middleOfText(QStringLiteral("/")),
                         middleOfText(QStringLiteral("20260307")), middleOfText(QStringLiteral("_")),
                         middleOf(strip->findChild<QLineEdit*>("tagField"))};
        // Reversing the list lets one strictly increasing check cover the mirrored strip as well.
        if (direction == Qt::RightToLeft)
            std::reverse(order.begin(), order.end());
        for (int i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1], order[i]) << "part " << i;
    }
    window.reset();
    waitForTask(lastingTasks->waitForAll());
}

// The main page goes (another page slides in) while an opening still runs or the Open lock
// holds: the manager's own work ends in the lasting tasks, and nothing reaches the manager
// once it has gone.
TEST(SaveFolderView, StripGoingDuringAnOpeningOrTheLock)
{
    // In one pass the explorer is still running when the window goes, so openFolder is suspended.
    // In the other pass the event is set before the click, so openFolder finishes without waiting.
    for (const bool explorerStillOpen : {true, false}) {
        // The use case goes with the manager.
        auto* open = new RecordingOpen;
        const auto explorerEnded = std::make_shared<AsyncEvent>();
        open->explorerEnded = explorerEnded;
        if (!explorerStillOpen)
            explorerEnded->set();
        SaveFolderViewManger::Dependencies d;
        d.openSaveFolder = std::unique_ptr<OpenSaveFolderUseCaseIF>(open);
        d.setFolderTag = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.folderImage = std::make_shared<FolderImageStateController>();
        auto clock = std::make_shared<ManualClock>();
        d.clock = clock;
        auto manager = std::make_shared<SaveFolderViewManger>(std::move(d));
        // A weak reference lets the test check at the end that nothing kept the manager alive.
        std::weak_ptr<SaveFolderViewManger> gone = manager;
        auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
        auto window = localizedWindow();
        // The manager is moved into the view, so the test no longer holds any strong reference to
        // it.
        new SaveFolderView(std::move(manager), fakeAnalyticsManager(), {}, lastingTasks, window.get());
        window->show();
        QTest::mouseClick(window->findChild<QPushButton*>("openButton"), Qt::LeftButton);
        EXPECT_EQ(open->calls.size(), 1);

        window.reset();
        // Only a suspended opening remains as handed-on work; an opening that already finished
        // leaves nothing running.
        EXPECT_EQ(lastingTasks->running(), explorerStillOpen ? 1 : 0);
        // Releases the suspended openFolder. In the second pass the event is already set, so this
        // changes nothing.
        explorerEnded->set();
        waitForTask(lastingTasks->waitForAll());
        EXPECT_TRUE(gone.expired()) << explorerStillOpen;
        // The lock's end falls due after the manager went.
        clock->advance(SaveFolderViewManger::kOpenLock);
    }
}

} // namespace save_folder_view_test
