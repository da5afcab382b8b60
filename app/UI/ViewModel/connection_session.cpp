/*
 * Holds the connection manager's shared state and keeps account of the engine's work.
 * startEngineWork counts and marks an attempt, engineWorkStarted clears it when the start fails,
 * and engineEndRequested marks it as ending. engineNoticeArrived settles it from the engine's
 * notices. isExiting and isConnectionEndReported are guards that log the request they drop, and
 * dialogs are shown only while mounted.
 */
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

bool ConnectionSession::isConnectionEndReported(const char* request) const
{
    // An end counts only for the current connection: once connectionSerial moves on, an earlier
    // end no longer blocks requests.
    const bool reported = _endReportedConnection == connectionSerial;
    if (reported)
        logger.info(std::string(request) + " dropped: the engine reported the connection's end");
    return reported;
}

void ConnectionSession::startEngineWork()
{
    ++_engineWork;
    _engineWorkUnderWay = EngineWork::attempt;
}

void ConnectionSession::engineWorkStarted(std::int32_t result)
{
    // A zero result keeps the attempt marked; any other result leaves no work under way.
    if (result != 0)
        _engineWorkUnderWay = EngineWork::none;
}

void ConnectionSession::engineEndRequested()
{
    // None stays none, so asking for an end with no work under way changes nothing.
    if (_engineWorkUnderWay != EngineWork::none)
        _engineWorkUnderWay = EngineWork::ending;
}

std::optional<int> ConnectionSession::engineNoticeArrived(ConnectionViewStatus status)
{
    // The connected notice is handled as it arrives, so the serial already names its connection.
    if (status == ConnectionViewStatus::disconnected || status == ConnectionViewStatus::canceled)
        _endReportedConnection = connectionSerial;
    // A notice with no counted work under way gives the exit nothing to match.
    if (_engineWorkUnderWay == EngineWork::none)
        return std::nullopt;
    // Up, even when a cancel came too late for the engine: its end is still to be asked for.
    if (status == ConnectionViewStatus::connected) {
        _engineWorkUnderWay = EngineWork::connection;
        return std::nullopt;
    }
    // Any other notice ends the work and returns its count. If this is the third piece of work
    // started, it returns 3, which the exit compares with the work it waits for.
    _engineWorkUnderWay = EngineWork::none;
    return _engineWork;
}

QCoro::Task<> ConnectionSession::showInternalError(ErrorCode code)
{
    if (!isMounted()) {
        logger.error("Internal error while not mounted: " + toString(code).toStdString());
        co_return;
    }
    co_await exitGate.closed([&] { return context->showInternalErrorNotificationDialog(code); });
}

QCoro::Task<> ConnectionSession::showOneButtonDialog(DialogType type, QString message)
{
    if (!isMounted()) {
        logger.error("Dialog while not mounted: " + message.toStdString());
        co_return;
    }
    co_await exitGate.closed([&] { return context->showNotificationDialogOneButton(type, std::move(message)); });
}
