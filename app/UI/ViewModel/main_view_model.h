#pragma once

#include "UI/State/connection_code_limit_state.h"
#include "UI/State/connection_method_state.h"
#include "UI/State/connection_state.h"
#include "UI/State/state_notifier.h"
#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_code_limit_manager.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class GoogleAnalyticsManager;

// What the main view shows on top of its parts.
struct MainViewState {
    bool isTooltipShown = false;
    bool isLockShown = false;
    // Length of the running lock.
    int lockMinutes = 0;

    bool operator==(const MainViewState&) const = default;
};

// The main view's own screen logic: the tooltip that points to the other connection methods
// after every third failed code search, and the notice over the page while code entry is
// locked. A new one is made each time the main page is shown.
class MainViewModel {
public:
    static constexpr std::chrono::milliseconds kTooltipDuration{5000};

    struct Dependencies {
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<ConnectionMethodStateNotifier> connectionMethod;
        std::shared_ptr<ConnectionCodeLimitNotifier> codeLimit;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        // Stored history entries, for the analytics of the other-methods button.
        std::function<int()> historyLength;
        std::shared_ptr<Clock> clock;
        // The failure text that counts like a wrong code ("No projector was found.").
        QString noProjectorFoundText;
    };

    MainViewModel(Dependencies dependencies, std::function<void()> openAnotherConnection,
                  std::function<void()> openSettings);

    // Makes the lock manager and restores a running lock; listens to the connection state.
    void setUp();
    // Completes once the work started by connection-state changes has run.
    QCoro::Task<> waitForPending();

    StateNotifier<MainViewState>& viewState() { return _viewState; }
    int failureCount() const { return _failureCount; }

    void pressSettingButton();
    void pressAnotherConnectionButton();

private:
    QCoro::Task<> onConnectionStateChanged(ConnectionState::Ptr next);
    void _showConnectionLimitContainer(int minutes);
    void _hideConnectionLimitContainer();
    void _showAnotherConnectionTooltip();
    void _hideMessageTooltip();
    void _hideTooltipAfter5Seconds();
    void update(const std::function<void(MainViewState&)>& change);

    Dependencies _deps;
    std::function<void()> _openAnotherConnection;
    std::function<void()> _openSettings;
    std::unique_ptr<ConnectionCodeLimitManager> _connectionCodeLimitManager;
    StateNotifier<MainViewState> _viewState;
    int _failureCount = 0;
    // Every showing has its own timer and none is cancelled while the view lives.
    std::vector<std::unique_ptr<ClockTimer>> _tooltipTimers;
    BackgroundTasks _tasks{Logger("MainView")};
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
};
