/*
 * Drives projector connection attempts through a gateway that reports back via handler callbacks,
 * and turns each step into a ConnectionNotice for the view. A start…Search method resets
 * per-attempt state and starts a search. Found projectors collect in _pjInfoList, and onSearchEnd
 * runs the connect step for the current method. That step may show a dialog, join the projector's
 * access point (another search ending in onSearchEnd), or ask for a keyword or passphrase before
 * connecting. Flags such as _isCancelRequested and _isSimpleAPConnection, shared by all callbacks
 * and coroutines, decide how later events are reported.
 */
#include "Model/UseCase/vexa_utils_use_case.h"

#include <QCoroFuture>
#include <QStringList>

#include <exception>

namespace {

// A projector whose nDorvVersion is above this value, for example 3, gets a dorvVersionError
// notice instead of a connect.
constexpr int kHighestSupportedDorvVersion = 2;
// Unique information is six hyphen groups; the last three identify the projector.
constexpr int kUniqInfoSSIDPartStart = 3;

// Every reason listed in the switch maps to the analytics status of the same meaning. Both other
// and any value the switch does not list fall through to ConnectFailedStatusGA::other.
ConnectFailedStatusGA failedStatusOf(ConnectFailedReason reason)
{
    switch (reason) {
    case ConnectFailedReason::versionError: return ConnectFailedStatusGA::versionError;
    case ConnectFailedReason::illegalKeyword: return ConnectFailedStatusGA::keywordError;
    case ConnectFailedReason::wifiChangeFailed: return ConnectFailedStatusGA::wifiChangeFailed;
    case ConnectFailedReason::wifiChangeCanceled: return ConnectFailedStatusGA::wifiChangeCanceled;
    case ConnectFailedReason::searchFailed: return ConnectFailedStatusGA::searchFailed;
    case ConnectFailedReason::searchFailedWhenWirelessManualMode:
        return ConnectFailedStatusGA::searchFailedWhenWirelessManualMode;
    case ConnectFailedReason::linkupErrorAfterWiFiChanged: return ConnectFailedStatusGA::linkupErrorAfterWiFiChanged;
    case ConnectFailedReason::other: break;
    }
    return ConnectFailedStatusGA::other;
}

// The groups from the fourth on, or the empty text when there are none.
QString extractUniqueInfoSSIDPart(const QString& uniqInfo)
{
    // For "a-b-c-d-e-f", mid(3) keeps "d", "e" and "f", giving "d-e-f". With three groups or
    // fewer, mid returns an empty list and the join gives the empty text.
    const QStringList groups = uniqInfo.split(QLatin1Char('-'));
    return groups.mid(kUniqInfoSSIDPartStart).join(QLatin1Char('-'));
}

ConnectionNotice notice(ConnectionViewStatus status)
{
    ConnectionNotice n;
    n.status = status;
    return n;
}

ConnectionNotice noticeWith(ConnectionViewStatus status, PjInfoPtr pjInfo)
{
    ConnectionNotice n = notice(status);
    n.pjInfo = std::move(pjInfo);
    return n;
}

// The meaning of flag depends on the status it accompanies, for example whether the search was
// manual.
ConnectionNotice noticeWith(ConnectionViewStatus status, bool flag)
{
    ConnectionNotice n = notice(status);
    n.flag = flag;
    return n;
}

ConnectionNotice connectionFailed(bool isManual, ConnectFailedStatusGA status)
{
    ConnectionNotice n = noticeWith(ConnectionViewStatus::connectionFailed, isManual);
    n.failedStatus = status;
    return n;
}

} // namespace

