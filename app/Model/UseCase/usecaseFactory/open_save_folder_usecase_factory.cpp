/*
 * Builds the open-save-folder use case from a persistence service and a file-system opener, both
 * made with one new logger. The caller alone owns the result.
 */
#include "Model/UseCase/usecaseFactory/open_save_folder_usecase_factory.h"

#include "Model/Gateway/open_file_system/open_file_system_factory.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/UseCase/open_save_folder_usecase.h"

std::unique_ptr<OpenSaveFolderUseCaseIF> createOpenSaveFolderUseCase()
{
    const Logger logger("OpenSaveFolderUseCase");
    return std::make_unique<OpenSaveFolderUseCase>(PersistenceServiceFactory::createPersistenceService(logger),
                                                   OpenFileSystemFactory::createOpenFileSystem(logger), logger);
}
