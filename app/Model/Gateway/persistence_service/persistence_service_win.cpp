#include "Model/Gateway/persistence_service/persistence_service_win.h"

#include "Model/GatewayInterface/setting_values.h"

// Each operation is an eager coroutine: the registry work runs at the call, and a failure
// reaches the caller when it awaits.

PersistenceServiceWin::PersistenceServiceWin(std::unique_ptr<RegistryIOIF> registry)
    : _registry(std::move(registry)), _keyPath(kSettingKeyPath)
{
}

QCoro::Task<quint32> PersistenceServiceWin::loadIntDataLocal(QString name)
{
    co_return _registry->readRegistryDword(_keyPath, name.toStdU16String(), kHkeyCurrentUser);
}

QCoro::Task<QString> PersistenceServiceWin::loadStrDataLocal(QString name)
{
    co_return QString::fromStdU16String(
        _registry->readRegistryRegSz(_keyPath, name.toStdU16String(), kHkeyCurrentUser));
}

QCoro::Task<> PersistenceServiceWin::saveIntDataLocal(QString name, qint64 value)
{
    _registry->writeRegistryDword(_keyPath, name.toStdU16String(), value, kHkeyCurrentUser);
    co_return;
}

QCoro::Task<> PersistenceServiceWin::saveStrDataLocal(QString name, QString value)
{
    _registry->writeRegistryRegSz(_keyPath, name.toStdU16String(), value.toStdU16String(), kHkeyCurrentUser);
    co_return;
}
