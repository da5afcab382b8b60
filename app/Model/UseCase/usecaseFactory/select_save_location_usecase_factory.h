#pragma once

#include "Model/UseCaseInterface/select_save_location_usecase_if.h"

#include <memory>

// A new use case; everything it builds shares one new logger.
std::unique_ptr<SelectSaveLocationUseCaseIF> createSelectSaveLocationUsecase();
