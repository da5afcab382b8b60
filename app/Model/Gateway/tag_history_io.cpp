#include "Model/Gateway/tag_history_io.h"

#include "Utility/bounded_json.h"

TagHistoryIO::TagHistoryIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger)
    : _supportDirectoryIO(std::move(supportDirectoryIO)), _logger(std::move(logger))
{
}

QCoro::Task<> TagHistoryIO::init()
{
    try {
        co_await _supportDirectoryIO->init(QString::fromLatin1(kFileName));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to initialize support directory io: ") + e.what());
    }
}

QCoro::Task<QList<TagInfo>> TagHistoryIO::getTagHistory()
{
    QList<TagInfo> list;
    try {
        const QString text = co_await _supportDirectoryIO->readFile();
        if (text.isEmpty())
            co_return list;
        const auto json = parseBoundedJson<nlohmann::ordered_json>(text.toStdString());
        if (!json.is_array())
            co_return list;
        for (const auto& element : json)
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
        co_await _supportDirectoryIO->writeFile(
            QString::fromStdString(array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

QList<TagInfo>& TagHistoryIO::updateTagList(QList<TagInfo>& list, const QString& name) const
{
    list.removeIf([&](const TagInfo& tag) { return tag.name == name; });
    list.prepend(TagInfo{name, 1});
    if (list.size() > kMaxTags)
        list.removeLast();
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].id = static_cast<int>(i + 1);
    return list;
}
