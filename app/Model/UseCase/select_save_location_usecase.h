/*
 * Declares the save-location use case, which owns its four collaborators. Proposing the default
 * folder uses the file service, and getting or setting the folder uses the settings store. The
 * validity check uses the folder permission check and the path check.
 */
#pragma once

#include "Model/DriverInterface/file_service_if.h"
#include "Model/GatewayInterface/check_file_path_if.h"
#include "Model/GatewayInterface/folder_permission_if.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/select_save_location_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

class SelectSaveLocationUseCase : public SelectSaveLocationUseCaseIF {
public:
    SelectSaveLocationUseCase(Logger logger, std::unique_ptr<FolderPermissionIF> folderPermission,
                              std::unique_ptr<PersistenceServiceIF> persistenceService,
                              std::unique_ptr<FileServiceIF> fileService,
                              std::unique_ptr<CheckFilePathIF> checkFilePath);

    QCoro::Task<QString> getAppDefaultFolderPath() override;
    QCoro::Task<QString> getFolderPath() override;
    QCoro::Task<> setFolderPath(QString folderPath) override;
    QCoro::Task<bool> checkValidFolderPath(QString folderPath) override;

private:
    Logger _logger;
    std::unique_ptr<FolderPermissionIF> _folderPermission;
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    std::unique_ptr<FileServiceIF> _fileService;
    std::unique_ptr<CheckFilePathIF> _checkFilePath;
};
