/*
 * Keeps the tray icon's menu in step with the connection state and the history list. Listeners
 * added in init rebuild the menu while the icon is active. _buildMenu first updates the remembered
 * last history row and then builds five items, and a click is looked up by id among the items last
 * built. Connection requests run in _tasks, which waitForPending awaits, and window show and hide
 * go through timers owned by _timerContext.
 */
#include "UI/ViewModel/system_tray_manager.h"

#include "UI/State/connection_state.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/asset_file.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"

#include <QTimer>

namespace {

// Ids start at 1, so openAppId is 1, the separator is 4 and exitAppId is 5.
enum MenuId { openAppId = 1, connectLastPjId, disconnectPjId, separatorId, exitAppId };

// The connect-last item may act in the idle states and also while connected; in any other state it
// stays disabled.
bool connectLastEnabledIn(ConnectionState::Case state)
{
    using C = ConnectionState::Case;
    switch (state) {
    case C::wifiChangeError:
    case C::connectionCodeError:
    case C::connectionError:
    case C::canceled:
    case C::connected:
    case C::disconnected: return true;
    default: return false;
    }
}

} // namespace

SystemTrayManager::SystemTrayManager(std::shared_ptr<TrayDriverIF> tray, std::shared_ptr<WindowDriverIF> window,
                                     std::shared_ptr<GoogleAnalyticsManager> analytics, QString iconPath,
                                     std::shared_ptr<ConnectionStateNotifier> connectionState,
                                     std::shared_ptr<ManagedConnectionInfoListState> historyList)
    : _tray(std::move(tray)),
      _window(std::move(window)),
      _analytics(std::move(analytics)),
      _iconPath(std::move(iconPath)),
      _connectionState(std::move(connectionState)),
      _historyList(std::move(historyList))
{
}

void SystemTrayManager::registerSingleton(std::shared_ptr<TrayDriverIF> tray, std::shared_ptr<WindowDriverIF> window,
                                          std::shared_ptr<GoogleAnalyticsManager> analytics)
{
    ServiceLocator::instance().registerSingleton(
        std::make_shared<SystemTrayManager>(std::move(tray), std::move(window), std::move(analytics),
                                            assetFilePath(QStringLiteral("assets/icons/qomb_icon.ico")),
                                            connectionStateProvider(), connectionHistoryListProvider()));
}

void SystemTrayManager::init(std::shared_ptr<const AppLocalizations> texts, ConnectionActions actions)
{
    _appLocalizations = std::move(texts);
    _connectionActions = std::move(actions);
    // Changes that arrive while the icon is off are ignored; _initSystemTray builds the menu
    // afresh when the icon comes back.
    _stateListener = _connectionState->addListener([this](const auto&, const auto&) {
        if (_isTrayActive)
            _buildMenu();
    });
    _historyListener = _historyList->addListener([this](const auto&, const auto&) {
        if (_isTrayActive)
            _buildMenu();
    });
}

void SystemTrayManager::updateRedidentOption(bool isResidentApp)
{
    // Repeating the current setting does nothing, so the icon is never created or destroyed twice
    // in a row.
    if (isResidentApp == _isTrayActive)
        return;
    if (isResidentApp)
        _initSystemTray();
    else
        dispose();
}

void SystemTrayManager::updateHistoryOption(bool isShowHistory)
{
    if (isShowHistory == _isShowHistory)
        return;
    _isShowHistory = isShowHistory;
    if (_isTrayActive)
        _buildMenu();
}

void SystemTrayManager::_initSystemTray()
{
    // The flag is set before the first build so the listeners rebuild the menu from then on;
    // setListener routes the icon's clicks to this manager's overrides.
    _isTrayActive = true;
    _tray->setIcon(_iconPath);
    _tray->setToolTip(kToolTip);
    _tray->setListener(this);
    _buildMenu();
}

void SystemTrayManager::dispose()
{
    // Destroying only an active icon lets dispose run more than once.
    if (_isTrayActive)
        _tray->destroy();
    _isTrayActive = false;
}

QCoro::Task<> SystemTrayManager::waitForPending()
{
    co_await _tasks.waitForAll();
}