// Each gateway event reaches the matching member through a lambda that captures this, so the
// handlers act on this object for as long as the gateway holds them.
VexaUtilsUseCase::VexaUtilsUseCase(Dependencies dependencies, std::function<void()> onSuspendOS, Logger logger)
    : _logger(std::move(logger)),
      _connectionRestrictionDialogUsecase(std::move(dependencies.connectionRestrictionDialogUsecase)),
      _appOptionUseCase(std::move(dependencies.appOptionUseCase)),
      _connectionCodeSettings(std::move(dependencies.connectionCodeSettings))
{
    VexaUtilsGatewayHandlers handlers;
    handlers.searchEnd = [this](SearchResult result) { onSearchEnd(result); };
    handlers.pjInfoFound = [this](PjInfoPtr pjInfo) { onPjInfoFound(std::move(pjInfo)); };
    handlers.connected = [this] { onConnected(); };
    handlers.connectFailed = [this](ConnectFailedReason reason, std::int32_t detail) {
        onConnectFailed(reason, detail);
    };
    handlers.disconnected = [this](DisconnectReason reason) { onDisconnected(reason); };
    handlers.notifySuspendOS = std::move(onSuspendOS);
    _vexaUtilsGateway = dependencies.createGateway(std::move(handlers));

    // The future is stored before the reading task starts. Any await on _ssidHistoryIODriver,
    // however early, therefore waits until fulfil posts the driver.
    QPromise<std::shared_ptr<SSIDHistoryIODriverInterface>> promise;
    _ssidHistoryIODriver = promise.future();
    promise.start();
    _tasks.start(fulfil(std::move(dependencies.createSSIDHistoryIODriver), std::move(promise), _logger),
                 "Reading the SSID history");
}

// The coroutine frame keeps its parameters by value. When create returns or throws a
// std::exception, the promise still receives a driver, or null after the error is logged, and is
// finished.
QCoro::Task<> VexaUtilsUseCase::fulfil(SSIDHistoryIODriverCreator create,
                                       QPromise<std::shared_ptr<SSIDHistoryIODriverInterface>> promise, Logger logger)
{
    std::shared_ptr<SSIDHistoryIODriverInterface> driver;
    try {
        driver = co_await create();
    } catch (const std::exception& e) {
        // Without the history every access point counts as not remembered.
        logger.error(std::string("SSID history unavailable: ") + e.what());
    }
    promise.addResult(std::move(driver));
    promise.finish();
}

void VexaUtilsUseCase::setCallbackManageConnectionView(NoticeCallback callback)
{
    _callbackManageConnectionView = std::move(callback);
}

void VexaUtilsUseCase::setCallbackDisconnectReasonDialog(DisconnectReasonCallback callback)
{
    _callbackDisconnectReasonDialog = std::move(callback);
}

void VexaUtilsUseCase::removeCallbackManageConnectionView()
{
    _callbackManageConnectionView = nullptr;
}

void VexaUtilsUseCase::removeCallbackDisconnectReasonDialog()
{
    _callbackDisconnectReasonDialog = nullptr;
}

// Every notice is logged, but it goes no further when no view callback is set.
void VexaUtilsUseCase::send(ConnectionNotice n)
{
    _logger.debug(("Notice: " + toString(n.status)).toStdString());
    if (_callbackManageConnectionView)
        _callbackManageConnectionView(n);
}

// The user is asked only when the gateway says a setting is needed. No need gives success without
// asking, a refusal gives deny, and the gateway's own result 0 gives success while anything else
// gives error.
QCoro::Task<FirewallSettingResult> VexaUtilsUseCase::setFirewallSetting(FirewallQuestion askUser)
{
    if (!_vexaUtilsGateway->isNeedFirewallSetting())
        co_return FirewallSettingResult::success;
    const bool accepted = co_await askUser();
    if (!accepted)
        co_return FirewallSettingResult::deny;
    const std::int32_t result = _vexaUtilsGateway->setFirewallSetting();
    co_return result == 0 ? FirewallSettingResult::success : FirewallSettingResult::error;
}

InitializeResult VexaUtilsUseCase::initialize(const QString& locale)
{
    const std::int32_t result = _vexaUtilsGateway->initialize(locale);
    if (result >= 0)
        _isInitialized = true;
    return initializeResultFromId(result);
}

