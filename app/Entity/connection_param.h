#pragma once

#include "Entity/vexa_utils_param.h"

#include <QString>

// The user name sent with every connect command.
inline const QString kConnectUserName = QStringLiteral("JUVU Okhj");

// The parameters of one connect command.
struct ConnectInfo {
    ConnectMode connectMode = ConnectMode::manual;
    QString userName = kConnectUserName;
    // Empty when no keyword is sent.
    QString keyword;
};

// The parameters of joining a projector's own access point.
struct ConnectPreSearchInfo {
    ConnectMode connectMode = ConnectMode::easy;
    // Empty: the passphrase the engine saved before.
    QString passPhrase;
    // The engine is to save the passphrase.
    bool isSavePassPhrase = false;
};
