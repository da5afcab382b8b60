/*
 * Builds the save-folder path checker as the Windows variant, bounded by kSaveFolderMaxLength and
 * returned as an owned CheckFilePathIF.
 */
#include "Model/Gateway/check_file_path/check_file_path_factory.h"

#include "Model/Gateway/check_file_path/check_file_path_win.h"

std::unique_ptr<CheckFilePathIF> CheckFilePathFactory::createCheckFilePath(const Logger& logger)
{
    logger.debug("createCheckFilePath");
    return std::make_unique<CheckFilePathWin>(logger, kSaveFolderMaxLength);
}
