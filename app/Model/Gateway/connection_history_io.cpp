/*
 * Persists the connection history as one JSON array through a support-directory file and edits
 * history lists in memory. init binds the file, getConnectionHistory reads and parses it into
 * entries, and setConnectionHistory serializes a list and replaces the file.
 * addConnectionHistoryInfo and updateConnectionHistoryList never touch the file: they return
 * edited copies, and only setConnectionHistory writes them. _isSameConnectionHistory decides when
 * two entries stand for the same projector.
 */
#include "Model/Gateway/connection_history_io.h"

#include "Model/Gateway/json_array_file.h"

ConnectionHistoryIO::ConnectionHistoryIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger)
    : _supportDirectoryIO(std::move(supportDirectoryIO)), _logger(std::move(logger))
{
}

QCoro::Task<> ConnectionHistoryIO::init()
{
    return json_array_file::bind(*_supportDirectoryIO, QString::fromLatin1(kFileName), _logger);
}

QCoro::Task<QList<ConnectionHistoryInfo>> ConnectionHistoryIO::getConnectionHistory()
{
    QList<ConnectionHistoryInfo> list;
    try {
        // Throws when the file cannot be read or its text is not JSON; that lands in the outer
        // catch.
        const nlohmann::ordered_json array = co_await json_array_file::read(*_supportDirectoryIO);
        // A damaged entry is dropped alone: the next write would otherwise lose every entry.
        for (const auto& element : array) {
            try {
                list.append(ConnectionHistoryInfo::fromJson(element));
            } catch (const std::exception& e) {
                _logger.error(std::string("Failed to parse Json: ") + e.what());
            }
        }
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to parse Json: ") + e.what());
        // A read or parse failure gives an empty history instead of an error.
        list.clear();
    }
    co_return list;
}

QCoro::Task<> ConnectionHistoryIO::setConnectionHistory(QList<ConnectionHistoryInfo> list)
{
    try {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const ConnectionHistoryInfo& info : list)
            array.push_back(info.toJson());
        co_await json_array_file::write(*_supportDirectoryIO, array);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to write Json: ") + e.what());
    }
}

QList<ConnectionHistoryInfo> ConnectionHistoryIO::addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                                           const ConnectionHistoryInfo& newInfo) const
{
    QList<ConnectionHistoryInfo> result = list;
    // Drops any stored entry for the same projector so the new one appears once, at the front: for
    // [A, B] and a new entry matching B, the result is [new, A].
    result.removeIf([&](const ConnectionHistoryInfo& stored) { return _isSameConnectionHistory(stored, newInfo); });
    result.prepend(newInfo);
    // For example, 30 entries with no match become 31 after the prepend, and the last unpinned one
    // is removed, giving 30; when every entry is pinned, nothing is removed and the list stays at
    // 31.
    if (result.size() > kMaxEntries) {
        // Only the oldest unpinned entry goes, so a list already over the limit does not shrink to it.
        for (qsizetype i = result.size() - 1; i >= 0; --i) {
            if (!result[i].isPinned) {
                result.removeAt(i);
                break;
            }
        }
    }
    // Renumbers index to match position, with 0 for the newest entry.
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i].index = static_cast<int>(i);
    return result;
}

QList<ConnectionHistoryInfo> ConnectionHistoryIO::updateConnectionHistoryList(const QList<ConnectionHistoryInfo>& list,
                                                                              const ConnectionHistoryInfo& changed,
                                                                              bool isUnPinned, int prevPinIndex) const
{
    // Edits the copies in a new list; the caller's entries stay as they are.
    QList<ConnectionHistoryInfo> result = list;
    for (ConnectionHistoryInfo& entry : result) {
        if (_isSameConnectionHistory(entry, changed)) {
            entry.nickname = changed.nickname;
            entry.isPinned = changed.isPinned;
            entry.pinIndex = changed.pinIndex;
        } else if (isUnPinned && entry.isPinned && entry.pinIndex > prevPinIndex) {
            // After an unpin, this closes the gap in the pin order: with pins 0, 1 and 2,
            // unpinning the entry at prevPinIndex 1 turns the pin 2 into 1.
            --entry.pinIndex;
        }
    }
    return result;
}

bool ConnectionHistoryIO::_isSameConnectionHistory(const ConnectionHistoryInfo& stored,
                                                   const ConnectionHistoryInfo& other)
{
    if (stored.pjName != other.pjName)
        return false;
    return (stored.ipAddress == other.ipAddress && other.isConnectedManual) || stored.uniqInfo == other.uniqInfo;
}
