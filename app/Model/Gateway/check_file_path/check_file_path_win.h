#pragma once

#include "Model/GatewayInterface/check_file_path_if.h"
#include "Utility/logger.h"

// A path passes while its length in UTF-16 code units is at most the limit.
class CheckFilePathWin final : public CheckFilePathIF {
public:
    CheckFilePathWin(Logger logger, int maxLength);

    bool checkFilePath(const QString& path) override;

private:
    Logger _logger;
    int _maxLength;
};
