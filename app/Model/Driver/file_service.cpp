/*
 * Creates folders, saves new files and renames files without overwriting anything, and removes
 * files, logging each outcome. Saving and renaming share placeUnderFreeName, which walks through
 * numbered candidate names and lets a callback try each one. The callback signals a taken name by
 * returning false with an empty error. Any error text ends the walk in fail, which logs the text
 * and throws GeneralException.
 */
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
    // An existing folder is not an error, so create_directories is not called at all.
    if (QFileInfo(path).isDir()) {
        _logger.debug("Folder Already Exists: " + path.toStdString());
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    // The second isDir check catches a path that exists without an error code but is not a folder.
    if (error || !QFileInfo(path).isDir()) {
        const std::string message =
            "Folder Create Failed: " + (error ? error.message() : std::string("not a folder: ") + path.toStdString());
        _logger.error(message);
        throw GeneralException(message);
    }
    _logger.debug("Folder Create Succeeded: " + path.toStdString());
}

QString FileService::placeUnderFreeName(const QString& folder, const QString& stem, const QString& extension,
                                        const std::function<bool(const QString& path, QString& error)>& place)
{
    // n == 1 uses the bare stem; with stem "photo" and extension ".jpg", n == 2 gives
    // "photo_2.jpg", n == 3 gives "photo_3.jpg", and so on.
    for (int n = 1;; ++n) {
        const QString path =
            joinNativePath(folder, n == 1 ? stem + extension : stem + '_' + QString::number(n) + extension);
        QString error;
        if (place(path, error)) {
            _logger.debug("File saved: " + path.toStdString());
            return path;
        }
        // The walk moves on only when the callback gave no error text and the name is really
        // taken; every other failure stops it.
        if (error.isEmpty() && QFileInfo::exists(path))
            continue;
        fail("Failed to save file: " + error.toStdString());
    }
}

void FileService::fail(const std::string& message)
{
    _logger.error(message);
    throw GeneralException(message);
}

QString FileService::saveNewFile(const QString& folder, const QString& stem, const QString& extension,
                                 const QByteArray& bytes)
{
    return placeUnderFreeName(folder, stem, extension, [&bytes](const QString& path, QString& error) {
        QFile file(path);
        // NewOnly makes the open fail on an existing file, so nothing is overwritten; when the
        // path exists, error stays empty and the next name is tried.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!QFileInfo::exists(path))
                error = file.errorString();
            return false;
        }
        // A short write or a failed flush removes the partial file so that no truncated file is
        // left under the name.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            error = file.errorString();
            file.close();
            file.remove();
            return false;
        }
        return true;
    });
}

QString FileService::renameToNewName(const QString& path, const QString& stem, const QString& extension)
{
    // QFile::rename never replaces a file that is there.
    return placeUnderFreeName(QFileInfo(path).path(), stem, extension, [&path](const QString& target, QString& error) {
        QFile file(path);
        if (file.rename(target))
            return true;
        // Error text is set when the target is free or the source has vanished, so a missing
        // source ends the walk instead of trying one name after another.
        if (!QFileInfo::exists(target) || !QFileInfo::exists(path))
            error = file.errorString();
        return false;
    });
}

void FileService::removeFile(const QString& path)
{
    QFile file(path);
    // A file that is already gone is fine, and a failed remove is only logged, never thrown.
    if (file.exists() && !file.remove())
        _logger.error("Failed to remove file: " + path.toStdString() + ": " + file.errorString().toStdString());
}
