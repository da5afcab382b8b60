#pragma once

#include "UI/State/connection_method_state.h"
#include "UI/State/connection_standby_state.h"
#include "UI/State/connection_state.h"
#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_view_requests.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/logger.h"

#include <QObject>
#include <QStringList>

// The IP-address entry's logic: when Connect may be pressed, the check of the address, and
// what the connection states show on the tab.
class IpAddressTabViewModel : public QObject {
    Q_OBJECT
public:
    struct States {
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<ConnectionMethodStateNotifier> connectionMethod;
        std::shared_ptr<ConnectionStandbyStateNotifier> connectionStandby;
    };
    enum class Button { connect, cancel };
    static constexpr int kFields = 4;

    IpAddressTabViewModel(States states, ConnectionViewRequests requests,
                          std::shared_ptr<GoogleAnalyticsManager> analytics, QString invalidAddressText,
                          QObject* parent = nullptr);

    const States& states() const { return _states; }
    bool isConnectEnabled() const { return _isConnectEnabled; }
    Button button() const;
    bool isConnectingShown() const;
    // The message of the error line, or empty when it is hidden.
    QString errorMessage() const;

    // Four parts, each a decimal number from 0 to 255.
    static bool isValidIPAddress(const QString& address);

    // Every change of any field, with the four texts in address order.
    void fieldsChanged(const QStringList& fields);
    void pressConnectButton();
    // Enter in a field: connects only while Connect is enabled.
    void submit();
    void pressCancelButton();

signals:
    void changed();

private:
    void switchEnableButton();
    void onConnectionState();
    bool isIpRequestParked() const;

    States _states;
    ConnectionViewRequests _requests;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    QString _invalidAddressText;
    Logger _logger{"IPAddressTab"};
    QStringList _fields{QString(), QString(), QString(), QString()};
    bool _isConnectEnabled = false;
    // The last shown states were a cancelled connection by address.
    bool _showedCanceledIp = false;
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
    Subscription _methodListener;
    Subscription _standbyListener;
};
