#pragma once

#include "UI/State/connection_method_state.h"
#include "UI/State/connection_standby_state.h"
#include "UI/State/connection_state.h"
#include "UI/State/subscription.h"
#include "UI/State/visible_pj_history_notifier.h"
#include "UI/ViewModel/connection_view_requests.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/logger.h"

#include <QObject>

#include <vector>

// The connection code box: expands and collapses with the pointer while the history list is
// shown, starts and cancels connections by code, and follows the connection states.
class ConnectionCodeViewModel : public QObject {
    Q_OBJECT
public:
    struct States {
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<ConnectionMethodStateNotifier> connectionMethod;
        std::shared_ptr<ConnectionStandbyStateNotifier> connectionStandby;
        std::shared_ptr<VisiblePjHistoryNotifier> visiblePjHistory;
    };
    enum class Background { highlight, hover };
    enum class Button { connect, cancel };

    ConnectionCodeViewModel(States states, ConnectionViewRequests requests,
                            std::shared_ptr<GoogleAnalyticsManager> analytics,
                            std::function<bool()> isConnectionLimitShown, QObject* parent = nullptr);

    const States& states() const { return _states; }
    bool isExpanded() const { return _isExpanded; }
    bool isConnectButtonEnabled() const { return _isConnectButtonEnabled; }
    bool isCancelButtonEnabled() const { return _isCancelButtonEnabled; }
    Background background() const { return _background; }
    bool isHistoryVisible() const { return _states.visiblePjHistory->state(); }
    // While the lock notice covers the page the field never takes the focus.
    bool isConnectionLimitShown() const { return _isConnectionLimitShown(); }
    Button button() const;
    // The message of a failed connection by code, or empty.
    QString errorMessage() const;
    bool isProgressShown() const;

    void codeChanged(const QString& code);
    // After the first frame.
    void firstFrame();
    void pointerEntered();
    void pointerLeft(bool fieldHasFocus);
    void fieldFocusChanged(bool hasFocus);
    void pressConnectButton();
    void pressCancelButton();
    // Enter in the field: true when it started a search; otherwise the field keeps the focus.
    bool submit(bool fieldHasFocus);

signals:
    void changed();
    void focusRequested();
    void unfocusRequested();
    void codeCleared();

private:
    bool isCodeConnectionRunning() const;
    bool isCodeRequestParked() const;
    static bool isCompleteCode(const QString& code) { return code.size() == 4 || code.size() == 6; }
    void onConnectionState(const ConnectionState::Ptr& next);

    States _states;
    ConnectionViewRequests _requests;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    std::function<bool()> _isConnectionLimitShown;
    Logger _logger{"ConnectionCodeView"};
    QString _code;
    bool _isExpanded = false;
    bool _isHovered = false;
    bool _isConnectButtonEnabled = false;
    bool _isCancelButtonEnabled = true;
    Background _background = Background::highlight;
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
    std::vector<Subscription> _rebuildListeners;
};
