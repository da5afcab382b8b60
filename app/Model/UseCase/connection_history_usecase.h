#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Model/GatewayInterface/connection_history_io_if.h"
#include "Model/UseCaseInterface/connection_history_usecase_if.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <deque>
#include <functional>
#include <memory>

// Holds the history copy and writes each changed list in order. Must be owned by a shared_ptr:
// a write still running keeps the instance alive.
class ConnectionHistoryUseCase : public ConnectionHistoryUseCaseIF,
                                 public std::enable_shared_from_this<ConnectionHistoryUseCase> {
public:
    using FileIOMaker = std::function<std::unique_ptr<SupportDirectoryIOIF>(const Logger&)>;

    // The first call builds the single instance over a file object from makeFileIO (by default the
    // application-folder file), registers it in the service locator under ConnectionHistoryUseCaseIF
    // and then loads the copy from the file. Later calls, also while the first one still loads,
    // return that instance at once.
    static QCoro::Task<std::shared_ptr<ConnectionHistoryUseCaseIF>> create(FileIOMaker makeFileIO = {});

    explicit ConnectionHistoryUseCase(std::unique_ptr<ConnectionHistoryIOIF> io);

    QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() override;
    QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const ConnectionHistoryInfo& newInfo) override;
    QList<ConnectionHistoryInfo> updateConnectionHistoryList(const ConnectionHistoryInfo& changed,
                                                             bool isUnPinned = false, int prevPinIndex = 100) override;

private:
    // Binds the file and fills the copy from it.
    QCoro::Task<> _init();
    void replaceHistory(QList<ConnectionHistoryInfo> history);
    QCoro::Task<> writePending();

    std::unique_ptr<ConnectionHistoryIOIF> _io;
    QList<ConnectionHistoryInfo> _history;
    // Lists still to be written, oldest first; one writer at a time keeps the file in change order.
    std::deque<QList<ConnectionHistoryInfo>> _pendingWrites;
    bool _writing = false;
    BackgroundTasks _tasks{Logger("ConnectionHistoryUseCase")};
};
