#pragma once

#include "Entity/connect_failed_status_ga.h"
#include "Entity/connection_view_status.h"
#include "Entity/errror_param.h"
#include "Entity/pj_param.h"

#include <optional>
#include <vector>

// One notice to the connection manager: the status and the arguments it carries.
// Fields a status does not use keep their defaults.
struct ConnectionNotice {
    ConnectionViewStatus status = ConnectionViewStatus::connecting;
    // showPassPhraseInput, showKeywordInput, showConnectionRestrictionDialog,
    // connected (may be empty).
    PjInfoPtr pjInfo;
    // showConnectionListDialog.
    std::vector<PjInfoPtr> pjInfoList;
    // The manual flag (the projector is on the PC's own network), or for
    // connectionCodeSearchFailed whether the code had 4 digits.
    bool flag = false;
    // connectionFailed.
    std::optional<ConnectFailedStatusGA> failedStatus;
    // internalError.
    std::optional<ErrorCode> errorCode;

    // Projectors compare by identity.
    bool operator==(const ConnectionNotice&) const = default;
};
