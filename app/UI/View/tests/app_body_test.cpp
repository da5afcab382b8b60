// The main window body: how the window appears, page navigation, and the exit handler
// that runs before the window may close.
#include "Model/UseCase/startup_usecase.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/file_receive_providers.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/View/app_body.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "Utility/async_event.h"
#include "testing/fake_app_option.h"
#include "testing/fake_tray_driver.h"
#include "testing/fake_window_driver.h"
#include "testing/scripted_connection_dialogs.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoroSignal>
#include <QDialog>
#include <QTest>

#include <string_view>

namespace {

// Records each version string the body asks to save, so a test can check what was stored once the
// window became ready. The coroutine finishes at once, so nothing that awaits it ever waits.
class RecordingAppInitialize : public FakeAppInitialize {
public:
    QStringList versions;
    QCoro::Task<> saveCurrentAppVersion(QString version) override
    {
        versions << version;
        co_return;
    }
};

// Records register and unregister calls in order, so a test can compare the exact sequence with
// what it expects.
struct RecordingStartupService : StartupServicetIF {
    QStringList calls;
    void registerStartup() override { calls << "register"; }
    void unregisterStartup() override { calls << "unregister"; }
};

// A page that hands work on when it goes, as the pages' view models do.
class HandingOnPage : public QWidget {
public:
    HandingOnPage(const std::function<void()>& handOn, QWidget* parent) : QWidget(parent), _handOn(handOn) {}
    // Running the handed-on work in the destructor lets a test start work at the very moment the
    // body destroys the page.
    ~HandingOnPage() override { _handOn(); }

private:
    // Held by reference, so the page calls whatever the test's std::function holds when the page
    // is destroyed, not what it held when the page was built. The referenced function must still
    // exist at that point.
    const std::function<void()>& _handOn;
};

// Builds an AppBody on fakes inside a localized host window. Members initialise in declaration
// order, so the tray is built after the window, tray driver and analytics it takes, and startup is
// built after startupService.
struct AppBodyFixture {
    std::shared_ptr<FakeAppOption> options = std::make_shared<FakeAppOption>();
    std::shared_ptr<RecordingAppInitialize> appInitialize = std::make_shared<RecordingAppInitialize>();
    std::shared_ptr<FakeWindowDriver> window = std::make_shared<FakeWindowDriver>();
    std::shared_ptr<FakeTrayDriver> trayDriver = std::make_shared<FakeTrayDriver>();
    std::shared_ptr<FakeAnalyticsUseCase> events = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<GoogleAnalyticsManager> analytics = fakeAnalyticsManager(events);
    // Raw pointer kept only so tests can read the recorded calls; the unique_ptr handed to
    // StartupUsecase on the next line owns and deletes it, so it stays valid only while startup
    // lives. Members are built in declaration order, which is why it comes before startup.
    RecordingStartupService* startupService = new RecordingStartupService;
    std::shared_ptr<StartupUsecase> startup =
        std::make_shared<StartupUsecase>(std::unique_ptr<StartupServicetIF>(startupService), Logger("test"));
    std::shared_ptr<SystemTrayManager> tray =
        std::make_shared<SystemTrayManager>(trayDriver, window, analytics, QStringLiteral("tray.ico"),
                                            connectionStateProvider(), connectionHistoryListProvider());
    std::shared_ptr<ScriptedConnectionDialogs> dialogs = std::make_shared<ScriptedConnectionDialogs>();
    std::shared_ptr<BackgroundTasks> lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
    // Counts calls to the connection manager factory. A full run through to exit is expected to
    // build exactly one manager.
    int managersMade = 0;
    std::unique_ptr<QWidget> host = localizedWindow();
    // Created with host as its Qt parent, so it is deleted together with host and not by the
    // fixture.
    AppBody* body = nullptr;

