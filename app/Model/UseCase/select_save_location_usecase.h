#pragma once

#include "Model/UseCaseInterface/select_save_location_usecase_if.h"
#include "Utility/logger.h"

class SelectSaveLocationUseCase : public SelectSaveLocationUseCaseIF {
public:
    explicit SelectSaveLocationUseCase(Logger logger);

    QCoro::Task<QString> getAppDefaultFolderPath() override;

private:
    Logger _logger;
};
