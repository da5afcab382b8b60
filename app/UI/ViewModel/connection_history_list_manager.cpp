/*
 * Keeps the process's history list: create builds and registers one instance, and init reads the
 * store and, with the history option on, fills the shared list state from it. Rows live in that
 * state and are found by their index. addItem, pinItem and updateNickname change the state first
 * and then write the entry to the store. The store's use case is only set by init, so these
 * writing methods rely on init having run. _length follows the store's size after each read or
 * add.
 */
#include "UI/ViewModel/connection_history_list_manager.h"

#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"

QCoro::Task<std::shared_ptr<ConnectionHistoryListManager>> ConnectionHistoryListManager::create(
    std::optional<Dependencies> dependencies)
{
    auto& locator = ServiceLocator::instance();
    // An instance already registered is returned as is, and any dependencies passed in are then
    // ignored.
    if (locator.isRegistered<ConnectionHistoryListManager>())
        co_return locator.get<ConnectionHistoryListManager>();
    if (!dependencies) {
        dependencies = Dependencies{connectionHistoryListProvider(), locator.get<AppOptionUseCaseIF>(),
                                    locator.get<GoogleAnalyticsManager>(), systemClock(),
                                    *locator.get<ConnectionHistoryUseCaseProvider>()};
    }
    auto manager = std::make_shared<ConnectionHistoryListManager>(std::move(*dependencies));
    // Registered before its init, so a caller that arrives meanwhile gets this instance.
    locator.registerSingleton(manager);
    co_await manager->init();
    co_return manager;
}

ConnectionHistoryListManager::ConnectionHistoryListManager(Dependencies dependencies)
    : _deps(std::move(dependencies)), _connectionHistoryListState(_deps.listState)
{
}

QCoro::Task<> ConnectionHistoryListManager::init()
{
    _connectionHistoryUseCase = co_await _deps.obtainStore();
    const AppOption option = co_await _deps.appOptionUseCase->getAppOption();
    const QList<ConnectionHistoryInfo> stored = co_await _connectionHistoryUseCase->getConnectionHistory();
    // Counted even with the history option off, so length() follows the store and not the rows
    // shown.
    _length = static_cast<int>(stored.size());
    if (option.isShowHistory)
        _connectionHistoryListState->init(stored);
}

bool ConnectionHistoryListManager::isSameProjector(const ConnectionHistoryInfo& entry, const PjInfo& pjInfo)
{
    // The names must match; then either the addresses match and the projector was found manually,
    // or the unique info matches. For example, the same name and address with isFindManualMode
    // false and a different uniqInfo count as different projectors.
    return entry.pjName == pjInfo.name &&
           ((entry.ipAddress == pjInfo.ipAddress && pjInfo.isFindManualMode) || entry.uniqInfo == pjInfo.uniqInfo);
}

QCoro::Task<> ConnectionHistoryListManager::addItem(PjInfoPtr pjInfo)
{
    std::optional<ConnectionHistoryInfo> replaced;
    // A copy, because removeItem changes the state while this loop runs.
    const QList<ManagedConnectionInfo> rows = _connectionHistoryListState->rows();
    for (const ManagedConnectionInfo& row : rows) {
        if (!isSameProjector(row.connectionHistoryInfo, *pjInfo))
            continue;
        _connectionHistoryListState->removeItem(row.connectionHistoryInfo);
        // With several matches, the last one's nickname and pin are the ones carried over.
        replaced = row.connectionHistoryInfo;
    }
    const ConnectionHistoryInfo entry = co_await createConnectionHistory(pjInfo, replaced);
    // The row is added whatever the history option says; only the store write in
    // createConnectionHistory depends on it.
    _connectionHistoryListState->addItem(entry);
}

