/*
 * Drives the main window's body through its life. start must run before afterFirstFrame, because
 * it records the tray's wizard flag, which later decides between staying in the tray and showing
 * the window. setUp creates the connection manager, and the tray callbacks that rebuild installs
 * capture it, so setUp comes first. All asynchronous work goes into _tasks, and waitForPending
 * awaits it. Exit runs at most once: it awaits the pages' lasting tasks, then ends the connection
 * manager, analytics and the tray, and only then closes the window.
 */
#include "UI/ViewModel/app_body_view_model.h"

#include "Model/UseCaseInterface/startup_usecase_if.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/ViewModel/window_alignment_manager.h"

#include <QTimer>

AppBodyViewModel::AppBodyViewModel(Dependencies dependencies) : _deps(std::move(dependencies)) {}

AppBodyViewModel::~AppBodyViewModel() = default;

void AppBodyViewModel::start()
{
    // When the tray reports false, equal minimum, maximum and current sizes pin the window at
    // kMainWindowSize (532×645); otherwise the size is left alone here.
    _wizardRan = _deps.tray->isFirstRunWizardRan();
    if (!_wizardRan) {
        _deps.window->setMinimumSize(kMainWindowSize);
        _deps.window->setMaximumSize(kMainWindowSize);
        _deps.window->setSize(kMainWindowSize);
    }
    // 97 % of the primary colour.
    _deps.window->setBackgroundEffect(QColor::fromRgba(0xF7ECF1FF), true);
}

void AppBodyViewModel::afterFirstFrame()
{
    _tasks.start(applyOptionsAfterFirstFrame(), "main window set-up");
}

QCoro::Task<> AppBodyViewModel::applyOptionsAfterFirstFrame()
{
    // The option and _wizardRan pick the path below. Resident with no wizard run: the window is
    // placed and sized but not shown. Wizard run: it is shown after placement. Neither: placement
    // waits for the window to be ready.
    const AppOption option = co_await _deps.options->getAppOption();
    // Without a startup use case, the start-with-Windows registration is skipped entirely.
    if (_deps.startup) {
        co_await _deps.startup->init(option.isResidentApp);
        // Keep-running was just chosen in the wizard; at an ordinary start the earlier
        // registration is trusted.
        if (option.isResidentApp && _wizardRan)
            co_await _deps.startup->registerStartupForce();
    }
    if (option.isResidentApp && !_wizardRan) {
        // An ordinary start with keep-running on stays in the tray.
        placeAndSize();
    } else if (_wizardRan) {
        _setViewSetting();
    } else {
        // Tied to _timerContext, so the callback belongs to this object's lifetime.
        _deps.window->whenReady(&_timerContext, [this] { _setViewSetting(); });
    }
}

void AppBodyViewModel::placeAndSize()
{
    // Moves the window to the corner chosen from the system locale, then pins its size and title;
    // it does not show the window.
    WindowAlignmentManager::startAlignment(
        _deps.window, WindowAlignmentManager::appBodyAlignment(_deps.systemLocaleName), kMainWindowSize);
    _deps.window->setMinimumSize(kMainWindowSize);
    _deps.window->setMaximumSize(kMainWindowSize);
    _deps.window->setSize(kMainWindowSize);
    _deps.window->setTitle(kTitle);
}

void AppBodyViewModel::_setViewSetting()
{
    placeAndSize();
    // The window appears 200 ms later. The timer is bound to _timerContext and captures its own
    // shared pointer to the window.
    QTimer::singleShot(kShowDelayMs, &_timerContext, [window = _deps.window] { window->show(); });
}

void AppBodyViewModel::setUp(std::shared_ptr<ConnectionDialogs> dialogs)
{
    // Each call builds a fresh manager through the injected factory; rebuild's tray callbacks
    // capture whichever one is current.
    _connectionManager = _deps.createConnectionManager(std::move(dialogs));
    _tasks.start(initializeConnectionManager(), "connection manager start-up");
    _tasks.start(_deps.appInitialize->saveCurrentAppVersion(kAppVersion), "store the application version");
    _deps.analytics->sendDeviceInfo();
}

QCoro::Task<> AppBodyViewModel::initializeConnectionManager()
{
    // The local copy keeps the manager alive across both awaits; its two initialisations run
    // strictly in order.
    const auto manager = _connectionManager;
    co_await manager->connectionManagerInitialize();
    co_await manager->initialize();
}

void AppBodyViewModel::rebuild(std::shared_ptr<const AppLocalizations> texts)
{
    // Captured by value, so the tray keeps calling this manager even if the member changes later.
    // setUp must run first for the callbacks to reach one.
    const auto manager = _connectionManager;
    _deps.tray->init(std::move(texts),
                     {[manager](ManagedConnectionInfo row) { return manager->startHistoryConnectionSearch(row); },
                      [manager] { return manager->startDisconnect(); }});
    // Every rebuild reads the options again and pushes both resident and history flags to the
    // tray.
    _tasks.start(applyOptionsToTray(), "tray options");
}

QCoro::Task<> AppBodyViewModel::applyOptionsToTray()
{
    const AppOption option = co_await _deps.options->getAppOption();
    _deps.tray->updateRedidentOption(option.isResidentApp);
    _deps.tray->updateHistoryOption(option.isShowHistory);
}

QCoro::Task<> AppBodyViewModel::onExitRequested()
{
    // Stored settings still reach the connection, analytics and the tray before they end.
    co_await _deps.lastingTasks->waitForAll();
    // Skipped when setUp never ran, since then no manager exists.
    if (_connectionManager)
        co_await _connectionManager->dispose();
    co_await _deps.analytics->dispose();
    _deps.tray->dispose();
}

void AppBodyViewModel::exitRequested(std::function<void()> closeWindow)
{
    // A second close request during the exit is ignored; the flag is never cleared.
    if (_isExiting)
        return;
    _isExiting = true;
    _tasks.start(exitThenClose(std::move(closeWindow)), "exit");
}

QCoro::Task<> AppBodyViewModel::exitThenClose(std::function<void()> closeWindow)
{
    co_await onExitRequested();
    // The window closes only after the whole exit sequence has completed.
    closeWindow();
}

QCoro::Task<> AppBodyViewModel::waitForPending()
{
    co_await _tasks.waitForAll();
}

void AppBodyViewModel::pushPage(int index)
{
    _pages.append(index);
}

int AppBodyViewModel::popPage()
{
    // Peeks without removing. For pages [0, 2, 4] this returns 2, and finishPop then drops 4. For
    // [0] it returns 0, and finishPop keeps it, so the stack never empties.
    return _pages.size() >= 2 ? _pages[_pages.size() - 2] : _pages.first();
}

void AppBodyViewModel::finishPop()
{
    if (_pages.size() > 1)
        _pages.removeLast();
}
