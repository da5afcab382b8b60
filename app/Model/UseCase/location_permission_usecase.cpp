/*
 * Reads the location consent switches from the registry and reports whether any of them denies
 * access. It tries the store key and its NonPackaged subkey, first under the machine root and then
 * under the user root, and stops at the first one that denies. A denial is logged at info level. A
 * read that throws GeneralException is logged at debug level and denies nothing.
 */
#include "Model/UseCase/location_permission_usecase.h"

#include "runtime/utf16_to_utf8.h"

#include "Model/DriverInterface/persistence_exceptions.h"

LocationPermissionUsecase::LocationPermissionUsecase(std::shared_ptr<RegistryIOIF> registry, Logger logger,
                                                     std::u16string storeKey)
    : _registry(std::move(registry)), _logger(std::move(logger)), _storeKey(std::move(storeKey))
{
}

bool LocationPermissionUsecase::isLocationPermissionDenied()
{
    for (const RegistryRootKey root : {kHkeyLocalMachine, kHkeyCurrentUser}) {
        for (const std::u16string& keyPath : {_storeKey, _storeKey + u"\\NonPackaged"}) {
            if (isDenied(root, keyPath))
                return true;
        }
    }
    return false;
}

bool LocationPermissionUsecase::isDenied(RegistryRootKey root, const std::u16string& keyPath)
{
    const std::string where = std::string(root == kHkeyLocalMachine ? "HKLM\\" : "HKCU\\") + utf16ToUtf8(keyPath);
    try {
        // Only the exact text "Deny" counts, and the comparison is case-sensitive. "Allow", an
        // empty value or any other text returns false.
        if (_registry->readRegistryRegSz(keyPath, u"Value", root) != u"Deny")
            return false;
        _logger.info("Location access denied: " + where);
        return true;
    } catch (const GeneralException& e) {
        _logger.debug("Location consent not read: " + where + ": " + e.what());
        return false;
    }
}
