#pragma once

#include "Model/Driver/storage_check.h"
#include "Model/DriverInterface/twx2_receiver_if.h"
#include "Model/DriverInterface/web_api_client_if.h"
#include "Utility/logger.h"

#include <memory>

// What a received whiteboard file may take: at most maxBytes, and never the free space that the
// save keeps (StorageCheck::kMinimumFreeBytes) on the volume it is stored on.
struct Twx2StoringBound {
    // Far above any real whiteboard file, so that a file the converter leaves out (past 64 MiB)
    // is still stored and leaves the projector's queue.
    static constexpr qint64 kMaxBytes = 1024 * 1024 * 1024;

    qint64 maxBytes = kMaxBytes;
    StorageCheck::FreeSpaceQuery freeSpace; // empty: the system's
};

class Twx2Receiver : public Twx2ReceiverIF {
public:
    // The check and the delete end when they take longer; a file's fetch when nothing of it came
    // for that long (a 70 MiB file takes minutes on a slow network). Each connection too.
    static constexpr std::chrono::milliseconds kTimeout{5000};

    // The scheme is https:// in production; a test hands "https://" with a "host:port" address.
    // webPort: the port of the projectors' web interface when it is not the scheme's own (0),
    // as for the test projector of a development build.
    Twx2Receiver(Logger logger, std::shared_ptr<WebApiClientIf> webApiClient,
                 std::chrono::milliseconds timeout = kTimeout, quint16 webPort = 0, Twx2StoringBound bound = {});

    QCoro::Task<> init(QString ipAddr) override;
    QCoro::Task<CheckTwx2Response> checkTwx2() override;
    QCoro::Task<FetchTwx2Result> requestTwx2(QString path) override;
    QCoro::Task<FileReceiveResult> notifyReceivedEnd() override;
    void dispose() override;

private:
    QString url(const char* path) const;
    qint64 storingBound(const QString& path) const;

    Logger _logger;
    std::shared_ptr<WebApiClientIf> _webApiClient;
    std::chrono::milliseconds _timeout;
    quint16 _webPort;
    qint64 _maxStoredBytes;
    StorageCheck::FreeSpaceQuery _freeSpace;
    QString _ipAddr;
};
