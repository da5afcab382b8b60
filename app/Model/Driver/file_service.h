#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Utility/logger.h"

class FileService : public FileServiceIF {
public:
    explicit FileService(Logger logger);

    void createFolder(const QString& path) override;
    QString saveNewFile(const QString& folder, const QString& stem, const QString& extension,
                        const QByteArray& bytes) override;

private:
    Logger _logger;
};