    // resident sets the keep-running option, wizardRan marks the first-run wizard as done on the
    // tray, and pages lets a test replace page factories such as the settings page.
    explicit AppBodyFixture(bool resident = false, bool wizardRan = false, AppBodyPages pages = {})
    {
        options->option.isResidentApp = resident;
        if (wizardRan)
            tray->setFirstRunWizardRan();
        AppBodyViewModel::Dependencies deps{
            options,
            appInitialize,
            window,
            tray,
            analytics,
            [this](std::shared_ptr<ConnectionDialogs>) {
                // Each factory call builds a fresh manager over the shared state providers and the
                // fixture's scripted dialogs.
                ++managersMade;
                ConnectionManager::Dependencies d;
                d.states = {
                    connectionStateProvider(),       connectionMethodStateProvider(), connectionStandbyStateProvider(),
                    disconnectButtonStateProvider(), connectionSharingProvider(),     visiblePjHistoryProvider(),
                    connectionCodeLimitProvider(),   fileReceiveStateProvider(),      folderImageStateProvider()};
                // No engine library: the manager stays without its use case.
                d.createVexaUtilsUseCase = [](std::function<void()>) -> std::shared_ptr<VexaUtilsUseCaseInterface> {
                    throw std::runtime_error("no engine library");
                };
                d.appOptionUseCase = options;
                d.googleAnalyticsManager = analytics;
                d.clock = systemClock();
                return std::make_shared<ConnectionManager>(dialogs, std::move(d), Logger("test"));
            },
            QStringLiteral("en_US"),
            startup,
            lastingTasks};
        // The dialog provider always returns the fixture's scripted dialogs whatever widget asks,
        // and the window buttons' hide action sends the window to the tray.
        body = new AppBody(
            std::make_unique<AppBodyViewModel>(std::move(deps)), std::move(pages), [this](QWidget*) { return dialogs; },
            [this] {
                return std::make_shared<WindowButtonsViewModel>(options, window, [this] { tray->hideAppWindow(); });
            },
            host.get());
        // The 532 by 645 size is the one the tests later expect as the window's fixed minimum,
        // maximum and placed size.
        body->resize(532, 645);
        host->show();
    }

    ~AppBodyFixture()
    {
        // The exit awaits the manager's start-up work; a notice not yet started is not started.
        if (!body->viewModel().isExiting())
            waitForTask(body->viewModel().onExitRequested());
        // Waits for pending work even after an exit has already run, so no task is left holding
        // references to fixture members when they are destroyed.
        waitForTask(body->viewModel().waitForPending());
    }

    // Drains the view model's pending work so start-up effects have landed before a test checks
    // them.
    void settle() { waitForTask(body->viewModel().waitForPending()); }

    // An ASSERT failure here returns only from press, not from the calling test; the test then
    // carries on with its own checks.
    void press(const char* name)
    {
        QWidget* button = body->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits until the page animation is over and a page is current again. The extra animation
        // length plus 100 ms gives the leaving page time to be deleted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !body->isAnimating() && body->currentPage() != nullptr; }, 2000));
        QTest::qWait(AppBodyViewModel::kPageAnimationMs + 100);
    }
};

} // namespace

TEST(AppBody, WindowAppears200msAfterItIsReadyInTheBottomRightCorner)
{
    AppBodyFixture f;
    f.settle();
    EXPECT_EQ(f.window->minimum, QSize(532, 645));
    EXPECT_EQ(f.window->maximum, QSize(532, 645));
    // 300 ms passes with no ready signal, which shows the window is held back by readiness and not
    // merely by a timer.
    QTest::qWait(300);
    EXPECT_FALSE(f.window->visible) << "not before the window is ready";

    f.window->markReady();
    // Readiness alone does not show the window at once; it appears only after a short delay.
    EXPECT_FALSE(f.window->visible);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->visible; }, 2000));
    EXPECT_EQ(f.window->currentTitle, u"Zelvo Tavlo");
    // Bottom-right corner of the fake driver's 1920 by 1040 work area: x = 1920 − 532 = 1388 and y
    // = 1040 − 645 = 395.
    EXPECT_EQ(f.window->rect, QRect(1920 - 532, 1040 - 645, 532, 645));
    EXPECT_EQ(f.appInitialize->versions, QStringList({"1.02"}));
    EXPECT_EQ(f.window->effect, QColor::fromRgba(0xF7ECF1FF));
}

