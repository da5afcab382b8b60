#pragma once

#include "Model/DriverInterface/window_driver_if.h"
#include "Model/UseCaseInterface/location_permission_usecase_if.h"
#include "UI/ViewModel/connection_dialogs.h"
#include "UI/ViewModel/connection_restriction_dialog_view_model.h"
#include "Utility/background_tasks.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class SystemTrayManager;

// The connection logic's dialogs and window services on screen, over the main window body.
class QtConnectionDialogs : public ConnectionDialogs {
public:
    // makeRestrictionUsecase gives each showing of the access-point warning its own use case.
    QtConnectionDialogs(QWidget* context, std::shared_ptr<WindowDriverIF> window,
                        std::shared_ptr<SystemTrayManager> tray,
                        std::shared_ptr<LocationPermissionUsecaseIF> locationPermission,
                        ConnectionRestrictionDialogViewModel::MakeUsecase makeRestrictionUsecase);

    // A connection dialog's end as the manager reads it: the dialogs end with 0 when the
    // projector got connected, -1 otherwise.
    static QCoro::Task<ConnectionDialogResult> dialogResult(QCoro::Task<int> dialog);

    bool isMounted() const override;
    std::shared_ptr<const AppLocalizations> localizations() const override;
    QString localeName() const override;

    QCoro::Task<> showNotificationDialogOneButton(DialogType type, QString message) override;
    QCoro::Task<bool> showNotificationDialogTwoButton(QString message, QString cancelLabel, QString okLabel) override;
    QCoro::Task<> showInternalErrorNotificationDialog(ErrorCode code) override;
    QCoro::Task<> showLocationDialog() override;

    QCoro::Task<ConnectionDialogResult> showPassPhraseDialog(PjInfoPtr pjInfo, ConnectionManager& manager) override;
    QCoro::Task<ConnectionDialogResult> showKeyWordDialog(PjInfoPtr pjInfo, ConnectionManager& manager) override;
    QCoro::Task<ConnectionDialogResult> showSameConnectionCodeListDialog(std::vector<PjInfoPtr> pjInfoList,
                                                                         ConnectionManager& manager) override;
    QCoro::Task<bool> showConnectionRestrictionDialog() override;
    QCoro::Task<> showSatisfactionDialog() override;

    void openAppWindow() override;
    void closeApplication() override;
    void runAfterNextFrame(QObject* context, std::function<void()> action) override;

    int windowsBuildNumber() const override;
    QCoro::Task<bool> isLocationPermissionDenied() override;

private:
    QPointer<QWidget> _context;
    std::shared_ptr<WindowDriverIF> _window;
    std::shared_ptr<SystemTrayManager> _tray;
    std::shared_ptr<LocationPermissionUsecaseIF> _locationPermission;
    ConnectionRestrictionDialogViewModel::MakeUsecase _makeRestrictionUsecase;
    // The connect requests the connection dialogs start and leave running when they close.
    BackgroundTasks _tasks{Logger("ConnectionDialogs")};
};
