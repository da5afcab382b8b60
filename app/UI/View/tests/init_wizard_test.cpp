// The first run through the application view: from an empty settings store, page by page by
// mouse and keyboard, to the main window body with every answer stored; and what a later
// start skips.
#include "Model/Driver/file_service.h"
#include "Model/Gateway/check_file_path/check_file_path_factory.h"
#include "Model/Gateway/folder_permission.h"
#include "Model/UseCase/app_initialize_usecase.h"
#include "Model/UseCase/select_save_location_usecase.h"
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"
#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/View/InitWizardView/page_dots.h"
#include "UI/View/app_view.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/show_folder_path_text.h"
#include "UI/ViewModel/window_buttons_view_model.h"
#include "Utility/async_event.h"
#include "testing/fake_analytics.h"
#include "testing/fake_persistence_service.h"
#include "testing/fake_window_driver.h"
#include "testing/log_capture.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace init_wizard_test {

// Each pick takes the next queued answer, so a test queues one answer for each pick it expects.
struct ScriptedPicker : FolderPickerIF {
    QList<std::optional<QString>> answers;
    // Set: the picker answers once it is set; unset, at once.
    std::shared_ptr<AsyncEvent> answered;
    // With answered set, the pick waits on the event and does not finish until the test calls
    // set().
    QCoro::Task<std::optional<QString>> pickFolder(QString) override
    {
        if (answered)
            co_await answered->wait();
        co_return answers.takeFirst();
    }
};

class InitWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = qgetenv("HOME");
        // HOME points at the temporary folder, so the proposed save folder is built under it and
        // is the same on every run.
        qputenv("HOME", dir.path().toLocal8Bit());
        // Collection starts switched on, so a test can check whether an answer turns it off.
        analyticsUseCase->enabled = true;
        analytics = std::make_shared<GoogleAnalyticsManager>([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = analyticsUseCase;
            d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
            d.makeSelectSaveLocationUseCase = [this] { return makeSaveLocationUseCase(); };
            return d;
        });
        // Analytics must finish starting up before any test begins.
        waitForTask(analytics->initialize());
    }
    void TearDown() override
    {
        // The view and window go first. The wait then lets any pick handed to the lasting tasks
        // finish, and HOME is restored last.
        view.reset();
        window.reset();
        waitForTask(lastingTasks->waitForAll());
        qputenv("HOME", home);
    }

    // Each call makes a fresh use case, but all of them work over the same settings object, so
    // every answer ends up in one store.
    std::unique_ptr<SelectSaveLocationUseCaseIF> makeSaveLocationUseCase()
    {
        const Logger logger("test");
        return std::make_unique<SelectSaveLocationUseCase>(
            logger, std::make_unique<FolderPermission>(logger), std::make_unique<FakePersistenceService>(settings),
            std::make_unique<FileService>(logger), CheckFilePathFactory::createCheckFilePath(logger));
    }

    // One start of the application: the view over a fresh first-run state.
    void start()
    {
        // Each start reuses the same settings, so a later start sees what an earlier one stored.
        view.reset();
        window = localizedWindow();
        driver = std::make_shared<FakeWindowDriver>();
        options = AppOptionUsecaseFactory::makeUsecase(std::make_unique<FakePersistenceService>(settings));
        wizards = std::make_shared<WizardsViewModel>(
            std::make_shared<AppInitializeUseCase>(std::make_unique<FakePersistenceService>(settings), Logger("test")),
            [this] { ++closes; });
        InitWizardDependencies deps;
        deps.wizards = wizards;
        deps.wizardWindow = std::make_shared<InitWizardView>(driver);
        deps.makeAppInitialize = [this] {
            return std::make_shared<AppInitializeUseCase>(std::make_unique<FakePersistenceService>(settings),
                                                          Logger("test"));
        };
        deps.analytics = analytics;
        deps.options = options;
        deps.makeSaveFolderManager = [this] {
            return std::make_unique<SaveFolderSettingManger>(makeSaveLocationUseCase(), picker);
        };
        // The window buttons close through the driver, which records a "close" call.
        deps.makeWindowButtons = [this] {
            return std::make_shared<WindowButtonsViewModel>(options, driver, [this] { driver->close(); });
        };
        deps.lastingTasks = lastingTasks;
        // The arguments are: a page builder for each wizard state, a counter for the resident
        // page, and a body labelled AppBody. When the body is shown, page() returns "AppBody".
        view = std::make_unique<AppView>(
            analytics, wizards,
            [deps](const WizardsState& state, QWidget* parent) { return buildInitWizardPage(state, deps, parent); },
            [this] { ++residentPagesShown; },
            [](QWidget* parent) {
                auto* body = new QLabel(QStringLiteral("body"), parent);
                body->setObjectName(QStringLiteral("AppBody"));
                return body;
            },
            window.get());
        window->show();
        // The driver is marked ready only after the window is shown, and then the first page is
        // left to settle.
        driver->markReady();
        settle();
    }

    void settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }

    // Returns an empty string when no page is shown.
    QString page() const { return view->currentPage() ? view->currentPage()->objectName() : QString(); }
    template <class T = QPushButton>
    T* find(const char* name) const
    {
        // Searches only the current page, so the name must be on the page being shown.
        return view->currentPage()->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name)
    {
        auto* button = find(name);
        // A failed ASSERT here only leaves the helper, so the test goes on and fails on its next
        // check.
        ASSERT_NE(button, nullptr) << name << " on " << page().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // A missing key reads as 0, so checking for 0u cannot tell a stored 0 from a value that was
    // never stored.
    quint32 stored(const char* name) const { return settings->values.value(QString::fromLatin1(name)).toUInt(); }

    QTemporaryDir dir;
    QByteArray home;
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeAnalyticsUseCase> analyticsUseCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics;
    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    std::unique_ptr<QWidget> window;
    std::shared_ptr<FakeWindowDriver> driver;
    std::shared_ptr<AppOptionUseCaseIF> options;
    std::shared_ptr<WizardsViewModel> wizards;
    std::unique_ptr<AppView> view;
    int closes = 0;
    int residentPagesShown = 0;
};

