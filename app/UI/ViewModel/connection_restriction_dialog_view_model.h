#pragma once

#include "Model/UseCaseInterface/connection_restriction_dialog_usecase_if.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/background_tasks.h"

#include <QObject>

#include <functional>
#include <memory>

// The warning before the PC leaves its Wi-Fi for a projector's access point: OK reports and
// stores the "do not show again" choice, Cancel only reports it.
class ConnectionRestrictionDialogViewModel : public QObject {
    Q_OBJECT
public:
    using MakeUsecase = std::function<std::unique_ptr<ConnectionRestrictionDialogUsecaseIF>()>;

    ConnectionRestrictionDialogViewModel(MakeUsecase makeUsecase, std::shared_ptr<GoogleAnalyticsManager> analytics,
                                         BackgroundTasks& tasks, QObject* parent = nullptr);

    void checkBoxChanged(bool value) { _isNotShowAgain = value; }
    void pressOKButton();
    void pressCancelButton();

signals:
    // True: connect.
    void closeRequested(bool connect);

private:
    static QCoro::Task<> save(std::unique_ptr<ConnectionRestrictionDialogUsecaseIF> usecase, bool value);

    MakeUsecase _makeUsecase;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    BackgroundTasks& _tasks;
    bool _isNotShowAgain = false;
};
