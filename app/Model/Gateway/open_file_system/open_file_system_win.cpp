/*
 * Opens a folder by running the configured program through a process runner and comparing its exit
 * code with the expected success code.
 */
#include "Model/Gateway/open_file_system/open_file_system_win.h"

OpenFileSystemWin::OpenFileSystemWin(std::unique_ptr<ProcessRunnerIf> runner, QString program, int successExitCode,
                                     Logger logger)
    : _runner(std::move(runner)),
      _program(std::move(program)),
      _successExitCode(successExitCode),
      _logger(std::move(logger))
{
}

QCoro::Task<bool> OpenFileSystemWin::openFileSystem(QString path)
{
    // -1 stays only if the run throws, and that case returns before the check below.
    int exitCode = -1;
    const QStringList arguments{path};
    try {
        // A throw from the runner, for example when the program cannot start, counts as failure.
        const int code = co_await _runner->run(_program, arguments);
        exitCode = code;
    } catch (const std::exception& e) {
        _logger.error(std::string("Error opening Explorer: ") + e.what());
        co_return false;
    }
    // Only the configured code counts as success; any other code is logged and gives false.
    if (exitCode == _successExitCode) {
        _logger.debug("Opened folder: " + path.toStdString());
        co_return true;
    }
    _logger.error("Error opening Explorer: " + std::to_string(exitCode));
    co_return false;
}
