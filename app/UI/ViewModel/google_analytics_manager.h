#pragma once

#include "Entity/app_option.h"
#include "Entity/connect_failed_status_ga.h"
#include "Entity/pj_param.h"
#include "Model/GatewayInterface/projector_control_gateway_if.h"
#include "Model/GatewayInterface/windows_system_info_gateway_interface.h"
#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "Model/UseCaseInterface/satisfaction_survey_dialog_usecase_if.h"
#include "Model/UseCaseInterface/select_save_location_usecase_if.h"
#include "UI/State/connection_method_state.h"
#include "Entity/connection_view_status.h"
#include "Utility/logger.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The process-wide analytics facade: turns user actions and connection outcomes into
// usage events, and keeps the counters and remembered values some events carry. The one
// instance is made at start-up and kept in the service locator under this class.
class GoogleAnalyticsManager {
public:
    // What initialize wires up; tests hand in fakes.
    struct Dependencies {
        std::shared_ptr<GoogleAnalyticsUseCaseInterface> googleAnalyticsUseCase;
        std::shared_ptr<AppInitializeUseCaseIF> appInitializeUseCase;
        std::function<std::unique_ptr<WindowsSystemInfoGatewayInterface>()> makeSystemInfoGateway;
        std::function<std::unique_ptr<SelectSaveLocationUseCaseIF>()> makeSelectSaveLocationUseCase;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        std::shared_ptr<SatisfactionSurveyDialogUsecaseIF> satisfactionSurveyDialogUsecase;
        std::shared_ptr<ProjectorControlGatewayIF> projectorControlGateway;
    };

    static constexpr int kConnectTimeLimitSeconds = 86400;

    // Dependencies are made by initialize; the application's come from its start-up.
    explicit GoogleAnalyticsManager(std::function<Dependencies()> makeDependencies);

    QCoro::Task<> initialize();
    QCoro::Task<> dispose();

    void setAnalyticsCollectionEnabled(bool enabled);
    bool isAgreedUsageSurvey() const { return _isAgreedUsageSurvey; }
    void sendScreenView(QString screenName);
    const QString& screenName() const { return _screenName; }
    void updateConnectionState(ConnectionViewStatus status) { _lastConnectionStatus = status; }
    void getConnectedTime() { _connectTime = _deps.now(); }
    void incrementConnectionFailedCount() { ++_failedConnectionCount; }
    void incrementReceiveCount() { ++_receiveCount; }
    QCoro::Task<> getPreviousFolderPath(QString folderShown);
    QString whichConnectionState(bool isGetConnecting = false) const;
    void sendLogEvent(QString name, QStringList params);

    void sendDeviceInfo();
    void sendConnectButtonEvent(QString method);
    QCoro::Task<> sendConnected(ConnectionMethodState method, bool hasMoreHistory, bool isManual, bool isPinned);
    void sendConnectedSettings(const AppOption& option);
    void sendConnectionFailed(ConnectionMethodState method, ConnectFailedStatusGA reason, bool isInfrastructure,
                              bool isPinned);
    void sendConnectTimeEvent();
    QCoro::Task<> sendTerminateWithoutConnection(bool hasHistory);
    void sendConnectRestrictionDialogEvent(bool isChecked, bool isConnect);
    QCoro::Task<> sendTagNameEvent(QString tag, QStringList storedTagNames);
    void sendConfirmPjNicknameEvent(QString nickname);
    void sendButtonAnotherConnectionMethodEvent(int historyLength);
    void sendTraySelectedEvent(QString menuKey);
    void sendTrayIconEvent();
    void sendConfirmFolderPathEvent(QString folderConfirmed, bool fromWizard);
    void sendOpenSaveFolderEvent();
    void sendOpenVersionInfoEvent();
    void sendScreenShareOptionEvent(bool shareOnConnect);
    void sendConnectedScreenEvent(QString action);
    void sendReceiveTwx2CountEvent();
    void sendErrorCode();

    // Asks the projector for its model on its control port and reports PJInfo once.
    QCoro::Task<> sendProjectorInfo(PjInfoPtr projector);

    // Due after every tenth connection while the user takes part in the usage survey and has
    // neither answered nor turned the survey off.
    QCoro::Task<bool> isShowSatisfactionSurveyDialog();
    void sendSatisfactionSurveyResult(int score);

    static QString bandLabel(BandwidthControl band);
    QString methodLabel(ConnectionMethodState method, bool& isPinned) const;

private:
    std::function<Dependencies()> _makeDependencies;
    Dependencies _deps;
    std::shared_ptr<GoogleAnalyticsUseCaseInterface> _googleAnalyticsUseCase;
    Logger _logger{"GoogleAnalyticsManager"};
    int _failedConnectionCount = 0;
    bool _isAgreedUsageSurvey = false;
    ConnectionViewStatus _lastConnectionStatus = ConnectionViewStatus::disconnected;
    bool _connectedOnce = false;
    QString _screenName = QStringLiteral("Main");
    std::optional<QDateTime> _connectTime;
    int _receiveCount = 0;
    std::optional<QString> _defaultSaveFolder;
    std::optional<QString> _previousSaveFolder;
};
