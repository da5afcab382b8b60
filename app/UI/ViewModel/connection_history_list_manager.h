#pragma once

#include "Entity/pj_param.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/connection_history_usecase_if.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/ViewModel/connection_dialogs.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/clock.h"
#include "Utility/logger.h"

#include <memory>
#include <optional>

// The one history list model of the process: rows for the stored history, a connected row for
// every connection, pins (at most four) and nicknames, each lasting change mirrored to the store.
class ConnectionHistoryListManager {
public:
    static constexpr int kMaxPins = 4;

    struct Dependencies {
        std::shared_ptr<ManagedConnectionInfoListState> listState;
        std::shared_ptr<AppOptionUseCaseIF> appOptionUseCase;
        std::shared_ptr<GoogleAnalyticsManager> analytics;
        std::shared_ptr<Clock> clock;
        ConnectionHistoryUseCaseProvider obtainStore;
    };

    // The manager of the process: the first call builds and registers it, then waits for its
    // init; later calls return it at once, also while that init still runs. Without
    // dependencies the application's own are used.
    static QCoro::Task<std::shared_ptr<ConnectionHistoryListManager>> create(
        std::optional<Dependencies> dependencies = {});

    explicit ConnectionHistoryListManager(Dependencies dependencies);
    ConnectionHistoryListManager(const ConnectionHistoryListManager&) = delete;
    ConnectionHistoryListManager& operator=(const ConnectionHistoryListManager&) = delete;

    // Reads the store; with the history option on, rebuilds the rows from it.
    QCoro::Task<> init();
    // Replaces the projector's rows by a new connected row first in the list.
    QCoro::Task<> addItem(PjInfoPtr pjInfo);
    // The entry for a new connection, carrying over the replaced entry's nickname and pin;
    // stored when the history option is on.
    QCoro::Task<ConnectionHistoryInfo> createConnectionHistory(PjInfoPtr pjInfo,
                                                               std::optional<ConnectionHistoryInfo> replaced);
    QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const ConnectionHistoryInfo& entry);
    // Pins or unpins a row; a fifth pin is refused with a dialog.
    QCoro::Task<> pinItem(ConnectionDialogs& dialogs, int id, bool isPin);
    QCoro::Task<QList<ConnectionHistoryInfo>> updateNickname(ManagedConnectionInfo row, QString nickname);
    void changeStatus(int id, ConnectionListState state, const QString& errorMessage = QString());
    void moveUnderPinnedItem();
    void clear();

    int currentIndex() const { return _connectionHistoryListState->currentIndex(); }
    bool isPinned(int id) const;
    // Entries in the store, as last read or added.
    int length() const { return _length; }

private:
    static bool isSameProjector(const ConnectionHistoryInfo& entry, const PjInfo& pjInfo);
    std::optional<ManagedConnectionInfo> row(int id) const;

    Dependencies _deps;
    std::shared_ptr<ManagedConnectionInfoListState> _connectionHistoryListState;
    std::shared_ptr<ConnectionHistoryUseCaseIF> _connectionHistoryUseCase;
    int _length = 0;
    Logger _logger{"ConnectionHistoryListManager"};
};
