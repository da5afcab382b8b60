/*
 * Builds the connection-code limit use case with the caller's logger instead of creating one.
 */
#include "Model/UseCase/usecaseFactory/connection_code_limit_usecase_factory.h"

#include "Model/UseCase/connection_code_limit_usecase.h"

std::shared_ptr<ConnectionCodeLimitUsecaseIF> createConnectionCodeLimitUsecase(const Logger& logger)
{
    return std::make_shared<ConnectionCodeLimitUsecase>(logger);
}
