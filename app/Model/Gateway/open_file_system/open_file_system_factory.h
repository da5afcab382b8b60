#pragma once

#include "Model/GatewayInterface/open_file_system_if.h"
#include "Utility/logger.h"

#include <memory>

class OpenFileSystemFactory {
public:
    // "explorer" on Windows, the desktop's "xdg-open" elsewhere.
    static std::unique_ptr<OpenFileSystemIF> createOpenFileSystem(const Logger& logger);
};
