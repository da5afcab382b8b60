/*
 * Presents one connection-history row, bound by item id to the list manager's rows. row() looks
 * the row up on every call, so each getter reflects the list as it is now and a missing row falls
 * back to defaults. Listeners on the list, the disconnect button and the sharing state emit
 * changed; onRows also tracks the disconnect and cancel progress. Pointer and keyboard focus
 * expand the row, which stays expanded while its connection is active or focus is inside it.
 * Presses go to the request arbiter and analytics; the option flags load asynchronously.
 */
#include "UI/ViewModel/connection_history_list_item_view_model.h"

namespace {

// The states in which collapse keeps the row expanded.
bool isActive(ConnectionListState state)
{
    return state == ConnectionListState::connected || state == ConnectionListState::connecting ||
           state == ConnectionListState::disconnecting || state == ConnectionListState::canceling;
}

} // namespace

ConnectionHistoryListItemViewModel::ConnectionHistoryListItemViewModel(int itemId, Dependencies dependencies,
                                                                       QObject* parent)
    : QObject(parent), _itemId(itemId), _deps(std::move(dependencies))
{
    // Only list changes run onRows; the disconnect-button and sharing listeners just ask the view
    // to re-read.
    _listListener = _deps.list->addListener([this](const auto&, const auto&) { onRows(); });
    _disconnectListener = _deps.disconnectButton->addListener([this](const auto&, const auto&) { emit changed(); });
    _sharingListener = _deps.connectionSharing->addListener([this](const auto&, const auto&) { emit changed(); });
    readOptions();
}

// Only the id changes; every getter resolves the new row on its next call.
void ConnectionHistoryListItemViewModel::setItemId(int itemId)
{
    _itemId = itemId;
    emit changed();
}

// Linear scan matching the row's index against the item id; returns a copy, or none when the row
// is gone.
std::optional<ManagedConnectionInfo> ConnectionHistoryListItemViewModel::row() const
{
    for (const auto& row : _deps.list->rows())
        if (row.index == _itemId)
            return row;
    return std::nullopt;
}

void ConnectionHistoryListItemViewModel::logNotFound() const
{
    _logger.error("itemId = " + std::to_string(_itemId) + ": Connection history not found");
}

bool ConnectionHistoryListItemViewModel::isPinned() const
{
    const auto found = row();
    return found && found->connectionHistoryInfo.isPinned;
}

// Shown only for a connected row while the connect-and-project option is off.
bool ConnectionHistoryListItemViewModel::isShareButtonShown() const
{
    const auto found = row();
    return found && found->connectionState == ConnectionListState::connected && !_isAutoShareOption;
}

// A missing row shows the connect button.
ConnectionHistoryListItemViewModel::Button ConnectionHistoryListItemViewModel::button() const
{
    const auto found = row();
    if (!found)
        return Button::connect;
    switch (found->connectionState) {
    case ConnectionListState::connected:
    case ConnectionListState::disconnecting: return Button::disconnect;
    case ConnectionListState::connecting:
    case ConnectionListState::canceling: return Button::cancel;
    default: return Button::connect;
    }
}

bool ConnectionHistoryListItemViewModel::isButtonEnabled() const
{
    switch (button()) {
    // Needs both the shared disconnect-button state and no disconnect already running for this
    // row.
    case Button::disconnect: return _deps.disconnectButton->state()->enable && !_isDisconnectRunning;
    case Button::cancel: return _isCancelEnabled;
    case Button::connect: return true;
    }
    return true;
}

// Empty unless the row failed or found no projector.
QString ConnectionHistoryListItemViewModel::errorMessage() const
{
    const auto found = row();
    if (found && (found->connectionState == ConnectionListState::connectionFailed ||
                  found->connectionState == ConnectionListState::pjNotFound))
        return found->errrorMessage;
    return {};
}

bool ConnectionHistoryListItemViewModel::isConnectingShown() const
{
    const auto found = row();
    return found && found->connectionState == ConnectionListState::connecting;
}

void ConnectionHistoryListItemViewModel::expand()
{
    _isFocused = true;
    emit changed();
}

// A missing row is logged; otherwise the row stays expanded while its connection is active or
// focus is inside it.
void ConnectionHistoryListItemViewModel::collapse()
{
    const auto found = row();
    if (!found) {
        logNotFound();
        return;
    }
    if (isActive(found->connectionState) || _hasFocusWithin)
        return;
    _isFocused = false;
    emit changed();
}

void ConnectionHistoryListItemViewModel::pointerEntered()
{
    _isHovered = true;
    expand();
}

void ConnectionHistoryListItemViewModel::pointerLeft()
{
    _isHovered = false;
    collapse();
}

void ConnectionHistoryListItemViewModel::focusEntered()
{
    _hasFocusWithin = true;
    expand();
}

// When the pointer is still over the row, it stays expanded.
void ConnectionHistoryListItemViewModel::focusLeft(bool pointerOver)
{
    _hasFocusWithin = false;
    if (!pointerOver)
        collapse();
}

