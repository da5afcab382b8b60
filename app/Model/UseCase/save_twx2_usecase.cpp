/*
 * Works out where received .twx2 files go and stores them there. updateSaveFolderPath must run
 * first. It reads the base folder, taking the stored setting or a default under Documents, and
 * derives the dated save folder and its .cache subfolder. prepareReceiving then creates both
 * folders, checks free space on the base folder's volume, and returns the path of the partial file
 * inside the cache folder. storeReceivedFile renames that file using a time stem and the .twx2
 * extension, and deletes it when the rename fails.
 */
#include "Model/UseCase/save_twx2_usecase.h"

#include "Utility/native_path.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char* kBaseFolderSetting = "AnnotationFileFolderPath";
constexpr const char* kCacheFolderName = ".cache";
// A file being received, until it is complete and renamed; the next one replaces it.
constexpr const char* kReceivingFileName = "receiving.part";
constexpr const char* kDefaultFolderName = "Zelvo Tavlo";

// Throws rather than returning an empty path, so no default folder is ever built on an empty base.
QString systemDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw std::runtime_error("The Documents folder cannot be obtained");
    return documents;
}

} // namespace

// A null clock falls back to the current local time, and a null documents function falls back to
// the system Documents folder.
SaveTwx2Usecase::SaveTwx2Usecase(std::shared_ptr<FileServiceIF> fileService,
                                 std::shared_ptr<StorageCheckIF> storageCheck,
                                 std::shared_ptr<PersistenceServiceIF> persistenceService, Logger logger, Clock clock,
                                 DocumentsFolder documents)
    : _fileService(std::move(fileService)),
      _storageCheck(std::move(storageCheck)),
      _persistenceService(std::move(persistenceService)),
      _logger(std::move(logger)),
      _clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)),
      _documents(documents ? std::move(documents) : DocumentsFolder(systemDocumentsFolder))
{
}

QCoro::Task<QString> SaveTwx2Usecase::readBaseFolder()
{
    try {
        const QString setting = QString::fromLatin1(kBaseFolderSetting);
        co_return co_await _persistenceService->loadStrDataLocal(setting);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to get save folder path: ") + e.what());
    }
    // Reached only when the stored setting cannot be read. With Documents at D, the result is D
    // joined with "Zelvo Tavlo". If _documents itself throws, that exception leaves this method.
    co_return joinNativePath(_documents(), QString::fromLatin1(kDefaultFolderName));
}

QCoro::Task<bool> SaveTwx2Usecase::updateSaveFolderPath(QString tag)
{
    const QString base = co_await readBaseFolder();
    // Returns false, and leaves the paths and their date as they are, when neither the base folder
    // nor the tag has changed. A new day alone therefore does not recompute the dated folder. On
    // the first call _baseFolderPath is empty, so the paths are always computed, even for an empty
    // tag.
    if (_baseFolderPath == base && _tag == tag)
        co_return false;
    _baseFolderPath = base;
    _tag = tag;
    // Base B and tag T give B joined with the yyyyMMdd date followed by _T, with .cache inside it.
    // An empty tag gives the bare date.
    QString folderName = _clock().date().toString(QStringLiteral("yyyyMMdd"));
    if (!tag.isEmpty())
        folderName += '_' + tag;
    _saveFolderPath = joinNativePath(base, folderName);
    _cacheFolderPath = joinNativePath(_saveFolderPath, QString::fromLatin1(kCacheFolderName));
    co_return true;
}

void SaveTwx2Usecase::createTwx2Folder()
{
    // The file service is skipped only when both folders already exist. An exception from either
    // creation is rethrown as FolderCreationException.
    if (QFileInfo(_saveFolderPath).isDir() && QFileInfo(_cacheFolderPath).isDir())
        return;
    try {
        _fileService->createFolder(_saveFolderPath);
        _fileService->createFolder(_cacheFolderPath);
    } catch (const std::exception& e) {
        throw FolderCreationException(e.what());
    }
}

QCoro::Task<QString> SaveTwx2Usecase::prepareReceiving()
{
    // Only updateSaveFolderPath sets _baseFolderPath, so calling this before it throws.
    if (!_baseFolderPath)
        throw FolderCreationException("no save folder has been computed");
    createTwx2Folder();
    // Starts as true, so a storage check that throws is only logged and receiving goes on. Only an
    // explicit false raises StorageFullException.
    bool enoughSpace = true;
    try {
        // The base folder exists whenever the dated folder does; its volume is the one that fills up.
        enoughSpace = co_await _storageCheck->checkStorage(*_baseFolderPath);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to check storage: ") + e.what());
    }
    // The free space asked for is more than the receiver's bound on a file, so a file being
    // received never fills the volume.
    if (!enoughSpace)
        throw StorageFullException();
    co_return joinNativePath(_cacheFolderPath, QString::fromLatin1(kReceivingFileName));
}

QString SaveTwx2Usecase::storeReceivedFile(QString receivedPath)
{
    // The stem is the clock's time formatted as HHmmss, so 14:05:09 gives 140509.
    const QString stem = _clock().time().toString(QStringLiteral("HHmmss"));
    try {
        const QString path = _fileService->renameToNewName(receivedPath, stem, QStringLiteral(".twx2"));
        _logger.debug("Saved received file: " + path.toStdString());
        return path;
    } catch (const std::exception& e) {
        // The partial file is removed before the failure is rethrown as FileCreationException.
        // removeFile runs in the handler, so an exception from it replaces the rename failure.
        _fileService->removeFile(receivedPath);
        throw FileCreationException(e.what());
    }
}
