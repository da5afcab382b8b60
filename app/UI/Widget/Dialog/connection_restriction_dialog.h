#pragma once

#include "UI/ViewModel/connection_restriction_dialog_view_model.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"

#include <QCoroTask>

// Warns that the PC leaves its Wi-Fi network to join the projector's access point.
class ConnectionRestrictionDialog : public NotificationDialog {
    Q_OBJECT
public:
    ConnectionRestrictionDialog(QWidget* context, ConnectionRestrictionDialogViewModel::MakeUsecase makeUsecase,
                                std::shared_ptr<GoogleAnalyticsManager> analytics, BackgroundTasks& tasks);

    ConnectionRestrictionDialogViewModel& viewModel() { return *_viewModel; }

private:
    ConnectionRestrictionDialogViewModel* _viewModel;
};

// True when the user chose to connect.
QCoro::Task<bool> showConnectionRestrictionDialog(QWidget* context,
                                                  ConnectionRestrictionDialogViewModel::MakeUsecase makeUsecase,
                                                  std::shared_ptr<GoogleAnalyticsManager> analytics,
                                                  BackgroundTasks& tasks);
