/*
 * Keeps the main view's tooltip and lock-notice flags in one MainViewState and drives them from
 * connection-state changes. setUp must run first: it creates the code-limit manager, whose show
 * and hide callbacks toggle the lock notice, restores any running lock, and subscribes to the
 * connection state. Each state change, like the lock restore, runs as a task in _tasks, and
 * waitForPending awaits them. Every flag change goes through update, which copies the whole state,
 * edits it and sets it back.
 */
#include "UI/ViewModel/main_view_model.h"

#include "UI/ViewModel/google_analytics_manager.h"

MainViewModel::MainViewModel(Dependencies dependencies, std::function<void()> openAnotherConnection,
                             std::function<void()> openSettings)
    : _deps(std::move(dependencies)),
      _openAnotherConnection(std::move(openAnotherConnection)),
      _openSettings(std::move(openSettings))
{
}

void MainViewModel::setUp()
{
    // The callbacks capture this. This is allowed because the manager is held in a unique_ptr
    // member and is destroyed with this object.
    _connectionCodeLimitManager = std::make_unique<ConnectionCodeLimitManager>(
        _deps.codeLimit, [this](int minutes) { _showConnectionLimitContainer(minutes); },
        [this] { _hideConnectionLimitContainer(); }, _deps.clock);
    _tasks.start(_connectionCodeLimitManager->initCheck(), "restore the code lock");
    _stateListener =
        _deps.connectionState->addListener([this](const ConnectionState::Ptr&, const ConnectionState::Ptr& next) {
            _tasks.start(onConnectionStateChanged(next), "main view connection state");
        });
}

QCoro::Task<> MainViewModel::waitForPending()
{
    co_await _tasks.waitForAll();
}

void MainViewModel::update(const std::function<void(MainViewState&)>& change)
{
    // Copy, edit, set: the notifier always receives a complete new state, never a partly changed
    // one.
    MainViewState next = _viewState.state();
    change(next);
    _viewState.setState(next);
}

QCoro::Task<> MainViewModel::onConnectionStateChanged(ConnectionState::Ptr next)
{
    using C = ConnectionState::Case;
    const ConnectionMethodState method = _deps.connectionMethod->state();
    // Any new connection state first takes down a visible tooltip.
    if (_viewState.state().isTooltipShown)
        _hideMessageTooltip();
    // The wrong code is counted and awaited before attemptCount is read below, so that count
    // already includes this failure.
    if (next->kind() == C::connectionCodeError)
        co_await _connectionCodeLimitManager->countConnectionCodeError();
    const QString message = next->kind() == C::connectionError ? next->message() : QString();
    const bool codeFailure = message == _deps.noProjectorFoundText || next->kind() == C::connectionCodeError;
    if (method == ConnectionMethodState::connectionCode && codeFailure) {
        // Example: the third failure with 3 stored attempts shows the tooltip. The thirtieth
        // failure with 30 attempts does not, because 30 % 10 == 0 and the lock notice takes its
        // place.
        ++_failureCount;
        const int attempts = _connectionCodeLimitManager->attemptCount();
        // At every tenth wrong code the lock notice appears instead.
        if (!_viewState.state().isTooltipShown && _failureCount % 3 == 0 && (attempts == 0 || attempts % 10 != 0))
            _showAnotherConnectionTooltip();
    }
    if (next->kind() == C::connected) {
        // A successful connection resets both the local failure count and the manager's stored
        // wrong-code count.
        _failureCount = 0;
        co_await _connectionCodeLimitManager->resetConnectionCodeError();
    }
}

void MainViewModel::_showAnotherConnectionTooltip()
{
    // A tooltip that is already up is hidden first, so showing it again is a real change of state.
    if (_viewState.state().isTooltipShown)
        _hideMessageTooltip();
    update([](MainViewState& s) { s.isTooltipShown = true; });
    _hideTooltipAfter5Seconds();
}

void MainViewModel::_hideMessageTooltip()
{
    update([](MainViewState& s) { s.isTooltipShown = false; });
}

void MainViewModel::_hideTooltipAfter5Seconds()
{
    // The timer is kept in the vector to keep it alive; when kTooltipDuration has passed, it hides
    // the tooltip.
    _tooltipTimers.push_back(_deps.clock->startTimer(kTooltipDuration, [this] { _hideMessageTooltip(); }));
}

void MainViewModel::_showConnectionLimitContainer(int minutes)
{
    update([minutes](MainViewState& s) {
        s.lockMinutes = minutes;
        s.isLockShown = true;
    });
    _deps.analytics->sendScreenView(QStringLiteral("ConnectionLimitModal"));
}

void MainViewModel::_hideConnectionLimitContainer()
{
    update([](MainViewState& s) { s.isLockShown = false; });
    // The tooltip that the lock held back is shown now. Example: after the thirtieth failure the
    // lock appears; when it ends, 30 % 3 == 0, so the tooltip comes up.
    if (!_viewState.state().isTooltipShown && _failureCount > 0 && _failureCount % 3 == 0)
        _showAnotherConnectionTooltip();
    _deps.analytics->sendScreenView(QStringLiteral("Main"));
}

void MainViewModel::pressSettingButton()
{
    _hideMessageTooltip();
    _openSettings();
    _deps.analytics->sendScreenView(QStringLiteral("Setting"));
}

void MainViewModel::pressAnotherConnectionButton()
{
    _hideMessageTooltip();
    _openAnotherConnection();
    // The history length is read at the moment of the press.
    _deps.analytics->sendButtonAnotherConnectionMethodEvent(_deps.historyLength());
    _deps.analytics->sendScreenView(QStringLiteral("AnotherConnection"));
}
