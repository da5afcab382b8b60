#pragma once

// How a connection dialog (passphrase, keyword, same-code list) ended.
enum class ConnectionDialogResult {
    // The projector got connected while it was open.
    connected,
    // Closed without a connection: cancelled by the user, ended by a failure or by the exit.
    closed,
};
