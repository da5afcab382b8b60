/*
 * Keeps unsent analytics bodies as a JSON array of strings in a support-directory file. init binds
 * the file, get reads the bodies back, set trims the list to the newest kLimit and replaces the
 * file, and delete removes the file. Every failure is logged and swallowed, and a failed read
 * gives an empty list.
 */
#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"

#include "Model/DriverInterface/persistence_exceptions.h"

#include "Model/Gateway/json_array_file.h"

SendFailedGADataIO::SendFailedGADataIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger)
    : _supportDirectoryIO(std::move(supportDirectoryIO)), _logger(std::move(logger))
{
}

QCoro::Task<> SendFailedGADataIO::init()
{
    return json_array_file::bind(*_supportDirectoryIO, QString::fromLatin1(kFileName), _logger);
}

QCoro::Task<QStringList> SendFailedGADataIO::getFailedGAData()
{
    QStringList bodies;
    try {
        const nlohmann::ordered_json array = co_await json_array_file::read(*_supportDirectoryIO);
        // A string element is taken as the body text; any other element is kept as its compact
        // JSON dump, so it still yields a body.
        for (const auto& element : array)
            bodies.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                              : QString::fromStdString(element.dump()));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to parse Json: ") + e.what());
        // A read or parse failure gives no bodies.
        bodies.clear();
    }
    co_return bodies;
}

QCoro::Task<> SendFailedGADataIO::setFailedGAData(QStringList bodies)
{
    if (bodies.size() > kLimit)
        bodies = bodies.mid(bodies.size() - kLimit);
    try {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const QString& body : bodies)
            array.push_back(body.toStdString());
        co_await json_array_file::write(*_supportDirectoryIO, array);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

QCoro::Task<> SendFailedGADataIO::deleteFailedGAData()
{
    try {
        // Deletes the file through the support directory.
        co_await _supportDirectoryIO->deleteFile();
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to delete Json: ") + e.what());
    }
}
