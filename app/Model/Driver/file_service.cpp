#include "Model/Driver/file_service.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Utility/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

FileService::FileService(Logger logger) : _logger(std::move(logger)) {}

void FileService::createFolder(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        _logger.debug("Folder Already Exists: " + path.toStdString());
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (error || !QFileInfo(path).isDir()) {
        const std::string message =
            "Folder Create Failed: " + (error ? error.message() : std::string("not a folder: ") + path.toStdString());
        _logger.error(message);
        throw GeneralException(message);
    }
    _logger.debug("Folder Create Succeeded: " + path.toStdString());
}

QString FileService::saveNewFile(const QString& folder, const QString& stem, const QString& extension,
                                 const QByteArray& bytes)
{
    for (int n = 1;; ++n) {
        const QString path =
            joinNativePath(folder, n == 1 ? stem + extension : stem + '_' + QString::number(n) + extension);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            const std::string message = "Failed to save file: " + file.errorString().toStdString();
            _logger.error(message);
            throw GeneralException(message);
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const std::string message = "Failed to save file: " + file.errorString().toStdString();
            file.close();
            file.remove();
            _logger.error(message);
            throw GeneralException(message);
        }
        _logger.debug("File saved: " + path.toStdString());
        return path;
    }
}
