/*
 * Reports whether the disk holding a folder has at least kMinimumFreeBytes free. It asks an
 * injected query or, by default, diskFreeBytesAvailable. A failed query is passed on to the
 * caller, and it is logged first only when access was denied.
 */
#include "Model/Driver/storage_check.h"

#include "Model/Driver/disk_free_space.h"

StorageCheck::StorageCheck(Logger logger, FreeSpaceQuery query)
    : _logger(std::move(logger)), _query(query ? std::move(query) : FreeSpaceQuery(diskFreeBytesAvailable))
{
}

QCoro::Task<bool> StorageCheck::checkStorage(QString path)
{
    std::uint64_t freeBytes = 0;
    try {
        freeBytes = _query(path.toStdU16String());
    } catch (const DiskFreeSpaceError& e) {
        if (e.accessDenied())
            _logger.error("Access denied to the directory: " + path.toStdString());
        // The error reaches the caller unchanged; only the access-denied case leaves a log line
        // here.
        throw;
    }
    _logger.debug("freeSpaceInBytes: " + std::to_string(freeBytes));
    // Exactly the minimum counts as enough: 104857600 free bytes gives true.
    co_return freeBytes >= kMinimumFreeBytes;
}
