/*
 * Declares the registry-backed settings store: it owns a registry driver and one key path, and
 * each load or save becomes a single registry read or write of the named value under
 * HKEY_CURRENT_USER.
 */
#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/GatewayInterface/persistence_service_if.h"

#include <memory>

// The settings store over the product's Setting key under HKEY_CURRENT_USER.
class PersistenceServiceWin final : public PersistenceServiceIF {
public:
    explicit PersistenceServiceWin(std::unique_ptr<RegistryIOIF> registry);

    QCoro::Task<quint32> loadIntDataLocal(QString name) override;
    QCoro::Task<QString> loadStrDataLocal(QString name) override;
    QCoro::Task<> saveIntDataLocal(QString name, qint64 value) override;
    QCoro::Task<> saveStrDataLocal(QString name, QString value) override;

private:
    std::unique_ptr<RegistryIOIF> _registry;
    std::u16string _keyPath;
};
