/*
 * Analytics facade that turns user actions and connection outcomes into named events with string
 * parameters, sent through the analytics use case. initialize must run first: it builds the
 * dependencies and sets the use case that every sender dereferences. Some events read state that
 * earlier calls recorded: the last connection status, the failed and received counters, the
 * connect start time and the shown and default save folders.
 */
#include "UI/ViewModel/google_analytics_manager.h"

#include <stdexcept>

namespace {

// Spells a flag as the lowercase text "true" or "false" for event parameters.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Labels the network kind: true gives "Infrastructure", false gives "SimpleAP".
QString network(bool isInfrastructure)
{
    return isInfrastructure ? QStringLiteral("Infrastructure") : QStringLiteral("SimpleAP");
}

} // namespace

GoogleAnalyticsManager::GoogleAnalyticsManager(std::function<Dependencies()> makeDependencies)
    : _makeDependencies(std::move(makeDependencies))
{
}

QCoro::Task<> GoogleAnalyticsManager::initialize()
{
    // A set use case marks a finished or running initialize, so a second call throws instead of
    // rebuilding the dependencies.
    if (_googleAnalyticsUseCase)
        throw std::logic_error("GoogleAnalyticsManager is initialized once");
    // The dependencies are built only here, so every member that reads _deps requires initialize
    // to have started.
    _deps = _makeDependencies();
    _googleAnalyticsUseCase = _deps.googleAnalyticsUseCase;
    co_await _googleAnalyticsUseCase->initialize();
    // Consent is read only after the use case is initialized and is then applied to both the flag
    // and the use case.
    const bool consent = co_await _deps.appInitializeUseCase->getUsageSurveyParam();
    setAnalyticsCollectionEnabled(consent);
}

QCoro::Task<> GoogleAnalyticsManager::dispose()
{
    // Ending the log events needs the use case that initialize set.
    co_await _googleAnalyticsUseCase->terminateLogEvent();
}

void GoogleAnalyticsManager::setAnalyticsCollectionEnabled(bool enabled)
{
    _isAgreedUsageSurvey = enabled;
    // The use case is told as well, so the flag and the collection stay in step.
    _googleAnalyticsUseCase->setAnalyticsCollectionEnabled(enabled);
}

void GoogleAnalyticsManager::sendScreenView(QString screenName)
{
    // The name is handed on before it is moved into the member; the other way round would send an
    // empty name.
    _googleAnalyticsUseCase->sendScreenView(screenName);
    _screenName = std::move(screenName);
}

QCoro::Task<> GoogleAnalyticsManager::getPreviousFolderPath(QString folderShown)
{
    // The default folder is looked up once and then cached; the folder now shown is stored again
    // on every call, for sendConfirmFolderPathEvent to compare.
    if (!_defaultSaveFolder)
        _defaultSaveFolder = co_await _deps.makeSelectSaveLocationUseCase()->getAppDefaultFolderPath();
    _previousSaveFolder = std::move(folderShown);
}

QString GoogleAnalyticsManager::whichConnectionState(bool isGetConnecting) const
{
    // Connected wins in both cases. Connecting counts only when the caller asks for it, so with
    // the default argument a connecting state is reported as "Disconnected".
    if (_lastConnectionStatus == ConnectionViewStatus::connected)
        return QStringLiteral("Connected");
    if (_lastConnectionStatus == ConnectionViewStatus::connecting && isGetConnecting)
        return QStringLiteral("Connecting");
    return QStringLiteral("Disconnected");
}

void GoogleAnalyticsManager::sendLogEvent(QString name, QStringList params)
{
    _googleAnalyticsUseCase->sendLogEvent(std::move(name), std::move(params));
}

QString GoogleAnalyticsManager::bandLabel(BandwidthControl band)
{
    switch (band) {
    case BandwidthControl::noControl: return QStringLiteral("Auto");
    case BandwidthControl::mbps25: return QStringLiteral("25Mbps");
    case BandwidthControl::mbps15: return QStringLiteral("15Mbps");
    case BandwidthControl::mbps7: return QStringLiteral("7Mbps");
    case BandwidthControl::mbps4: return QStringLiteral("4Mbps");
    case BandwidthControl::mbps2: return QStringLiteral("2Mbps");
    // Any value outside the listed bands is labelled "Unknown".
    default: return QStringLiteral("Unknown");
    }
}

