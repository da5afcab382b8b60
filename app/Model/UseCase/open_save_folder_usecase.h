/*
 * Declares the use case that opens a day's save folder. It owns the settings store, shares the
 * opener, and keeps _tasks to run the open that starts when reading the base folder fails.
 */
#pragma once

#include "Model/GatewayInterface/open_file_system_if.h"
#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/open_save_folder_usecase_if.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <memory>

class OpenSaveFolderUseCase final : public OpenSaveFolderUseCaseIF {
public:
    OpenSaveFolderUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService,
                          std::shared_ptr<OpenFileSystemIF> openFileSystem, Logger logger);

    QCoro::Task<> openFolder(QString date, QString tag) override;

private:
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    std::shared_ptr<OpenFileSystemIF> _openFileSystem;
    Logger _logger;
    BackgroundTasks _tasks;
};
