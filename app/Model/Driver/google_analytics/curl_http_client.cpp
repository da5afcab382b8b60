#include "Model/Driver/google_analytics/curl_http_client.h"

#include "Model/Driver/curl_transfer.h"

CurlHttpClient::CurlHttpClient(Options options) : _options(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() = default;

QCoro::Task<HttpResponse> CurlHttpClient::post(QString url, QByteArray body, QString contentType)
{
    if (!_connection)
        _connection = std::make_shared<CurlTransfer>();
    // A second request while one is under way (the exit flush) gets a connection of its own.
    const std::shared_ptr<CurlTransfer> connection =
        _connection->busy() ? std::make_shared<CurlTransfer>() : _connection;
    if (!connection->valid())
        co_return HttpResponse{0, QStringLiteral("cannot create an HTTP handle")};

    CurlTransfer::Request request;
    request.url = url.toUtf8();
    request.headers = {"content-type: " + contentType.toUtf8()};
    request.connectTimeoutMs = _options.connectTimeoutMs;
    request.timeoutMs = _options.requestTimeoutMs;
    request.caBundlePath = _options.caBundlePath;
    if (!connection->prepare(request))
        co_return HttpResponse{0, QStringLiteral("another request is in progress")};
    connection->setPostBody(std::move(body));

    const CurlTransfer::Result result = co_await connection->perform();
    co_return HttpResponse{result.code == CURLE_OK ? result.status : 0, result.error};
}

void CurlHttpClient::close()
{
    // A request in flight keeps its connection until it completes.
    _connection.reset();
}
