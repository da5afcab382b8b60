#pragma once

#include "Model/DriverInterface/tcp_client_driver_interface.h"
#include "Model/GatewayInterface/projector_control_gateway_if.h"
#include "Utility/logger.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>

// The projector control protocol: one fixed request frame, each reply chunk judged on its own.
class ProjectorControlGateway final : public ProjectorControlGatewayIF {
public:
    // The first byte of the information field, which holds the serial number in a reply.
    static constexpr int kModelOffset = 18;

    // A fresh connection per query; each wait on it is bounded by timeout.
    ProjectorControlGateway(std::function<std::unique_ptr<TcpClientDriverInterface>()> makeTcpClient, quint16 port,
                            std::chrono::milliseconds timeout);

    QCoro::Task<> queryModel(QString host, std::function<void(std::optional<QString> model)> onAnswer) override;

    // Whether a chunk of the projector's reply is a successful model answer.
    static bool analyzeRecvPackets(const QByteArray& chunk);
    // The model code (first four characters of the serial number from the offset on), or
    // nothing when the bytes are not UTF-8 or too short.
    static std::optional<QString> getPJModelNumber(const QByteArray& chunk, int offset);
    // The 34-byte model request.
    static QByteArray projectorInfoRequest();

private:
    std::function<std::unique_ptr<TcpClientDriverInterface>()> _makeTcpClient;
    quint16 _port;
    std::chrono::milliseconds _timeout;
    Logger _logger{"ProjectorControlGateway"};
};
