/*
 * Declares a system-info gateway that reads brand and model through a shared registry reader,
 * logging failures to its own logger.
 */
#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/GatewayInterface/windows_system_info_gateway_interface.h"
#include "Utility/logger.h"

#include <memory>

class WindowsSystemInfoGateway : public WindowsSystemInfoGatewayInterface {
public:
    WindowsSystemInfoGateway(std::shared_ptr<RegistryIOIF> registry, Logger logger);

    QString getBrandName() override;
    QString getModelName() override;

private:
    QString read(const std::u16string& valueName);

    std::shared_ptr<RegistryIOIF> _registry;
    Logger _logger;
};