TEST(AppBody, KeepRunningStartStaysInTheTray)
{
    AppBodyFixture f(true);
    f.window->markReady();
    f.settle();
    QTest::qWait(400);
    EXPECT_FALSE(f.window->visible);
    // A keep-running start shows only the tray icon; the window still gets its title and size so
    // it is ready when brought up.
    EXPECT_TRUE(f.trayDriver->shown);
    EXPECT_EQ(f.window->currentTitle, u"Zelvo Tavlo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->rect.size() == QSize(532, 645); }, 1000));
}

TEST(AppBody, WindowShowsAfterTheKeepRunningWizardAtTheMainSize)
{
    AppBodyFixture f(true, true);
    f.settle();
    // With the wizard just finished, the window shows without markReady being called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->visible; }, 2000)) << "without waiting for the ready signal";
    EXPECT_EQ(f.window->currentSize, QSize(532, 645));
}

// Keep-running just chosen in the wizard writes the start-with-Windows entry; an ordinary
// start trusts the one registered before, and a start with the option off touches nothing.
TEST(AppBody, StartWithWindowsIsForcedOnlyAfterTheWizard)
{
    // Each tuple holds the resident flag, the wizard flag, the expected startup service calls and
    // the expected registered state. A fresh fixture is built for each row.
    for (const auto& [resident, wizardRan, calls, registered] :
         {std::tuple{true, true, QStringList{"register"}, true}, std::tuple{true, false, QStringList{}, true},
          std::tuple{false, true, QStringList{}, false}}) {
        AppBodyFixture f(resident, wizardRan);
        f.window->markReady();
        QTest::qWait(20); // the first frame
        f.settle();
        EXPECT_EQ(f.startupService->calls, calls) << resident << wizardRan;
        EXPECT_EQ(f.startup->isRegistered(), registered) << resident << wizardRan;
    }
}

TEST(AppBody, PagesStackAndOnlyTheVisibleOneExists)
{
    AppBodyFixture f;
    f.settle();
    // QPointer turns null when the widget is deleted, which is how the test sees the main page
    // being destroyed.
    QPointer<QWidget> mainPage = f.body->currentPage();
    EXPECT_EQ(mainPage->objectName(), u"MainView");

    f.press("settingButton");
    // The stack holds page indices, with the main page at 0 and the settings page pushed as 2.
    EXPECT_EQ(f.body->viewModel().pages(), QList<int>({0, 2}));
    EXPECT_TRUE(mainPage.isNull()) << "the main page went when it scrolled away";

    f.press("backButton");
    EXPECT_EQ(f.body->viewModel().pages(), QList<int>({0}));

    // A double click opens the page once.
    QWidget* settings = f.body->currentPage()->findChild<QWidget*>(QStringLiteral("settingButton"));
    // Two clicks with no wait between them; the second comes while the first navigation is still
    // animating.
    QTest::mouseClick(settings, Qt::LeftButton);
    QTest::mouseClick(settings, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.body->isAnimating(); }, 2000));
    EXPECT_EQ(f.body->viewModel().pages(), QList<int>({0, 2}));
    f.press("backButton");
    EXPECT_EQ(f.body->currentPage()->objectName(), u"MainView") << "built anew";
    // The last screen reported stays the settings page even after going back.
    EXPECT_EQ(f.analytics->screenName(), u"Setting");
}

