// The title bar's buttons and the drag area.
#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/window_title_bar.h"
#include "testing/fake_app_option.h"
#include "testing/fake_window_driver.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Builds the view model over fake options and a fake window driver, counting hides. The bar is
// parented to, and deleted by, context.
struct TitleBarFixture {
    std::shared_ptr<FakeAppOption> options = std::make_shared<FakeAppOption>();
    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    int hides = 0;
    std::shared_ptr<WindowButtonsViewModel> viewModel =
        std::make_shared<WindowButtonsViewModel>(options, window, [this] { ++hides; });
    std::unique_ptr<QWidget> context = localizedWindow();
    WindowTitleBar* bar = new WindowTitleBar(viewModel, context.get());

    // Finds a bar button by object name; null when there is none.
    QPushButton* button(const char* name) { return bar->findChild<QPushButton*>(QString::fromLatin1(name)); }
};

} // namespace

TEST(WindowTitleBar, CloseHidesIntoTheTrayOnlyWhileKeepRunningIsOn)
{
    for (const bool resident : {true, false}) {
        TitleBarFixture f;
        f.options->option.isResidentApp = resident;
        QTest::mouseClick(f.button("closeButton"), Qt::LeftButton);
        // Closing goes through the view model's pending work, so the test waits before checking
        // the driver's calls.
        waitForTask(f.viewModel->waitForPending());
        EXPECT_EQ(f.hides, resident ? 1 : 0);
        EXPECT_EQ(f.window->calls.contains("close"), !resident);
    }
}

TEST(WindowTitleBar, MinimizeDragAndDoubleClick)
{
    TitleBarFixture f;
    QTest::mouseClick(f.button("minimizeButton"), Qt::LeftButton);
    // A press at (60, 10) inside the bar should start a drag, and a double click there should
    // maximize or restore.
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseDClick(f.bar, Qt::LeftButton, {}, QPoint(60, 10));
    // The minimize call must be the first one recorded, before the drag and double-click calls.
    EXPECT_EQ(f.window->calls.first(), u"minimize");
    EXPECT_TRUE(f.window->calls.contains("startDragging"));
    EXPECT_TRUE(f.window->calls.contains("maximizeOrRestore"));
    EXPECT_EQ(f.bar->findChild<QLabel*>(QStringLiteral("productName"))->text(), u"Zelvo Tavlo");
    EXPECT_EQ(f.bar->height(), WindowTitleBar::kHeight);
}
