#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/GatewayInterface/persistence_service_orlm_if.h"
#include "Utility/logger.h"

#include <memory>

// Builds each store over a registry driver of its own that carries the given logger.
class PersistenceServiceFactory {
public:
    static std::unique_ptr<PersistenceServiceIF> createPersistenceService(const Logger& logger);
    static std::unique_ptr<PersistenceServiceOrlmIF> createOrlmPersistenceService(const Logger& logger);
};
