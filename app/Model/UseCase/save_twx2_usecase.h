/*
 * Declares the use case that places received .twx2 files. Its derived paths are state shared by
 * its methods. _tag and _baseFolderPath stay empty until the first updateSaveFolderPath, which
 * makes that first call always compute. _saveFolderPath and _cacheFolderPath hold the results that
 * saveFolderPath, prepareReceiving and storeReceivedFile rely on.
 */
#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Model/DriverInterface/storage_check_if.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/save_twx2_usecase_if.h"
#include "Utility/logger.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class SaveTwx2Usecase : public SaveTwx2UsecaseIF {
public:
    using Clock = std::function<QDateTime()>;
    // The user's Documents folder; fails when the system has none.
    using DocumentsFolder = std::function<QString()>;

    SaveTwx2Usecase(std::shared_ptr<FileServiceIF> fileService, std::shared_ptr<StorageCheckIF> storageCheck,
                    std::shared_ptr<PersistenceServiceIF> persistenceService, Logger logger, Clock clock = {},
                    DocumentsFolder documents = {});

    QCoro::Task<bool> updateSaveFolderPath(QString tag) override;
    QString saveFolderPath() const override { return _saveFolderPath; }
    QCoro::Task<QString> prepareReceiving() override;
    QString storeReceivedFile(QString receivedPath) override;

private:
    QCoro::Task<QString> readBaseFolder();
    void createTwx2Folder();

    std::shared_ptr<FileServiceIF> _fileService;
    std::shared_ptr<StorageCheckIF> _storageCheck;
    std::shared_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
    Clock _clock;
    DocumentsFolder _documents;
    std::optional<QString> _tag;
    std::optional<QString> _baseFolderPath;
    QString _saveFolderPath;
    QString _cacheFolderPath;
};
