/*
 * Assembles the save-location use case from a folder permission checker, a persistence service, a
 * file service and a file-path checker. Each of these is built here with the same new logger, and
 * the caller gets sole ownership of the result.
 */
#include "Model/UseCase/usecaseFactory/select_save_location_usecase_factory.h"

#include "Model/Driver/file_service.h"
#include "Model/Gateway/check_file_path/check_file_path_factory.h"
#include "Model/Gateway/folder_permission.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/UseCase/select_save_location_usecase.h"

std::unique_ptr<SelectSaveLocationUseCaseIF> createSelectSaveLocationUsecase()
{
    const Logger logger("SelectSaveLocationUseCase");
    return std::make_unique<SelectSaveLocationUseCase>(
        logger, std::make_unique<FolderPermission>(logger), PersistenceServiceFactory::createPersistenceService(logger),
        std::make_unique<FileService>(logger), CheckFilePathFactory::createCheckFilePath(logger));
}