bool VexaUtilsUseCase::isWifiAvailable()
{
    return _vexaUtilsGateway->isWifiAvailable();
}

// Clears what the previous attempt left: the found projectors, the stored request, the method and
// the cancel and retry state. Only startAutoSearch resets _isSimpleAPSearched.
void VexaUtilsUseCase::beginAttempt(ConnectionMethod method)
{
    _pjInfoList.clear();
    _connectionMethod = method;
    _connectionCode.reset();
    _historyInfo.reset();
    _ipAddress.reset();
    // A cancel or a passphrase retry left over from an attempt that ended without
    // consuming it must not act on this one.
    _isCancelRequested = false;
    _isPassphraseRetryPending = false;
    _passphraseRetryPjInfo.reset();
}

// An auto search starts with no access point searched or joined, so the next connect step may join
// one again.
std::int32_t VexaUtilsUseCase::startAutoSearch(bool onlyManualSearch)
{
    _isSimpleAPSearched = false;
    _isSimpleAPConnection = false;
    return _vexaUtilsGateway->startAutoSearch(onlyManualSearch);
}

std::int32_t VexaUtilsUseCase::startConnectionCodeSearch(const QString& code)
{
    // A code of any other length is rejected with -1 before any state changes.
    if (code.size() != kFourDigitCodeLength && code.size() != kSixDigitCodeLength)
        return -1;
    beginAttempt(ConnectionMethod::connectionCode);
    _isManualSearch = code.size() == kFourDigitCodeLength;
    _connectionCode = code;
    return startAutoSearch(_isManualSearch);
}

std::int32_t VexaUtilsUseCase::startIPAddressConnectionSearch(const QString& ipAddress)
{
    beginAttempt(ConnectionMethod::ipAddress);
    _isManualSearch = true;
    _ipAddress = ipAddress;
    // Goes straight to a manual search of that address and leaves the access point flags that
    // startAutoSearch clears untouched.
    return _vexaUtilsGateway->startManualSearch(ipAddress);
}

std::int32_t VexaUtilsUseCase::startHistoryConnectionSearch(const ConnectionHistoryInfo& historyInfo)
{
    beginAttempt(ConnectionMethod::history);
    _historyInfo = historyInfo;
    // An entry made by manual connection searches only its stored address, while any other entry
    // runs a full auto search.
    if (historyInfo.isConnectedManual) {
        _isManualSearch = true;
        return _vexaUtilsGateway->startManualSearch(historyInfo.ipAddress);
    }
    _isManualSearch = false;
    return startAutoSearch(false);
}

void VexaUtilsUseCase::onPjInfoFound(PjInfoPtr pjInfo)
{
    // A projector reported again under the same id replaces its earlier entry in place. The list
    // thus keeps one entry per id, in first-seen order.
    for (PjInfoPtr& known : _pjInfoList) {
        if (known->id == pjInfo->id) {
            known = std::move(pjInfo);
            return;
        }
    }
    _pjInfoList.push_back(std::move(pjInfo));
}

