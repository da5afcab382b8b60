/*
 * Declares a field-less enum of sixteen notice kinds. No values are assigned, so each case takes
 * its position counted from 0.
 */
#pragma once

// Head of every connection notice.
enum class ConnectionViewStatus {
    showPassPhraseInput,
    showKeywordInput,
    showConnectionListDialog,
    showConnectionRestrictionDialog,
    connecting,
    connected,
    canceled,
    disconnected,
    connectionFailed,
    pjNotFound,
    keywordError,
    connectionCodeSearchFailed,
    alreadyConnected,
    wifiChangeFailed,
    internalError,
    dorvVersionError,
};
