/*
 * Declares the read-only store for the application manager; it owns its registry driver and keeps
 * its key path fixed from construction.
 */
#pragma once

#include "Model/DriverInterface/registry_io_if.h"
#include "Model/GatewayInterface/persistence_service_orlm_if.h"

#include <memory>

// Reads the application manager's key under HKEY_LOCAL_MACHINE.
class PersistenceServiceOrlmWin final : public PersistenceServiceOrlmIF {
public:
    explicit PersistenceServiceOrlmWin(std::unique_ptr<RegistryIOIF> registry);

    QCoro::Task<QString> loadStrDataLocal(QString name) override;

private:
    std::unique_ptr<RegistryIOIF> _registry;
    // Set from kOrlmKeyPath in the constructor and never changed afterwards.
    std::u16string _keyPath;
};