QString GoogleAnalyticsManager::methodLabel(ConnectionMethodState method, bool& isPinned) const
{
    switch (method) {
    // The code and IP address methods always clear isPinned. History leaves the caller's value as
    // it is.
    case ConnectionMethodState::connectionCode: isPinned = false; return QStringLiteral("ConnectionCode");
    case ConnectionMethodState::ipAddress: isPinned = false; return QStringLiteral("IPAddress");
    case ConnectionMethodState::connectionHistory: return QStringLiteral("History");
    }
    // An unlisted method value falls out of the switch, is logged and labelled "Unknown".
    _logger.error("Unknown connection method");
    return QStringLiteral("Unknown");
}

void GoogleAnalyticsManager::sendDeviceInfo()
{
    const auto gateway = _deps.makeSystemInfoGateway();
    const QString brand = gateway->getBrandName();
    const QString model = gateway->getModelName();
    sendLogEvent(QStringLiteral("Device"), {brand, model});
}

void GoogleAnalyticsManager::sendConnectButtonEvent(QString method)
{
    sendLogEvent(QStringLiteral("ConnectButton"), {std::move(method), whichConnectionState(true)});
}

QCoro::Task<> GoogleAnalyticsManager::sendConnected(ConnectionMethodState method, bool hasMoreHistory, bool isManual,
                                                    bool isPinned)
{
    // Set before the first wait, so a sendTerminateWithoutConnection that runs during the wait
    // already skips its event.
    _connectedOnce = true;
    const quint32 count = co_await _googleAnalyticsUseCase->incrementConnectionCount();
    // isPinned is this call's own copy; methodLabel may clear it before it is sent.
    const QString label = methodLabel(method, isPinned);
    // The failure count is the number of failures since the last successful connection; it is
    // reset only after it has gone into this event.
    sendLogEvent(QStringLiteral("Connection"),
                 {label, flag(hasMoreHistory), QString::number(count), QString::number(_failedConnectionCount),
                  flag(isPinned), network(isManual)});
    _failedConnectionCount = 0;
}

void GoogleAnalyticsManager::sendConnectedSettings(const AppOption& option)
{
    sendLogEvent(QStringLiteral("ConnectedSettings"),
                 {bandLabel(option.projectionBand), flag(option.isConnectAndProjection)});
}

void GoogleAnalyticsManager::sendConnectionFailed(ConnectionMethodState method, ConnectFailedStatusGA reason,
                                                  bool isInfrastructure, bool isPinned)
{
    const QString label = methodLabel(method, isPinned);
    sendLogEvent(QStringLiteral("ConnectionFailed"),
                 {label, connectFailedLabel(reason), flag(isPinned), network(isInfrastructure)});
}

void GoogleAnalyticsManager::sendConnectTimeEvent()
{
    // Nothing is sent unless getConnectedTime recorded a start.
    if (!_connectTime)
        return;
    // Milliseconds are truncated to whole seconds, so 90500 ms gives 90.
    const qint64 seconds = _connectTime->msecsTo(_deps.now()) / 1000;
    // Cleared before the checks, so each recorded start yields at most one event, even when it
    // yields none.
    _connectTime.reset();
    // Durations under one second, or negative after a clock change, send nothing.
    if (seconds <= 0)
        return;
    // Longer durations are sent as kConnectTimeLimitSeconds.
    sendLogEvent(QStringLiteral("ConnectTime"), {QString::number(std::min<qint64>(seconds, kConnectTimeLimitSeconds))});
}

QCoro::Task<> GoogleAnalyticsManager::sendTerminateWithoutConnection(bool hasHistory)
{
    // Sent only while no connection has succeeded during this run.
    if (_connectedOnce)
        co_return;
    const quint32 count = co_await _googleAnalyticsUseCase->getConnectionCount();
    // The method, pin and network fields hold fixed placeholders, since no connection took place.
    sendLogEvent(QStringLiteral("TerminateWithoutConnection"),
                 {QStringLiteral("None"), flag(hasHistory), QString::number(count),
                  QString::number(_failedConnectionCount), QStringLiteral("false"), QStringLiteral("None")});
}

void GoogleAnalyticsManager::sendConnectRestrictionDialogEvent(bool isChecked, bool isConnect)
{
    sendLogEvent(QStringLiteral("SimpleAPRestriction"),
                 {flag(isChecked), isConnect ? QStringLiteral("Connect") : QStringLiteral("Cancel")});
}

