#pragma once

#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "Model/UseCaseInterface/select_save_location_usecase_if.h"

#include <memory>

std::shared_ptr<AppInitializeUseCaseIF> createAppInitializeUseCase();
std::unique_ptr<SelectSaveLocationUseCaseIF> createSelectSaveLocationUsecase();

// The one analytics use case of the process: made on first use, registered in the service locator.
std::shared_ptr<GoogleAnalyticsUseCaseInterface> googleAnalyticsUseCase();
