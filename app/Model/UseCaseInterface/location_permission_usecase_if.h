#pragma once

// Whether the system keeps the PC's location from this desktop program.
class LocationPermissionUsecaseIF {
public:
    virtual ~LocationPermissionUsecaseIF() = default;

    // True when a location switch that covers this program is turned off.
    virtual bool isLocationPermissionDenied() = 0;
};
