/*
 * Checks that a folder exists, can be listed, and allows a file to be created, written and
 * deleted. Each step stops at its first failure and logs which one failed, and the check returns
 * true only when all of them pass.
 */
#include "Model/Gateway/folder_permission.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

FolderPermission::FolderPermission(Logger logger) : _logger(std::move(logger)) {}

bool FolderPermission::checkFolderAccess(const QString& path)
{
    if (!QFileInfo(path).isDir()) {
        _logger.error("Access Permission Failed: no folder at " + path.toStdString());
        return false;
    }
    std::error_code error;
    // The error_code form reports a listing failure in error instead of throwing; the UTF-16 path
    // keeps non-ASCII folder names intact.
    std::filesystem::directory_iterator listing(std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        _logger.error("Access Permission Failed: cannot list " + path.toStdString() + ": " + error.message());
        return false;
    }
    // A name of its own, so a file the user keeps there is never replaced or deleted.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral("cache_XXXXXX.txt")));
    // All 5 bytes must be written, and flush pushes them to the file, so a full disk or a refused
    // write is caught here.
    if (!probe.open() || probe.write("cache") != 5 || !probe.flush()) {
        _logger.error("Access Permission Failed: cannot write in " + path.toStdString() + ": " +
                      probe.errorString().toStdString());
        return false;
    }
    const QString probePath = probe.fileName();
    probe.close();
    // Removing the file explicitly is what tests delete permission; the probe is closed first so
    // it is not held open.
    if (!QFile::remove(probePath)) {
        _logger.error("Access Permission Failed: cannot delete " + probePath.toStdString());
        return false;
    }
    _logger.info("Access Permission Granted: " + path.toStdString());
    return true;
}
