#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/ip_address_tab_view_model.h"

#include <QWidget>

#include <functional>

class IPAddressTab;

// The other-connection page: back button, instruction and the IP-address entry. It leaves by
// itself when a connection by address succeeds.
class AnotherConnectionView : public QWidget {
    Q_OBJECT
public:
    AnotherConnectionView(std::unique_ptr<IpAddressTabViewModel> tabViewModel,
                          std::shared_ptr<GoogleAnalyticsManager> analytics, std::function<void()> back,
                          QWidget* textContext, QWidget* parent = nullptr);

    IPAddressTab* tab() const { return _tab; }

private:
    void leave();

    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    std::function<void()> _back;
    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    std::shared_ptr<ConnectionMethodStateNotifier> _connectionMethod;
    IPAddressTab* _tab;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