QCoro::Task<> GoogleAnalyticsManager::sendTagNameEvent(QString tag, QStringList storedTagNames)
{
    // A tag found in the stored names counts as picked from history; any other counts as typed.
    const QString input = storedTagNames.contains(tag) ? QStringLiteral("HistoryInput") : QStringLiteral("DirectInput");
    // Only the tag's length and the number of stored names are sent, never the texts themselves.
    sendLogEvent(QStringLiteral("TagName"),
                 {QString::number(tag.size()), QString::number(storedTagNames.size()), input, whichConnectionState()});
    co_return;
}

void GoogleAnalyticsManager::sendConfirmPjNicknameEvent(QString nickname)
{
    sendLogEvent(QStringLiteral("PjNickname"), {QString::number(nickname.size()), whichConnectionState()});
}

void GoogleAnalyticsManager::sendButtonAnotherConnectionMethodEvent(int historyLength)
{
    const QString state = whichConnectionState(true);
    // While connected, more than one history entry is needed for true; otherwise any entry will
    // do. For example, with a length of 1 this gives false when connected and true when not.
    const bool another = state == QStringLiteral("Connected") ? historyLength > 1 : historyLength > 0;
    sendLogEvent(QStringLiteral("ButtonAnotherConnectionMethod"), {flag(another), state});
}

void GoogleAnalyticsManager::sendTraySelectedEvent(QString menuKey)
{
    QString item = QStringLiteral("Unknown");
    // Unrecognised menu keys are reported as "Unknown".
    if (menuKey == QStringLiteral("open_app"))
        item = QStringLiteral("OpenAppFromTrayItem");
    else if (menuKey == QStringLiteral("connect_last_pj"))
        item = QStringLiteral("ConnectPreviousPJ");
    else if (menuKey == QStringLiteral("disconnect_pj"))
        item = QStringLiteral("Disconnect");
    else if (menuKey == QStringLiteral("exit_app"))
        item = QStringLiteral("ExitApp");
    sendLogEvent(QStringLiteral("SelectTrayItem"), {item});
}

void GoogleAnalyticsManager::sendTrayIconEvent()
{
    sendLogEvent(QStringLiteral("SelectTrayItem"), {QStringLiteral("OpenAppFromTrayIcon")});
}

void GoogleAnalyticsManager::sendConfirmFolderPathEvent(QString folderConfirmed, bool fromWizard)
{
    // Both folders come from getPreviousFolderPath. Without a prior call to it, nothing is sent.
    if (!_defaultSaveFolder || !_previousSaveFolder)
        return;
    // "Default" only when both the folder shown and the folder confirmed equal the app default;
    // any difference counts as "Changed".
    const bool isDefault = *_previousSaveFolder == *_defaultSaveFolder && folderConfirmed == *_defaultSaveFolder;
    sendLogEvent(QStringLiteral("FolderPath"),
                 {isDefault ? QStringLiteral("Default") : QStringLiteral("Changed"),
                  fromWizard ? QStringLiteral("InitialWizard") : QStringLiteral("SettingMenu")});
    // Cleared so that each showing of the folder produces at most one event.
    _previousSaveFolder.reset();
}

void GoogleAnalyticsManager::sendOpenSaveFolderEvent()
{
    sendLogEvent(QStringLiteral("OpenSaveFolder"), {whichConnectionState()});
}

void GoogleAnalyticsManager::sendOpenVersionInfoEvent()
{
    sendLogEvent(QStringLiteral("OpenVersionInfo"), {QStringLiteral("Open")});
}

void GoogleAnalyticsManager::sendScreenShareOptionEvent(bool shareOnConnect)
{
    sendLogEvent(QStringLiteral("ScreenShareOption"),
                 {shareOnConnect ? QStringLiteral("Enabled") : QStringLiteral("Disabled")});
}

void GoogleAnalyticsManager::sendConnectedScreenEvent(QString action)
{
    sendLogEvent(QStringLiteral("ConnectedScreen"), {std::move(action)});
}

void GoogleAnalyticsManager::sendReceiveTwx2CountEvent()
{
    sendLogEvent(QStringLiteral("ReceiveTWX2Count"), {QString::number(_receiveCount)});
    // The counter restarts after each report, so every event carries only the receives since the
    // previous one.
    _receiveCount = 0;
}

void GoogleAnalyticsManager::sendErrorCode()
{
    sendLogEvent(QStringLiteral("ErrorCode"), {QStringLiteral("201")});
}
