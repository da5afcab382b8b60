#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/GatewayInterface/google_analytics_gateway_interface.h"
#include "Utility/logger.h"

#include <functional>
#include <memory>

// The anonymous client id shared with the maker's other projector applications: read from
// the registry, or made (UUID v4, lower case) and stored when the read fails in any way.
QString getClientId(RegistryIOIF& registry, const Logger& logger, const std::function<QString()>& newUuid);

class MeasurementProtocolGateway : public GoogleAnalyticsGatewayInterface {
public:
    using DriverMaker = std::function<std::unique_ptr<MeasurementProtocolDriverInterface>(QString clientId)>;

    MeasurementProtocolGateway(Logger logger, RegistryIOIF& registry, const DriverMaker& makeDriver,
                               const std::function<QString()>& newUuid);

    QCoro::Task<> initialize() override;
    void sendLogEvent(QString name, AnalyticsParams params) override;
    QCoro::Task<> terminateLogEvent() override;
    void setAnalyticsCollectionEnabled(bool enabled) override;

private:
    Logger _logger;
    std::unique_ptr<MeasurementProtocolDriverInterface> _measurementProtocolDriver;
};
