#include "Model/Gateway/check_file_path/check_file_path_win.h"

CheckFilePathWin::CheckFilePathWin(Logger logger, int maxLength) : _logger(std::move(logger)), _maxLength(maxLength) {}

bool CheckFilePathWin::checkFilePath(const QString& path)
{
    // QString counts UTF-16 code units, as the Windows path limit does.
    const auto length = std::to_string(path.size());
    if (path.size() <= _maxLength) {
        _logger.debug("path is valid: " + length + " characters");
        return true;
    }
    _logger.debug("path is too long: " + length + " characters");
    return false;
}
