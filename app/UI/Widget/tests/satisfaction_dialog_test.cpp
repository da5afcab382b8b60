// The satisfaction survey: Send waits for a level, the last level pressed is sent, both
// buttons store the do-not-show box, and nothing else closes the dialog.
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "UI/Widget/Dialog/dialog_button.h"
#include "UI/Widget/Dialog/satisfaction_dialog.h"
#include "UI/Widget/svg_button.h"
#include "UI/Widget/wrapped_check_box.h"
#include "testing/fake_analytics.h"
#include "testing/fake_persistence_service.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test opens a SatisfactionDialog over a shown localized window. Its view model stores into
// FakeSettings through the survey use case and reports events to the fake analytics.
class SatisfactionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        events->enabled = true;
        analytics = fakeAnalyticsManager(events);
        viewModel = std::make_shared<SatisfactionDialogViewModel>(
            std::make_shared<SatisfactionSurveyDialogUsecase>(std::make_unique<FakePersistenceService>(settings),
                                                              Logger("test")),
            analytics);
        context = localizedWindow();
        context->show();
        dialog = new SatisfactionDialog(context.get(), viewModel);
        // QDialog::open shows the dialog window-modally and returns at once, and the short wait
        // lets it appear.
        dialog->open();
        QTest::qWait(10);
    }
    void TearDown() override
    {
        // Waiting for the view model's pending work first means the stored values are complete
        // before the dialog is deleted.
        waitForTask(viewModel->waitForPending());
        // Because dialog is a QPointer, it reads as null if the dialog is already gone, and
        // deleting null does nothing.
        delete dialog;
    }
    // Looks up a dialog child by object name as T, which defaults to QWidget.
    template <class T = QWidget>
    T* find(const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    // Returns an invalid QVariant when the key was never stored.
    QVariant stored(const char* name) { return settings->values.value(QString::fromLatin1(name)); }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeAnalyticsUseCase> events = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<SatisfactionDialogViewModel> viewModel;
    std::unique_ptr<QWidget> context;
    QPointer<SatisfactionDialog> dialog;
};

} // namespace

TEST_F(SatisfactionDialogTest, SendCarriesTheLastLevelPressed)
{
    // Send starts disabled and is enabled only once a level has been pressed.
    EXPECT_EQ(dialog->size(), QSize(455, 343));
    EXPECT_FALSE(find("sendButton")->isEnabled());
    QTest::mouseClick(find("level4"), Qt::LeftButton);
    QTest::mouseClick(find("level2"), Qt::LeftButton);
    // The asset numbers run one below the button names: level2 shows level1_select.svg, and
    // level4, no longer chosen, shows level3_noselect.svg.
    EXPECT_TRUE(find<SvgButton>("level2")->shownAsset().endsWith(u"level1_select.svg"));
    EXPECT_TRUE(find<SvgButton>("level4")->shownAsset().endsWith(u"level3_noselect.svg"));
    ASSERT_TRUE(find("sendButton")->isEnabled());
    QTest::mouseClick(find("sendButton"), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(events->named("Satisfaction").size(), 1);
    // Although level4 was pressed first, the one event carries only 2, the last level pressed.
    EXPECT_EQ(events->named("Satisfaction")[0].params, QStringList{"2"});
    // Send marks the survey answered with 1 and stores the unchecked box as 0.
    EXPECT_EQ(stored("SatisfactionAlreadyAnswered").toUInt(), 1u);
    EXPECT_EQ(stored("NotShowSatisfactionDialog").toUInt(), 0u);
}

// Close stores the checked box as 1, but it writes no answered key and sends no event.
TEST_F(SatisfactionDialogTest, CloseStoresTheBoxAndSendsNothing)
{
    find<WrappedCheckBox>("doNotShowBox")->setChecked(true);
    QTest::mouseClick(find("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(events->named("Satisfaction").isEmpty());
    EXPECT_EQ(stored("NotShowSatisfactionDialog").toUInt(), 1u);
    EXPECT_FALSE(settings->values.contains("SatisfactionAlreadyAnswered"));
}

TEST_F(SatisfactionDialogTest, EscapeAndClicksBesideLeaveItOpen)
{
    // Neither Escape nor a click at 5,5 on the parent window closes the dialog. Close then stores
    // the untouched box as 0.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(context.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(find("closeButton"), Qt::LeftButton);
    EXPECT_EQ(stored("NotShowSatisfactionDialog").toUInt(), 0u);
}
