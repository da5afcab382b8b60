#pragma once

#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "UI/State/connection_sharing_state.h"
#include "UI/State/connection_state.h"
#include "UI/State/disconnect_button_state.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/State/subscription.h"
#include "UI/ViewModel/connection_history_list_manager.h"
#include "UI/ViewModel/connection_view_requests.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QObject>
#include <QPointer>

#include <optional>

// One history row's logic: it finds its row by id at every use, expands while the pointer is
// over it or its projector is connected or connecting, and connects, cancels, disconnects,
// shares, pins and names through the manager and the history list.
class ConnectionHistoryListItemViewModel : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<ManagedConnectionInfoListState> list;
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<DisconnectButtonStateNotifier> disconnectButton;
        std::shared_ptr<ConnectionSharingNotifier> connectionSharing;
        ConnectionViewRequests requests;
        // Pins and nicknames; the pin refusal's dialog is shown through dialogs. Both live for
        // the whole run.
        ConnectionHistoryListManager* historyListManager = nullptr;
        ConnectionDialogs* dialogs = nullptr;
        std::shared_ptr<AppOptionUseCaseIF> options;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        std::shared_ptr<BackgroundTasks> tasks;
    };
    enum class Button { connect, cancel, disconnect };

    ConnectionHistoryListItemViewModel(int itemId, Dependencies dependencies, QObject* parent = nullptr);

    int itemId() const { return _itemId; }
    // Another row at this place after a re-sort.
    void setItemId(int itemId);
    std::optional<ManagedConnectionInfo> row() const;

    bool isFocused() const { return _isFocused; }
    bool isPinned() const;
    bool isPinButtonShown() const { return _isHistoryOption && (_isFocused || isPinned()); }
    bool isShareButtonShown() const;
    bool isSharingScreen() const { return _deps.connectionSharing->state()->isSharingScreen; }
    Button button() const;
    bool isButtonEnabled() const;
    // The failure shown in the status line, or empty.
    QString errorMessage() const;
    bool isConnectingShown() const;
    const std::shared_ptr<ConnectionStateNotifier>& connectionState() const { return _deps.connectionState; }

    void pointerEntered();
    void pointerLeft();
    // The keyboard focus came into the row (its nickname field, a button, the row itself): the
    // row expands, so that the keyboard reaches what the pointer reaches, and stays expanded
    // until the focus leaves it.
    void focusEntered();
    void focusLeft(bool pointerOver);
    void nicknameFocusLost(const QString& text);
    // After the row's first frame and after every rebuild by the list: the nickname to show.
    QString frameCheck();

    void pressConnectButton();
    void pressCancelButton();
    void pressDisconnectButton();
    void pressShareButton();
    void pressPinButton();

signals:
    void changed();

private:
    void expand();
    void collapse();
    void onRows();
    void readOptions();
    static QCoro::Task<> readOptionsInto(QPointer<ConnectionHistoryListItemViewModel> self,
                                         std::shared_ptr<AppOptionUseCaseIF> options);
    void logNotFound() const;

    int _itemId;
    Dependencies _deps;
    Logger _logger{"ConnectionHistoryListItem"};
    bool _isFocused = false;
    bool _isHovered = false;
    bool _hasFocusWithin = false;
    bool _isDisconnectRunning = false;
    bool _isCancelEnabled = true;
    bool _isHistoryOption = false;
    bool _isAutoShareOption = false;
    // Last, so each listener ends before the members it uses.
    Subscription _listListener;
    Subscription _disconnectListener;
    Subscription _sharingListener;
};