void VexaUtilsUseCase::onSearchEnd(SearchResult result)
{
    _logger.info(("Search end: " + toString(result)).toStdString());
    // The failure branches run in priority order. A pending cancel leaves the WLAN and reports
    // canceled, an armed passphrase retry asks for that projector's passphrase, and otherwise the
    // Wi-Fi change is reported as failed.
    if (result != SearchResult::success) {
        _isWriteSSIDHistory = false;
        if (_isCancelRequested) {
            _isCancelRequested = false;
            _isSimpleAPConnection = false;
            _vexaUtilsGateway->disconnectWLAN();
            send(notice(ConnectionViewStatus::canceled));
        } else if (_isPassphraseRetryPending && _passphraseRetryPjInfo) {
            _isPassphraseRetryPending = false;
            PjInfoPtr retry = std::move(_passphraseRetryPjInfo);
            _passphraseRetryPjInfo.reset();
            send(noticeWith(ConnectionViewStatus::showPassPhraseInput, std::move(retry)));
        } else {
            send(notice(ConnectionViewStatus::wifiChangeFailed));
        }
        return;
    }
    // The join went through: a retry armed for it must never ask for a passphrase later.
    _isPassphraseRetryPending = false;
    _passphraseRetryPjInfo.reset();
    // A cancel that arrives after a successful search leaves the access point only if one was
    // joined.
    if (_isCancelRequested) {
        _isCancelRequested = false;
        leaveAccessPointIfJoined();
        send(notice(ConnectionViewStatus::canceled));
        return;
    }
    if (_pjInfoList.empty()) {
        send(noticeWith(ConnectionViewStatus::pjNotFound, _isManualSearch));
        return;
    }
    // After an access point join, this dispatch runs again with _isSimpleAPSearched set, so
    // startConnect goes on to the real connect. A method whose stored request is absent gives an
    // internal failure.
    if (_connectionMethod == ConnectionMethod::ipAddress && _ipAddress)
        startIPAddressConnectionConnect(*_ipAddress, QString());
    else if (_connectionMethod == ConnectionMethod::connectionCode && _connectionCode)
        startConnectionCodeConnect(*_connectionCode);
    else if (_connectionMethod == ConnectionMethod::history && _historyInfo)
        startHistoryConnectionConnect(*_historyInfo);
    else
        send(connectionFailed(_isManualSearch, ConnectFailedStatusGA::internal));
}

void VexaUtilsUseCase::startConnectionCodeConnect(const QString& code)
{
    // The number of matches picks the path: one match connects, none reports a failure, and
    // several open a list for the user.
    const std::vector<PjInfoPtr> matches =
        matchConnectionCode(code, _pjInfoList, _isSimpleAPSearched, _connectionCodeSettings, _logger);
    if (matches.size() == 1) {
        _tasks.start(connectSelected(matches.front()), "The connect step");
    } else if (matches.empty()) {
        // The flag is true for any code not of six-digit length, and an access point that was
        // searched is left.
        send(noticeWith(ConnectionViewStatus::connectionCodeSearchFailed, code.size() != kSixDigitCodeLength));
        if (_isSimpleAPSearched)
            _vexaUtilsGateway->disconnectWLAN();
    } else {
        ConnectionNotice n = notice(ConnectionViewStatus::showConnectionListDialog);
        n.pjInfoList = matches;
        send(std::move(n));
    }
}

void VexaUtilsUseCase::startIPAddressConnectionConnect(const QString& ipAddress, const QString& pjName)
{
    for (const PjInfoPtr& pjInfo : _pjInfoList) {
        // Only the first projector with this address, and with this name when one is given,
        // counts. If that projector was not found by manual search, the loop stops and pjNotFound
        // is sent.
        if (pjInfo->ipAddress != ipAddress || (!pjName.isEmpty() && pjInfo->name != pjName))
            continue;
        if (!pjInfo->isFindManualMode)
            break;
        _tasks.start(connectSelected(pjInfo), "The connect step");
        return;
    }
    send(noticeWith(ConnectionViewStatus::pjNotFound, true));
}

void VexaUtilsUseCase::startHistoryConnectionConnect(const ConnectionHistoryInfo& historyInfo)
{
    if (historyInfo.isConnectedManual) {
        startIPAddressConnectionConnect(historyInfo.ipAddress, historyInfo.pjName);
        return;
    }
    // An entry without the last three groups identifies no projector.
    const QString ssidPart = extractUniqueInfoSSIDPart(historyInfo.uniqInfo);
    if (!ssidPart.isEmpty()) {
        for (const PjInfoPtr& pjInfo : _pjInfoList) {
            if (pjInfo->name == historyInfo.pjName && extractUniqueInfoSSIDPart(pjInfo->uniqInfo) == ssidPart) {
                _tasks.start(connectSelected(pjInfo), "The connect step");
                return;
            }
        }
    }
    send(noticeWith(ConnectionViewStatus::pjNotFound, false));
}

