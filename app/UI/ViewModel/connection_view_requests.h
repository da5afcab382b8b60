#pragma once

#include "Entity/managed_connection_info.h"
#include "Utility/background_tasks.h"

#include <QString>

#include <functional>
#include <memory>

class ConnectionManager;

// What the connection views ask of the connection manager. The views wait for none of it: they
// learn the outcome from the connection states.
struct ConnectionViewRequests {
    std::function<void(QString code)> startConnectionCodeSearch;
    std::function<void(QString ipAddress)> startIPAddressConnectionSearch;
    std::function<void(ManagedConnectionInfo row)> startHistoryConnectionSearch;
    std::function<void()> cancelConnect;
    std::function<void()> startDisconnect;
    std::function<void(bool isSharing)> setScreenSharingStatus;

    // Served by the manager; the requests that run on are handed to tasks.
    static ConnectionViewRequests of(ConnectionManager& manager, std::shared_ptr<BackgroundTasks> tasks);
};
