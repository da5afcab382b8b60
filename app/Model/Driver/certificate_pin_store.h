#pragma once

#include "Model/DriverInterface/certificate_pin_store_if.h"
#include "Model/DriverInterface/support_directory_io_if.h"
#include "Utility/logger.h"

#include <memory>

// Pins kept as one JSON object (address -> pin) in a file of the per-user application folder.
class CertificatePinStore : public CertificatePinStoreIF {
public:
    static constexpr const char* kFileName = "projector_certificate_pins.json";

    CertificatePinStore(std::unique_ptr<SupportDirectoryIOIF> file, Logger logger);

    QCoro::Task<std::optional<QByteArray>> pin(QString host) override;
    QCoro::Task<> setPin(QString host, QByteArray pin) override;

private:
    QCoro::Task<> load();

    std::unique_ptr<SupportDirectoryIOIF> _file;
    Logger _logger;
    bool _bound = false;
    bool _loaded = false;
    std::map<QString, QByteArray> _pins;
};