TEST_F(InitWizardTest, FreshStoreGoesThroughEveryPageToTheMainWindow)
{
    // A fresh store holds no consent: only the survey page's Allow may switch analytics on.
    analytics->setAnalyticsCollectionEnabled(false);
    start();
    // The first run starts at the privacy page.
    ASSERT_EQ(page(), "PrivavcyStatementView");
    EXPECT_TRUE(driver->visible);
    EXPECT_EQ(driver->currentSize, QSize(650, 600));
    EXPECT_EQ(driver->maximum, QSize(650, 600));
    EXPECT_EQ(driver->currentTitle, u"Zelvo Tavlo") << "not the host's internal name";
    // The focus starts on Disagree, so an Enter or Space pressed straight away declines.
    EXPECT_EQ(window->focusWidget(), find("disagreeButton"));
    // Something read the options while the first run was on (the title bar does).
    EXPECT_EQ(waitForTask(options->getAppOption()), AppOption{});

    click("agreeButton");
    ASSERT_EQ(page(), "UsageSurveyView");
    EXPECT_EQ(window->focusWidget(), find("declineButton"));
    // By keyboard: from Decline to Allow, then press it.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), find("allowButton"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    settle();

    // Allow turns collection on as soon as it is pressed, and the resident page is shown once.
    ASSERT_EQ(page(), "ResidentView");
    EXPECT_TRUE(analyticsUseCase->enabled) << "collection follows the answer at once";
    EXPECT_EQ(residentPagesShown, 1);
    EXPECT_TRUE(find<QCheckBox>("keepRunningBox")->isChecked());
    EXPECT_EQ(window->focusWidget(), find("nextButton"));
    click("nextButton");

    ASSERT_EQ(page(), "SaveLocationView");
    EXPECT_EQ(window->focusWidget(), find("finishButton"));
    const QString proposed = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Documents/Zelvo Tavlo")));
    EXPECT_EQ(find<ShowFolderPathText>("ShowFolderPathText")->text(), proposed);

    // A folder that does not exist is refused with the error, and the proposal stays.
    picker->answers = {dir.filePath(QStringLiteral("missing"))};
    click("selectFolderButton");
    NotificationDialog* error = openNotificationDialog();
    ASSERT_NE(error, nullptr);
    error->done(QDialog::Accepted);
    settle();
    EXPECT_EQ(find<ShowFolderPathText>("ShowFolderPathText")->text(), proposed);

    click("finishButton");
    // The wizard window is hidden when Finish is pressed, but the body may take longer to show.
    EXPECT_FALSE(driver->visible);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() == "AppBody"; }, 10000));

    EXPECT_EQ(stored("LastCheckedPrivacyStatementVersion"), 1u);
    EXPECT_EQ(stored("ResearchUsageSituation"), 1u);
    EXPECT_EQ(stored("LastResearchUsageSituationVersion"), 1u);
    EXPECT_EQ(stored("ResidentApp"), 1u);
    EXPECT_EQ(stored("ConnectAndProjection"), 1u);
    EXPECT_EQ(stored("ShowProjectorHistory"), 1u);
    // Band 0 is stored where the other answers store 1.
    EXPECT_EQ(stored("ProjectionBand"), 0u);
    EXPECT_EQ(settings->values.value("AnnotationFileFolderPath").toString(), proposed);
    // The main window starts with what was chosen.
    EXPECT_EQ(waitForTask(options->getAppOption()), (AppOption{true, true, BandwidthControl::noControl, true, true}));
    EXPECT_TRUE(analyticsUseCase->enabled);
    // The folder is reported once, since consent was given.
    EXPECT_EQ(analyticsUseCase->named("FolderPath").size(), 1);
}

