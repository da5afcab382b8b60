#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Utility/logger.h"

// Registry access by root key, key path and value name. Every failure is logged and raised
// as one of the persistence exceptions; each key is closed on every path.
class RegistryIO final : public RegistryIOIF {
public:
    explicit RegistryIO(Logger logger);

    std::uint32_t readRegistryDword(const std::u16string& keyPath, const std::u16string& valueName,
                                    RegistryRootKey root) override;
    std::u16string readRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName,
                                     RegistryRootKey root) override;
    void writeRegistryDword(const std::u16string& keyPath, const std::u16string& valueName, std::int64_t value,
                            RegistryRootKey root) override;
    void writeRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName, const std::u16string& value,
                            RegistryRootKey root) override;
    void deleteRegistryKey(const std::u16string& keyPath, const std::u16string& valueName,
                           RegistryRootKey root) override;

private:
    Logger _logger;
};
