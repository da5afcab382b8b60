/*
 * Adapts the connection manager to the dialogs' request interface. Each override forwards to the
 * manager's method of the same name and moves its by-value arguments. The connection state is the
 * manager's own shared notifier.
 */
#pragma once

#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/connection_requests.h"

// The connection dialogs' requests served by the connection manager, which lives for the run.
class ConnectionManagerRequests : public ConnectionRequests {
public:
    // Holds a reference, not ownership, so the manager must outlive this object.
    explicit ConnectionManagerRequests(ConnectionManager& manager) : _manager(manager) {}

    std::shared_ptr<ConnectionStateNotifier> connectionState() const override
    {
        return _manager.states().connectionState;
    }
    QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword) override
    {
        return _manager.startConnect(std::move(pjInfo), std::move(keyword));
    }
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase) override
    {
        return _manager.startSimpleAPConnect(std::move(pjInfo), std::move(passPhrase), isSavePassPhrase);
    }
    void cancelConnect() override { _manager.cancelConnect(); }

private:
    ConnectionManager& _manager;
};
