/*
 * Builds the location permission use case over a registry reader, and both log through one new
 * logger.
 */
#include "Model/UseCase/usecaseFactory/location_permission_usecase_factory.h"

#include "Model/Driver/registry_io.h"
#include "Model/UseCase/location_permission_usecase.h"

std::shared_ptr<LocationPermissionUsecaseIF> createLocationPermissionUsecase()
{
    const Logger logger("LocationPermissionUsecase");
    return std::make_shared<LocationPermissionUsecase>(std::make_shared<RegistryIO>(logger), logger);
}
