#pragma once

#include "Model/DriverInterface/http_client_interface.h"

#include <curl/curl.h>

#include <memory>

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

    QCoro::Task<HttpResponse> post(QString url, QByteArray body, QString contentType) override;
    void close() override;

private:
    // Shared with a request in flight, so the handle outlives a client dropped meanwhile.
    struct Connection {
        CURL* handle = nullptr;
        bool busy = false;
        ~Connection() { if (handle) curl_easy_cleanup(handle); }
    };

    Options _options;
    std::shared_ptr<Connection> _connection;
};
