#pragma once

#include "Model/UseCaseInterface/location_permission_usecase_if.h"

#include <memory>

// The location permission over the system's registry.
std::shared_ptr<LocationPermissionUsecaseIF> createLocationPermissionUsecase();