QCoro::Task<ConnectionHistoryInfo> ConnectionHistoryListManager::createConnectionHistory(
    PjInfoPtr pjInfo, std::optional<ConnectionHistoryInfo> replaced)
{
    ConnectionHistoryInfo entry;
    entry.index = 0;
    entry.pjName = pjInfo->name;
    entry.ipAddress = pjInfo->ipAddress;
    entry.ssid = pjInfo->ssid;
    entry.uniqInfo = pjInfo->uniqInfo;
    entry.lastConnectionDate = ConnectionHistoryInfo::formatConnectionDate(_deps.clock->now());
    entry.nickname = replaced ? replaced->nickname : QString();
    entry.isConnectedManual = pjInfo->isFindManualMode;
    entry.isPinned = replaced ? replaced->isPinned : false;
    // -1 stands for no pin, as unpinning also writes.
    entry.pinIndex = replaced ? replaced->pinIndex : -1;
    const AppOption option = co_await _deps.appOptionUseCase->getAppOption();
    if (option.isShowHistory)
        addConnectionHistoryInfo(entry);
    co_return entry;
}

QList<ConnectionHistoryInfo> ConnectionHistoryListManager::addConnectionHistoryInfo(const ConnectionHistoryInfo& entry)
{
    // The count comes from the list the store returns after the add.
    QList<ConnectionHistoryInfo> stored = _connectionHistoryUseCase->addConnectionHistoryInfo(entry);
    _length = static_cast<int>(stored.size());
    return stored;
}

std::optional<ManagedConnectionInfo> ConnectionHistoryListManager::row(int id) const
{
    // A linear search by index. A missing id gives nullopt, which pinItem treats as nothing to do
    // and isPinned treats as false.
    for (const ManagedConnectionInfo& r : _connectionHistoryListState->rows())
        if (r.index == id)
            return r;
    return std::nullopt;
}

QCoro::Task<> ConnectionHistoryListManager::pinItem(ConnectionDialogs& dialogs, int id, bool isPin)
{
    const auto found = row(id);
    if (!found)
        co_return;
    auto& list = *_connectionHistoryListState;
    // With kMaxPins 4, a pin is refused once currentPinIndex() reaches 3. Unpinning skips this
    // check.
    if (isPin && list.currentPinIndex() >= kMaxPins - 1) {
        const auto texts = dialogs.localizations();
        co_await dialogs.showNotificationDialogOneButton(
            DialogType::information, texts->lzdCanPinUpToFourProjectors() + texts->lzdUnpinProjectorAndTryAgain());
        co_return;
    }
    if (isPin) {
        // The state pins the row first, so currentPinIndex(), read next, reflects the pin just
        // made and is written to the store.
        list.pinItem(*found);
        _connectionHistoryUseCase->updateConnectionHistoryList(
            found->connectionHistoryInfo.copyWith({}, {}, {}, {}, {}, {}, {}, {}, true, list.currentPinIndex()), false,
            100);
    } else {
        list.unpinItem(*found);
        // The entry is stored as unpinned with index -1, and the row's former pin index goes with
        // it.
        _connectionHistoryUseCase->updateConnectionHistoryList(
            found->connectionHistoryInfo.copyWith({}, {}, {}, {}, {}, {}, {}, {}, false, -1), true,
            found->connectionHistoryInfo.pinIndex);
    }
}

QCoro::Task<QList<ConnectionHistoryInfo>> ConnectionHistoryListManager::updateNickname(ManagedConnectionInfo row,
                                                                                       QString nickname)
{
    // The event is sent before the row and store change, and it is sent even when the nickname is
    // unchanged.
    _deps.analytics->sendConfirmPjNicknameEvent(nickname);
    _connectionHistoryListState->updateNickname(row.index, nickname);
    // The state is updated by row index, while the store gets the row's entry copied with the new
    // nickname. The store's resulting list is returned.
    co_return _connectionHistoryUseCase->updateConnectionHistoryList(
        row.connectionHistoryInfo.copyWith({}, {}, {}, {}, {}, {}, nickname), false, 100);
}

// Forwarded to the list state only; nothing reaches the store.
void ConnectionHistoryListManager::changeStatus(int id, ConnectionListState state, const QString& errorMessage)
{
    _connectionHistoryListState->changeStatus(id, state, errorMessage);
}

void ConnectionHistoryListManager::moveUnderPinnedItem()
{
    _connectionHistoryListState->moveUnderPinnedItem();
}

void ConnectionHistoryListManager::clear()
{
    _connectionHistoryListState->clear();
}

bool ConnectionHistoryListManager::isPinned(int id) const
{
    const auto found = row(id);
    // False both for a missing row and for an unpinned one.
    return found && found->connectionHistoryInfo.isPinned;
}
