#include "Model/Driver/ssid_history_io_driver.h"

#include <QStringList>

#include <exception>

namespace {

// Every line ends in a line feed, so the empty piece after the last one is no line.
bool containsLine(const QString& text, const QString& line)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines.contains(line);
}

} // namespace

SSIDHistoryIODriver::SSIDHistoryIODriver(std::unique_ptr<SupportDirectoryIOIF> file, Logger logger, bool isFileExists)
    : _file(std::move(file)), _logger(std::move(logger)), _isFileExists(isFileExists)
{
}

QCoro::Task<std::unique_ptr<SSIDHistoryIODriver>> SSIDHistoryIODriver::create(
    std::unique_ptr<SupportDirectoryIOIF> file, Logger logger)
{
    bool isFileExists = true;
    try {
        co_await file->init(QString::fromLatin1(kFileName));
    } catch (const std::exception& e) {
        // The file object's message already begins "Failed to create file: ".
        logger.error(e.what());
        isFileExists = false;
    }
    co_return std::unique_ptr<SSIDHistoryIODriver>(
        new SSIDHistoryIODriver(std::move(file), std::move(logger), isFileExists));
}

QCoro::Task<bool> SSIDHistoryIODriver::checkContainsSSID(QString ssid)
{
    if (!_isFileExists)
        co_return false;
    try {
        const QString text = co_await _file->readFile();
        co_return containsLine(text, ssid);
    } catch (const std::exception& e) {
        // The file object's message already begins "Failed to read file: ".
        _logger.error(e.what());
    }
    co_return false;
}

QCoro::Task<> SSIDHistoryIODriver::addSSID(QString ssid)
{
    if (!_isFileExists)
        co_return;
    // The file is replaced whole, so an unreadable file is left alone rather than
    // overwritten with this one line.
    QString text;
    try {
        text = co_await _file->readFile();
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write to file: ") + e.what());
        co_return;
    }
    if (containsLine(text, ssid))
        co_return;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    try {
        co_await _file->writeFile(text + ssid + QLatin1Char('\n'));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write to file: ") + e.what());
    }
}
