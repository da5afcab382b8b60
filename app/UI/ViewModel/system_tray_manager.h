#pragma once

#include "Entity/managed_connection_info.h"
#include "Model/DriverInterface/tray_driver_if.h"
#include "Model/DriverInterface/window_driver_if.h"
#include "UI/State/subscription.h"
#include "Utility/background_tasks.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class ConnectionStateNotifier;
class GoogleAnalyticsManager;
class ManagedConnectionInfoListState;

// The process's tray icon and its menu, and the delayed show and hide of the main window.
// The icon exists only while the keep-running option is on.
class SystemTrayManager : public TrayListener {
public:
    static constexpr int kWindowDelayMs = 200;
    inline static const QString kToolTip = QStringLiteral("Zelvo Tavlo");

    // What the menu asks of the connection manager.
    struct ConnectionActions {
        std::function<QCoro::Task<>(ManagedConnectionInfo row)> startHistoryConnectionSearch;
        std::function<QCoro::Task<>()> startDisconnect;
    };

    SystemTrayManager(std::shared_ptr<TrayDriverIF> tray, std::shared_ptr<WindowDriverIF> window,
                      std::shared_ptr<GoogleAnalyticsManager> analytics, QString iconPath,
                      std::shared_ptr<ConnectionStateNotifier> connectionState,
                      std::shared_ptr<ManagedConnectionInfoListState> historyList);

    // Creates the manager over the given tray and registers it in the service locator.
    static void registerSingleton(std::shared_ptr<TrayDriverIF> tray, std::shared_ptr<WindowDriverIF> window,
                                  std::shared_ptr<GoogleAnalyticsManager> analytics);

    // Called on every rebuild of the main window body; replaces the earlier listeners.
    void init(std::shared_ptr<const AppLocalizations> texts, ConnectionActions actions);
    void updateRedidentOption(bool isResidentApp);
    void updateHistoryOption(bool isShowHistory);
    // Once the window is ready, after 200 ms: restore and show it.
    void openAppWindow();
    // After 200 ms: hide the window.
    void hideAppWindow();
    void dispose();
    // Completes once the menu's started requests have run.
    QCoro::Task<> waitForPending();

    bool isTrayActive() const { return _isTrayActive; }
    bool isFirstRunWizardRan() const { return _isFirstRunWizardRan; }
    void setFirstRunWizardRan() { _isFirstRunWizardRan = true; }
    const std::optional<ManagedConnectionInfo>& lastHistoryRow() const { return _lastHistoryRow; }

    void onTrayIconMouseDown() override;
    void onTrayIconRightMouseDown() override;
    void onTrayMenuItemClick(int id) override;

private:
    void _initSystemTray();
    void _buildMenu();

    std::shared_ptr<TrayDriverIF> _tray;
    std::shared_ptr<WindowDriverIF> _window;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    QString _iconPath;
    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    std::shared_ptr<ManagedConnectionInfoListState> _historyList;
    std::shared_ptr<const AppLocalizations> _appLocalizations;
    ConnectionActions _connectionActions;
    bool _isTrayActive = false;
    bool _isFirstRunWizardRan = false;
    bool _isShowHistory = false;
    std::optional<ManagedConnectionInfo> _lastHistoryRow;
    QList<TrayMenuItem> _menuItems;
    // Owns the timers, so none fires after the manager has gone.
    QObject _timerContext;
    BackgroundTasks _tasks{Logger("SystemTrayManager")};
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
    Subscription _historyListener;
};
