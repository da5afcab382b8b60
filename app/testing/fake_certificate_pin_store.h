/*
 * In-memory certificate pin store keyed by host. `pin` yields the stored bytes, or nullopt for an
 * unknown host. `setPin` replaces any earlier pin for that host.
 */
#pragma once

#include "Model/DriverInterface/certificate_pin_store_if.h"

#include <map>

class FakeCertificatePinStore : public CertificatePinStoreIF {
public:
    QCoro::Task<std::optional<QByteArray>> pin(QString host) override
    {
        const auto it = pins.find(host);
        co_return it == pins.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    }
    QCoro::Task<> setPin(QString host, QByteArray pin) override
    {
        pins[host] = pin;
        co_return;
    }

    std::map<QString, QByteArray> pins;
};
