#pragma once

#include <QString>

// Cause of an internal error; the number is shown to the user. 5 is not assigned.
enum class ErrorCode {
    unknown = 0,
    libraryNotFound = 1,
    vexaUtilsInitializeInternalError = 2,
    disconnectError = 3,
    connectionCodeSearchError = 4,
    ipAddressConnectError = 6,
    callbackManageConnectionViewError = 7,
    showPassPhraseDialogError = 8,
    showKeyWordDialogError = 9,
    showConnectionListDialogError = 10,
    showConnectionRestrictionDialogError = 11,
    connectedError = 12,
};

inline int errorCodeNumber(ErrorCode code)
{
    return static_cast<int>(code);
}

// "ErrorCode." and the value's name, for log lines.
QString toString(ErrorCode code);
