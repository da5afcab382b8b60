#pragma once

#include "Entity/pj_param.h"
#include "UI/State/connection_state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// What the connection dialogs ask of the connection manager, and the state they follow.
class ConnectionRequests {
public:
    virtual ~ConnectionRequests() = default;

    virtual std::shared_ptr<ConnectionStateNotifier> connectionState() const = 0;
    virtual QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword) = 0;
    virtual QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase) = 0;
    virtual void cancelConnect() = 0;
};
