/*
 * Declares the unsent-body store, which owns its support-directory driver.
 */
#pragma once

#include "Model/DriverInterface/send_failed_ga_data_io_if.h"
#include "Model/DriverInterface/support_directory_io_if.h"
#include "Utility/logger.h"

#include <memory>

// Keeps unsent bodies as one JSON array of texts in "send_failed_ga_data.json".
class SendFailedGADataIO : public SendFailedGADataIOIF {
public:
    // The most bodies written at once; bodies beyond it are dropped from the front, the oldest
    // end.
    static constexpr int kLimit = 1000;
    static constexpr const char* kFileName = "send_failed_ga_data.json";

    SendFailedGADataIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger);

    QCoro::Task<> init() override;
    QCoro::Task<QStringList> getFailedGAData() override;
    QCoro::Task<> setFailedGAData(QStringList bodies) override;
    QCoro::Task<> deleteFailedGAData() override;

private:
    std::unique_ptr<SupportDirectoryIOIF> _supportDirectoryIO;
    Logger _logger;
};
