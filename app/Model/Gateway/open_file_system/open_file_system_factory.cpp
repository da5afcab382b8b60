/*
 * Picks the opener program and its success exit code for the platform.
 */
#include "Model/Gateway/open_file_system/open_file_system_factory.h"

#include "Model/Driver/process_runner.h"
#include "Model/Gateway/open_file_system/open_file_system_win.h"

std::unique_ptr<OpenFileSystemIF> OpenFileSystemFactory::createOpenFileSystem(const Logger& logger)
{
#ifdef Q_OS_WIN
    // explorer reports success with exit code 1, xdg-open with 0; OpenFileSystemWin checks the
    // code against this value.
    return std::make_unique<OpenFileSystemWin>(std::make_unique<ProcessRunner>(), QStringLiteral("explorer"), 1,
                                               logger);
#else
    return std::make_unique<OpenFileSystemWin>(std::make_unique<ProcessRunner>(), QStringLiteral("xdg-open"), 0,
                                               logger);
#endif
}
