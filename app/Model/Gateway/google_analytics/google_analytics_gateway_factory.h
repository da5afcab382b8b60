#pragma once

#include "Model/GatewayInterface/google_analytics_gateway_interface.h"
#include "Utility/logger.h"

#include <memory>

// Builds the production chain: client id from the registry, sender over HTTPS, unsent-body file.
class GoogleAnalyticsGatewayFactory {
public:
    static std::unique_ptr<GoogleAnalyticsGatewayInterface> create(const Logger& logger);
};
