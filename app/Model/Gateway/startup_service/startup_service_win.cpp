/*
 * Registers and unregisters start at logon through one REG_SZ value, kRunValueName, under the
 * given key in HKEY_CURRENT_USER, holding the executable's path in double quotes.
 */
#include "Model/Gateway/startup_service/startup_service_win.h"

StartupServicetWin::StartupServicetWin(std::unique_ptr<RegistryIOIF> registry, std::u16string executablePath,
                                       std::u16string keyPath)
    : _registry(std::move(registry)), _executablePath(std::move(executablePath)), _keyPath(std::move(keyPath))
{
}

void StartupServicetWin::registerStartup()
{
    // Quoted even without spaces, so the logon never splits the path.
    _registry->writeRegistryRegSz(_keyPath, kRunValueName, u"\"" + _executablePath + u"\"", kHkeyCurrentUser);
}

void StartupServicetWin::unregisterStartup()
{
    // Fails when the value is already gone.
    _registry->deleteRegistryKey(_keyPath, kRunValueName, kHkeyCurrentUser);
}