QCoro::Task<> VexaUtilsUseCase::connectSelected(PjInfoPtr pjInfo)
{
    // The result starts at -1, so a thrown exception also ends in an internal failure notice.
    // Steps that only show a dialog or prompt return 0 and send nothing here.
    std::int32_t result = -1;
    try {
        result = co_await startConnect(pjInfo, QString());
    } catch (const std::exception& e) {
        _logger.error(std::string("Connect step failed: ") + e.what());
    }
    if (result != 0)
        send(connectionFailed(pjInfo->isFindManualMode, ConnectFailedStatusGA::internal));
}

QCoro::Task<std::int32_t> VexaUtilsUseCase::startConnect(PjInfoPtr pjInfo, QString keyword)
{
    if (!pjInfo->isFindManualMode) {
        const bool isNotShown =
            co_await _connectionRestrictionDialogUsecase->getNotShowConnectionRestrictionDialogFlag();
        // Showing the dialog ends the step with 0, so no failure is reported for it.
        if (!isNotShown && !_isConnectionRestrictionDialogShown) {
            send(noticeWith(ConnectionViewStatus::showConnectionRestrictionDialog, pjInfo));
            co_return 0;
        }
        // Projectors found by manual search never reach this check. Otherwise, when no access
        // point was searched or the projector needs a pre-connect search, the step only joins the
        // access point and returns that result.
        if (pjInfo->pjStatus == PjStatus::needPreConnectSearch || !_isSimpleAPSearched) {
            _isSimpleAPConnection = true;
            const std::int32_t joined = co_await connectToSimpleAP(pjInfo, std::nullopt);
            co_return joined;
        }
    }
    if (pjInfo->nDorvVersion > kHighestSupportedDorvVersion) {
        send(noticeWith(ConnectionViewStatus::dorvVersionError, pjInfo->isFindManualMode));
        co_return 0;
    }
    QString sentKeyword;
    // Connection-code attempts always send the configured keyword. Other methods send the given
    // keyword or, when it is empty, ask for one and stop with 0, and connectSelected always passes
    // an empty keyword.
    if (pjInfo->needKeyword) {
        if (_connectionMethod == ConnectionMethod::connectionCode) {
            sentKeyword = _connectionCodeSettings.codeConnectionKeyword;
        } else if (keyword.isEmpty()) {
            send(noticeWith(ConnectionViewStatus::showKeywordInput, pjInfo));
            co_return 0;
        } else {
            sentKeyword = keyword;
        }
    }
    // A projector in appUsing state whose other app is qomb or none is reported as already
    // connected and is not connected to.
    if (pjInfo->pjStatus == PjStatus::appUsing &&
        (pjInfo->otherAppInfo == OtherAppInfo::qomb || pjInfo->otherAppInfo == OtherAppInfo::none)) {
        send(noticeWith(ConnectionViewStatus::alreadyConnected, pjInfo->isFindManualMode));
        co_return 0;
    }
    ConnectInfo connectInfo;
    connectInfo.connectMode = pjInfo->isFindManualMode ? ConnectMode::manual : ConnectMode::easy;
    connectInfo.keyword = sentKeyword;

    const AppOption option = co_await _appOptionUseCase->getAppOption();
    _vexaUtilsGateway->setScreenSharingOnconnect(option.isConnectAndProjection);
    setBandwidthControl(option.projectionBand, pjInfo->bNetworkPathWireless);
    // Success only starts the connection, and onConnected later reports it with the projector
    // stored here. A failure clears _isSimpleAPConnection, so later events no longer leave the
    // access point.
    const std::int32_t result = _vexaUtilsGateway->startConnect(*pjInfo, connectInfo, _isCancelRequested);
    _logger.info("StartConnect result: " + std::to_string(result));
    if (result == 0)
        _connectingPjInfo = pjInfo;
    else
        _isSimpleAPConnection = false;
    co_return result;
}

