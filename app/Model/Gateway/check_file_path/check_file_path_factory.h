#pragma once

#include "Model/GatewayInterface/check_file_path_if.h"
#include "Utility/logger.h"

#include <memory>

class CheckFilePathFactory {
public:
    // The save folder's limit leaves room for the dated folders and files below it.
    static constexpr int kSaveFolderMaxLength = 215;

    static std::unique_ptr<CheckFilePathIF> createCheckFilePath(const Logger& logger);
};
