#pragma once

#include "Model/DriverInterface/http_client_interface.h"

#include <memory>

class CurlTransfer;

// libcurl POST client: always direct (never through a proxy), connection abandoned after
// the connect time-out, a whole request after the request time-out, standard certificate
// validation (optionally against a given CA bundle).
class CurlHttpClient : public HttpClientInterface {
public:
    struct Options {
        long connectTimeoutMs = 3000;
        // Without it an answer that never comes would hold up every later event and the exit.
        long requestTimeoutMs = 10000;
        QString caBundlePath;
    };

    explicit CurlHttpClient(Options options);
    ~CurlHttpClient() override;

    QCoro::Task<HttpResponse> post(QString url, QByteArray body, QString contentType) override;
    void close() override;

private:
    Options _options;
    std::shared_ptr<CurlTransfer> _connection;
};
