/*
 * Builds the tag history use case over a history reader that works through the support directory.
 * Only the reader and the directory access get the new logger.
 */
#include "Model/UseCase/usecaseFactory/tag_history_usecase_factory.h"

#include "Model/Driver/support_directory_io.h"
#include "Model/Gateway/tag_history_io.h"
#include "Model/UseCase/tag_history_usecase.h"

std::unique_ptr<TagHistoryUseCaseIF> createTagHistoryUsecase()
{
    const Logger logger("TagHistoryUseCase");
    return std::make_unique<TagHistoryUseCase>(
        std::make_unique<TagHistoryIO>(std::make_unique<SupportDirectoryIO>(logger), logger));
}
