/*
 * Holds the state of the connection-code box and tells the view to act through signals. A listener
 * on the connection state expands or collapses the box, moves the focus and clears the code.
 * Changes of method, standby or history visibility only emit changed. The view rereads the getters
 * whenever changed is emitted. The box expands with the pointer or keyboard while the history list
 * is shown and otherwise only tracks hover, so its background and expansion depend on which case
 * applies.
 */
#include "UI/ViewModel/connection_code_view_model.h"

ConnectionCodeViewModel::ConnectionCodeViewModel(States states, ConnectionViewRequests requests,
                                                 std::shared_ptr<GoogleAnalyticsManager> analytics,
                                                 std::function<bool()> isConnectionLimitShown, QObject* parent)
    : QObject(parent),
      _states(std::move(states)),
      _requests(std::move(requests)),
      _analytics(std::move(analytics)),
      _isConnectionLimitShown(std::move(isConnectionLimitShown))
{
    _stateListener = _states.connectionState->addListener(
        [this](const auto&, const ConnectionState::Ptr& next) { onConnectionState(next); });
    // The views that only show these states rebuild on every change.
    const auto rebuild = [this](const auto&, const auto&) { emit changed(); };
    _rebuildListeners.push_back(_states.connectionMethod->addListener(rebuild));
    _rebuildListeners.push_back(_states.connectionStandby->addListener(rebuild));
    _rebuildListeners.push_back(_states.visiblePjHistory->addListener(rebuild));
}

bool ConnectionCodeViewModel::isCodeConnectionRunning() const
{
    // Running means a code connection is being set up, not one by another method.
    return _states.connectionMethod->state() == ConnectionMethodState::connectionCode &&
           _states.connectionState->state()->kind() == ConnectionState::Case::connecting;
}

bool ConnectionCodeViewModel::isCodeRequestParked() const
{
    const auto& standby = _states.connectionStandby->state();
    // A parked request is a code connection waiting in standby.
    return standby->kind() == ConnectionStandbyState::Case::standby &&
           standby->method() == ConnectionMethod::connectionCode;
}

ConnectionCodeViewModel::Button ConnectionCodeViewModel::button() const
{
    const auto kind = _states.connectionState->state()->kind();
    const bool byCode = _states.connectionMethod->state() == ConnectionMethodState::connectionCode;
    // For example, a code connection that is canceling still shows cancel. A connecting state from
    // another method shows connect.
    if ((byCode && (kind == ConnectionState::Case::connecting || kind == ConnectionState::Case::canceling)) ||
        isCodeRequestParked())
        return Button::cancel;
    return Button::connect;
}

QString ConnectionCodeViewModel::errorMessage() const
{
    const auto& state = _states.connectionState->state();
    const bool failed = state->kind() == ConnectionState::Case::connectionError ||
                        state->kind() == ConnectionState::Case::connectionCodeError;
    // Failures of other connection methods leave this box's message empty.
    return failed && _states.connectionMethod->state() == ConnectionMethodState::connectionCode ? state->message()
                                                                                                : QString();
}

bool ConnectionCodeViewModel::isProgressShown() const
{
    return isCodeConnectionRunning() || isCodeRequestParked();
}

void ConnectionCodeViewModel::codeChanged(const QString& code)
{
    _code = code;
    // Only 4 or 6 characters enable the button, so "12345" disables it.
    _isConnectButtonEnabled = isCompleteCode(code);
    emit changed();
}

void ConnectionCodeViewModel::firstFrame()
{
    // A box opened while already connected stays collapsed.
    if (_states.connectionState->state()->kind() == ConnectionState::Case::connected)
        return;
    _isExpanded = true;
    _background = Background::hover;
    emit focusRequested();
    emit changed();
}

void ConnectionCodeViewModel::pointerEntered()
{
    // With history shown the box expands; otherwise it only records the hover. Both cases take the
    // hover background and the focus.
    if (isHistoryVisible())
        _isExpanded = true;
    else
        _isHovered = true;
    _background = Background::hover;
    emit focusRequested();
    emit changed();
}

void ConnectionCodeViewModel::pointerLeft(bool fieldHasFocus)
{
    // While a code connection runs or waits, the box stays as it is, keeping the progress in view.
    if (isCodeConnectionRunning() || isCodeRequestParked())
        return;
    if (isHistoryVisible()) {
        _isExpanded = false;
        _background = Background::highlight;
        emit unfocusRequested();
    } else {
        _isHovered = false;
        // Without history, a focused field keeps the hover background after the pointer leaves.
        if (!fieldHasFocus)
            _background = Background::highlight;
    }
    emit changed();
}

void ConnectionCodeViewModel::fieldFocusChanged(bool hasFocus)
{
    // The keyboard's way in while the history list is shown, as the pointer's entering is.
    if (isHistoryVisible() && hasFocus && !_isExpanded &&
        _states.connectionState->state()->kind() != ConnectionState::Case::connected) {
        _isExpanded = true;
        _background = Background::hover;
        emit changed();
        return;
    }
    // Losing the focus restores the highlight only when the pointer is not over the box either.
    if (!isHistoryVisible() && !hasFocus && !_isHovered) {
        _background = Background::highlight;
        emit changed();
    }
}

void ConnectionCodeViewModel::pressConnectButton()
{
    // The code is sent as stored; its completeness is checked through isConnectButtonEnabled and
    // submit.
    _requests.startConnectionCodeSearch(_code);
    _analytics->sendConnectButtonEvent(QStringLiteral("ConnectionCode"));
}

void ConnectionCodeViewModel::pressCancelButton()
{
    // Only a connection being set up can be cancelled; any other state just logs an error.
    if (_states.connectionState->state()->kind() == ConnectionState::Case::connecting) {
        _logger.debug("Cancel a connection by code");
        _requests.cancelConnect();
    } else {
        _logger.error("Cancel pressed while no connection is being set up");
    }
}

bool ConnectionCodeViewModel::submit(bool fieldHasFocus)
{
    // For example, Enter with "1234" in the focused field starts a search and returns true, while
    // "123" only asks for the focus.
    if (fieldHasFocus && isCompleteCode(_code)) {
        pressConnectButton();
        return true;
    }
    emit focusRequested();
    return false;
}

void ConnectionCodeViewModel::onConnectionState(const ConnectionState::Ptr& next)
{
    using Case = ConnectionState::Case;
    const Case kind = next->kind();
    // These checks are not exclusive. Connected collapses the box whatever the method;
    // disconnected expands it only while the history is hidden.
    if (kind == Case::connected) {
        _isExpanded = false;
        _background = Background::highlight;
        emit unfocusRequested();
    }
    if (kind == Case::disconnected && !isHistoryVisible()) {
        _isExpanded = true;
        _background = Background::hover;
        emit focusRequested();
    }
    // The remaining reactions apply only to code connections.
    if (_states.connectionMethod->state() == ConnectionMethodState::connectionCode) {
        if (kind == Case::connectionCodeError || kind == Case::connectionError || kind == Case::connected)
            emit codeCleared();
        if (kind == Case::connectionError || kind == Case::connectionCodeError) {
            _isExpanded = true;
            // While the lock notice is shown, the error reopens the box without taking the focus.
            if (!_isConnectionLimitShown())
                emit focusRequested();
            _background = Background::hover;
        }
        // The cancel button stays disabled from canceling until canceled arrives.
        if (kind == Case::canceling)
            _isCancelButtonEnabled = false;
        if (kind == Case::canceled)
            _isCancelButtonEnabled = true;
    }
    // Every state change ends in a rebuild, even one that changed no field here.
    emit changed();
}
