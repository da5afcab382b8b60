#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Model/GatewayInterface/connection_history_io_if.h"
#include "Utility/logger.h"

#include <memory>

// Keeps the connection history as one compact JSON array in "connection_history.json".
class ConnectionHistoryIO : public ConnectionHistoryIOIF {
public:
    static constexpr const char* kFileName = "connection_history.json";
    static constexpr int kMaxEntries = 30;

    ConnectionHistoryIO(std::unique_ptr<SupportDirectoryIOIF> supportDirectoryIO, Logger logger);

    QCoro::Task<> init() override;
    QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() override;
    QCoro::Task<> setConnectionHistory(QList<ConnectionHistoryInfo> list) override;

    QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                          const ConnectionHistoryInfo& newInfo) const override;
    QList<ConnectionHistoryInfo> updateConnectionHistoryList(const QList<ConnectionHistoryInfo>& list,
                                                             const ConnectionHistoryInfo& changed, bool isUnPinned,
                                                             int prevPinIndex) const override;

private:
    // Same projector: same name, and the same address when the other entry was found on the
    // PC's own network, or the same unique id.
    static bool _isSameConnectionHistory(const ConnectionHistoryInfo& stored, const ConnectionHistoryInfo& other);

    std::unique_ptr<SupportDirectoryIOIF> _supportDirectoryIO;
    Logger _logger;
};