TEST(AppBody, APageFurtherInEntersFromTheSideTheLanguageReadsTowards)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        AppBodyFixture f;
        f.body->setLayoutDirection(direction);
        f.settle();
        // The side a page further in comes from: the right, or the left right to left.
        const int ahead = direction == Qt::LeftToRight ? 1 : -1;
        for (const char* button : {"settingButton", "backButton"}) {
            // QPointer so the test can see when the leaving page has been deleted after the slide.
            QPointer<QWidget> leaving = f.body->currentPage();
            QTest::mouseClick(leaving->findChild<QWidget*>(QString::fromLatin1(button)), Qt::LeftButton);
            // Checks happen as soon as the entering page replaces the current one, while it is
            // still partly off-screen.
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.body->currentPage() != leaving; }, 2000)) << button;
            const int side = button == std::string_view("settingButton") ? ahead : -ahead;
            QWidget* entering = f.body->currentPage();
            // The entering x times the side is positive only if the page starts on that side. In
            // left to right, settings gives side 1 and needs x > 0; back gives side −1 and needs x
            // < 0.
            EXPECT_GT(entering->x() * side, 0) << button << " enters from the " << (side > 0 ? "right" : "left");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !f.body->isAnimating() && leaving.isNull(); }, 2000));
            // Once the animation ends, the entering page rests at x = 0.
            EXPECT_EQ(entering->x(), 0);
        }
    }
}

TEST(AppBody, ClosingRunsTheExitHandlerFirst)
{
    AppBodyFixture f;
    f.settle();
    QCloseEvent close;
    // Sending the event directly lets the test check whether it was accepted before anything else
    // runs.
    QCoreApplication::sendEvent(f.host.get(), &close);
    EXPECT_FALSE(close.isAccepted()) << "the first close waits for the exit handler";
    EXPECT_TRUE(f.body->viewModel().isExiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host->isVisible(); }, 3000)) << "then the window closes";
    // The whole run, start-up through exit, builds one connection manager.
    EXPECT_EQ(f.managersMade, 1);
}

TEST(AppBody, WindowCloseEndsTheWindowAlsoWhenTheExitHandlerEndsAtOnce)
{
    // The title bar's close button and the tray call close() on the window; an exit with
    // nothing to wait for ends inside that call.
    AppBodyFixture f;
    f.settle();
    f.host->close();
    EXPECT_TRUE(f.body->viewModel().isExiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host->isVisible(); }, 3000)) << "the window closes";
}

TEST(AppBody, ExitHandlerFollowsTheRootIntoTheWindowThatHoldsIt)
{
    // As in the application: the root is built on its own and then put into the window.
    AppBodyFixture f;
    f.settle();
    // Stack window with an intermediate child, standing in for the window the root is placed into.
    QWidget window;
    auto* engineView = new QWidget(&window);
    f.host->setParent(engineView);
    window.show();
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(f.body->viewModel().isExiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 3000));
    // Detaches host before the stack window is destroyed; otherwise that window would delete host,
    // which the fixture's unique_ptr also owns.
    f.host->setParent(nullptr);
}

// What a page left running when it went (the settings it stores) ends before anything the exit
// ends: the connection, analytics and the tray.
TEST(AppBody, ExitWaitsForTheWorkThePagesLeftRunning)
{
    AppBodyFixture f;
    f.settle();
    AsyncEvent stored;
    bool trayShownAtStore = false;
    f.lastingTasks->start(
        [](AsyncEvent& stored, AppBodyFixture& f, bool& trayShownAtStore) -> QCoro::Task<> {
            co_await stored.wait();
            f.tray->updateRedidentOption(true);
            trayShownAtStore = f.trayDriver->shown;
        }(stored, f, trayShownAtStore),
        "store the settings");
    bool closed = false;
    f.body->viewModel().exitRequested([&closed] { closed = true; });
    // One pass of the event loop is enough for the exit to have finished if it were not waiting on
    // the lasting task.
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed);

    stored.set();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 3000));
    // The task read the tray state right after storing the option, so a true value shows the tray
    // had not yet been torn down then.
    EXPECT_TRUE(trayShownAtStore) << "the tray was still there for the stored option";
    EXPECT_FALSE(f.trayDriver->shown) << "and went with the exit";
}

