#pragma once

#include "Model/DriverInterface/support_directory_io_if.h"
#include "Model/GatewayInterface/connection_history_io_if.h"
#include "Utility/logger.h"

#include <memory>

class ConnectionHistoryIO : public ConnectionHistoryIOIF {
public:
    static inline const QString kFileName = QStringLiteral("connection_history.json");
    static constexpr int kMaxEntries = 30;

    ConnectionHistoryIO(std::shared_ptr<SupportDirectoryIOIF> file, Logger logger);

    QCoro::Task<> init() override;
    QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() override;
    QCoro::Task<> setConnectionHistory(QList<ConnectionHistoryInfo> list) override;
    QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                          const ConnectionHistoryInfo& entry) const override;
    QList<ConnectionHistoryInfo> updateConnectionHistoryList(const QList<ConnectionHistoryInfo>& list,
                                                             const ConnectionHistoryInfo& changed, bool isUnPinned,
                                                             int prevPinIndex) const override;

private:
    // Same name, and the same address found on the PC's network or the same unique information.
    static bool isSameConnectionHistory(const ConnectionHistoryInfo& stored, const ConnectionHistoryInfo& other);

    std::shared_ptr<SupportDirectoryIOIF> _file;
    Logger _logger;
};
