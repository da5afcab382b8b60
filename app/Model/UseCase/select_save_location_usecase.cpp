/*
 * Manages the folder where annotation files are saved. It proposes a default folder, reads and
 * writes the stored choice, and checks a candidate folder. The default is "Zelvo Tavlo" under
 * Documents, created on demand, and Downloads is offered instead if creating it fails. Failed
 * reads and writes of the stored path never escape: a failed read returns an empty string and a
 * failed write is dropped.
 */
#include "Model/UseCase/select_save_location_usecase.h"

#include "Model/GatewayInterface/setting_values.h"
#include "Utility/native_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

SelectSaveLocationUseCase::SelectSaveLocationUseCase(Logger logger,
                                                     std::unique_ptr<FolderPermissionIF> folderPermission,
                                                     std::unique_ptr<PersistenceServiceIF> persistenceService,
                                                     std::unique_ptr<FileServiceIF> fileService,
                                                     std::unique_ptr<CheckFilePathIF> checkFilePath)
    : _logger(std::move(logger)),
      _folderPermission(std::move(folderPermission)),
      _persistenceService(std::move(persistenceService)),
      _fileService(std::move(fileService)),
      _checkFilePath(std::move(checkFilePath))
{
}

// Throws runtime_error when Documents cannot be resolved, before any folder is created.
QCoro::Task<QString> SelectSaveLocationUseCase::getAppDefaultFolderPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw std::runtime_error("No Documents folder");
    const QString folder = joinNativePath(documents, QStringLiteral("Zelvo Tavlo"));
    try {
        _fileService->createFolder(folder);
        co_return folder;
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to create folder: ") + e.what());
    }
    // The Downloads fallback is neither created nor checked. It is empty when the system reports
    // no Downloads location.
    co_return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QCoro::Task<QString> SelectSaveLocationUseCase::getFolderPath()
{
    try {
        const QString path = co_await _persistenceService->loadStrDataLocal(
            QString::fromLatin1(SettingValue::kAnnotationFileFolderPath));
        co_return path;
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to load folder path: ") + e.what());
    }
    // An empty string stands both for "nothing stored" and for a failed read, so callers cannot
    // tell the two apart.
    co_return QString();
}

QCoro::Task<> SelectSaveLocationUseCase::setFolderPath(QString folderPath)
{
    try {
        co_await _persistenceService->saveStrDataLocal(QString::fromLatin1(SettingValue::kAnnotationFileFolderPath),
                                                       folderPath);
    } catch (const std::exception&) {
        // The old value stays; the store has logged the failure.
    }
}

QCoro::Task<bool> SelectSaveLocationUseCase::checkValidFolderPath(QString folderPath)
{
    // The steps stop at the first failure, so a missing folder is never written into.
    co_return QFileInfo(folderPath).isDir() && _folderPermission->checkFolderAccess(folderPath) &&
        _checkFilePath->checkFilePath(folderPath);
}