// The window closes with a page open whose work still runs: the page goes as the exit starts,
// and the exit awaits what it handed on before it ends the tray and closes the window.
TEST(AppBody, ExitWithAPageOpenAwaitsThatPagesWork)
{
    // Starts as a no-op so that creating the settings page, and anything done before the close,
    // hands nothing on.
    std::function<void()> handOn = [] {};
    AppBodyPages pages;
    // Replaces only the settings page factory; the page ignores the manager and callbacks and only
    // holds the hand-on function.
    pages.setting = [&handOn](ConnectionManager&, std::function<void()>, std::function<void()>, std::function<void()>,
                              QWidget* parent) -> QWidget* { return new HandingOnPage(handOn, parent); };
    AppBodyFixture f(false, false, std::move(pages));
    f.settle();
    f.press("settingButton");
    QPointer<QWidget> page = f.body->currentPage();
    ASSERT_NE(page, nullptr);
    f.tray->updateRedidentOption(true);
    ASSERT_TRUE(f.trayDriver->shown);

    AsyncEvent pageWorkDone;
    bool trayShownAtPageWorkEnd = false;
    // Assigned after the page exists; the page holds the function by reference, so its destructor
    // runs this version.
    handOn = [&] {
        f.lastingTasks->start(
            [](AsyncEvent& done, AppBodyFixture& f, bool& trayShown) -> QCoro::Task<> {
                co_await done.wait();
                trayShown = f.trayDriver->shown;
            }(pageWorkDone, f, trayShownAtPageWorkEnd),
            "the page's work");
    };
    f.host->close();
    // The page is deleted synchronously inside close(), and its destructor starts exactly one
    // lasting task.
    EXPECT_TRUE(page.isNull()) << "the page went as the exit started";
    EXPECT_EQ(f.lastingTasks->running(), 1);
    // Reset so that no later page destruction starts another task.
    handOn = [] {};
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.host->isVisible()) << "the exit waits for the page's work";

    pageWorkDone.set();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host->isVisible(); }, 3000));
    EXPECT_TRUE(trayShownAtPageWorkEnd) << "the page's work ended before the tray";
    EXPECT_FALSE(f.trayDriver->shown);
}

// A dialog still open when the exit starts (a folder pick, a notice) counts as closed without
// an answer, so the work waiting on it ends and the exit goes on.
TEST(AppBody, ExitClosesTheDialogsStillOpenWithoutAClick)
{
    // Each opens a dialog over the window and completes once it has closed, as the work that
    // the exit awaits (a refused folder's notice held by a lasting task) does.
    const struct {
        // Label shown in the trace for the case that fails.
        const char* name;
        std::function<QCoro::Task<>(QWidget*)> open;
    } cases[] = {
        {"plain dialog",
         [](QWidget* host) -> QCoro::Task<> {
             // QPointer because the exit may delete the dialog while the coroutine waits on it.
             QPointer<QDialog> dialog = new QDialog(host);
             dialog->setWindowModality(Qt::ApplicationModal);
             dialog->open();
             // Completes on finished, which the exit triggers without any button being clicked.
             co_await qCoro(dialog.data(), &QDialog::finished);
             if (dialog)
                 dialog->deleteLater();
         }},
        {"refused folder notice",
         [](QWidget* host) -> QCoro::Task<> {
             co_await showNotificationDialogOneButton(host, DialogType::error, QStringLiteral("refused folder"));
         }},
        {"question",
         [](QWidget* host) -> QCoro::Task<> {
             co_await showNotificationDialogTwoButton(host, QStringLiteral("trust the new key?"),
                                                      QStringLiteral("Cancel"), QStringLiteral("OK"));
         }},
    };
    // Each case gets a fresh fixture, so one case's exit cannot affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppBodyFixture f(false, false);
        f.settle();
        bool closed = false;
        f.lastingTasks->start(
            [](std::function<QCoro::Task<>(QWidget*)> open, QWidget* host, bool& done) -> QCoro::Task<> {
                co_await open(host);
                done = true;
            }(c.open, f.host.get(), closed),
            "a notice");
        // The close happens only after the dialog exists, so the exit always meets an open dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.host->findChild<QDialog*>() != nullptr; }, 3000));

        f.host->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 3000)) << "the dialog closed without a click";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host->isVisible(); }, 3000)) << "and the exit ended";
    }
}