TEST_F(InitWizardTest, DeclineStoresTheRefusalAndStopsAnalyticsAtOnce)
{
    start();
    // Collection starts on in this test because no consent was switched off beforehand.
    ASSERT_TRUE(analyticsUseCase->enabled);
    click("agreeButton");
    ASSERT_EQ(page(), "UsageSurveyView");
    click("declineButton");

    ASSERT_EQ(page(), "ResidentView");
    EXPECT_FALSE(analyticsUseCase->enabled);
    // The refusal is stored as 0, along with the survey version, so the survey is not shown again.
    EXPECT_EQ(stored("ResearchUsageSituation"), 0u);
    EXPECT_EQ(stored("LastResearchUsageSituationVersion"), 1u);
    click("nextButton");
    ASSERT_EQ(page(), "SaveLocationView");
    EXPECT_EQ(analytics->screenName(), u"SaveLocation");
    click("finishButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() == "AppBody"; }, 10000));
    EXPECT_EQ(analytics->screenName(), u"Main");
    EXPECT_FALSE(waitForTask(options->getAppOption()).isUsageSurvey);
    // No folder event is sent because collection is off.
    EXPECT_TRUE(analyticsUseCase->named("FolderPath").isEmpty()) << "nothing is sent without consent";
}

TEST_F(InitWizardTest, LaterStartContinuesAtTheFirstOpenPage)
{
    // With the privacy and survey versions already stored, the wizard opens at the resident page.
    settings->values["LastCheckedPrivacyStatementVersion"] = QVariant::fromValue(quint32(1));
    settings->values["LastResearchUsageSituationVersion"] = QVariant::fromValue(quint32(1));
    settings->values["ResearchUsageSituation"] = QVariant::fromValue(quint32(0));
    start();
    ASSERT_EQ(page(), "ResidentView");
    EXPECT_TRUE(driver->visible);

    // Unchecks keep running, which is checked by default, so 0 is stored.
    QTest::mouseClick(find<QCheckBox>("keepRunningBox"), Qt::LeftButton);
    click("nextButton");
    ASSERT_EQ(page(), "SaveLocationView");
    const QString chosen = dir.filePath(QStringLiteral("boards"));
    // The folder exists, so it is accepted without an error dialog.
    QDir().mkpath(chosen);
    picker->answers = {chosen};
    click("selectFolderButton");
    EXPECT_EQ(openNotificationDialog(), nullptr);
    click("finishButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() == "AppBody"; }, 10000));
    EXPECT_EQ(stored("ResidentApp"), 0u);
    EXPECT_EQ(stored("ResearchUsageSituation"), 0u);
    EXPECT_EQ(settings->values.value("AnnotationFileFolderPath").toString(), chosen);
}

TEST_F(InitWizardTest, SettledStartNeverShowsTheWizardWindow)
{
    settings->values["LastCheckedPrivacyStatementVersion"] = QVariant::fromValue(quint32(1));
    settings->values["LastResearchUsageSituationVersion"] = QVariant::fromValue(quint32(1));
    // With a save folder stored as well, nothing is left to ask, so the body shows at once.
    settings->values["AnnotationFileFolderPath"] = dir.path();
    start();
    EXPECT_EQ(page(), "AppBody");
    EXPECT_FALSE(driver->calls.contains("show"));
    EXPECT_EQ(residentPagesShown, 0);
}

TEST_F(InitWizardTest, DisagreeEndsTheApplicationAndStoresNothing)
{
    start();
    click("disagreeButton");
    // Disagree ends the application once, stores no answer, and leaves the privacy page shown.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(settings->values.isEmpty());
    EXPECT_EQ(page(), "PrivavcyStatementView");
}

// No tray icon exists yet to bring a hidden window back.
TEST_F(InitWizardTest, TitleBarCloseEndsTheFirstRunEvenWithKeepRunningChosen)
{
    settings->values["LastCheckedPrivacyStatementVersion"] = QVariant::fromValue(quint32(1));
    settings->values["LastResearchUsageSituationVersion"] = QVariant::fromValue(quint32(1));
    start();
    click("nextButton");
    ASSERT_EQ(page(), "SaveLocationView");
    // Next has already stored keep running as on.
    EXPECT_TRUE(waitForTask(options->refreshAppOption()).isResidentApp);
    QTest::mouseClick(view->currentPage()->findChild<QWidget*>("closeButton"), Qt::LeftButton);
    settle();
    // The title bar close asks the driver to close rather than to hide, even though keep running
    // is on.
    EXPECT_TRUE(driver->calls.contains("close"));
    EXPECT_TRUE(driver->visible);
}

// A double click lands its second click on the next page's button at the same spot.
TEST_F(InitWizardTest, ADoubleClickAnswersOnePageOnly)
{
    start();
    ASSERT_EQ(page(), "PrivavcyStatementView");
    // Sends a double click at the button's centre, in window coordinates, through the window
    // handle, as a real mouse would.
    const auto doubleClick = [this](const char* name) {
        QWidget* button = find(name);
        const QPoint spot = button->mapTo(window.get(), button->rect().center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, spot);
        settle();
    };
    QWidget* agree = find("agreeButton");
    const QPoint agreeSpot = agree->mapTo(window.get(), agree->rect().center());
    doubleClick("agreeButton");
    ASSERT_EQ(page(), "UsageSurveyView");
    QWidget* allow = find("allowButton");
    // Allow sits at the very spot where Agree was, so the second click of the double click would
    // land on Allow if it were not ignored.
    ASSERT_EQ(allow->mapTo(window.get(), allow->rect().center()), agreeSpot) << "Allow sits where Agree was";
    // The survey page is shown, but no answer was stored.
    EXPECT_FALSE(settings->values.contains("ResearchUsageSituation")) << "no consent without a choice";

    click("allowButton");
    ASSERT_EQ(page(), "ResidentView");
    QWidget* next = find("nextButton");
    const QPoint nextSpot = next->mapTo(window.get(), next->rect().center());
    doubleClick("nextButton");
    ASSERT_EQ(page(), "SaveLocationView") << "Next does not also press Finish";
    QWidget* finish = find("finishButton");
    EXPECT_EQ(finish->mapTo(window.get(), finish->rect().center()), nextSpot);
    // The save location page was reached, but no folder was stored, so Finish was not pressed.
    EXPECT_FALSE(settings->values.contains("AnnotationFileFolderPath"));
}

// The window closes while the picker is open: the pick ends in the lasting tasks rather than
// being dropped with the page.
TEST_F(InitWizardTest, WindowClosingDuringAPickHandsThePickOn)
{
    settings->values["LastCheckedPrivacyStatementVersion"] = QVariant::fromValue(quint32(1));
    settings->values["LastResearchUsageSituationVersion"] = QVariant::fromValue(quint32(1));
    start();
    click("nextButton");
    ASSERT_EQ(page(), "SaveLocationView");
    ErrorLogCapture errors;
    // The pick waits on the event, so it is still open when the view is dropped.
    picker->answered = std::make_shared<AsyncEvent>();
    picker->answers = {std::nullopt};
    click("selectFolderButton");

    view.reset();
    // The pick is handed to the lasting tasks rather than ended with the page.
    EXPECT_EQ(lastingTasks->running(), 1);
    picker->answered->set();
    waitForTask(lastingTasks->waitForAll());
    // No error was logged while the pick ended after the view was gone.
    EXPECT_EQ(errors.lines, std::vector<std::string>{}) << "nothing was left running at a disposal";
}

TEST(PageDots, TheDotsFollowTheReadingOrder)
{
    // Two dots, with the one at index 0 marked.
    PageDots dots(0, 2);
    const auto firstDotIsOnTheLeft = [&] {
        const QImage picture = dots.grab().toImage();
        const int middle = picture.height() / 2;
        // Samples the middle row at half the height in from each end. Accent at the left end only
        // means the marked dot is on the left.
        return picture.pixelColor(middle, middle) == AppTheme::kAccent &&
               picture.pixelColor(picture.width() - 1 - middle, middle) != AppTheme::kAccent;
    };
    EXPECT_TRUE(firstDotIsOnTheLeft());
    // Right to left mirrors the dots, so the marked first dot moves to the right.
    dots.setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(firstDotIsOnTheLeft());
}

} // namespace init_wizard_test