void SystemTrayManager::_buildMenu()
{
    using C = ConnectionState::Case;
    const QList<ManagedConnectionInfo>& rows = _historyList->rows();
    const C state = _connectionState->state()->kind();

    // While connected, the remembered row is refreshed from the current list. A row matches on
    // pjName plus ipAddress for a manual connection, or pjName plus uniqInfo otherwise; with no
    // match the old row is kept.
    if (state == C::connected && _lastHistoryRow) {
        const ConnectionHistoryInfo& last = _lastHistoryRow->connectionHistoryInfo;
        for (const ManagedConnectionInfo& row : rows) {
            const ConnectionHistoryInfo& entry = row.connectionHistoryInfo;
            const bool sameProjector =
                last.isConnectedManual ? entry.ipAddress == last.ipAddress : entry.uniqInfo == last.uniqInfo;
            if (entry.pjName == last.pjName && sameProjector) {
                _lastHistoryRow = row;
                break;
            }
        }
    } else if (state == C::wifiChangeError || state == C::connectionCodeError || state == C::connectionError ||
               state == C::canceled || state == C::disconnected) {
        // With no connection held, the row whose index is 0 becomes the last row. An empty list
        // forgets the row, and a list without index 0 keeps the old one; in any other state the
        // row is left as it was.
        if (rows.isEmpty()) {
            _lastHistoryRow.reset();
        } else {
            for (const ManagedConnectionInfo& row : rows) {
                if (row.connectionHistoryInfo.index == 0) {
                    _lastHistoryRow = row;
                    break;
                }
            }
        }
    }

    QList<TrayMenuItem> items;
    // Without texts from init, the menu is set empty, so clicks find no item.
    if (_appLocalizations) {
        const AppLocalizations& texts = *_appLocalizations;
        // With history hidden, the item shows the plain label and stays disabled. Example: in the
        // canceled state with history on and a row nicknamed "Lab", the item gets the nickname
        // label and is enabled.
        const bool hasLast = _isShowHistory && _lastHistoryRow.has_value();
        const QString nickname = hasLast ? _lastHistoryRow->connectionHistoryInfo.nickname : QString();
        items.append({QStringLiteral("open_app"), texts.lzdMenuitemOpenApp(), true, false, openAppId});
        items.append(
            {QStringLiteral("connect_last_pj"),
             nickname.isEmpty() ? texts.lzdMenuitemConnectLastPj() : texts.lzdMenuitemConectNicnamePj(nickname),
             connectLastEnabledIn(state) && hasLast, false, connectLastPjId});
        items.append({QStringLiteral("disconnect_pj"), texts.lzdMenuitemDisconnectPj(), state == C::connected, false,
                      disconnectPjId});
        items.append({QString(), QString(), false, true, separatorId});
        items.append({QStringLiteral("exit_app"), texts.lzdMenuitemExitApp(), true, false, exitAppId});
    }
    _menuItems = items;
    _tray->setContextMenu(items);
}

void SystemTrayManager::onTrayIconMouseDown()
{
    _analytics->sendTrayIconEvent();
    openAppWindow();
}

void SystemTrayManager::onTrayIconRightMouseDown()
{
    _tray->popUpContextMenu();
}

void SystemTrayManager::onTrayMenuItemClick(int id)
{
    const auto item = std::find_if(_menuItems.cbegin(), _menuItems.cend(),
                                   [id](const TrayMenuItem& candidate) { return candidate.id == id; });
    // Unknown ids and the separator are ignored before any event is sent.
    if (item == _menuItems.cend() || item->isSeparator)
        return;
    const QString key = item->key;
    _analytics->sendTraySelectedEvent(key);
    if (key == QLatin1String("open_app")) {
        openAppWindow();
    } else if (key == QLatin1String("connect_last_pj")) {
        // This event is sent even when no last row or no action is set and nothing starts.
        _analytics->sendConnectButtonEvent(QStringLiteral("History"));
        if (_lastHistoryRow && _connectionActions.startHistoryConnectionSearch)
            _tasks.start(_connectionActions.startHistoryConnectionSearch(*_lastHistoryRow),
                         "connect to last projector");
    } else if (key == QLatin1String("disconnect_pj")) {
        if (_connectionActions.startDisconnect)
            _tasks.start(_connectionActions.startDisconnect(), "disconnect from the tray");
    } else if (key == QLatin1String("exit_app")) {
        _window->close();
    }
}

void SystemTrayManager::openAppWindow()
{
    // The 200 ms delay starts only once the window reports ready, and restore is called before
    // show.
    _window->whenReady(&_timerContext, [this] {
        QTimer::singleShot(kWindowDelayMs, &_timerContext, [this] {
            _window->restore();
            _window->show();
        });
    });
}

void SystemTrayManager::hideAppWindow()
{
    QTimer::singleShot(kWindowDelayMs, &_timerContext, [this] { _window->hide(); });
}