QCoro::Task<std::int32_t> VexaUtilsUseCase::connectToSimpleAP(PjInfoPtr pjInfo,
                                                              std::optional<ConnectPreSearchInfo> connectPreSearchInfo,
                                                              bool isWriteSSIDHistory)
{
    // Given pre-search information is used as is. Otherwise only passphrase-protected access
    // points can be joined, and any other security type returns -1.
    ConnectPreSearchInfo joinInfo;
    if (connectPreSearchInfo) {
        joinInfo = *connectPreSearchInfo;
    } else {
        if (pjInfo->securityType != SecurityType::needPassphrase) {
            _logger.error(
                ("Access point cannot be joined, security type: " + toString(pjInfo->securityType)).toStdString());
            co_return -1;
        }
        // A null driver from a failed history read counts as not remembered, which leads to a
        // passphrase prompt.
        const std::shared_ptr<SSIDHistoryIODriverInterface> ssidHistory = co_await _ssidHistoryIODriver;
        bool isRemembered = false;
        if (ssidHistory)
            isRemembered = co_await ssidHistory->checkContainsSSID(pjInfo->ssid);
        if (!isRemembered) {
            send(noticeWith(ConnectionViewStatus::showPassPhraseInput, pjInfo));
            co_return 0;
        }
        // A remembered SSID is joined without a passphrase, and the retry is armed. If that join's
        // search fails, onSearchEnd asks for the passphrase instead of reporting a failed Wi-Fi
        // change.
        _isPassphraseRetryPending = true;
        _passphraseRetryPjInfo = pjInfo;
        joinInfo = ConnectPreSearchInfo{ConnectMode::easy, QString(), false};
    }
    const std::int32_t result = _vexaUtilsGateway->startConnectPreSearch(*pjInfo, joinInfo);
    _logger.info("StartConnectPreSearch result: " + std::to_string(result));
    if (result == 0) {
        _isWriteSSIDHistory = isWriteSSIDHistory;
        _isSimpleAPSearched = true;
    }
    co_return result;
}

void VexaUtilsUseCase::cancelConnect()
{
    // A repeated cancel does nothing. When no search is running, the flag waits for the next
    // search-end or disconnect event to act on it.
    if (_isCancelRequested)
        return;
    _isCancelRequested = true;
    if (!_vexaUtilsGateway->isSearching())
        return;
    const std::int32_t result = _vexaUtilsGateway->stopSearch();
    if (result != 0)
        _logger.info("StopSearch result: " + std::to_string(result));
}

void VexaUtilsUseCase::clearRequest()
{
    _connectionCode.reset();
    _historyInfo.reset();
    _ipAddress.reset();
}

// The flag is cleared before disconnecting, so the WLAN is left at most once per join.
void VexaUtilsUseCase::leaveAccessPointIfJoined()
{
    if (!_isSimpleAPConnection)
        return;
    _isSimpleAPConnection = false;
    _vexaUtilsGateway->disconnectWLAN();
}

void VexaUtilsUseCase::onConnected()
{
    // A connect that lands after a cancel is disconnected at once, and the cancel flag stays set
    // so that onDisconnected reports canceled. A failed disconnect is reported as an internal
    // error.
    if (_isCancelRequested) {
        const std::int32_t result = _vexaUtilsGateway->startDisconnect();
        if (result != 0) {
            ConnectionNotice n = notice(ConnectionViewStatus::internalError);
            n.errorCode = ErrorCode::disconnectError;
            send(std::move(n));
        }
    } else {
        send(noticeWith(ConnectionViewStatus::connected, _connectingPjInfo));
        // The SSID is written to the history only when the connection went through an access point
        // whose join asked for it, and at most once per join.
        if (_isSimpleAPConnection && _isWriteSSIDHistory) {
            if (_connectingPjInfo && !_connectingPjInfo->ssid.isEmpty())
                _tasks.start(addSSIDHistory(_connectingPjInfo->ssid), "Adding to the SSID history");
            _isWriteSSIDHistory = false;
        }
    }
    // Both paths drop the request, so an onSearchEnd without a new start reports an internal
    // failure instead of connecting again.
    clearRequest();
}

