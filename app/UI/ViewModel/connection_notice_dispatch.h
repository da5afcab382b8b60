#pragma once

#include "Entity/connect_failed_status_ga.h"
#include "Entity/connection_notice.h"
#include "Entity/errror_param.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// Hands a notice to the event dispatcher; completes when it and the notices its handling sent
// are handled.
using ConnectionNoticeDispatch = std::function<QCoro::Task<>(ConnectionNotice notice)>;

// Dispatches a notice the connection manager makes itself and waits for its handling. GCC 12
// destroys a notice made as a temporary inside a co_await expression twice, so callers hand
// over its parts and the notice is a named local here.
QCoro::Task<> dispatchNotice(const ConnectionNoticeDispatch& dispatch, ConnectionViewStatus status, bool flag = false,
                             std::optional<ConnectFailedStatusGA> failedStatus = {},
                             std::optional<ErrorCode> errorCode = {});
