#pragma once

#include "Model/GatewayInterface/startup_service_if.h"
#include "Utility/logger.h"

#include <memory>
#include <string>

class StartupServiceFactory {
public:
    // The Run value over a registry driver that carries the logger (and, off Windows, the
    // desktop's autostart entry with it).
    static std::unique_ptr<StartupServicetIF> createStartupService(const Logger& logger);
};

// The full path of the running program as the process resolves it.
std::u16string currentExecutablePath();
