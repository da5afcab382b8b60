#include "UI/ViewModel/connection_session.h"

ConnectionSession::ConnectionSession(std::shared_ptr<ConnectionDialogs> context,
                                     ConnectionManagerDependencies dependencies, Logger logger)
    : context(std::move(context)), deps(std::move(dependencies)), logger(std::move(logger))
{
}

bool ConnectionSession::isExiting(const char* request) const
{
    if (isTerminating)
        logger.info(std::string(request) + " dropped: the application is exiting");
    return isTerminating;
}

QCoro::Task<> ConnectionSession::showInternalError(ErrorCode code)
{
    if (!isMounted()) {
        logger.error("Internal error while not mounted: " + toString(code).toStdString());
        co_return;
    }
    co_await exitGate.closed(context->showInternalErrorNotificationDialog(code));
}

QCoro::Task<> ConnectionSession::showOneButtonDialog(DialogType type, QString message)
{
    if (!isMounted()) {
        logger.error("Dialog while not mounted: " + message.toStdString());
        co_return;
    }
    co_await exitGate.closed(context->showNotificationDialogOneButton(type, std::move(message)));
}
