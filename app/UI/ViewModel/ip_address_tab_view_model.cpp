/*
 * Logic of the IP address tab: it keeps the four field texts, decides when Connect is enabled,
 * checks the joined address and turns the shared connection, method and standby states into the
 * button, busy and error views. It also reacts to a connection cancelled by address. The getters
 * read the states live, so the listeners only signal changed. The one extra step is recomputing
 * the enable flag after a cancel.
 */
#include "UI/ViewModel/ip_address_tab_view_model.h"

IpAddressTabViewModel::IpAddressTabViewModel(States states, ConnectionViewRequests requests,
                                             std::shared_ptr<GoogleAnalyticsManager> analytics,
                                             QString invalidAddressText, QObject* parent)
    : QObject(parent),
      _states(std::move(states)),
      _requests(std::move(requests)),
      _analytics(std::move(analytics)),
      _invalidAddressText(std::move(invalidAddressText))
{
    // Only connection state changes need extra work, in onConnectionState. Method and standby
    // changes only refresh the view.
    _stateListener = _states.connectionState->addListener([this](const auto&, const auto&) { onConnectionState(); });
    _methodListener = _states.connectionMethod->addListener([this](const auto&, const auto&) { emit changed(); });
    _standbyListener = _states.connectionStandby->addListener([this](const auto&, const auto&) { emit changed(); });
}

bool IpAddressTabViewModel::isIpRequestParked() const
{
    const auto& standby = _states.connectionStandby->state();
    // A parked request counts only while the standby holds an IP address request, so a parked
    // request by another method leaves this tab alone.
    return standby->kind() == ConnectionStandbyState::Case::standby && standby->method() == ConnectionMethod::ipAddress;
}

IpAddressTabViewModel::Button IpAddressTabViewModel::button() const
{
    const auto kind = _states.connectionState->state()->kind();
    const bool byAddress = _states.connectionMethod->state() == ConnectionMethodState::ipAddress;
    // The tab shows Cancel while its own method is connecting or canceling, or while its request
    // is parked. Every other case shows Connect.
    if ((byAddress && (kind == ConnectionState::Case::connecting || kind == ConnectionState::Case::canceling)) ||
        isIpRequestParked())
        return Button::cancel;
    return Button::connect;
}

bool IpAddressTabViewModel::isConnectingShown() const
{
    return (_states.connectionMethod->state() == ConnectionMethodState::ipAddress &&
            _states.connectionState->state()->kind() == ConnectionState::Case::connecting) ||
           isIpRequestParked();
}

QString IpAddressTabViewModel::errorMessage() const
{
    const auto& state = _states.connectionState->state();
    // An invalid address error always shows here. A general connection error shows only when the
    // IP address method was the one in use.
    if (state->kind() == ConnectionState::Case::ipAddressConnectionError ||
        (state->kind() == ConnectionState::Case::connectionError &&
         _states.connectionMethod->state() == ConnectionMethodState::ipAddress))
        return state->message();
    return {};
}

bool IpAddressTabViewModel::isValidIPAddress(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != kFields)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (part.isEmpty() || !ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

void IpAddressTabViewModel::fieldsChanged(const QStringList& fields)
{
    // The stored texts are what pressConnectButton later joins, so they must arrive in address
    // order.
    _fields = fields;
    switchEnableButton();
}

void IpAddressTabViewModel::switchEnableButton()
{
    // Two characters in the first two parts: an octet below 10 there needs its leading zero.
    _isConnectEnabled = _fields.size() == kFields && _fields[0].size() >= 2 && _fields[1].size() >= 2 &&
                        !_fields[2].isEmpty() && !_fields[3].isEmpty();
    emit changed();
}

void IpAddressTabViewModel::pressConnectButton()
{
    // Parts were validated only for length, so the joined text is checked again here.
    const QString address = _fields.join(QLatin1Char('.'));
    if (isValidIPAddress(address)) {
        _requests.startIPAddressConnectionSearch(address);
        _analytics->sendConnectButtonEvent(QStringLiteral("IPAddress"));
    } else {
        // The error state, with the invalid address text, is what errorMessage then shows on the
        // tab.
        _states.connectionState->ipAddressConnectionError(_invalidAddressText);
    }
}

void IpAddressTabViewModel::submit()
{
    // Enter uses the same enable rule as the button.
    if (_isConnectEnabled)
        pressConnectButton();
}

void IpAddressTabViewModel::pressCancelButton()
{
    // Only the connecting state is cancelled; canceling or a parked request is logged and ignored.
    if (_states.connectionState->state()->kind() != ConnectionState::Case::connecting) {
        _logger.error("Cancel pressed while no connection is being set up");
        return;
    }
    _logger.debug("Cancel a connection by IP address");
    _requests.cancelConnect();
    // Not shown now; Connect comes back enabled once the cancel has passed.
    _isConnectEnabled = true;
}

void IpAddressTabViewModel::onConnectionState()
{
    // After the cancelled state has shown, the enable flag is recomputed from the fields,
    // replacing the true set by pressCancelButton.
    if (_showedCanceledIp)
        switchEnableButton();
    // Records whether the state now shown is a connection by address that was cancelled, for the
    // next change to act on.
    _showedCanceledIp = _states.connectionMethod->state() == ConnectionMethodState::ipAddress &&
                        _states.connectionState->state()->kind() == ConnectionState::Case::canceled;
    emit changed();
}
