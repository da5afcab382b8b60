#include "Model/Gateway/connection_history_io.h"

#include <algorithm>

ConnectionHistoryIO::ConnectionHistoryIO(std::shared_ptr<SupportDirectoryIOIF> file, Logger logger)
    : _file(std::move(file)), _logger(std::move(logger))
{
}

QCoro::Task<> ConnectionHistoryIO::init()
{
    try {
        co_await _file->init(kFileName);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to initialize support directory io: ") + e.what());
    }
}

QCoro::Task<QList<ConnectionHistoryInfo>> ConnectionHistoryIO::getConnectionHistory()
{
    QList<ConnectionHistoryInfo> list;
    try {
        const QString text = co_await _file->readFile();
        if (text.isEmpty())
            co_return list;
        const auto json = nlohmann::json::parse(text.toStdString());
        if (!json.is_array())
            co_return list;
        for (const auto& element : json)
            list.append(ConnectionHistoryInfo::fromJson(element));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to parse Json: ") + e.what());
        list.clear();
    }
    co_return list;
}

QCoro::Task<> ConnectionHistoryIO::setConnectionHistory(QList<ConnectionHistoryInfo> list)
{
    try {
        auto json = nlohmann::ordered_json::array();
        for (const auto& entry : list)
            json.push_back(entry.toJson());
        co_await _file->writeFile(QString::fromStdString(json.dump()));
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

bool ConnectionHistoryIO::isSameConnectionHistory(const ConnectionHistoryInfo& stored,
                                                  const ConnectionHistoryInfo& other)
{
    return stored.pjName == other.pjName
        && ((stored.ipAddress == other.ipAddress && other.isConnectedManual) || stored.uniqInfo == other.uniqInfo);
}

QList<ConnectionHistoryInfo> ConnectionHistoryIO::addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                                           const ConnectionHistoryInfo& entry) const
{
    QList<ConnectionHistoryInfo> result = list;
    result.removeIf([&](const ConnectionHistoryInfo& stored) { return isSameConnectionHistory(stored, entry); });
    result.prepend(entry);
    if (result.size() > kMaxEntries) {
        for (qsizetype i = result.size() - 1; i >= 0; --i) {
            if (!result[i].isPinned) {
                result.removeAt(i);
                break;
            }
        }
    }
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = result[i].copyWith(static_cast<int>(i));
    return result;
}

QList<ConnectionHistoryInfo> ConnectionHistoryIO::updateConnectionHistoryList(
    const QList<ConnectionHistoryInfo>& list, const ConnectionHistoryInfo& changed, bool isUnPinned,
    int prevPinIndex) const
{
    QList<ConnectionHistoryInfo> result;
    result.reserve(list.size());
    for (const auto& entry : list) {
        if (isSameConnectionHistory(entry, changed))
            result.append(entry.copyWith(std::nullopt, changed.nickname, changed.isPinned, changed.pinIndex));
        else if (isUnPinned && entry.isPinned && entry.pinIndex > prevPinIndex)
            result.append(entry.copyWith(std::nullopt, std::nullopt, std::nullopt, entry.pinIndex - 1));
        else
            result.append(entry);
    }
    return result;
}
