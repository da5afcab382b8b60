/*
 * Reads and writes the tag history as a JSON array through json_array_file on the support
 * directory, and keeps the in-memory list most recent first. Read and write failures are logged,
 * never raised; a failed read yields an empty list.
 */
#include "Model/Gateway/tag_history_io.h"

#include "Model/Gateway/json_array_file.h"

TagHistoryIO::TagHistoryIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger)
    : _supportDirectoryIO(std::move(supportDirectoryIO)), _logger(std::move(logger))
{
}

QCoro::Task<> TagHistoryIO::init()
{
    return json_array_file::bind(*_supportDirectoryIO, QString::fromLatin1(kFileName), _logger);
}

QCoro::Task<QList<TagInfo>> TagHistoryIO::getTagHistory()
{
    QList<TagInfo> list;
    try {
        // One bad entry fails the whole read.
        const nlohmann::ordered_json array = co_await json_array_file::read(*_supportDirectoryIO);
        for (const auto& element : array)
            list.append(TagInfo::fromJson(element));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to parse Json: ") + e.what());
        list.clear();
    }
    co_return list;
}

QCoro::Task<> TagHistoryIO::setTagHistory(QList<TagInfo> list)
{
    try {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const TagInfo& tag : list)
            array.push_back(tag.toJson());
        co_await json_array_file::write(*_supportDirectoryIO, array);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

QList<TagInfo>& TagHistoryIO::updateTagList(QList<TagInfo>& list, const QString& name) const
{
    // With 10 tags, a new name makes 11 and the last goes; a stored name is removed first, so it
    // just moves to the front. Only one entry is dropped, and ids become 1 to n afterwards.
    list.removeIf([&](const TagInfo& tag) { return tag.name == name; });
    list.prepend(TagInfo{name, 1});
    if (list.size() > kMaxTags)
        list.removeLast();
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].id = static_cast<int>(i + 1);
    return list;
}