QCoro::Task<> VexaUtilsUseCase::addSSIDHistory(QString ssid)
{
    const std::shared_ptr<SSIDHistoryIODriverInterface> ssidHistory = co_await _ssidHistoryIODriver;
    if (ssidHistory)
        co_await ssidHistory->addSSID(ssid);
}

void VexaUtilsUseCase::onConnectFailed(ConnectFailedReason reason, std::int32_t detail)
{
    _logger.info(("Connect failed: " + toString(reason) + " detail " + QString::number(detail)).toStdString());
    const bool isManual = _connectingPjInfo && _connectingPjInfo->isFindManualMode;
    if (reason == ConnectFailedReason::illegalKeyword)
        send(noticeWith(ConnectionViewStatus::keywordError, isManual));
    else
        send(connectionFailed(isManual, failedStatusOf(reason)));
    _isWriteSSIDHistory = false;
    _isCancelRequested = false;
    _connectingPjInfo.reset();
    clearRequest();
}

void VexaUtilsUseCase::onDisconnected(DisconnectReason reason)
{
    _logger.info(("Disconnected: " + toString(reason)).toStdString());
    // A disconnect after a cancel is reported as canceled, without the reason dialog.
    if (_isCancelRequested) {
        _isCancelRequested = false;
        clearRequest();
        leaveAccessPointIfJoined();
        send(notice(ConnectionViewStatus::canceled));
        return;
    }
    // The view hears of the disconnect before the reason callback runs, and the access point is
    // left in between.
    send(notice(ConnectionViewStatus::disconnected));
    leaveAccessPointIfJoined();
    if (_callbackDisconnectReasonDialog)
        _callbackDisconnectReasonDialog(reason);
    _connectingPjInfo.reset();
}

// Connect steps and history writes started through _tasks use this object, so awaiting them all
// lets the owner release it afterwards.
QCoro::Task<> VexaUtilsUseCase::dispose()
{
    co_await _tasks.waitForAll();
}

std::int32_t VexaUtilsUseCase::startDisconnect()
{
    return _vexaUtilsGateway->startDisconnect();
}

void VexaUtilsUseCase::disconnectWLAN()
{
    _vexaUtilsGateway->disconnectWLAN();
}

std::int32_t VexaUtilsUseCase::setBandwidthControl(BandwidthControl control, bool isNetworkPathWireless)
{
    // noControl resolves by network path: a wireless path gets mbps15 and a wired one gets mbps25.
    // Any other setting passes through unchanged.
    if (control == BandwidthControl::noControl)
        control = isNetworkPathWireless ? BandwidthControl::mbps15 : BandwidthControl::mbps25;
    return _vexaUtilsGateway->setProjectionBand(control);
}

void VexaUtilsUseCase::setScreenSharingStatus(bool isSharing)
{
    const std::int32_t result =
        _vexaUtilsGateway->setProjectionStatus(isSharing ? ProjectionStatus::play : ProjectionStatus::stop);
    _logger.info("SetProjectionStatus result: " + std::to_string(result));
}

std::int32_t VexaUtilsUseCase::uninitialize()
{
    // Returns -1 when initialize never succeeded. A nonzero firewall recovery result is returned
    // without uninitializing the gateway.
    if (!_isInitialized)
        return -1;
    const std::int32_t recovered = _vexaUtilsGateway->recoveryFirewallSetting();
    if (recovered != 0)
        return recovered;
    return _vexaUtilsGateway->uninitialize();
}
