/*
 * Helper functions that store one JSON array as the whole text of a support-directory file. bind
 * attaches the file name, read turns the text into an array, and write replaces the text with the
 * array.
 */
#include "Model/Gateway/json_array_file.h"

#include "Utility/bounded_json.h"

namespace json_array_file {

using Json = nlohmann::ordered_json;

QCoro::Task<> bind(SupportDirectoryIOIF& file, QString fileName, Logger logger)
{
    try {
        co_await file.init(std::move(fileName));
    } catch (const std::exception& e) {
        logger.error(std::string("Failed to initialize support directory io: ") + e.what());
    }
}

QCoro::Task<Json> read(SupportDirectoryIOIF& file)
{
    const QString text = co_await file.readFile();
    // An empty file counts as an empty array, not as a parse error.
    if (text.isEmpty())
        co_return Json::array();
    // The text is parsed by parseBoundedJson; a parse error is thrown to the caller.
    Json json = parseBoundedJson<Json>(text.toStdString());
    if (!json.is_array())
        co_return Json::array();
    co_return json;
}

QCoro::Task<> write(SupportDirectoryIOIF& file, const Json& array)
{
    // Made before the call returns, so the caller's array need not outlive it.
    return file.writeFile(QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

} // namespace json_array_file
