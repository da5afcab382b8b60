/*
 * Declares the free-space check, whose query and logger are fixed at construction.
 */
#pragma once

#include "Model/DriverInterface/storage_check_if.h"
#include "Utility/logger.h"

#include <cstdint>
#include <functional>

class StorageCheck : public StorageCheckIF {
public:
    /* 100 MiB: 100 × 1024 × 1024 = 104857600 bytes. */
    static constexpr std::uint64_t kMinimumFreeBytes = 104857600;
    using FreeSpaceQuery = std::function<std::uint64_t(const std::u16string& folder)>;

    /* An empty query is replaced by diskFreeBytesAvailable; tests pass their own to fake a full or
       failing disk. */
    explicit StorageCheck(Logger logger, FreeSpaceQuery query = {});

    QCoro::Task<bool> checkStorage(QString path) override;

private:
    Logger _logger;
    FreeSpaceQuery _query;
};
