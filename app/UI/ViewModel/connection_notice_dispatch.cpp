/*
 * Builds the notice from its parts as a named local. It then awaits the dispatcher's handling of
 * that notice.
 */
#include "UI/ViewModel/connection_notice_dispatch.h"

QCoro::Task<> dispatchNotice(const ConnectionNoticeDispatch& dispatch, ConnectionViewStatus status, bool flag,
                             std::optional<ConnectFailedStatusGA> failedStatus, std::optional<ErrorCode> errorCode)
{
    ConnectionNotice notice;
    notice.status = status;
    notice.flag = flag;
    notice.failedStatus = failedStatus;
    notice.errorCode = errorCode;
    co_await dispatch(notice);
}
