#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/UseCaseInterface/location_permission_usecase_if.h"
#include "Utility/logger.h"

#include <memory>
#include <string>

inline constexpr char16_t kLocationConsentStoreKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\location";

// The location consent that Windows keeps in the registry: under the machine's root the
// location service itself, under the user's root the apps' access, and below each the
// "NonPackaged" key for desktop programs. Each switch is the text value "Value", "Allow" or
// "Deny"; any "Deny" keeps the location from this program. A switch that is missing or cannot
// be read denies nothing.
class LocationPermissionUsecase final : public LocationPermissionUsecaseIF {
public:
    LocationPermissionUsecase(std::shared_ptr<RegistryIOIF> registry, Logger logger,
                              std::u16string storeKey = kLocationConsentStoreKey);

    bool isLocationPermissionDenied() override;

private:
    bool isDenied(RegistryRootKey root, const std::u16string& keyPath);

    std::shared_ptr<RegistryIOIF> _registry;
    Logger _logger;
    std::u16string _storeKey;
};
