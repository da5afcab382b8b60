#pragma once

#include "Model/GatewayInterface/vexa_utils_gateway_interface.h"
#include "Utility/logger.h"

#include <QString>

#include <memory>

class VexaUtilsGatewayFactory {
public:
    // Opens the engine library (by name or path) and builds the gateway around it;
    // throws VexaUtilsDriverError when the library cannot be opened.
    static std::unique_ptr<VexaUtilsGatewayInterface> create(VexaUtilsGatewayHandlers handlers, Logger logger,
                                                             const QString& libraryName);
    static std::unique_ptr<VexaUtilsGatewayInterface> create(VexaUtilsGatewayHandlers handlers, Logger logger);
};
