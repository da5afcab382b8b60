#pragma once

#include "Model/UseCaseInterface/location_permission_usecase_if.h"

// The location permission as a test sets it.
struct FixedLocationPermission : LocationPermissionUsecaseIF {
    bool denied = false;
    bool isLocationPermissionDenied() override { return denied; }
};
