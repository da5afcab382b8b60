/*
 * Names an error code for log text through a switch. The switch matches by value, so the
 * unassigned number 5 does not shift any name.
 */
#include "Entity/errror_param.h"

QString toString(ErrorCode code)
{
    // Preset so that a value matching no case, such as 5 cast in, still yields
    // "ErrorCode.unknown".
    const char* name = "unknown";
    switch (code) {
    case ErrorCode::unknown: name = "unknown"; break;
    case ErrorCode::libraryNotFound: name = "libraryNotFound"; break;
    case ErrorCode::vexaUtilsInitializeInternalError: name = "vexaUtilsInitializeInternalError"; break;
    case ErrorCode::disconnectError: name = "disconnectError"; break;
    case ErrorCode::connectionCodeSearchError: name = "connectionCodeSearchError"; break;
    case ErrorCode::ipAddressConnectError: name = "ipAddressConnectError"; break;
    case ErrorCode::callbackManageConnectionViewError: name = "callbackManageConnectionViewError"; break;
    case ErrorCode::showPassPhraseDialogError: name = "showPassPhraseDialogError"; break;
    case ErrorCode::showKeyWordDialogError: name = "showKeyWordDialogError"; break;
    case ErrorCode::showConnectionListDialogError: name = "showConnectionListDialogError"; break;
    case ErrorCode::showConnectionRestrictionDialogError: name = "showConnectionRestrictionDialogError"; break;
    case ErrorCode::connectedError: name = "connectedError"; break;
    }
    // For example, ipAddressConnectError gives "ErrorCode.ipAddressConnectError".
    return QStringLiteral("ErrorCode.") + QLatin1String(name);
}
