#pragma once

#include "Model/DriverInterface/ssid_history_io_driver_interface.h"
#include "Model/DriverInterface/support_directory_io_if.h"
#include "Utility/logger.h"

#include <memory>

// "ssid_history.dat" in the per-user application folder: UTF-8, one SSID per line,
// in the order of addition, never shortened.
class SSIDHistoryIODriver final : public SSIDHistoryIODriverInterface {
public:
    static constexpr const char* kFileName = "ssid_history.dat";

    // Creates the file (with its folders) when missing. When that fails the driver
    // neither reads nor writes for the rest of the run.
    static QCoro::Task<std::unique_ptr<SSIDHistoryIODriver>> create(std::unique_ptr<SupportDirectoryIOIF> file,
                                                                    Logger logger);

    QCoro::Task<bool> checkContainsSSID(QString ssid) override;
    QCoro::Task<> addSSID(QString ssid) override;

private:
    SSIDHistoryIODriver(std::unique_ptr<SupportDirectoryIOIF> file, Logger logger, bool isFileExists);

    std::unique_ptr<SupportDirectoryIOIF> _file;
    Logger _logger;
    bool _isFileExists;
};
