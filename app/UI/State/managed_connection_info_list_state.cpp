/*
 * Keeps the history list shown on screen. Each row pairs a ConnectionHistoryInfo with a row id
 * (index), a list state and a message. Every operation copies the current rows, changes the copy
 * and publishes it, so listeners hear both the old and the new list. _nextIndex hands out row ids
 * and _currentIndex keeps the last one given. _currentPinIndex and _pinCount follow the pins.
 * removeItem calls its animation before publishing and addItem after.
 */
#include "UI/State/managed_connection_info_list_state.h"

#include "Utility/service_locator.h"

#include <algorithm>

namespace {

// A row counts as holding the connection while it is connected or disconnecting.
bool holdsConnection(const ManagedConnectionInfo& row)
{
    return row.connectionState == ConnectionListState::connected ||
           row.connectionState == ConnectionListState::disconnecting;
}

// Example: given an unpinned row with entry index 0, a pinned row with pin 1, and a connected
// unpinned row, the order becomes connected, pinned, index 0.
bool comesBefore(const ManagedConnectionInfo& a, const ManagedConnectionInfo& b)
{
    if (holdsConnection(a) != holdsConnection(b))
        return holdsConnection(a);
    const auto& ea = a.connectionHistoryInfo;
    const auto& eb = b.connectionHistoryInfo;
    if (ea.isPinned != eb.isPinned)
        return ea.isPinned;
    if (ea.isPinned)
        return ea.pinIndex < eb.pinIndex;
    // Entry index 0 is the most recent entry, because addItem adds one to the index of every older
    // entry.
    return ea.index < eb.index;
}

} // namespace

void ManagedConnectionInfoListState::_sort(QList<ManagedConnectionInfo>& rows)
{
    // stable_sort keeps rows that compare equal, such as two unpinned rows with the same entry
    // index, in their current order.
    std::stable_sort(rows.begin(), rows.end(), comesBefore);
}

void ManagedConnectionInfoListState::publish(QList<ManagedConnectionInfo> rows)
{
    _logger.debug("rows: " + std::to_string(rows.size()) + ", currentIndex: " + std::to_string(_currentIndex));
    setState(std::move(rows));
}

void ManagedConnectionInfoListState::init(const QList<ConnectionHistoryInfo>& stored)
{
    _currentIndex = 0;
    _nextIndex = 0;
    _currentPinIndex = -1;
    _pinCount = 0;
    QList<ManagedConnectionInfo> rows;
    // Walks from the back, so the oldest entry gets row id 0. Example: three stored entries with
    // one pinned end with _currentIndex 2, _nextIndex 3, _pinCount 1 and _currentPinIndex 0.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it) {
        rows.append(ManagedConnectionInfo{_nextIndex, *it, ConnectionListState::disconnected, QString()});
        _currentIndex = _nextIndex++;
        if (it->isPinned)
            _currentPinIndex = _pinCount++;
    }
    _sort(rows);
    publish(std::move(rows));
}

void ManagedConnectionInfoListState::addItem(const ConnectionHistoryInfo& entry)
{
    QList<ManagedConnectionInfo> rows;
    // The new row takes the next id and starts connected. Every old row's entry index goes up by
    // one so the new entry is 0. No sort is needed because a connected row sorts first.
    rows.append(ManagedConnectionInfo{_nextIndex, entry, ConnectionListState::connected, QString()});
    for (const ManagedConnectionInfo& row : state())
        rows.append(row.copyWith(row.connectionHistoryInfo.copyWith(row.connectionHistoryInfo.index + 1)));
    _currentIndex = _nextIndex++;
    // With kMaxRows at 30, a 31st row drops the last row of the old list.
    const bool overflow = rows.size() > kMaxRows;
    if (overflow)
        rows.removeLast();
    // After removal the size is 30, which is the dropped row's position in the 31-row list that
    // the insert animation assumes.
    const int removedAt = static_cast<int>(rows.size());
    publish(std::move(rows));
    // Animations run after publishing: the insert at the top first, then the removal at the
    // bottom.
    if (_animations.inserted)
        _animations.inserted(0);
    if (overflow && _animations.removed)
        _animations.removed(removedAt);
}

