/*
 * Declares the Run-value startup service with its registry key and value name; tests pass another
 * key through keyPath, which otherwise defaults to the standard Run key.
 */
#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/GatewayInterface/startup_service_if.h"

#include <memory>
#include <string>

inline constexpr char16_t kRunKeyPath[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The value name under the Run key that the service writes and deletes.
inline constexpr char16_t kRunValueName[] = u"ZelvoTavlo";

// The HKEY_CURRENT_USER Run value that starts the executable, quoted, at logon.
class StartupServicetWin final : public StartupServicetIF {
public:
    StartupServicetWin(std::unique_ptr<RegistryIOIF> registry, std::u16string executablePath,
                       std::u16string keyPath = kRunKeyPath);

    void registerStartup() override;
    void unregisterStartup() override;

private:
    std::unique_ptr<RegistryIOIF> _registry;
    std::u16string _executablePath;
    std::u16string _keyPath;
};
