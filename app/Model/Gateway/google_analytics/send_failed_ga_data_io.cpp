#include "Model/Gateway/google_analytics/send_failed_ga_data_io.h"

#include "Model/DriverInterface/persistence_exceptions.h"

#include "Utility/bounded_json.h"

SendFailedGADataIO::SendFailedGADataIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger)
    : _supportDirectoryIO(std::move(supportDirectoryIO)), _logger(std::move(logger))
{
}

QCoro::Task<> SendFailedGADataIO::init()
{
    try {
        co_await _supportDirectoryIO->init(QString::fromLatin1(kFileName));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to initialize support directory io: ") + e.what());
    }
}

QCoro::Task<QStringList> SendFailedGADataIO::getFailedGAData()
{
    QStringList bodies;
    try {
        const QString text = co_await _supportDirectoryIO->readFile();
        if (text.isEmpty())
            co_return bodies;
        const auto json = parseBoundedJson<nlohmann::json>(text.toStdString());
        if (!json.is_array())
            co_return bodies;
        for (const auto& element : json)
            bodies.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                              : QString::fromStdString(element.dump()));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to parse Json: ") + e.what());
        bodies.clear();
    }
    co_return bodies;
}

QCoro::Task<> SendFailedGADataIO::setFailedGAData(QStringList bodies)
{
    if (bodies.size() > kLimit)
        bodies = bodies.mid(bodies.size() - kLimit);
    try {
        nlohmann::json array = nlohmann::json::array();
        for (const QString& body : bodies)
            array.push_back(body.toStdString());
        co_await _supportDirectoryIO->writeFile(
            QString::fromStdString(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

QCoro::Task<> SendFailedGADataIO::deleteFailedGAData()
{
    try {
        co_await _supportDirectoryIO->deleteFile();
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to delete Json: ") + e.what());
    }
}
