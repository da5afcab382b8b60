#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Utility/logger.h"

// One whole-text UTF-8 file in the per-user application folder (QStandardPaths'
// AppDataLocation, which the application names "Marun Zelvo Corporation" / "Zelvo Tavlo").
class SupportDirectoryIO final : public SupportDirectoryIOIF {
public:
    explicit SupportDirectoryIO(Logger logger);

    QCoro::Task<> init(QString fileName) override;
    QCoro::Task<QString> readFile() override;
    // Writes a temporary file and renames it over the old one, so a crash never leaves half a file.
    QCoro::Task<> writeFile(QString text) override;
    QCoro::Task<> deleteFile() override;

private:
    Logger _logger;
    QString _path;
};
