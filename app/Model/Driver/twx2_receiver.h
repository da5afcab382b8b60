#pragma once

#include "Model/DriverInterface/twx2_receiver_if.h"
#include "Model/DriverInterface/web_api_client_if.h"
#include "Utility/logger.h"

#include <memory>

class Twx2Receiver : public Twx2ReceiverIF {
public:
    static constexpr std::chrono::milliseconds kTimeout{5000};
    // Larger than any whiteboard file (the converter takes files up to 64 MiB): a longer body is
    // refused and its file removed.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // The scheme is https:// in production; a test hands "https://" with a "host:port" address.
    // webPort: the port of the projectors' web interface when it is not the scheme's own (0),
    // as for the test projector of a development build.
    Twx2Receiver(Logger logger, std::shared_ptr<WebApiClientIf> webApiClient,
                 std::chrono::milliseconds timeout = kTimeout, quint16 webPort = 0);

    QCoro::Task<> init(QString ipAddr) override;
    QCoro::Task<CheckTwx2Response> checkTwx2() override;
    QCoro::Task<bool> requestTwx2(QString path) override;
    QCoro::Task<FileReceiveResult> notifyReceivedEnd() override;
    void dispose() override;

private:
    QString url(const char* path) const;

    Logger _logger;
    std::shared_ptr<WebApiClientIf> _webApiClient;
    std::chrono::milliseconds _timeout;
    quint16 _webPort;
    QString _ipAddr;
};
