/*
 * Builds the registry-backed stores, each over a RegistryIO of its own. The settings store reads
 * and writes under the current user, and the application manager store only reads under the local
 * machine.
 */
#include "Model/Gateway/persistence_service/persistence_service_factory.h"

#include "Model/Driver/registry_io.h"
#include "Model/Gateway/persistence_service/persistence_service_orlm_win.h"
#include "Model/Gateway/persistence_service/persistence_service_win.h"

std::unique_ptr<PersistenceServiceIF> PersistenceServiceFactory::createPersistenceService(const Logger& logger)
{
    // Only the settings store logs its creation.
    logger.debug("createPersistenceService");
    return std::make_unique<PersistenceServiceWin>(std::make_unique<RegistryIO>(logger));
}

std::unique_ptr<PersistenceServiceOrlmIF> PersistenceServiceFactory::createOrlmPersistenceService(const Logger& logger)
{
    return std::make_unique<PersistenceServiceOrlmWin>(std::make_unique<RegistryIO>(logger));
}
