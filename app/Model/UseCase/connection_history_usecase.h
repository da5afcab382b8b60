#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Model/GatewayInterface/connection_history_io_if.h"
#include "Model/UseCaseInterface/connection_history_usecase_if.h"

#include <QList>

#include <deque>
#include <functional>
#include <memory>

class ConnectionHistoryUseCase : public ConnectionHistoryUseCaseIF {
public:
    using FileFactory = std::function<std::shared_ptr<SupportDirectoryIOIF>()>;

    // The one instance of the process, kept in the service locator. The first call
    // builds it with a file object of its own and loads the copy; a call made while
    // that load runs gets the same instance at once.
    static QCoro::Task<std::shared_ptr<ConnectionHistoryUseCaseIF>> create(FileFactory makeFile);

    explicit ConnectionHistoryUseCase(std::unique_ptr<ConnectionHistoryIOIF> io);

    // Binds the file and fills the copy from it.
    QCoro::Task<> init();

    QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() override;
    QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const ConnectionHistoryInfo& entry) override;
    QList<ConnectionHistoryInfo> updateConnectionHistoryList(const ConnectionHistoryInfo& changed,
                                                             bool isUnPinned = false,
                                                             int prevPinIndex = 100) override;

private:
    // Queues the list for writing; writes run one after the other in call order.
    void scheduleWrite(QList<ConnectionHistoryInfo> list);
    QCoro::Task<> drainWrites();

    std::unique_ptr<ConnectionHistoryIOIF> _io;
    QList<ConnectionHistoryInfo> _history;
    std::deque<QList<ConnectionHistoryInfo>> _pendingWrites;
    bool _isWriting = false;
};
