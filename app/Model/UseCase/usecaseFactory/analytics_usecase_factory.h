#pragma once

#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Model/UseCaseInterface/google_analytics_usecase_interface.h"
#include "Model/UseCase/usecaseFactory/select_save_location_usecase_factory.h"

#include <memory>

std::shared_ptr<AppInitializeUseCaseIF> createAppInitializeUseCase();

// The analytics use case over the Measurement Protocol sender; the application makes one.
std::shared_ptr<GoogleAnalyticsUseCaseInterface> createGoogleAnalyticsUseCase();
