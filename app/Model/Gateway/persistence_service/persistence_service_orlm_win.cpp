/*
 * Reads text values of the application manager's key through the registry driver; a registry error
 * is passed on to the caller.
 */
#include "Model/Gateway/persistence_service/persistence_service_orlm_win.h"

#include "Model/GatewayInterface/setting_values.h"

PersistenceServiceOrlmWin::PersistenceServiceOrlmWin(std::unique_ptr<RegistryIOIF> registry)
    : _registry(std::move(registry)), _keyPath(kOrlmKeyPath)
{
}

QCoro::Task<QString> PersistenceServiceOrlmWin::loadStrDataLocal(QString name)
{
    co_return QString::fromStdU16String(
        _registry->readRegistryRegSz(_keyPath, name.toStdU16String(), kHkeyLocalMachine));
}
