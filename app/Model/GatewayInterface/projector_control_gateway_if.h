#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// The projector's model over its control port.
class ProjectorControlGatewayIF {
public:
    virtual ~ProjectorControlGatewayIF() = default;

    // Asks the projector at host for its model. onAnswer runs exactly once: at the first reply
    // that does not match, at a failure or at the end of the stream, with the model of the last
    // matching reply (none when no reply named one). Ends when the projector ends the stream.
    virtual QCoro::Task<> queryModel(QString host, std::function<void(std::optional<QString> model)> onAnswer) = 0;
};