void ConnectionHistoryListItemViewModel::nicknameFocusLost(const QString& text)
{
    const auto found = row();
    if (!found) {
        logNotFound();
        return;
    }
    // An unchanged nickname sends no update. The coroutine takes the manager, a copy of the row
    // and the text as parameters, because a coroutine stores its parameters in its frame while
    // lambda captures would die with the temporary lambda.
    if (text != found->connectionHistoryInfo.nickname) {
        _deps.tasks->start(
            [](ConnectionHistoryListManager* manager, ManagedConnectionInfo row, QString text) -> QCoro::Task<> {
                const auto stored = co_await manager->updateNickname(std::move(row), std::move(text));
                Q_UNUSED(stored);
            }(_deps.historyListManager, *found, text),
            "nickname update");
    }
}

// Expands a connected or connecting row, collapses a focused row the pointer has left, restarts
// the option read on each call, and returns the nickname, or empty when the row is gone.
QString ConnectionHistoryListItemViewModel::frameCheck()
{
    const auto found = row();
    if (!found)
        return {};
    if (found->connectionState == ConnectionListState::connected ||
        found->connectionState == ConnectionListState::connecting)
        expand();
    else if (_isFocused && !_isHovered)
        collapse();
    readOptions();
    return found->connectionHistoryInfo.nickname;
}

void ConnectionHistoryListItemViewModel::readOptions()
{
    _deps.tasks->start(readOptionsInto(this, _deps.options), "history row options");
}

// The QPointer lets the read finish after the view model is destroyed without touching it; the
// shared pointer keeps the use case alive for the wait.
QCoro::Task<> ConnectionHistoryListItemViewModel::readOptionsInto(QPointer<ConnectionHistoryListItemViewModel> self,
                                                                  std::shared_ptr<AppOptionUseCaseIF> options)
{
    const AppOption option = co_await options->getAppOption();
    if (!self)
        co_return;
    self->_isHistoryOption = option.isShowHistory;
    self->_isAutoShareOption = option.isConnectAndProjection;
    emit self->changed();
}

void ConnectionHistoryListItemViewModel::onRows()
{
    const auto found = row();
    if (!found)
        return;
    switch (found->connectionState) {
    // disconnecting blocks this row's disconnect button until disconnected arrives; canceling
    // disables cancel until canceled. Terminal states collapse the row unless the pointer is over
    // it.
    case ConnectionListState::disconnecting: _isDisconnectRunning = true; break;
    case ConnectionListState::disconnected:
        _isDisconnectRunning = false;
        if (!_isHovered)
            collapse();
        break;
    case ConnectionListState::canceling: _isCancelEnabled = false; break;
    case ConnectionListState::canceled:
        _isCancelEnabled = true;
        if (!_isHovered)
            collapse();
        break;
    case ConnectionListState::connectionFailed:
    case ConnectionListState::pjNotFound:
        if (!_isHovered)
            collapse();
        break;
    default: break;
    }
    emit changed();
}

void ConnectionHistoryListItemViewModel::pressConnectButton()
{
    const auto found = row();
    if (!found) {
        logNotFound();
        return;
    }
    _logger.debug("itemId = " + std::to_string(_itemId) + ": connect");
    // Starts a new search from the row's stored information.
    _deps.requests.startHistoryConnectionSearch(*found);
    _deps.analytics->sendConnectButtonEvent(QStringLiteral("History"));
}

void ConnectionHistoryListItemViewModel::pressCancelButton()
{
    _logger.debug("itemId = " + std::to_string(_itemId) + ": cancel");
    const auto found = row();
    // Ignored unless the row is still connecting.
    if (found && found->connectionState == ConnectionListState::connecting)
        _deps.requests.cancelConnect();
}

void ConnectionHistoryListItemViewModel::pressDisconnectButton()
{
    _logger.debug("itemId = " + std::to_string(_itemId) + ": disconnect");
    const auto found = row();
    if (!found || found->connectionState != ConnectionListState::connected)
        return;
    // Disabling the shared disconnect button first makes every row's disconnect button read
    // disabled while the request runs.
    _deps.disconnectButton->disable();
    _deps.requests.startDisconnect();
    _deps.analytics->sendConnectedScreenEvent(QStringLiteral("Disconnect"));
}

void ConnectionHistoryListItemViewModel::pressShareButton()
{
    _logger.debug("itemId = " + std::to_string(_itemId) + ": share");
    // Toggled first, then the resulting state is read and sent to the arbiter and analytics.
    _deps.connectionSharing->toggleSharingScreen();
    const bool sharing = _deps.connectionSharing->state()->isSharingScreen;
    _deps.requests.setScreenSharingStatus(sharing);
    _deps.analytics->sendConnectedScreenEvent(sharing ? QStringLiteral("StartSharing") : QStringLiteral("StopSharing"));
}

void ConnectionHistoryListItemViewModel::pressPinButton()
{
    // Reverses the current pin; a missing row counts as unpinned, so the press pins.
    const bool pin = !isPinned();
    _deps.tasks->start(_deps.historyListManager->pinItem(*_deps.dialogs, _itemId, pin), "pin");
    _deps.analytics->sendConnectedScreenEvent(pin ? QStringLiteral("Pinned") : QStringLiteral("Unpinned"));
}
