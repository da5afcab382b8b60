/*
 * Builds the gateway around a driver that loads the engine library, either by the given name or by
 * the driver's default library name. The second overload forwards to the first, so every gateway
 * created here uses a real driver.
 */
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"

#include "Model/Driver/vexa_utils_driver.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway.h"

std::unique_ptr<VexaUtilsGatewayInterface> VexaUtilsGatewayFactory::create(VexaUtilsGatewayHandlers handlers,
                                                                           Logger logger, const QString& libraryName)
{
    return std::make_unique<VexaUtilsGateway>(std::make_unique<VexaUtilsDriver>(libraryName), std::move(handlers),
                                              std::move(logger));
}

std::unique_ptr<VexaUtilsGatewayInterface> VexaUtilsGatewayFactory::create(VexaUtilsGatewayHandlers handlers,
                                                                           Logger logger)
{
    return create(std::move(handlers), std::move(logger), VexaUtilsDriver::kDefaultLibraryName);
}
