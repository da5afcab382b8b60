// The access-point warning: OK stores the "do not show again" choice, Cancel stores nothing,
// and both report the check box as it was at the click.
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "UI/Widget/Dialog/connection_restriction_dialog.h"
#include "UI/Widget/wrapped_check_box.h"
#include "testing/fake_persistence_service.h"
#include "testing/simulated_engine.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

TEST(ConnectionRestrictionDialog, ButtonsStoreAndReportTheChoice)
{
    // Each case gives whether to tick the box, which button to click, the expected result of the
    // task, the value expected in the store (an empty QVariant means nothing is stored) and the
    // expected event parameters.
    struct Case {
        bool tick;
        const char* button;
        bool result;
        QVariant stored;
        QStringList event;
    };
    const Case cases[] = {
        {true, "okButton", true, QVariant::fromValue(1u), {"true", "Connect"}},
        {false, "okButton", true, QVariant::fromValue(0u), {"false", "Connect"}},
        {true, "cancelButton", false, QVariant(), {"true", "Cancel"}},
    };
    // Each case gets its own window, settings, analytics and tasks, so nothing stored or recorded
    // carries over between cases.
    for (const auto& c : cases) {
        auto window = localizedWindow();
        window->show();
        auto settings = std::make_shared<FakeSettings>();
        auto analyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
        auto analytics = fakeAnalyticsManager(analyticsUseCase);
        // Collection is switched on so that the dialog's event is recorded and can be counted.
        analytics->setAnalyticsCollectionEnabled(true);
        BackgroundTasks tasks{Logger("test")};
        // The use-case factory shares the test's settings object, so whatever the dialog stores
        // can be read back afterwards.
        auto task = showConnectionRestrictionDialog(
            window.get(),
            [settings] {
                return std::make_unique<ConnectionRestrictionDialogUsecase>(
                    std::make_unique<FakePersistenceService>(settings), Logger("test"));
            },
            analytics, tasks);
        ASSERT_TRUE(waitUntil([] { return openTopLevel<ConnectionRestrictionDialog>() != nullptr; }));
        auto* dialog = openTopLevel<ConnectionRestrictionDialog>();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        EXPECT_LT(ok->x(), cancel->x());
        // The pair is centred when the gap to the left of OK equals the gap to the right of
        // Cancel, to within one pixel.
        EXPECT_NEAR(ok->x(), ok->parentWidget()->width() - cancel->geometry().right() - 1, 1) << "the pair is centred";
        auto* box = dialog->findChild<WrappedCheckBox*>();
        EXPECT_FALSE(box->isChecked()) << "opens unticked";
        if (c.tick)
            box->box()->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(waitForTask(std::move(task)), c.result);
        // The store and the event are checked only after the background tasks have finished.
        waitForTask(tasks.waitForAll());
        EXPECT_EQ(settings->values.value(QString::fromLatin1(ConnectionRestrictionDialogUsecase::kNotShowKey)),
                  c.stored);
        const auto events = analyticsUseCase->named(QStringLiteral("SimpleAPRestriction"));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().params, c.event);
    }
}
