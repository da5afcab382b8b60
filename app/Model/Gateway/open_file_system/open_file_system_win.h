#pragma once

#include "Model/DriverInterface/process_runner_if.h"
#include "Model/GatewayInterface/open_file_system_if.h"
#include "Utility/logger.h"

#include <memory>

// Runs the file manager program with the folder as its one argument, without a shell.
// "explorer" answers 1 for success; other desktops' openers answer their own code.
class OpenFileSystemWin final : public OpenFileSystemIF {
public:
    OpenFileSystemWin(std::unique_ptr<ProcessRunnerIf> runner, QString program, int successExitCode, Logger logger);

    QCoro::Task<bool> openFileSystem(QString path) override;

private:
    std::unique_ptr<ProcessRunnerIf> _runner;
    QString _program;
    int _successExitCode;
    Logger _logger;
};
