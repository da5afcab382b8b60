#pragma once

#include "Model/DriverInterface/window_driver_if.h"
#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Utility/background_tasks.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class AppLocalizations;
class ConnectionDialogs;
class ConnectionManager;
class GoogleAnalyticsManager;
class StartupUsecaseIF;
class SystemTrayManager;

// The main window's body: sets the window up for the main screen, creates the one connection
// manager, keeps the stack of pages and runs the orderly exit.
class AppBodyViewModel {
public:
    static constexpr QSize kMainWindowSize{532, 645};
    static constexpr int kShowDelayMs = 200;
    static constexpr int kPageAnimationMs = 450;
    inline static const QString kTitle = QStringLiteral("Zelvo Tavlo");
    inline static const QString kAppVersion = QStringLiteral("1.02");

    enum Page { mainPage = 0, anotherConnectionPage = 1, settingPage = 2, versionInfoPage = 3, settingFolderPage = 4 };

    struct Dependencies {
        std::shared_ptr<AppOptionUseCaseIF> options;
        std::shared_ptr<AppInitializeUseCaseIF> appInitialize;
        std::shared_ptr<WindowDriverIF> window;
        std::shared_ptr<SystemTrayManager> tray;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        std::function<std::shared_ptr<ConnectionManager>(std::shared_ptr<ConnectionDialogs>)> createConnectionManager;
        // The system's locale name, for the corner the window goes to.
        QString systemLocaleName;
        // Start with Windows follows the keep-running option; none leaves it alone.
        std::shared_ptr<StartupUsecaseIF> startup;
        // Where the pages leave the work that runs on after they go (storing their values,
        // ending their own tasks); the exit awaits it before anything else ends.
        std::shared_ptr<BackgroundTasks> lastingTasks;
    };

    explicit AppBodyViewModel(Dependencies dependencies);
    ~AppBodyViewModel();

    // Before the first frame: window size and tint.
    void start();
    // After the first frame: shows the window unless it starts in the tray.
    void afterFirstFrame();
    // Once: the connection manager (initialised in the background), the stored version and
    // the device report.
    void setUp(std::shared_ptr<ConnectionDialogs> dialogs);
    // Every rebuild: the tray follows the texts and the options.
    void rebuild(std::shared_ptr<const AppLocalizations> texts);

    // Awaits the work the pages left running, then ends the connection, analytics and the
    // tray; the window may close afterwards.
    QCoro::Task<> onExitRequested();
    // The window was asked to close: runs the exit handler once, then closeWindow.
    void exitRequested(std::function<void()> closeWindow);
    bool isExiting() const { return _isExiting; }
    // Completes once the work started in the background has run.
    QCoro::Task<> waitForPending();

    ConnectionManager* connectionManager() const { return _connectionManager.get(); }
    const std::shared_ptr<GoogleAnalyticsManager>& analytics() const { return _deps.analytics; }
    bool wizardRan() const { return _wizardRan; }

    const QList<int>& pages() const { return _pages; }
    void pushPage(int index);
    // The page below the top one, which becomes visible; the top goes with finishPop.
    int popPage();
    void finishPop();

private:
    QCoro::Task<> applyOptionsAfterFirstFrame();
    QCoro::Task<> applyOptionsToTray();
    QCoro::Task<> initializeConnectionManager();
    QCoro::Task<> exitThenClose(std::function<void()> closeWindow);
    void _setViewSetting();
    void placeAndSize();

    Dependencies _deps;
    bool _wizardRan = false;
    bool _isExiting = false;
    std::shared_ptr<ConnectionManager> _connectionManager;
    QList<int> _pages{mainPage};
    QObject _timerContext;
    BackgroundTasks _tasks{Logger("AppBody")};
};
