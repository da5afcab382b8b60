/*
 * Builds the view request callbacks over the connection manager: the search and disconnect
 * requests are coroutines handed to the shared task set under a name, while cancel and the sharing
 * switch call the manager directly. Each callback holds a raw pointer to the manager, so the
 * manager must outlive every copy of them.
 */
#include "UI/ViewModel/connection_view_requests.h"

#include "UI/ViewModel/connection_manager.h"

ConnectionViewRequests ConnectionViewRequests::of(ConnectionManager& manager, std::shared_ptr<BackgroundTasks> tasks)
{
    ConnectionManager* m = &manager;
    return {
        [m, tasks](QString code) { tasks->start(m->startConnectionCodeSearch(std::move(code)), "code search"); },
        [m, tasks](QString ipAddress) {
            tasks->start(m->startIPAddressConnectionSearch(std::move(ipAddress)), "IP address search");
        },
        [m, tasks](ManagedConnectionInfo row) {
            tasks->start(m->startHistoryConnectionSearch(std::move(row)), "history search");
        },
        [m] { m->cancelConnect(); },
        [m, tasks] { tasks->start(m->startDisconnect(), "disconnect"); },
        [m](bool isSharing) { m->setScreenSharingStatus(isSharing); },
    };
}
