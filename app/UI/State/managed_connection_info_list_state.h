#pragma once

#include "Entity/managed_connection_info.h"
#include "UI/State/published_state.h"
#include "Utility/logger.h"

#include <QList>

#include <functional>
#include <memory>

// The history rows in display order: the connected or disconnecting row first, then the pinned
// rows by pin order, then the others, most recent first. Every change publishes a new list.
class ManagedConnectionInfoListState : public PublishedState<QList<ManagedConnectionInfo>> {
public:
    static constexpr int kMaxRows = 30;

    // How a list view on screen animates rows coming and going; both optional.
    struct RowAnimations {
        std::function<void(int position)> inserted;
        // The leaving row is drawn as an empty box.
        std::function<void(int position)> removed;
    };

    ManagedConnectionInfoListState() : PublishedState({}) {}

    const QList<ManagedConnectionInfo>& rows() const { return state(); }
    int currentIndex() const { return _currentIndex; }
    int currentPinIndex() const { return _currentPinIndex; }
    int pinCount() const { return _pinCount; }
    void setRowAnimations(RowAnimations animations) { _animations = std::move(animations); }

    // Rebuilds all rows and counters from the stored list (most recent first).
    void init(const QList<ConnectionHistoryInfo>& stored);
    // A new connected row first; the last row goes when there are more than 30.
    void addItem(const ConnectionHistoryInfo& entry);
    // Removes the first row whose entry equals the given one.
    void removeItem(const ConnectionHistoryInfo& entry);
    void changeStatus(int id, ConnectionListState state, const QString& message);
    void moveUnderPinnedItem();
    void clear();
    void pinItem(const ManagedConnectionInfo& row);
    void unpinItem(const ManagedConnectionInfo& row);
    void updateNickname(int id, const QString& nickname);

    // Sorts into display order, keeping the order of rows no rule tells apart.
    static void _sort(QList<ManagedConnectionInfo>& rows);

private:
    void publish(QList<ManagedConnectionInfo> rows);

    Logger _logger{"ManagedConnectionInfoListState"};
    int _currentIndex = 0;
    int _nextIndex = 0;
    int _currentPinIndex = -1;
    int _pinCount = 0;
    RowAnimations _animations;
};

// The application's one history list, made empty on first use.
std::shared_ptr<ManagedConnectionInfoListState> connectionHistoryListProvider();
