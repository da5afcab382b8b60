#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Utility/logger.h"

#include <functional>

class FileService : public FileServiceIF {
public:
    explicit FileService(Logger logger);

    void createFolder(const QString& path) override;
    QString saveNewFile(const QString& folder, const QString& stem, const QString& extension,
                        const QByteArray& bytes) override;
    QString renameToNewName(const QString& path, const QString& stem, const QString& extension) override;
    void removeFile(const QString& path) override;

private:
    // Tries "<stem><extension>", then "<stem>_2<extension>", ... in the folder until `place`
    // succeeds on one; a name taken is skipped, any other failure ends it with the failure's text.
    QString placeUnderFreeName(const QString& folder, const QString& stem, const QString& extension,
                               const std::function<bool(const QString& path, QString& error)>& place);
    [[noreturn]] void fail(const std::string& message);

    Logger _logger;
};
