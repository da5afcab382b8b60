/*
 * Reports each button press with the current checkbox choice. OK also asks the dialog to close
 * with a connect answer and stores the choice in the background.
 */
#include "UI/ViewModel/connection_restriction_dialog_view_model.h"

ConnectionRestrictionDialogViewModel::ConnectionRestrictionDialogViewModel(
    MakeUsecase makeUsecase, std::shared_ptr<GoogleAnalyticsManager> analytics, BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), _makeUsecase(std::move(makeUsecase)), _analytics(std::move(analytics)), _tasks(tasks)
{
}

void ConnectionRestrictionDialogViewModel::pressOKButton()
{
    _analytics->sendConnectRestrictionDialogEvent(_isNotShowAgain, true);
    const bool value = _isNotShowAgain;
    // The choice and the use case are taken before closeRequested is emitted. Since save is static
    // and receives them by value, the save does not read this object afterwards.
    auto usecase = _makeUsecase();
    emit closeRequested(true);
    _tasks.start(save(std::move(usecase), value), "restriction choice save");
}

void ConnectionRestrictionDialogViewModel::pressCancelButton()
{
    _analytics->sendConnectRestrictionDialogEvent(_isNotShowAgain, false);
    emit closeRequested(false);
}

QCoro::Task<> ConnectionRestrictionDialogViewModel::save(std::unique_ptr<ConnectionRestrictionDialogUsecaseIF> usecase,
                                                         bool value)
{
    co_await usecase->saveNotShowConnectionRestrictionDialogFlag(value);
}