void ManagedConnectionInfoListState::removeItem(const ConnectionHistoryInfo& entry)
{
    QList<ManagedConnectionInfo> rows = state();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const ManagedConnectionInfo& row) { return row.connectionHistoryInfo == entry; });
    if (it == rows.end())
        return;
    const int position = static_cast<int>(it - rows.begin());
    rows.erase(it);
    // The removal animation gets the row's position in the list before it is published.
    if (_animations.removed)
        _animations.removed(position);
    publish(std::move(rows));
}

void ManagedConnectionInfoListState::changeStatus(int id, ConnectionListState state, const QString& message)
{
    QList<ManagedConnectionInfo> rows = this->state();
    // An id that matches no row leaves the copy equal to the current list, so the value comparison
    // treats it as no change and nobody is notified.
    for (ManagedConnectionInfo& row : rows)
        if (row.index == id)
            row = row.copyWith(std::nullopt, state, message);
    publish(std::move(rows));
}

void ManagedConnectionInfoListState::moveUnderPinnedItem()
{
    // Without pins the ended row, whose entry index is 0, is already in place.
    if (_currentPinIndex == -1)
        return;
    // Re-sorting moves the row that no longer holds the connection below the pinned rows.
    QList<ManagedConnectionInfo> rows = state();
    _sort(rows);
    publish(std::move(rows));
}

void ManagedConnectionInfoListState::clear()
{
    // Empties the rows only; the row ids and pin counters keep their values.
    publish({});
}

void ManagedConnectionInfoListState::pinItem(const ManagedConnectionInfo& row)
{
    QList<ManagedConnectionInfo> rows = state();
    // The row is pinned with pin number _pinCount, one past the highest pin, so it sorts after the
    // existing pins.
    for (ManagedConnectionInfo& r : rows)
        if (r.index == row.index)
            r = r.copyWith(r.connectionHistoryInfo.copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, _pinCount));
    _sort(rows);
    publish(std::move(rows));
    // The counters change after publishing, so listeners still read the old pinCount while they
    // are notified.
    _currentPinIndex = _pinCount++;
}

void ManagedConnectionInfoListState::unpinItem(const ManagedConnectionInfo& row)
{
    // Pins above the removed one move down by one to close the gap. Example: with pins 0, 1 and 2,
    // unpinning 1 turns pin 2 into 1 and _pinCount goes from 3 to 2.
    const int formerPin = row.connectionHistoryInfo.pinIndex;
    QList<ManagedConnectionInfo> rows = state();
    for (ManagedConnectionInfo& r : rows) {
        const auto& entry = r.connectionHistoryInfo;
        if (r.index == row.index)
            r = r.copyWith(entry.copyWith({}, {}, {}, {}, {}, {}, {}, {}, false, -1));
        else if (entry.isPinned && entry.pinIndex > formerPin)
            r = r.copyWith(entry.copyWith({}, {}, {}, {}, {}, {}, {}, {}, {}, entry.pinIndex - 1));
    }
    // Goes down by one whichever pin was removed. When the last pin goes it returns from 0 to -1.
    --_currentPinIndex;
    --_pinCount;
    _sort(rows);
    publish(std::move(rows));
}

void ManagedConnectionInfoListState::updateNickname(int id, const QString& nickname)
{
    QList<ManagedConnectionInfo> rows = state();
    // Only the entry's nickname changes; the row keeps its id, state and position, so no re-sort
    // follows.
    for (ManagedConnectionInfo& row : rows)
        if (row.index == id)
            row = row.copyWith(row.connectionHistoryInfo.copyWith({}, {}, {}, {}, {}, {}, nickname));
    publish(std::move(rows));
}

std::shared_ptr<ManagedConnectionInfoListState> connectionHistoryListProvider()
{
    // Returns the list that the service locator holds for this type.
    return ServiceLocator::instance().obtain<ManagedConnectionInfoListState>();
}
