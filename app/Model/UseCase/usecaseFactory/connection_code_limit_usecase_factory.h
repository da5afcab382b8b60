#pragma once

#include "Model/UseCaseInterface/connection_code_limit_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

// The code-lock store over the product's settings store, logging with the given logger.
std::shared_ptr<ConnectionCodeLimitUsecaseIF> createConnectionCodeLimitUsecase(const Logger& logger);
